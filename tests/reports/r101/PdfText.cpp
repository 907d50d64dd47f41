/*
 * Turns PDFs into things a test can measure, by running poppler's tools: words with their boxes in
 * millimetres, and the dark stretches of one pixel row. The search methods of a page work on the
 * word list filled by readPdf and do not open the file again. A tool that fails marks the test as
 * failed but does not stop it, so results can be empty and callers must check. Pictures are
 * checked for size and content before they are saved in the artefact folder.
 */
#include "PdfText.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace r101test {

namespace {
// PDF coordinates are in points, 72 to the inch: 595 points are about 209.9 mm.
constexpr double mmPerPoint = 25.4 / 72.0;
}

QStringList PdfPage::texts() const
{
    QStringList list;
    for (const PdfWord& word : words)
        list << word.text;
    return list;
}

bool PdfPage::contains(const QString& text) const
{
    return find(text).has_value();
}

QStringList PdfPage::wordsOutside(const QString& phrase, const QRectF& rectMm) const
{
    const QRectF slack = rectMm.adjusted(-0.1, -0.1, 0.1, 0.1);
    QStringList outside;
    for (const QString& part : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Each word is looked for by itself, in any order. One copy inside the rectangle is
        // enough, even if the word is also printed elsewhere or occurs twice in the phrase.
        const bool inside = std::any_of(words.begin(), words.end(), [&](const PdfWord& word) {
            return word.text == part && slack.contains(word.rectMm);
        });
        if (!inside)
            outside << part;
    }
    return outside;
}

QVector<PdfWord> PdfPage::row(const PdfWord& word) const
{
    QVector<PdfWord> result;
    for (const PdfWord& other : words) {
        // Centres at 10.0 and 10.4 mm share a row, 10.0 and 10.6 do not. The word itself is part
        // of the result when it belongs to this page.
        if (std::abs(other.rectMm.center().y() - word.rectMm.center().y()) < 0.5)
            result << other;
    }
    std::sort(result.begin(), result.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.rectMm.left() < b.rectMm.left(); });
    return result;
}

std::optional<PdfWord> PdfPage::find(const QString& text) const
{
    for (const PdfWord& word : words) {
        // Whole words are compared; a text with a blank needs findPhrase, as poppler splits words
        // there.
        if (word.text == text)
            return word;
    }
    return std::nullopt;
}

std::optional<QRectF> PdfPage::findPhrase(const QString& phrase) const
{
    const QStringList parts = phrase.split(' ');
    // The bound keeps the last word of the phrase within the list: with 5 words and a phrase of 2,
    // i runs from 0 to 3. A phrase longer than the page is never tried.
    for (int i = 0; i + parts.size() <= words.size(); ++i) {
        QRectF rect;
        bool match = true;
        for (int k = 0; k < parts.size() && match; ++k) {
            const PdfWord& word = words.at(i + k);
            // Here the rectangle still covers the words matched so far, so each further word is
            // held against their common centre; the first has nothing to compare with.
            match = word.text == parts.at(k)
                && (k == 0 || std::abs(word.rectMm.center().y() - rect.center().y()) < 0.5);
            rect = k == 0 ? word.rectMm : rect.united(word.rectMm);
        }
        if (match)
            return rect;
    }
    return std::nullopt;
}

QVector<PdfPage> readPdf(const QString& path)
{
    QProcess process;
    // The last argument sends the result to standard output, so no file is left behind.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished && process.exitCode() == 0) << "pdftotext failed on " << path.toStdString();
    QVector<PdfPage> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(PdfPage{});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            // Attributes are read before the text, because readElementText moves the reader on to
            // the end of the element.
            const auto a = xml.attributes();
            const double x0 = a.value("xMin").toDouble() * mmPerPoint;
            const double y0 = a.value("yMin").toDouble() * mmPerPoint;
            const double x1 = a.value("xMax").toDouble() * mmPerPoint;
            const double y1 = a.value("yMax").toDouble() * mmPerPoint;
            pages.last().words.append({xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
    }
    // Output that is empty or cut short also counts as an error of the XML, so it cannot pass for
    // a document without pages.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return pages;
}

QVector<QPair<double, double>> darkRuns(const QString& path, double yMm)
{
    constexpr int dpi = 1200;
    const double pxPerMm = dpi / 25.4;
    const QString base = path + QStringLiteral(".row");
    QProcess process;
    // Cuts out one pixel row of 297 mm, 14031 pixels at 1200 dpi, and about 0.02 mm high, which
    // keeps the picture small at this resolution.
    process.start(QStringLiteral("pdftoppm"),
                  {"-png", "-r", QString::number(dpi), "-f", "1", "-l", "1", "-x", "0", "-y",
                   QString::number(qRound(yMm * pxPerMm)), "-W", QString::number(qRound(297 * pxPerMm)), "-H", "1",
                   "-singlefile", path, base});
    EXPECT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0) << "pdftoppm failed";
    const QImage row(base + QStringLiteral(".png"));
    QVector<QPair<double, double>> runs;
    int start = -1;
    // Goes one step past the last pixel, which counts as light, so a stretch that reaches the edge
    // is closed too.
    for (int x = 0; x <= row.width(); ++x) {
        const bool dark = x < row.width() && qGray(row.pixel(x, 0)) < 100;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            // x is already the first light pixel: dark pixels 472 to 943 give 472 / 47.244 = 9.99
            // to 944 / 47.244 = 19.98 mm.
            runs.append({start / pxPerMm, x / pxPerMm});
            start = -1;
        }
    }
    return runs;
}

QString artifactPath(const QString& fileName)
{
    const QString dir = QString::fromUtf8(R101_ARTIFACT_DIR) + QStringLiteral("/r101");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

void guardaImagem(const QImage& image, QSize size, const QString& fileName)
{
    EXPECT_EQ(image.size(), size) << fileName.toStdString();
    // In this format each pixel is one QRgb, which lets a scan line be read as an array below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    bool varies = false;
    for (int y = 0; y < rgb.height() && !varies; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Pixels are compared with the first of their line, and that one with the first of the
        // picture; together this finds any second colour, and the loop ends at once.
        varies = std::any_of(line, line + rgb.width(), [&](QRgb pixel) { return pixel != line[0]; })
            || (y > 0 && line[0] != rgb.pixel(0, 0));
    }
    EXPECT_TRUE(varies) << fileName.toStdString() << " is blank";
    EXPECT_TRUE(image.save(artifactPath(fileName))) << fileName.toStdString();
}

} // namespace r101test
