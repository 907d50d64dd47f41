/*
 * Reads a finished PDF by running the poppler command-line tools and parsing what they print or
 * write. The calls for words, page count and rendering share one process helper, which reports a
 * failed tool to the running test and hands back no bytes. Nothing is kept between calls, so a
 * test passes the word list it got back in for searching.
 */
#include "PdfProbe.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// A PDF point is 1/72 inch, so 72 points give 25.4 mm.
constexpr double mmPerPoint = 25.4 / 72.0;

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // ADD_FAILURE marks the test failed but lets it run on, so callers must cope with the empty
    // array: no words, or a page count of -1.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

} // namespace

QVector<PdfWord> PdfProbe::words(const QString& pdfPath)
{
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")}));
    QVector<PdfWord> result;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto attributes = xml.attributes();
            const auto at = [&](const char* name) { return attributes.value(QLatin1String(name)).toDouble() * mmPerPoint; };
            const QPointF topLeft(at("xMin"), at("yMin"));
            const QPointF bottomRight(at("xMax"), at("yMax"));
            // Coordinates are taken first, because readElementText moves the reader on to the
            // closing tag.
            result.append(PdfWord{page, xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    return result;
}

QVector<PdfWord> PdfProbe::find(const QVector<PdfWord>& words, const QString& text, int page)
{
    QVector<PdfWord> result;
    for (const PdfWord& word : words)
        if (word.text == text && (page == 0 || word.page == page))
            result.append(word);
    return result;
}

int PdfProbe::pageCount(const QString& pdfPath)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfPath}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QImage PdfProbe::render(const QString& pdfPath, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                      QString::number(page), QStringLiteral("-l"), QString::number(page),
                                      QStringLiteral("-singlefile"), QStringLiteral("-png"), pdfPath, stem});
    // With -singlefile the tool adds just ".png" to the stem, without a page number. The pixels
    // are loaded here, before dir deletes the folder.
    return QImage(stem + QStringLiteral(".png"));
}

QString PdfProbe::artifact(const QString& fileName)
{
    const QString dir = QStringLiteral(R101_ARTIFACT_DIR "/report_engine");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}
