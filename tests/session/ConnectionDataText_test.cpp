/*
 * Checks how lines of NAME=value text become the parameters of a database connection. A table of
 * texts runs through fromLocal8Bit and value(), fixing where lines end, how names match and which
 * part of a line is the value. Two further tests cover a null pointer and applyTo, which carries
 * the four known keys into a db::Connection. The names in the text differ from the parameter
 * names: SERVER NAME becomes Database and USER NAME becomes User_Name, while DEFAULT COMPANY keeps
 * its own.
 */
#include "db/Connection.h"
#include "session/ConnectionDataText.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    QByteArray text; // as the host hands it over
    QString key;
    QString value;
};

class ConnectionDataTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(ConnectionDataTextCases, ValueOfKey)
{
    // A bare char pointer is passed, so the text ends at its first zero byte; the length held by
    // the QByteArray plays no part.
    const session::ConnectionDataText data = session::ConnectionDataText::fromLocal8Bit(GetParam().text.constData());
    // QString compares null and empty as equal, so an expected QString() stands for a missing key
    // as well as for a key with an empty value.
    EXPECT_EQ(data.value(GetParam().key), GetParam().value);
}

const QString server = QStringLiteral("SERVER NAME");
const QString user = QStringLiteral("USER NAME");
const QString password = QStringLiteral("PASSWORD");
const QString company = QStringLiteral("DEFAULT COMPANY");

// Names match without regard to case but blanks count: "SERVER NAME =prod" does not hold the key
// SERVER NAME. The value is everything after the first equals sign, so "PASSWORD=a=b=c" gives
// "a=b=c". A line with an equals sign settles its key even when the value is empty, whereas "USER
// NAME" alone is passed over and the next line supplies "u". The bytes of eight_bit_text are
// UTF-8, so that row needs a UTF-8 local encoding.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConnectionDataTextCases,
    ::testing::Values(
        TextCase{"crlf", "SERVER NAME=prod\r\nUSER NAME=kaldo\r\n", user, QStringLiteral("kaldo")},
        TextCase{"lone_cr", "SERVER NAME=prod\rUSER NAME=kaldo", user, QStringLiteral("kaldo")},
        TextCase{"lone_lf", "SERVER NAME=prod\nUSER NAME=kaldo", server, QStringLiteral("prod")},
        TextCase{"cr_cr_lf_keeps_lines_apart", "A=1\r\r\nUSER NAME=u", user, QStringLiteral("u")},
        TextCase{"key_in_lower_case", "server name=prod", server, QStringLiteral("prod")},
        TextCase{"blank_before_equals_does_not_match", "SERVER NAME =prod", server, QString()},
        TextCase{"blank_before_name_does_not_match", " SERVER NAME=prod", server, QString()},
        TextCase{"value_keeps_leading_blank", "PASSWORD= segredo", password, QStringLiteral(" segredo")},
        TextCase{"value_keeps_trailing_blank", "PASSWORD=segredo \r\n", password, QStringLiteral("segredo ")},
        TextCase{"value_after_first_equals", "PASSWORD=a=b=c", password, QStringLiteral("a=b=c")},
        TextCase{"first_occurrence_wins", "USER NAME=primeiro\nUSER NAME=segundo", user, QStringLiteral("primeiro")},
        TextCase{"first_occurrence_wins_even_empty", "USER NAME=\nUSER NAME=segundo", user, QString()},
        TextCase{"line_without_equals_carries_nothing", "USER NAME\nUSER NAME=u", user, QStringLiteral("u")},
        TextCase{"missing_key_is_empty", "SERVER NAME=prod", company, QString()},
        TextCase{"other_names_ignored", "SERVER=prod\nNAME=x", server, QString()},
        TextCase{"empty_text", "", server, QString()},
        TextCase{"last_line_without_break", "A=1\r\nDEFAULT COMPANY=12", company, QStringLiteral("12")},
        TextCase{"eight_bit_text", "PASSWORD=ma\xc3\xa7\xc3\xa3", password, QStringLiteral("maçã")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionDataText, NullPointerIsEmptyText)
{
    EXPECT_EQ(session::ConnectionDataText::fromLocal8Bit(nullptr).value(server), QString());
}

TEST(ConnectionDataText, AppliesTheFourKeysAndRemovesAnEmptyCompany)
{
    db::Connection connection(QStringLiteral("OracleConnection"));
    // Set beforehand so that the hasParam check below shows a removal, not a parameter that was
    // never there.
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("5"));
    session::ConnectionDataText(QStringLiteral("SERVER NAME=prod\nUSER NAME=kaldo\nPASSWORD= s\nDEFAULT COMPANY="))
        .applyTo(connection);
    EXPECT_EQ(connection.param(QStringLiteral("Database")), QStringLiteral("prod"));
    EXPECT_EQ(connection.param(QStringLiteral("User_Name")), QStringLiteral("kaldo"));
    EXPECT_EQ(connection.param(QStringLiteral("Password")), QStringLiteral(" s"));
    EXPECT_FALSE(connection.hasParam(QStringLiteral("DEFAULT COMPANY")));

    // This text lacks the other three keys. Database, set to "prod" by the first applyTo, must
    // then be gone: a missing key removes its parameter just as an empty value does.
    session::ConnectionDataText(QStringLiteral("DEFAULT COMPANY=12")).applyTo(connection);
    EXPECT_EQ(connection.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("12"));
    EXPECT_FALSE(connection.hasParam(QStringLiteral("Database")));
}

} // namespace
