#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

// Reads a written PDF back through poppler's command-line tools.
struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF mm;    // word box, millimetres from the page's top-left corner
};

class PdfProbe {
public:
    // Every word of the file with its box (pdftotext -bbox).
    static QVector<PdfWord> words(const QString& pdfPath);
    // Words equal to text, optionally only on one page.
    static QVector<PdfWord> find(const QVector<PdfWord>& words, const QString& text, int page = 0);
    static int pageCount(const QString& pdfPath);
    // One page rasterised at dpi (pdftoppm).
    static QImage render(const QString& pdfPath, int page, int dpi);
    // A path under the build's artifact folder, the folder created.
    static QString artifact(const QString& fileName);
};
