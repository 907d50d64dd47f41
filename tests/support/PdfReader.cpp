/*
 * Reads PDFs for the tests by running poppler's pdftotext and pdftoppm as child processes. readPdf
 * turns the tool's XML into pages of words with boxes in millimetres, kept in the order the tool
 * lists them, and the PdfPage methods search those words by exact text and by position. A tool
 * that fails adds a test failure and yields empty output.
 */
#include "support/PdfReader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace test {

namespace {

// PDF coordinates are in points of 1/72 inch, so 72 points make 25.4 mm.
constexpr double mmPerPoint = 25.4 / 72.0;

// The standard output of a poppler tool; a failure fails the test.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false for a program that could not be started, so a missing
    // tool ends here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

bool sameLine(const QRectF& a, const QRectF& b)
{
    // Centres are compared, not edges, so words of different heights can share a line: centres at
    // 10.0 and 10.4 mm match, 10.0 and 10.6 do not.
    return std::abs(a.center().y() - b.center().y()) < 0.5;
}

} // namespace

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

std::optional<PdfWord> PdfPage::find(const QString& text) const
{
    for (const PdfWord& word : words) {
        if (word.text == text)
            return word;
    }
    return std::nullopt;
}

QStringList PdfPage::wordsOutside(const QString& phrase, const QRectF& rectMm) const
{
    // With the slack, a box starting at 9.95 mm still counts as inside a rectangle starting at 10.
    const QRectF slack = rectMm.adjusted(-0.1, -0.1, 0.1, 0.1);
    QStringList outside;
    for (const QString& part : phrase.split(u' ', Qt::SkipEmptyParts)) {
        // Each part is looked up on its own: order and neighbours do not count, and a part that
        // occurs twice in the phrase can be met by one word.
        const bool inside = std::any_of(words.begin(), words.end(), [&](const PdfWord& word) {
            return word.text == part && slack.contains(word.mm);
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
        // Each word is compared with the given one, not with its neighbour, so a slanting row does
        // not drift. The given word is in the result if it belongs to this page.
        if (sameLine(other.mm, word.mm))
            result << other;
    }
    std::sort(result.begin(), result.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.mm.left() < b.mm.left(); });
    return result;
}

std::optional<QRectF> PdfPage::findPhrase(const QString& phrase) const
{
    const QStringList parts = phrase.split(u' ');
    // Tries each start that leaves room for the whole phrase: 10 words and 3 parts give starts 0
    // to 7.
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        QRectF rect;
        bool match = true;
        for (qsizetype k = 0; k < parts.size() && match; ++k) {
            const PdfWord& word = words.at(i + k);
            // rect is the union of the words matched so far, so from the second word on the line
            // test uses that union's centre.
            match = word.text == parts.at(k) && (k == 0 || sameLine(word.mm, rect));
            rect = k == 0 ? word.mm : rect.united(word.mm);
        }
        if (match)
            return rect;
    }
    return std::nullopt;
}

QVector<PdfPage> readPdf(const QString& path)
{
    QXmlStreamReader xml(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    QVector<PdfPage> pages;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(PdfPage{});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            // Fetched before readElementText below moves the reader on to the word's end tag.
            const auto attributes = xml.attributes();
            const auto at = [&](const char* name) {
                return attributes.value(QLatin1String(name)).toDouble() * mmPerPoint;
            };
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            // The page was appended before its words, so the number of pages so far is this word's
            // page, counted from 1.
            pages.last().words.append(PdfWord{int(pages.size()), xml.readElementText(), box});
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return pages;
}

QVector<PdfWord> readPdfWords(const QString& path)
{
    QVector<PdfWord> words;
    for (const PdfPage& page : readPdf(path))
        words << page.words;
    return words;
}

QVector<PdfWord> findWords(const QVector<PdfWord>& words, const QString& text, int page)
{
    QVector<PdfWord> found;
    for (const PdfWord& word : words) {
        if (word.text == text && (page == 0 || word.page == page))
            found << word;
    }
    return found;
}

QImage renderPdfPage(const QString& path, int page, int dpi, const QRect& crop)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly the
    // stem plus ".png".
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"),         QString::number(dpi),
                          QStringLiteral("-f"),   QString::number(page),        QStringLiteral("-l"),
                          QString::number(page),  QStringLiteral("-singlefile")};
    if (!crop.isNull()) {
        arguments << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y")
                  << QString::number(crop.y()) << QStringLiteral("-W") << QString::number(crop.width())
                  << QStringLiteral("-H") << QString::number(crop.height());
    }
    runTool(QStringLiteral("pdftoppm"), arguments << path << stem);
    // The image is loaded into memory here, before the temporary folder is removed on return.
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace test
