#include "session/CompanyNumber.h"
#include "session/LocaleSeparators.h"
#include "session/ShortDateFormat.h"

#include <gtest/gtest.h>

namespace {

using session::CompanyNumber;
using session::LocaleSeparators;
using session::ShortDateFormat;

const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
const QLocale germany(QLocale::German, QLocale::Germany);
const QLocale unitedStates(QLocale::English, QLocale::UnitedStates);

TEST(LocaleSeparators, AreTakenFromTheLocalesShortFormats)
{
    EXPECT_EQ(LocaleSeparators::date(brazil), u'/');
    EXPECT_EQ(LocaleSeparators::date(germany), u'.');
    EXPECT_EQ(LocaleSeparators::date(unitedStates), u'/');
    EXPECT_EQ(LocaleSeparators::time(brazil), u':');
    // The C locale writes month names: "/" and ":" then.
    EXPECT_EQ(LocaleSeparators::date(QLocale::c()), u'/');
    EXPECT_EQ(LocaleSeparators::time(QLocale::c()), u':');
}

TEST(ShortDateFormat, ModuleFormatGivesDayMonthFourDigitYearWithTheLocaleSeparator)
{
    const QString before = ShortDateFormat::pattern();
    ShortDateFormat::set(QStringLiteral("dd/mm/yyyy"));
    const QDate date(2024, 3, 5);
    EXPECT_EQ(ShortDateFormat::format(date, unitedStates), QStringLiteral("05/03/2024"));
    EXPECT_EQ(ShortDateFormat::format(date, germany), QStringLiteral("05.03.2024"));
    // The locale itself is untouched: its own short format stays month first.
    EXPECT_EQ(unitedStates.toString(date, QLocale::ShortFormat), QStringLiteral("3/5/24"));
    ShortDateFormat::set(before);
}

struct CompanyCase {
    const char* name;
    QString text;
    QLocale locale;
    double expected;
};

class CompanyNumberCases : public ::testing::TestWithParam<CompanyCase> {};

TEST_P(CompanyNumberCases, ParsesWithTheLocalesDecimalSeparator)
{
    EXPECT_DOUBLE_EQ(CompanyNumber::parse(GetParam().text, GetParam().locale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CompanyNumberCases,
    ::testing::Values(CompanyCase{"integer", QStringLiteral("12"), QLocale::c(), 12},
                      CompanyCase{"empty", QString(), QLocale::c(), 0},
                      CompanyCase{"not_a_number", QStringLiteral("doze"), QLocale::c(), 0},
                      CompanyCase{"comma_under_decimal_comma", QStringLiteral("1,5"), brazil, 1.5},
                      CompanyCase{"comma_under_decimal_point", QStringLiteral("1,5"), QLocale::c(), 0},
                      CompanyCase{"point_under_decimal_comma", QStringLiteral("1.5"), brazil, 0},
                      CompanyCase{"group_separator_rejected", QStringLiteral("1.500"), brazil, 0},
                      CompanyCase{"blanks_around", QStringLiteral(" 7 "), QLocale::c(), 7},
                      CompanyCase{"negative", QStringLiteral("-3"), QLocale::c(), -3},
                      CompanyCase{"infinity", QStringLiteral("inf"), QLocale::c(), 0},
                      CompanyCase{"nan", QStringLiteral("nan"), QLocale::c(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
