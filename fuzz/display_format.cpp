// Display-format strings of report fields, applied to numbers and dates under
// the locales the plants use. Input: one byte choosing the locale, eight bytes
// of a double, eight of a date-time, then the format text.
#include "report_engine/DisplayFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 17)
        return 0;
    static const report::DisplayFormat formats[] = {
        report::DisplayFormat({QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("dd/mm/yyyy"), u'/',
                               u':', u','}),
        report::DisplayFormat({QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("mm/dd/yyyy"), u'/',
                               u':', u'.'}),
        report::DisplayFormat({QLocale::c(), QStringLiteral("dd/mm/yyyy"), u'/', u':', u'.'}),
    };
    const report::DisplayFormat& format = formats[data[0] % 3];
    double number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    qint64 milliseconds = 0;
    std::memcpy(&milliseconds, data + 9, sizeof milliseconds);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 17), qsizetype(size - 17));

    format.formatNumber(number, text);
    // Dates between the years 1 and 9999, as a field can hold them.
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(-62135596800000LL + qint64(quint64(milliseconds) % 315537897600000ULL));
    format.formatDateTime(when, text);
    format.format(QVariant(number), text);
    format.format(QVariant(text), text);
    return 0;
}
