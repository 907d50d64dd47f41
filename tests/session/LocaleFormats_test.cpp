/*
 * Checks the locale-dependent rules for separators, dates and company numbers. LocaleFormats
 * derives single separator characters from a QLocale and writes dates by a short format held for
 * the whole module, so tests that change that format use a fixture that puts it back.
 * CompanyNumber turns text into a double with the locale's decimal separator and gives 0 for text
 * it cannot read. The locales are passed in explicitly, which keeps the expectations independent
 * of the machine's own settings.
 */
#include "session/CompanyNumber.h"
#include "session/LocaleFormats.h"

#include <gtest/gtest.h>

namespace {

using session::CompanyNumber;
using session::LocaleFormats;

const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
const QLocale germany(QLocale::German, QLocale::Germany);
const QLocale unitedStates(QLocale::English, QLocale::UnitedStates);

// One locale with the four characters expected from it. Date and time separators come from format
// patterns that may hold more than one kind of character, yet the result is a single QChar.
struct SeparatorCase {
    const char* name;
    QLocale locale;
    QChar date, time, decimal, thousands;
};

TEST(LocaleFormats, SeparatorsComeFromTheLocale)
{
    const SeparatorCase cases[] = {
        {"brazil", brazil, u'/', u':', u',', u'.'},
        {"germany", germany, u'.', u':', u',', u'.'},
        {"united_states", unitedStates, u'/', u':', u'.', u','},
        // The C locale writes month names: "/" and ":" then.
        {"c", QLocale::c(), u'/', u':', u'.', u','},
    };
    for (const SeparatorCase& c : cases) {
        // Adds the locale's name to a failure message, since the loop reports the same source line
        // for all rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocaleFormats::dateSeparator(c.locale), c.date);
        EXPECT_EQ(LocaleFormats::timeSeparator(c.locale), c.time);
        EXPECT_EQ(LocaleFormats::decimalSeparator(c.locale), c.decimal);
        EXPECT_EQ(LocaleFormats::thousandsSeparator(c.locale), c.thousands);
    }
}

// Only the C locale, which stands for no particular country, is replaced by the Brazilian one.
// Portuguese of Portugal is kept, so the choice does not go by language alone.
TEST(LocaleFormats, ModuleLocaleIsTheSystemsOrBrazilianWhenItNamesNone)
{
    const struct {
        QLocale system;
        QLocale chosen;
    } cases[] = {
        {QLocale::c(), brazil},
        {brazil, brazil},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), QLocale(QLocale::Portuguese, QLocale::Portugal)},
        {germany, germany},
        {unitedStates, unitedStates},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleFormats::moduleLocale(c.system), c.chosen) << c.system.name().toStdString();
}

// Arabic short formats carry a right-to-left mark after each field.
TEST(LocaleFormats, InvisibleMarksAreNoSeparator)
{
    const QLocale egypt(QLocale::Arabic, QLocale::Egypt);
    // Guards the premise: if the installed locale data had no such mark in this format, the checks
    // below would pass without testing anything, so the test stops here instead.
    ASSERT_TRUE(egypt.dateFormat(QLocale::ShortFormat).contains(QChar(0x200F)))
        << "the case this test is about: " << egypt.dateFormat(QLocale::ShortFormat).toStdString();
    EXPECT_EQ(LocaleFormats::dateSeparator(egypt), u'/');
    const QString date = LocaleFormats::formatDate(QDate(2026, 12, 15), egypt);
    EXPECT_FALSE(date.contains(QChar(0x200F)));
    // Day, month and year are parted by exactly two separators; a mark taken for the separator
    // would show up here as a wrong count.
    EXPECT_EQ(date.count(u'/'), 2) << date.toStdString();
}

// Restores the module's short date format when a test ends.
class ShortDateFormatTest : public ::testing::Test {
protected:
    // The format is static state shared by all tests in the process. TearDown also runs after a
    // failed assertion, so a changed format does not leak into the next test.
    void TearDown() override { LocaleFormats::setShortDateFormat(saved); }
    // Initialised while the fixture is constructed, before the test body runs, and therefore holds
    // the format from before the change.
    const QString saved = LocaleFormats::shortDateFormat();
};

TEST_F(ShortDateFormatTest, DayMonthFourDigitYearWithTheLocaleSeparator)
{
    // In this format "mm" is the month, unlike in Qt's own patterns where it means minutes. The
    // slash is a placeholder for the locale's date separator: 5 March 2024 becomes 05/03/2024 for
    // the United States and 05.03.2024 for Germany.
    LocaleFormats::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    const QDate date(2024, 3, 5);
    EXPECT_EQ(LocaleFormats::formatDate(date, unitedStates), QStringLiteral("05/03/2024"));
    EXPECT_EQ(LocaleFormats::formatDate(date, germany), QStringLiteral("05.03.2024"));
    // The locale itself is untouched: its own short format stays month first.
    EXPECT_EQ(unitedStates.toString(date, QLocale::ShortFormat), QStringLiteral("3/5/24"));
}

TEST_F(ShortDateFormatTest, AnotherFormatIsFollowed)
{
    // The order of the fields follows the format while the separator still follows the locale,
    // hence 2024.03.05 with German dots.
    LocaleFormats::setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(LocaleFormats::formatDate(QDate(2024, 3, 5), germany), QStringLiteral("2024.03.05"));
}

struct CompanyCase {
    const char* name;
    QString text;
    QLocale locale;
    double expected;
};

class CompanyNumberCases : public ::testing::TestWithParam<CompanyCase> {};

// There is no error signal: 0 is the result both for empty text and for text that is not a number,
// so a caller cannot tell these from a real "0".
TEST_P(CompanyNumberCases, ParsesWithTheLocalesDecimalSeparator)
{
    EXPECT_DOUBLE_EQ(CompanyNumber::parse(GetParam().text, GetParam().locale), GetParam().expected);
}

// The same text changes meaning with the locale: "1,5" is 1.5 in Brazil and unreadable under the C
// locale. Group separators are refused, so Brazilian "1.500" gives 0 and not 1500. Blanks around
// the number are tolerated and a sign is kept. "inf" and "nan", which number parsers commonly
// accept, also end as 0, so the result stays finite.
INSTANTIATE_TEST_SUITE_P(Texts, CompanyNumberCases,
                         ::testing::Values(CompanyCase{"integer", QStringLiteral("12"), QLocale::c(), 12},
                                           CompanyCase{"empty", QString(), QLocale::c(), 0},
                                           CompanyCase{"not_a_number", QStringLiteral("doze"), QLocale::c(), 0},
                                           CompanyCase{"comma_under_decimal_comma", QStringLiteral("1,5"), brazil, 1.5},
                                           CompanyCase{"comma_under_decimal_point", QStringLiteral("1,5"), QLocale::c(),
                                                       0},
                                           CompanyCase{"point_under_decimal_comma", QStringLiteral("1.5"), brazil, 0},
                                           CompanyCase{"group_separator_rejected", QStringLiteral("1.500"), brazil, 0},
                                           CompanyCase{"blanks_around", QStringLiteral(" 7 "), QLocale::c(), 7},
                                           CompanyCase{"negative", QStringLiteral("-3"), QLocale::c(), -3},
                                           CompanyCase{"infinity", QStringLiteral("inf"), QLocale::c(), 0},
                                           CompanyCase{"nan", QStringLiteral("nan"), QLocale::c(), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
