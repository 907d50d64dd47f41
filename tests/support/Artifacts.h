#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace test {

// A path in the build's artefact folder `area` (PDFs and pictures the tests
// leave for people to look at; never committed), the folder created.
QString artifactPath(const QString& area, const QString& fileName);

// Saves a screenshot as an artefact after checking it: the expected size in
// device pixels and not blank (more than one colour). Each failed check fails
// the test.
void saveScreenshot(const QImage& image, QSize expectedSize, const QString& area, const QString& fileName);

} // namespace test
