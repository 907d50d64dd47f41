/*
 * Checks the text that DisplayFormat makes of a value, a format string and a set of regional
 * settings. Tables of cases for numbers, dates and empty formats all run through one parameterised
 * test, and a separate test uses settings whose separators differ from one another. The expected
 * texts fix the rules for sections, rounding, separators and nulls.
 */
#include "report_engine/DisplayFormat.h"

#include <gtest/gtest.h>

using report::DisplayFormat;
using report::TextFormats;

namespace {

// As the module's session gives them for these locales.
const TextFormats brazil{QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("dd/mm/yyyy"), u'/', u':', u','};
// The date mask and separators equal those of brazil, so dates in dd/mm/yyyy print alike for both
// and only the numbers differ.
const TextFormats usa{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("dd/mm/yyyy"), u'/', u':', u'.'};

struct Case {
    // Points at one of the constants above, which live as long as the program, so copying a Case
    // is harmless.
    const TextFormats* formats;
    QVariant value;
    const char* format;
    const char* expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure shows the raw bytes of the parameter.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.formats->locale.name().toStdString() << " " << c.value.toString().toStdString() << " \"" << c.format << "\" -> \""
        << c.expected << "\"";
}

class DisplayFormatCases : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayFormatCases, FormatsLikeTheDesign)
{
    const Case& c = GetParam();
    EXPECT_EQ(DisplayFormat(*c.formats).format(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected));
}

// Day, month, hour, minute and second are all single digits, so each case shows whether a leading
// zero is printed.
const QDateTime slaughter(QDate(2026, 3, 9), QTime(7, 5, 3));

// The nearest double to 1.005 lies slightly below it, so rounding the binary value would give
// 1.00; the expected 1.01 needs rounding on the decimal digits. With one decimal, -0.04 becomes
// zero and must print as 0,0 without a sign.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DisplayFormatCases,
    ::testing::Values(
        // decimals, grouping and the locale's separators
        Case{&brazil, 1234.5, "#,0.0;-#,0.0", "1.234,5"}, Case{&usa, 1234.5, "#,0.0;-#,0.0", "1,234.5"},
        Case{&brazil, 1234567.25, "#,0.0;-#,0.0", "1.234.567,3"}, Case{&usa, 1234567.0, "#,0;-#,0", "1,234,567"},
        Case{&brazil, 999.0, "#,0;-#,0", "999"},
        // negatives take their own section, without a second sign
        Case{&brazil, -1234.5, "#,0.0;-#,0.0", "-1.234,5"}, Case{&usa, -3.0, "#,0;(#,0)", "(3)"},
        Case{&usa, -3.0, "#,0.00", "-3.00"},
        // zero: its own section when there is one; a negative rounding to zero loses its sign
        Case{&brazil, 0.0, "#,0.0;-#,0.0", "0,0"}, Case{&usa, 0.0, "#,0;-#,0;\"zero\"", "zero"},
        Case{&brazil, -0.04, "#,0.0;-#,0.0", "0,0"},
        // rounding half away from zero, as written in decimal
        Case{&brazil, 0.05, "#,0.0", "0,1"}, Case{&usa, 2.5, "#,0", "3"}, Case{&usa, -2.5, "#,0;-#,0", "-3"},
        Case{&usa, 1.005, "0.00", "1.01"}, Case{&usa, 9.96, "0.0", "10.0"}, Case{&usa, 0.5, "#,0.0", "0.5"},
        // optional digits and literal text
        Case{&usa, 1.5, "0.##", "1.5"}, Case{&usa, 2.0, "0.##", "2"}, Case{&usa, 7.0, "000", "007"},
        Case{&brazil, 12.5, "\"R$ \"#,0.00", "R$ 12,50"}, Case{&usa, 45.0, "0' kg'", "45 kg"},
        // integer values, and NULL printing nothing
        Case{&brazil, QVariant(qint32(1500)), "#,0;-#,0", "1.500"}, Case{&brazil, QVariant(), "#,0.0;-#,0.0", ""},
        Case{&usa, QVariant(QMetaType(QMetaType::Double)), "#,0", ""}));

// The meaning of mm depends on its neighbours: after dd/ it is the month, 03, and after hh: the
// minutes, 05. A typed null date prints nothing, like a null number.
INSTANTIATE_TEST_SUITE_P(Dates, DisplayFormatCases,
                         ::testing::Values(Case{&brazil, slaughter, "dd/mm/yyyy", "09/03/2026"},
                                           Case{&usa, slaughter, "dd/mm/yyyy", "09/03/2026"},
                                           Case{&brazil, slaughter, "hh:nn", "07:05"},
                                           Case{&brazil, slaughter, "hh:mm:ss", "07:05:03"},
                                           Case{&usa, slaughter, "d/m/yy h:n", "9/3/26 7:5"},
                                           Case{&brazil, QVariant(slaughter.date()), "dd/mm/yyyy", "09/03/2026"},
                                           Case{&brazil, slaughter, "dd/mm/yyyy hh:nn:ss", "09/03/2026 07:05:03"},
                                           Case{&brazil, slaughter, "'Abate' dd/mm", "Abate 09/03"},
                                           Case{&brazil, QVariant(QMetaType(QMetaType::QDateTime)), "dd/mm/yyyy", ""}));

// With an empty format, a time of midnight is left out and 07:05:03 is printed. Text ignores a
// number format and passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Defaults, DisplayFormatCases,
                         ::testing::Values(Case{&brazil, 12.5, "", "12,5"}, Case{&usa, 12.5, "", "12.5"},
                                           Case{&brazil, QVariant(qint32(42)), "", "42"},
                                           Case{&brazil, QStringLiteral("Lote 7"), "#,0", "Lote 7"},
                                           Case{&brazil, QDateTime(QDate(2026, 3, 9), QTime(0, 0)), "", "09/03/2026"},
                                           Case{&brazil, slaughter, "", "09/03/2026 07:05:03"}));

TEST(DisplayFormat, SeparatorsAndTheShortDateAreTheOnesGiven)
{
    // Three different separators, so that mixing up the date, time and decimal ones would show in
    // the results below.
    const TextFormats german{QLocale(QLocale::German, QLocale::Germany), QStringLiteral("yyyy/mm/dd"), u'.', u'-', u','};
    const DisplayFormat format(german);
    // The / and : in a format stand for the given separators and are not printed as written.
    EXPECT_EQ(format.formatDateTime(slaughter, QStringLiteral("dd/mm/yyyy hh:nn")), QStringLiteral("09.03.2026 07-05"));
    EXPECT_EQ(format.format(QVariant(slaughter.date()), QString()), QStringLiteral("2026.03.09"));
    // ddddd stands for the given short date, here yyyy/mm/dd with its own separator, and leaves
    // the time out.
    EXPECT_EQ(format.format(slaughter, QStringLiteral("ddddd")), QStringLiteral("2026.03.09"));
    EXPECT_EQ(format.format(12.5, QString()), QStringLiteral("12,5"));
    // Day and month names come from the locale; 9 March 2026 is a Monday.
    EXPECT_EQ(format.formatDateTime(slaughter, QStringLiteral("dddd mmmm")), QStringLiteral("Montag März"));
}

} // namespace
