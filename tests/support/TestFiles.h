#pragma once

#include <QByteArray>
#include <QString>

namespace test {

// Writes `bytes` as the file `name` in `folder`, readable by its owner only
// (as a plant keeps its connection texts), and returns its path; a failed
// write fails the test.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);

} // namespace test
