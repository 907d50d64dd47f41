#pragma once

#include <QMap>
#include <QString>

// Reads an XLSX file back for checks: it is a zip of XML parts, unpacked with
// the unzip program. Cells are keyed by reference ("A1"); shared strings are
// resolved; numbers keep their stored text ("4.5").
class XlsxProbe {
public:
    explicit XlsxProbe(const QString& path);

    struct Cell {
        QString value;
        bool number = false;
        QString format; // the number format's code; empty for the general one
        bool bold = false;
        bool operator==(const Cell&) const = default;
    };

    // Sheet names in workbook order.
    QStringList sheetNames() const { return sheetNames_; }
    // The cells of sheet n (from 1).
    QMap<QString, Cell> cells(int sheet) const;
    // The XML of sheet n, for what cells do not show (frozen panes).
    QByteArray sheetXml(int sheet) const;

    // One part of the zip; empty when missing.
    QByteArray part(const QString& name) const;

private:
    QString path_;
    QStringList sheetNames_;
    QStringList sharedStrings_;
    QVector<QString> xfFormats_; // cellXfs index -> format code
    QVector<bool> xfBold_;
};
