#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <ostream>

namespace r101test {

// A word of a PDF page as poppler reads it, in millimetres from the top-left
// corner of the paper.
struct PdfWord {
    QString text;
    QRectF rectMm;
};

struct PdfPage {
    QVector<PdfWord> words;

    QStringList texts() const;
    bool contains(const QString& text) const;
    // Words whose vertical centre lies within 0.5 mm of the word's, left to right.
    QVector<PdfWord> row(const PdfWord& word) const;
    // The first word equal to `text`, top to bottom, left to right.
    std::optional<PdfWord> find(const QString& text) const;
    // The consecutive words (same line) that spell `phrase` with single blanks.
    std::optional<QRectF> findPhrase(const QString& phrase) const;
    // The words of `phrase` (on one line or more) not found wholly inside
    // `rectMm`, with 0.1 mm of slack; empty when every word is there.
    QStringList wordsOutside(const QString& phrase, const QRectF& rectMm) const;
};

// Runs `pdftotext -bbox` on the file; an unreadable file fails the test.
QVector<PdfPage> readPdf(const QString& path);

// The dark stretches (outlines, text) of one pixel row of page 1, rendered
// at 1200 dpi, as [left, right) in millimetres from the paper's left edge.
QVector<QPair<double, double>> darkRuns(const QString& path, double yMm);

// Where tests leave their PDFs and pictures (under the build folder).
QString artifactPath(const QString& fileName);

// Saves a picture as an artefact after checking it has `size` and is not
// blank (more than one colour); a failed check fails the test.
void guardaImagem(const QImage& image, QSize size, const QString& fileName);

} // namespace r101test

// Lists of words print as text in test messages.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
