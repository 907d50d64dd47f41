// The report's per-lot and per-day statements read their rows through the
// schema's indexes: a bigger database costs the report no full scans.
#include "support/FixtureDb.h"

#include "db/dialect/OracleDialect.h"
#include "db/sqlite/SessionState.h"
#include "db/sqlite/SqliteOracleFunctions.h"
#include "reports/r101/R101Sql.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Translates the Oracle text as the module's dialect does and returns the detail column (index 3)
// of SQLite's plan. Parameters can stay unbound, since the statement is explained and not run. A
// statement that does not prepare adds a failure and returns an empty list.
QStringList queryPlan(sqlite3* handle, const QString& oracleSql)
{
    const db::TranslatedStatement& statement = db::OracleDialect::translate(oracleSql);
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + statement.sql).toUtf8();
    sqlite3_stmt* plan = nullptr;
    QStringList details;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &plan, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(handle);
        return details;
    }
    while (sqlite3_step(plan) == SQLITE_ROW)
        details << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    return details;
}

} // namespace

TEST(StatementsPlan, LotAndDayStatementsScanNoLargeTable)
{
    test::FixtureDb fixture;
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(fixture.path().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    db::SessionState session;
    // SQLite looks up function names while preparing, so the Oracle functions must be registered
    // before a plan can be asked for.
    db::registerOracleFunctions(handle, &session);

    // The aliases under which each statement reads lots, pens, carcasses and histories.
    const struct {
        const char* name;
        QStringList sql;
        // Only the aliases named here are checked; other tables may be scanned. An alias renamed
        // or added in a statement has to be changed here too, or its scan goes unnoticed.
        QString largeAliases;
    } cases[] = {
        {"totais", r101::sql::totais(), u"R|RR|L|LL|H|HH|HHH"_s},
        {"totaisSides ControlPoint", r101::sql::totaisSides(r101::sql::CountKind::ControlPoint),
         u"R|RR|L|LL|H|HH|HHH"_s},
        {"totaisSides Condenacoes", r101::sql::totaisSides(r101::sql::CountKind::Condenacoes), u"R|RR|L|LL|H|HH|HHH"_s},
        {"totaisSides NaoApreendidas", r101::sql::totaisSides(r101::sql::CountKind::NaoApreendidas),
         u"R|RR|L|LL|H|HH|HHH"_s},
        {"totaisSides Sequestro", r101::sql::totaisSides(r101::sql::CountKind::Sequestro), u"R|RR|L|LL|H|HH|HHH"_s},
        {"totaisSides Habilitacao", r101::sql::totaisSides(r101::sql::CountKind::Habilitacao), u"R|RR|L|LL|H|HH|HHH"_s},
        {"relatorio", r101::sql::relatorio(), u"L|LC"_s},
        {"siglasCabecalho", r101::sql::siglasCabecalho(), u"R|L"_s},
        {"legendaHabilitacao", r101::sql::legendaHabilitacao(), u"R|L"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList plan = queryPlan(handle, c.sql.join(u'\n'));
        // With an empty plan the check below would pass without having looked at anything.
        ASSERT_FALSE(plan.isEmpty());
        // "SCAN H" is a match and fails the test, while "SEARCH H USING INDEX" is not. The word
        // boundary keeps L from matching a longer alias such as LC.
        const QRegularExpression fullScan(u"^SCAN (%1)\\b"_s.arg(c.largeAliases),
                                          QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(plan.filter(fullScan).isEmpty()) << plan.join(u'\n').toStdString();
    }
    sqlite3_close(handle);
}
