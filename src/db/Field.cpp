/*
 * Converts one column's value in the current record to the type a caller asks for. Each read goes
 * back to the dataset's valueAt, so nothing is cached and the result follows the cursor and an
 * edit in progress. NULL gives an empty, zero or invalid result, except in loadImage, which
 * throws. Text that does not parse as the wanted number or date throws DbError. The setters end in
 * setValue, which needs the dataset to be in edit.
 */
#include "db/Field.h"

#include "db/Dataset.h"
#include "db/DbError.h"

#include <QLocale>
#include <cmath>

namespace db {

namespace {

// Date-time values travel as day numbers counted from 30 Dec 1899, the time
// of day as the fraction.
const QDate dayZero(1899, 12, 30);

// 1 Jan 1900 06:00 gives 2.25. The fraction counts forward from midnight before day zero as well:
// 29 Dec 1899 18:00 is -1 + 0.75 = -0.25.
double toDayNumber(const QDateTime& value)
{
    const qint64 days = dayZero.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

QDateTime fromDayNumber(double value)
{
    // Rounding down, not toward zero, keeps the time of day positive: -0.25 splits into day -1 and
    // 0.75, that is 29 Dec 1899 18:00. A fraction that rounds up to a full day carries over in
    // addMSecs.
    const double days = std::floor(value);
    const qint64 msecs = std::llround((value - days) * 86400000.0);
    return QDateTime(dayZero.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

bool isDateTime(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

double parseNumber(const QString& text, bool* ok)
{
    const QString trimmed = text.trimmed();
    // The locale's decimal separator first, never its group separator; then
    // the database's own form with a point.
    QLocale locale;
    // Where the comma is the decimal separator, "1,5" reads as 1.5, and "1.234" fails here instead
    // of becoming 1234, so the second attempt reads it as 1.234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double result = locale.toDouble(trimmed, ok);
    if (!*ok)
        result = trimmed.toDouble(ok);
    return result;
}

} // namespace

Field::Field(Dataset& dataset, int index, QString name) : dataset_(dataset), index_(index), name_(std::move(name))
{
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QVariant Field::value() const
{
    return dataset_.valueAt(index_);
}

QString Field::asString() const
{
    if (isNull())
        return {};
    const QVariant v = value();
    switch (v.metaType().id()) {
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QString date = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        // Midnight is taken as no time of day, so a date-time at exactly 00:00:00 shows its date
        // only.
        if (dt.time() == QTime(0, 0))
            return date;
        return date + ' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    if (isNull())
        return 0;
    const QVariant v = value();
    if (isDateTime(v))
        return toDayNumber(v.toDateTime());
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double result = parseNumber(v.toString(), &ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return result;
    }
    bool ok = false;
    const double result = v.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Field '%1' cannot be read as a number").arg(name_));
    return result;
}

qint32 Field::asInteger() const
{
    if (isNull())
        return 0;
    const QVariant v = value();
    const int type = v.metaType().id();
    if (type == QMetaType::Int)
        return v.toInt();
    if (type == QMetaType::QString) {
        bool ok = false;
        // Text must be a whole number as written: "12.0" throws here, though asFloat reads it as
        // 12.
        const qint32 result = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return result;
    }
    // Numbers round half to even, as the platform's Round does.
    const double number = std::nearbyint(asFloat());
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // test has to precede the cast, since converting a double outside the integer's range is
    // undefined.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        throw DbError(QStringLiteral("Field '%1': value out of integer range").arg(name_));
    return qint32(number);
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    const QVariant v = value();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        // Tried in order, and the whole text must match one of them. The last form gives midnight;
        // a year-first date without a time matches none and throws.
        for (const char* format : {"yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
            const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
            if (parsed.isValid())
                return parsed;
        }
        throw DbError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
    default:
        // Numbers are read as day numbers, the reverse of asFloat on a date: 45000.5 is 15 Mar
        // 2023 at noon.
        return fromDayNumber(asFloat());
    }
}

QImage Field::loadImage() const
{
    if (isNull())
        throw DbError(QStringLiteral("Field '%1' holds no image").arg(name_));
    QImage image;
    // The image format is detected from the bytes themselves, as no format name is passed.
    if (!image.loadFromData(value().toByteArray()))
        throw DbError(QStringLiteral("Field '%1': bitmap image is not valid").arg(name_));
    return image;
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

void Field::setAsInteger(qint32 value)
{
    setValue(value);
}

void Field::setValue(const QVariant& value)
{
    dataset_.setValueAt(index_, value);
}

} // namespace db
