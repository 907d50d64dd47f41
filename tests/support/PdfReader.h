#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <ostream>

namespace test {

// A word of a written PDF as poppler reads it: its page (from 1) and its box
// in millimetres from the paper's top-left corner.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF mm;
};

struct PdfPage {
    QVector<PdfWord> words;

    QStringList texts() const;
    bool contains(const QString& text) const;
    // The first word equal to `text`, in reading order.
    std::optional<PdfWord> find(const QString& text) const;
    // Words whose vertical centre lies within 0.5 mm of the word's, left to right.
    QVector<PdfWord> row(const PdfWord& word) const;
    // The consecutive words (same line) that spell `phrase` with single blanks.
    std::optional<QRectF> findPhrase(const QString& phrase) const;
    // The words of `phrase` (on one line or more) not found wholly inside
    // `rectMm`, with 0.1 mm of slack; empty when every word is there.
    QStringList wordsOutside(const QString& phrase, const QRectF& rectMm) const;
};

// Every page of the file with its words (pdftotext -bbox); a file poppler
// cannot read fails the test.
QVector<PdfPage> readPdf(const QString& path);
// Every word of the file, page after page.
QVector<PdfWord> readPdfWords(const QString& path);
// The words equal to `text`, on one page (from 1) or, with 0, on any.
QVector<PdfWord> findWords(const QVector<PdfWord>& words, const QString& text, int page = 0);

// One page rasterised at `dpi` (pdftoppm), or only the `crop` rectangle of it
// in pixels; a failure fails the test and gives a null image.
QImage renderPdfPage(const QString& path, int page, int dpi, const QRect& crop = QRect());

} // namespace test

// Lists of words print as text in test messages.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
