// The Oracle path through Qt's real OCI driver (QOCI, built from the
// installed Qt's source with our patches) and the stand-in Oracle client,
// which answers from the fixture's file with Oracle's types and comparison
// rules and logs every round trip.
#include "StatementsFixture.h"

#include "db/DbError.h"
#include "reports/r101/R101Sql.h"
#include "session/SessionSql.h"
#include "support/OciStandin.h"

#include <QDateTime>
#include <QRegularExpression>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The process's time zone for one test: TZ, as a plant's PC has it.
class ProcessZone {
public:
    explicit ProcessZone(const QByteArray& zone) : previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ProcessZone()
    {
        if (previous_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }

private:
    QByteArray previous_;
};

class OracleStandinTest : public StatementsTest {
protected:
    void openOracle(double company = 1) { openSession(company, test::OciStandin::serverName()); }

    QString failure(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const db::DbError& error) {
            return error.message();
        }
        return {};
    }

    // The log's EXECUTE lines of statements whose text came with them: one per text sent.
    QStringList textsSent() const
    {
        QStringList lines;
        for (const QString& line : standin.logLines()) {
            if (line.section(u' ', 1, 1) == "EXECUTE"_L1 && !line.contains(" bytes=0 "_L1))
                lines << line;
        }
        return lines;
    }

    test::OciStandin standin{fixture_.path()};
};

const QStringList lotFields = {u"LOTE"_s, u"ID_LOTE_ABATE"_s, u"DESTINO"_s, u"TOTAL_RECEBIDO"_s, u"P_DATA_ABATE"_s};

} // namespace

// A December before 2019 is under daylight saving time in Brazil: the PC's
// offset for the day is -02:00 while a session's is -03:00. The lot query finds
// the day's lots through the real driver whatever the two zones, as on the
// embedded engine, and its date reaches the server as a DATE.
TEST_F(OracleStandinTest, TheLotQueryFindsTheDaysLotsWhateverThePcAndSessionZones)
{
    const QDate summerDay(2018, 12, 10);
    addLot(1, UE, 3, summerDay);
    addPen(1, 25);
    addLot(2, CHN, 12, summerDay);
    addLot(3, MI, 4, summerDay.addDays(-1));
    openSession();
    const QList<QStringList> embedded = rows(*openForDay(r101::sql::relatorio(), summerDay), lotFields);
    ASSERT_EQ(embedded.size(), 2);
    connection_.close();

    const struct {
        const char* pcZone;
        const char* sessionZone;
    } cases[] = {{"America/Sao_Paulo", "-03:00"},
                 {"Etc/GMT+3", "America/Sao_Paulo"},
                 {"America/Sao_Paulo", ""},
                 {"UTC", "America/Sao_Paulo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pcZone) + " / " + c.sessionZone);
        const ProcessZone zone(c.pcZone);
        standin.setSessionZone(QString::fromLatin1(c.sessionZone));
        standin.clearLog();
        openOracle();
        EXPECT_EQ(rows(*openForDay(r101::sql::relatorio(), summerDay), lotFields), embedded);
        connection_.close();
        const QStringList executions = textsSent();
        const QString lotQuery = executions.filter(u" rows="_s).value(0); // the one select
        ASSERT_FALSE(lotQuery.isEmpty()) << standin.logLines().join(u'\n').toStdString();
        EXPECT_TRUE(lotQuery.contains(u"binds=DATE,NUMBER,DATE"_s)) << lotQuery.toStdString();
        for (const QString& line : standin.logLines()) {
            EXPECT_FALSE(line.contains(u"TIMESTAMP_TZ"_s)) << line.toStdString();
            EXPECT_FALSE(line.contains(u"NVARCHAR2"_s)) << line.toStdString();
        }
    }
}

// Strings reach the server in the column's own form, so a VARCHAR2 column is
// compared as it is stored (its index usable).
TEST_F(OracleStandinTest, StringsAreBoundInTheColumnsOwnCharacterForm)
{
    addLot(1, UE, 3);
    openOracle();
    const int record = addCarcass({.lot = 1});
    addHistory(record, u"A"_s, u"P2"_s, UE, MI);
    standin.clearLog();
    bool hasRow = false;
    total(1, u"P2"_s, u"P"_s, 0, 0, &hasRow);
    const QStringList sent = textsSent();
    ASSERT_FALSE(sent.isEmpty());
    for (const QString& line : standin.logLines())
        EXPECT_FALSE(line.contains(u"NVARCHAR2"_s)) << line.toStdString();
    EXPECT_TRUE(standin.logLines().filter(u"VARCHAR2"_s).size() > 0) << sent.join(u'\n').toStdString();
}

// Each statement's text crosses the line once per connection; a select of a
// row is one round trip (the rows come with the execution, prefetched).
TEST_F(OracleStandinTest, EachTextCrossesOncePerConnectionAndASmallSelectIsOneRoundTrip)
{
    addLot(1, UE, 3);
    addLot(2, CHN, 4);
    openOracle();
    standin.clearLog();
    auto clock = query(session::sql::dataHoraServidor());
    for (int i = 0; i < 3; ++i) {
        clock->close();
        clock->open();
        EXPECT_EQ(clock->recordCount(), 1);
    }
    auto lots = openForDay(r101::sql::relatorio());
    EXPECT_EQ(lots->recordCount(), 2);
    lots->close();
    lots->open();
    EXPECT_EQ(lots->recordCount(), 2);

    const QStringList lines = standin.logLines();
    EXPECT_EQ(standin.roundTrips(u"EXECUTE"_s), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(standin.roundTrips(), 5) << "no fetch beyond the executions: " << lines.join(u'\n').toStdString();
    EXPECT_EQ(textsSent().size(), 2) << lines.join(u'\n').toStdString();
}

TEST_F(OracleStandinTest, TypesFollowTheMainConnectionsRuleThroughTheRealDriver)
{
    openOracle();
    auto linhas = query(r101::sql::linhaProducao());
    linhas->open();
    ASSERT_FALSE(linhas->isEmpty());
    EXPECT_EQ(linhas->fieldByName(u"ID_LINHA_PRODUCAO"_s).value().metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(linhas->fieldByName(u"CODIGO_EMPRESA"_s).value().metaType().id(), QMetaType::Short);
    EXPECT_EQ(linhas->fieldByName(u"DESCRICAO"_s).value().metaType().id(), QMetaType::QString);
    EXPECT_EQ(linhas->fieldByName(u"CAMPO_ORDEM"_s).value().metaType().id(), QMetaType::Double);

    // A DATE is the server's wall clock, whatever zone the session has.
    auto clock = query(session::sql::dataHoraServidor());
    clock->open();
    const QDateTime serverTime = clock->fieldByName(u"Data"_s).value().toDateTime();
    EXPECT_EQ(serverTime.timeSpec(), Qt::LocalTime);
    EXPECT_LE(qAbs(serverTime.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(OracleStandinTest, LogOnIsRefusedWithOraclesMessageAndNeverWithoutCredentials)
{
    fixture_.fillParams(connection_);
    connection_.setParam(u"Database"_s, test::OciStandin::serverName());
    connection_.setParam(u"Password"_s, u"errada"_s);
    EXPECT_EQ(failure([&] { connection_.open(); }), u"ORA-01017: invalid username/password; logon denied"_s);

    // Empty user or password: refused before any call reaches the server.
    for (const QString& param : {u"User_Name"_s, u"Password"_s}) {
        SCOPED_TRACE(param.toStdString());
        fixture_.fillParams(connection_);
        connection_.setParam(u"Database"_s, test::OciStandin::serverName());
        connection_.setParam(param, {});
        standin.clearLog();
        EXPECT_TRUE(failure([&] { connection_.open(); }).contains(u"usuário ou senha vazios"_s));
        EXPECT_EQ(standin.roundTrips(), 0);
    }
}

// The role password reaches the server as typed: Qt's placeholder rewriting
// and ours leave a quoted password alone.
TEST_F(OracleStandinTest, TheRolePasswordIsSentAsTypedWhateverItHolds)
{
    for (const QString& password : {u"pa?ss"_s, u"pa:ss?:0"_s, u"o'brien; --x"_s}) {
        SCOPED_TRACE(password.toStdString());
        fixture_.schema().setRolePassword(password, 3);
        fixture_.fillParams(connection_);
        connection_.setParam(u"Database"_s, test::OciStandin::serverName());
        connection_.open();
        db::Query role(&connection_);
        role.setSqlText(session::sql::setRole(password));
        EXPECT_EQ(failure([&] { role.execute(); }), QString());
        role.setSqlText(session::sql::setRole(password + u"x"_s));
        EXPECT_TRUE(failure([&] { role.execute(); }).startsWith(u"ORA-01979"_s));
        connection_.close();
    }
}

// A line dropped mid-request ends it with the server's message; the next
// statement logs on again and runs.
TEST_F(OracleStandinTest, ALostLineEndsTheRequestAndTheNextStatementLogsOnAgain)
{
    standin.failStep(u"EXECUTE:3113:SELECT SYSDATE"_s);
    openOracle();
    auto clock = query(session::sql::dataHoraServidor());
    const QString message = failure([&] { clock->open(); });
    EXPECT_TRUE(message.startsWith(u"ORA-03113: end-of-file on communication channel\n"_s)) << message.toStdString();
    EXPECT_FALSE(connection_.isOpen());

    standin.failStep({});
    qunsetenv("R101_OCI_STANDIN_FAIL");
    standin.clearLog();
    clock->close();
    clock->open();
    EXPECT_EQ(clock->recordCount(), 1);
    EXPECT_EQ(standin.roundTrips(u"LOGON"_s), 1);
}

// What commits, truthfully: outside a transaction Qt's OCI driver executes
// every statement with commit-on-success (the module writes nothing, so
// nothing is committed but the commit itself).
TEST_F(OracleStandinTest, QociCommitsEachStatementOutsideATransaction)
{
    standin.clearLog();
    openOracle();
    const QStringList executions = standin.logLines().filter(u" EXECUTE "_s);
    ASSERT_EQ(executions.size(), 3); // role, language settings, company
    for (const QString& line : executions)
        EXPECT_TRUE(line.contains(u"commit=on-success"_s)) << line.toStdString();
    EXPECT_EQ(standin.roundTrips(u"COMMIT"_s), 0);
}

// A report's read-only transaction through the real driver: a statement
// prepared before it (once per connection) commits nothing inside it, so the
// transaction lasts until the rollback that ends it.
TEST_F(OracleStandinTest, AStatementPreparedBeforeTheSnapshotStaysInsideIt)
{
    addLot(1, UE, 3);
    openOracle();
    auto lots = openForDay(r101::sql::relatorio());
    lots->close();
    standin.clearLog();
    {
        const db::ReadSnapshot snapshot(connection_);
        lots->open();
        EXPECT_EQ(lots->recordCount(), 1);
        auto clock = query(session::sql::dataHoraServidor());
        clock->open();
        EXPECT_EQ(clock->recordCount(), 1);
    }
    const QStringList lines = standin.logLines();
    const QString log = lines.join(u'\n');
    const auto begun = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.contains(u"transaction=read-only"_s); });
    ASSERT_NE(begun, lines.end()) << log.toStdString();
    const auto ended = std::find_if(begun, lines.end(),
                                    [](const QString& line) { return line.contains(u"transaction=ended"_s); });
    ASSERT_NE(ended, lines.end()) << log.toStdString();
    EXPECT_EQ(ended->section(u' ', 1, 1), u"ROLLBACK"_s) << log.toStdString();
    // SET TRANSACTION READ ONLY and the two reads.
    EXPECT_EQ(std::count_if(begun, ended, [](const QString& line) { return line.contains(u" EXECUTE "_s); }), 3)
        << log.toStdString();
    EXPECT_EQ(standin.roundTrips(u"COMMIT"_s), 0) << log.toStdString();
}

// A LOB that cannot be read is the query's error, not a row gone missing.
TEST_F(OracleStandinTest, AFailedLobReadIsTheQuerysError)
{
    fixture_.exec(u"UPDATE EMPRESA SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = 1"_s, {QByteArray("BM-logo")});
    openOracle();
    auto logo = query(session::sql::logotipoEmpresa());
    logo->open();
    ASSERT_EQ(logo->recordCount(), 1);
    EXPECT_EQ(logo->fieldByName(u"LOGOTIPO"_s).value().toByteArray(), QByteArray("BM-logo"));
    connection_.close();

    standin.failStep(u"LOB_READ:22275"_s);
    openOracle();
    auto failing = query(session::sql::logotipoEmpresa());
    EXPECT_TRUE(failure([&] { failing->open(); }).startsWith(u"ORA-22275"_s));
}

// The session's time zone follows ALTER SESSION SET TIME_ZONE, as Oracle's
// does; a region Oracle does not know is its own error.
TEST_F(OracleStandinTest, AlterSessionSetsTheSessionsTimeZone)
{
    openOracle();
    standin.clearLog();
    db::Query alter(&connection_);
    alter.setSqlText(u"ALTER SESSION SET TIME_ZONE = 'America/Sao_Paulo'"_s);
    alter.execute();
    EXPECT_EQ(standin.logLines().filter(u"zone=America/Sao_Paulo"_s).size(), 1)
        << standin.logLines().join(u'\n').toStdString();
    alter.setSqlText(u"ALTER SESSION SET TIME_ZONE = 'Nowhere/Atlantis'"_s);
    EXPECT_EQ(failure([&] { alter.execute(); }), u"ORA-01882: timezone region not found"_s);
}
