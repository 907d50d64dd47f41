/*
 * Builds paths below the build's artefact folder and writes checked screenshots there; the checks
 * are expectations, so the picture is still saved after a failed one.
 */
#include "support/Artifacts.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace test {

QString artifactPath(const QString& area, const QString& fileName)
{
    const QString dir = QStringLiteral(R101_ARTIFACT_DIR "/") + area;
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void saveScreenshot(const QImage& image, QSize expectedSize, const QString& area, const QString& fileName)
{
    // expectedSize is in logical pixels: 800x600 at a ratio of 2 must give an image of 1600x1200.
    EXPECT_EQ(image.size(), expectedSize * image.devicePixelRatio()) << fileName.toStdString();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    bool varies = false;
    for (int y = 0; y < rgb.height() && !varies; ++y) {
        // RGB32 stores one QRgb per pixel, so the scan line can be read as an array.
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        varies = std::any_of(line, line + rgb.width(), [&](QRgb pixel) { return pixel != rgb.pixel(0, 0); });
    }
    EXPECT_TRUE(varies) << fileName.toStdString() << " is blank";
    EXPECT_TRUE(image.save(artifactPath(area, fileName))) << fileName.toStdString();
}

} // namespace test
