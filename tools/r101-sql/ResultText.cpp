/*
 * Renders a result set as tab-separated lines, the column names first. Every value passes through
 * valueText, which picks a form by its type, so tabs and line breaks in the output only ever
 * separate.
 */
#include "ResultText.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

QString escaped(QString text)
{
    // Backslashes go first; later, this would double the ones the other replacements add.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

QString numberText(double number)
{
    // The bound keeps the cast within qint64 and turns infinities away: 12.0 gives "12", while 2.5
    // goes on to the shortest text that reads back as the same double.
    if (std::trunc(number) == number && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString valueText(const QVariant& value)
{
    // Stays distinct from a text value \N, which escaping turns into \\N.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("\\N");
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex().toUpper()));
    default:
        return escaped(value.toString());
    }
}

} // namespace

QString resultText(const db::ResultSet& result)
{
    QStringList header;
    for (const QString& name : result.columnNames)
        header.append(escaped(name));
    QString text = header.join(u'\t') + u'\n';
    for (const db::Record& row : result.rows) {
        QStringList values;
        for (const QVariant& value : row)
            values.append(valueText(value));
        text += values.join(u'\t') + u'\n';
    }
    return text;
}
