#include "db/sqlite/OracleNumberFormat.h"

#include "db/DbError.h"
#include "db/sqlite/OracleDecimal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace db::OracleNumberFormat {

namespace {

[[noreturn]] void invalidModel(const QString& format)
{
    throw DbError(QStringLiteral("ORA-01481: invalid number format model (%1)").arg(format));
}

// The format split at its decimal point, FM taken off.
struct Model {
    bool fill = true;
    QString integer;  // 9, 0 and commas before the point
    QString fraction; // 9 and 0 after it
    bool point = false;
};

Model modelOf(const QString& format)
{
    Model model;
    QString rest = format;
    if (rest.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        model.fill = false;
        rest.remove(0, 2);
    }
    for (const QChar c : rest) {
        if (c == u'9' || c == u'0') {
            (model.point ? model.fraction : model.integer) += c;
        } else if (c == u',' && !model.point) {
            if (model.integer.isEmpty())
                invalidModel(format);
            model.integer += c;
        } else if (c == u'.' && !model.point) {
            model.point = true;
        } else if (c.isLetter() || c == u'$') {
            throw DbError(QStringLiteral("Elemento de formato numérico %1 não suportado no banco embutido "
                                         "(D, G e L dependem do território da sessão)")
                              .arg(c.toUpper()));
        } else {
            invalidModel(format);
        }
    }
    return model;
}

} // namespace

std::optional<double> read(const QString& text)
{
    static const QRegularExpression numeral(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!numeral.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

QString format(double number, const QString& format)
{
    const Model model = modelOf(format);
    const qsizetype width = format.size() - (model.fill ? 0 : 2) + 1; // one place for the sign
    // Oracle rounds halves away from zero, in decimal, to the places the format shows.
    const QString digits = std::isfinite(number)
                               ? OracleDecimal::fromReal(std::fabs(number)).fixedText(int(model.fraction.size()))
                               : QString();
    const qsizetype pointAt = digits.indexOf(u'.');
    QString integerDigits = pointAt < 0 ? digits : digits.left(pointAt);
    const QString fractionDigits = pointAt < 0 ? QString() : digits.mid(pointAt + 1);
    // A zero integer part shows only where the format asks for it (0) or has nothing else to show.
    if (integerDigits == u"0" && (!model.fraction.isEmpty() || model.point))
        integerDigits.clear();
    const qsizetype digitPlaces = model.integer.count(u'9') + model.integer.count(u'0');
    if (integerDigits.size() > digitPlaces || !std::isfinite(number))
        return QString(width, u'#');

    // The integer places, right to left; zeros from the leftmost 0 of the format on.
    const qsizetype firstZero = model.integer.indexOf(u'0');
    QString integerText;
    qsizetype next = integerDigits.size() - 1;
    for (qsizetype i = model.integer.size() - 1; i >= 0; --i) {
        const QChar place = model.integer[i];
        const bool zeroFilled = firstZero >= 0 && i >= firstZero;
        if (place == u',') {
            const bool digitBefore = next >= 0 || (firstZero >= 0 && i > firstZero);
            integerText.prepend(digitBefore ? QChar(u',') : QChar(u' '));
            continue;
        }
        if (next >= 0)
            integerText.prepend(integerDigits[next--]);
        else
            integerText.prepend(zeroFilled ? QChar(u'0') : QChar(u' '));
    }
    QString fractionText = fractionDigits;
    if (!model.fill) {
        // FM drops the trailing zeros of the 9 places after the last 0.
        const qsizetype keep = model.fraction.lastIndexOf(u'0') + 1;
        while (fractionText.size() > keep && fractionText.endsWith(u'0'))
            fractionText.chop(1);
    }
    QString body = integerText.trimmed();
    if (model.point)
        body += u'.' + fractionText;
    if (body.isEmpty() || body == u".")
        body = QStringLiteral("0");
    const bool negative =
        number < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (negative)
        body.prepend(u'-');
    return model.fill ? body.rightJustified(width, u' ') : body;
}

} // namespace db::OracleNumberFormat
