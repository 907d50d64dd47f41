/*
 * Checks that opening the connection again really replaces the database session instead of keeping
 * the old one. sync() repeats the steps of a DBSyncXE call on a library object, and selectNumber()
 * then asks the connected server which data and which current company it sees.
 */
#include "db/Query.h"
#include "session/ConnectionDataText.h"
#include "session/TGlobal_Library.h"
#include "support/FixtureDb.h"

#include <gtest/gtest.h>

namespace {

using test::FixtureDb;

// What DBSyncXE does with Global_Library: the text's values, then open.
void sync(session::TGlobal_Library& library, const FixtureDb& server, const QString& company)
{
    session::ConnectionDataText(QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=%4")
                                    .arg(server.path(), FixtureDb::user(), FixtureDb::password(), company))
        .applyTo(library.DBXConnection);
    library.DBXConnection.open();
}

// Reads the first column of the first row as a number, so it suits only queries that return a
// single value, such as a count.
double selectNumber(session::TGlobal_Library& library, const QString& sql)
{
    db::Query query(&library.DBXConnection);
    query.setSqlText(sql);
    query.open();
    return query.field(0).asFloat();
}

TEST(DBSyncXE, SecondServerGetsANewSessionWithItsDefaultCompany)
{
    FixtureDb first;
    FixtureDb second;
    // Company 77 is added to the second server only, so a count of 0 or 1 tells which server
    // answered.
    second.insert(QStringLiteral("EMPRESA"), {{QStringLiteral("CODIGO_EMPRESA"), 77},
                                              {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Segunda")}});
    session::TGlobal_Library library;
    library.setRolePasswordSource([] { return FixtureDb::rolePassword(); });
    const QString companies = QStringLiteral("SELECT COUNT(*) FROM KALDO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 77");
    const QString company = QStringLiteral("SELECT KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL");

    sync(library, first, QStringLiteral("12"));
    library.SetEmpresa(7);
    EXPECT_EQ(selectNumber(library, companies), 0);
    EXPECT_EQ(selectNumber(library, company), 7);

    sync(library, second, QStringLiteral("5"));
    EXPECT_EQ(selectNumber(library, companies), 1);
    // 5 comes from the second text; a 7 here would mean the company set on the first server had
    // been carried over.
    EXPECT_EQ(selectNumber(library, company), 5);
}

TEST(DBSyncXE, TextWithoutDefaultCompanyStartsWithCompanyZero)
{
    FixtureDb server;
    session::TGlobal_Library library;
    library.setRolePasswordSource([] { return FixtureDb::rolePassword(); });
    sync(library, server, QStringLiteral("12"));
    library.SetEmpresa(7);
    // The text now ends in "DEFAULT COMPANY=" with no value. The parameter must disappear, so
    // neither the earlier default 12 nor the chosen 7 survives.
    sync(library, server, QString());
    EXPECT_FALSE(library.DBXConnection.hasParam(QStringLiteral("DEFAULT COMPANY")));
    EXPECT_EQ(selectNumber(library, QStringLiteral("SELECT KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL")), 0);
}

} // namespace
