/*
 * Extracts the parts of an XLSX workbook with an external process and reads them as XML streams.
 * The constructor loads what the sheets share: sheet names, the string table, and a format and a
 * bold flag for each cell style. Reading a sheet then parses its XML anew on each call and
 * resolves the string and style indexes of its cells against those lists, which therefore must
 * keep the file's order.
 */
#include "XlsxProbe.h"

#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

// The format codes a workbook may use without declaring them.
QString builtInFormat(int id)
{
    switch (id) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    default:
        // Other undeclared ids stay distinguishable by number: 14 gives "builtin 14".
        return QStringLiteral("builtin %1").arg(id);
    }
}

} // namespace

XlsxProbe::XlsxProbe(const QString& path) : path_(path)
{
    QXmlStreamReader workbook(part(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet"))
            sheetNames_.append(workbook.attributes().value(QLatin1String("name")).toString());
    }

    QXmlStreamReader strings(part(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (strings.isStartElement() && strings.name() == QLatin1String("t") && inItem) {
            // An item with formatted runs holds several t elements; joining them makes "Lote " and
            // "7" the one string "Lote 7".
            current += strings.readElementText();
        } else if (strings.isEndElement() && strings.name() == QLatin1String("si")) {
            sharedStrings_.append(current);
            inItem = false;
        }
    }

    // One pass is enough because the format puts numFmts before fonts and fonts before cellXfs, so
    // an xf finds both already read.
    QXmlStreamReader styles(part(QStringLiteral("xl/styles.xml")));
    QMap<int, QString> numFmts;
    QVector<bool> fontBold;
    // The flags matter because xf also occurs under cellStyleXfs and font under dxfs; counting
    // those would shift the indexes.
    bool inCellXfs = false;
    bool inFonts = false;
    while (!styles.atEnd()) {
        styles.readNext();
        const auto name = styles.name();
        if (styles.isStartElement()) {
            const QXmlStreamAttributes a = styles.attributes();
            if (name == QLatin1String("numFmt"))
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               a.value(QLatin1String("formatCode")).toString());
            else if (name == QLatin1String("fonts"))
                inFonts = true;
            else if (name == QLatin1String("font") && inFonts)
                fontBold.append(false);
            else if (name == QLatin1String("b") && inFonts && !fontBold.isEmpty())
                fontBold.last() = true;
            else if (name == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (name == QLatin1String("xf") && inCellXfs) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A declared code wins over the built-in one; id 4 without a declaration gives
                // "#,##0.00".
                xfFormats_.append(numFmts.contains(id) ? numFmts.value(id) : builtInFormat(id));
                xfBold_.append(fontBold.value(a.value(QLatin1String("fontId")).toInt()));
            }
        } else if (styles.isEndElement()) {
            if (name == QLatin1String("fonts"))
                inFonts = false;
            else if (name == QLatin1String("cellXfs"))
                inCellXfs = false;
        }
    }
}

QByteArray XlsxProbe::part(const QString& name) const
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path_, name});
    // A failed start, a timeout of 30 seconds or a missing part all end here; the XML loops stop
    // at once on the empty bytes.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

QByteArray XlsxProbe::sheetXml(int sheet) const
{
    return part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
}

QMap<QString, XlsxProbe::Cell> XlsxProbe::cells(int sheet) const
{
    QMap<QString, Cell> result;
    QXmlStreamReader xml(sheetXml(sheet));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString ref = a.value(QLatin1String("r")).toString();
        const QString type = a.value(QLatin1String("t")).toString();
        // A cell without s gets 0, the first style.
        const int style = a.value(QLatin1String("s")).toInt();
        Cell cell;
        cell.format = xfFormats_.value(style);
        cell.bold = xfBold_.value(style);
        // Reads on to the cell's end tag, taking v for stored values and t for inline text;
        // formula text is passed over.
        while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
                cell.value += xml.readElementText();
        }
        // For a shared string v holds an index: with t="s", 5 becomes the sixth string, and an
        // index out of range gives empty text.
        if (type == QLatin1String("s"))
            cell.value = sharedStrings_.value(cell.value.toInt());
        // The format's default cell type is n, so a missing t also means a number.
        cell.number = type.isEmpty() || type == QLatin1String("n");
        result.insert(ref, cell);
    }
    return result;
}
