#pragma once

#include "report_engine/TextFormats.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

// Turns field values into text with the classic display-format strings:
// numbers ("#,0.0;-#,0.0": sections positive;negative;zero, '0' and '#'
// digits, ',' grouping, '.' decimal point, quoted or plain literal text) and
// dates ("dd/mm/yyyy hh:nn:ss"). Names, separators and the short date
// format of dates without a format of their own come from the formats it is
// given. NULL gives an empty text; numbers round half away from zero.
class DisplayFormat {
public:
    explicit DisplayFormat(TextFormats formats = {});

    const TextFormats& formats() const { return formats_; }

    // Format chosen by the value's type; an empty format gives the default text.
    QString format(const QVariant& value, const QString& format) const;
    QString formatNumber(double value, const QString& format) const;
    QString formatDateTime(const QDateTime& value, const QString& format) const;

    // The default text of a value without a format.
    QString defaultText(const QVariant& value) const;

private:
    TextFormats formats_;
};

} // namespace report
