#include "SessionFixture.h"
#include "StatementsFixture.h"

#include "db/ClientDataset.h"
#include "db/OracleBackend.h"
#include "db/dialect/SqlTokenizer.h"
#include "session/SessionSql.h"
#include "support/RecordingDriver.h"
#include "support/StatementParameters.h"

#include <QDateTime>

using db::Connection;
using db::Query;
using test::DriverEvent;
using test::errorOf;
using test::OracleColumn;
using test::RecordingServer;
using test::ScriptedRows;

namespace {

// A connection to a plant's server as the host describes it, through the
// recording driver in place of the OCI driver.
class OracleBackendTest : public ::testing::Test {
protected:
    OracleBackendTest()
    {
        connection.setParam(QStringLiteral("DriverID"), QStringLiteral("Ora"));
        connection.setParam(QStringLiteral("Database"), database);
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("PLANTA"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("senha-planta"));
    }

    QList<DriverEvent> eventsOf(DriverEvent::Kind kind) const
    {
        QList<DriverEvent> found;
        for (const DriverEvent& event : server.events()) {
            if (event.kind == kind)
                found.append(event);
        }
        return found;
    }

    // One row of one column, read back through a query.
    QVariant roundTrip(const OracleColumn& column, const QVariant& value)
    {
        const QString text = QStringLiteral("SELECT %1 FROM T").arg(column.name);
        server.answer(text, {{column}, {{value}}});
        Query query(&connection);
        query.setSqlText(text);
        query.open();
        return query.field(0).value();
    }

    const QString database = QStringLiteral("oracle.planta:1521/KALDO");
    RecordingServer server;
    Connection connection{QStringLiteral("OracleConnection")};
};

TEST_F(OracleBackendTest, LogsOnWithTheConnectionsDataAndOffWhenClosed)
{
    connection.open();
    EXPECT_TRUE(connection.isOpen());
    EXPECT_TRUE(connection.localDatabaseFile().isEmpty());
    const QList<DriverEvent> logOns = eventsOf(DriverEvent::Kind::LogOn);
    ASSERT_EQ(logOns.size(), 1);
    EXPECT_EQ(logOns.first().text, database);
    EXPECT_EQ(logOns.first().user, QStringLiteral("PLANTA"));
    EXPECT_EQ(logOns.first().value.toString(), QStringLiteral("senha-planta"));
    connection.close();
    EXPECT_EQ(eventsOf(DriverEvent::Kind::LogOff).size(), 1);
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(OracleBackendTest, ARefusedLogOnIsTheServersMessage)
{
    for (const int code : {1017, 12541}) {
        server.failLogOn(code);
        const QString message = errorOf([&] { connection.open(); });
        EXPECT_EQ(message, RecordingServer::oracleMessage(code));
        EXPECT_FALSE(connection.isOpen());
        EXPECT_FALSE(message.contains(QStringLiteral("senha-planta")));
    }
    EXPECT_TRUE(eventsOf(DriverEvent::Kind::LogOn).isEmpty());
    EXPECT_NO_THROW(connection.open()) << "a refused log-on leaves nothing behind";
}

// Every statement the module sends reaches the driver as written, with no
// rewriting, each placeholder bound by its own spelling with the type the
// statement expects; nothing opens a transaction.
TEST_F(OracleBackendTest, EveryModuleStatementReachesTheDriverAsWritten)
{
    QList<QStringList> statements = moduleQueries();
    statements << QStringList{session::sql::setRole(QStringLiteral("papel"))}
               << QStringList{session::sql::setNlsParameters()} << QStringList{session::sql::setEmpresa()};
    const QDate day(2024, 3, 5);
    for (const QStringList& lines : statements) {
        const QString text = lines.join(u'\n');
        SCOPED_TRACE(lines.first().toStdString());
        server.clearEvents();
        Query query(&connection);
        query.setSql(lines);
        for (const QString& name : query.paramNames()) {
            switch (test::statementParameterType(name)) {
            case QMetaType::Double:
                query.setParamFloat(name, 7);
                break;
            case QMetaType::QDate:
                query.setParamDate(name, day);
                break;
            case QMetaType::QString:
                query.setParamString(name, QStringLiteral("UE"));
                break;
            default:
                ADD_FAILURE() << "no expected type for parameter " << name.toStdString();
            }
        }
        if (text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
            server.answer(text, {{OracleColumn::number(QStringLiteral("X"))}, {}});
            query.open();
        } else {
            query.execute();
        }

        const QList<DriverEvent> prepared = eventsOf(DriverEvent::Kind::Prepare);
        ASSERT_EQ(prepared.size(), 1);
        EXPECT_EQ(prepared.first().text, text);
        ASSERT_EQ(server.executedTexts(), QStringList{text});
        QStringList placeholders;
        for (const db::SqlToken& token : db::SqlTokenizer::tokenize(text)) {
            if (token.kind == db::SqlToken::Kind::Parameter)
                placeholders.append(token.text);
        }
        const DriverEvent execution = server.executions().first();
        ASSERT_EQ(execution.binds.size(), placeholders.size());
        for (int i = 0; i < placeholders.size(); ++i) {
            EXPECT_EQ(execution.binds.at(i).placeholder, placeholders.at(i));
            EXPECT_EQ(execution.binds.at(i).value.typeId(),
                      int(test::statementParameterType(placeholders.at(i).mid(1))))
                << placeholders.at(i).toStdString();
        }
        for (const DriverEvent& bind : eventsOf(DriverEvent::Kind::Bind))
            EXPECT_TRUE(placeholders.contains(bind.text)) << bind.text.toStdString();
    }
    // Nothing asked of the driver; Qt's real OCI driver commits each statement
    // on success by itself outside a transaction (OracleStandin_test shows it).
    EXPECT_TRUE(eventsOf(DriverEvent::Kind::BeginTransaction).isEmpty());
    EXPECT_TRUE(eventsOf(DriverEvent::Kind::Commit).isEmpty());
    EXPECT_TRUE(eventsOf(DriverEvent::Kind::Rollback).isEmpty());
}

TEST_F(OracleBackendTest, OracleSyntaxIsNotRewritten)
{
    const QString text =
        QStringLiteral("SELECT NVL(D.SIGLA, 'X') S, ROWNUM R FROM KALDO_PEC.DESTINO_ABATE D, DUAL U "
                       "WHERE D.ID_DESTINO_ABATE (+) = :ID AND DECODE(:ID, 1, 'a', 'b') || 'c' = 'ac'");
    server.answer(text, {{OracleColumn::varchar2(QStringLiteral("S"), 10), OracleColumn::number(QStringLiteral("R"))},
                         {{QStringLiteral("UE"), 1.0}}});
    Query query(&connection);
    query.setSqlText(text);
    query.setParamFloat(QStringLiteral("id"), 1);
    query.open();
    EXPECT_EQ(server.executedTexts(), QStringList{text});
    EXPECT_EQ(query.fieldByName(QStringLiteral("S")).asString(), QStringLiteral("UE"));
}

// The typing rule of the main connection, on the column descriptions the OCI
// driver gives. The 8-bit integers of the rule arrive as 16-bit: QVariant
// makes text of a signed char as a character, not as a number.
TEST_F(OracleBackendTest, NumbersFollowTheTypingRule)
{
    const struct {
        OracleColumn column;
        QVariant server;
        QMetaType::Type type;
        QVariant expected;
    } cases[] = {
        {OracleColumn::number("N1_0", 1, 0), -7.0, QMetaType::Short, QVariant::fromValue(qint16(-7))},
        {OracleColumn::number("N2_0", 2, 0), 12.0, QMetaType::Short, QVariant::fromValue(qint16(12))},
        {OracleColumn::number("N3_0", 3, 0), 999.0, QMetaType::Short, QVariant::fromValue(qint16(999))},
        {OracleColumn::number("N4_0", 4, 0), -9999.0, QMetaType::Short, QVariant::fromValue(qint16(-9999))},
        {OracleColumn::number("N5_0", 5, 0), 12345.0, QMetaType::Int, QVariant::fromValue(qint32(12345))},
        {OracleColumn::number("N8_0", 8, 0), 99999999.0, QMetaType::Int, QVariant::fromValue(qint32(99999999))},
        {OracleColumn::number("N9_0", 9, 0), 123456789.0, QMetaType::LongLong, QVariant::fromValue(qint64(123456789))},
        {OracleColumn::number("N18_0", 18, 0), 9007199254740992.0, QMetaType::LongLong,
         QVariant::fromValue(qint64(9007199254740992))},
        {OracleColumn::number("N19_0", 19, 0), 1e18, QMetaType::Double, 1e18},
        {OracleColumn::number("N38_0", 38, 0), 5.0, QMetaType::Double, 5.0},
        {OracleColumn::number("N10_2", 10, 2), 12.5, QMetaType::Double, 12.5},
        {OracleColumn::number("N4_1", 4, 1), 3.0, QMetaType::Double, 3.0},
        {OracleColumn::number("N38_38", 38, 38), 0.25, QMetaType::Double, 0.25},
        {OracleColumn::number("NUMERO", 0, -127), 0.5, QMetaType::Double, 0.5},
        {OracleColumn::number("CONTAGEM", 0, -127), 3.0, QMetaType::Double, 3.0},
        // A value its column's precision cannot hold, or a fraction, is never cut.
        {OracleColumn::number("FORA", 2, 0), 150.0, QMetaType::Double, 150.0},
        {OracleColumn::number("FRACAO", 4, 0), 2.5, QMetaType::Double, 2.5},
        {OracleColumn::date("QUANDO"), QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)), QMetaType::QDateTime,
         QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))},
        {OracleColumn::varchar2("NOME", 60), QStringLiteral("Linha Bovinos"), QMetaType::QString,
         QStringLiteral("Linha Bovinos")},
        {OracleColumn::character("GRUPO", 3), QStringLiteral("M"), QMetaType::QString, QStringLiteral("M  ")},
        {OracleColumn::blob("FIGURA"), QByteArray("BM\x01\x02", 4), QMetaType::QByteArray, QByteArray("BM\x01\x02", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.name.toStdString());
        const QVariant value = roundTrip(c.column, c.server);
        EXPECT_EQ(value.typeId(), int(c.type)) << value.typeName();
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(OracleBackendTest, TypedNumbersReadAsNumbers)
{
    server.answer(QStringLiteral("SELECT * FROM T"),
                  {{OracleColumn::number("PEQUENO", 2, 0), OracleColumn::number("CHAVE", 10, 0),
                    OracleColumn::number("NULO", 4, 0), OracleColumn::number("METADE", 0, -127, false)},
                   {{12.0, 1234567890.0, QVariant(), 0.5}}});
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT * FROM T"));
    db::DataSetProvider provider(&query);
    db::ClientDataset copy(&provider);
    copy.open();
    ASSERT_EQ(copy.recordCount(), 1);
    EXPECT_EQ(copy.fieldByName("PEQUENO").asString(), QStringLiteral("12"));
    EXPECT_EQ(copy.fieldByName("PEQUENO").asInteger(), 12);
    EXPECT_EQ(copy.fieldByName("CHAVE").asFloat(), 1234567890.0);
    EXPECT_EQ(copy.fieldByName("CHAVE").asString(), QStringLiteral("1234567890"));
    EXPECT_TRUE(copy.fieldByName("NULO").isNull());
    EXPECT_EQ(copy.fieldByName("NULO").asInteger(), 0);
    EXPECT_EQ(copy.fieldByName("METADE").asString(), QStringLiteral("0.5"));
}

TEST_F(OracleBackendTest, AStatementErrorIsTheServersMessageAndKeepsTheSession)
{
    const QString text = QStringLiteral("SELECT DATA_EMISSAO_RELATORIO FROM KALDO_PEC.PARAMETROS");
    server.failStatement(text, 942);
    Query query(&connection);
    query.setSqlText(text);
    EXPECT_EQ(errorOf([&] { query.open(); }), RecordingServer::oracleMessage(942));
    EXPECT_TRUE(connection.isOpen());
    server.answer(text, {{OracleColumn::number("DATA_EMISSAO_RELATORIO", 1, 0)}, {{1.0}}});
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 1);
    EXPECT_EQ(server.logOns(), 1);
}

TEST_F(OracleBackendTest, ASelectTheServerCannotAnswerFails)
{
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT * FROM KALDO_PEC.NAO_EXISTE"));
    EXPECT_EQ(errorOf([&] { query.open(); }), RecordingServer::oracleMessage(942));
}

// A dropped line ends the statement with the server's message; the next
// statement logs on again, with the after-connect set-up, and runs.
TEST_F(OracleBackendTest, ALostSessionLogsOnAgainAtTheNextStatement)
{
    int setUps = 0;
    connection.afterConnect = [&](Connection&) { ++setUps; };
    const QString text = QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL");
    server.answer(text, {{OracleColumn::date("Data")}, {{QDateTime(QDate(2024, 3, 5), QTime(8, 0))}}});
    server.failStatement(text, 3113, 2);
    Query query(&connection);
    query.setSqlText(text);
    query.open();
    const QString message = errorOf([&] { query.open(); });
    EXPECT_TRUE(message.startsWith(RecordingServer::oracleMessage(3113) + u'\n')) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("a próxima consulta conecta de novo"))) << message.toStdString();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(eventsOf(DriverEvent::Kind::LogOff).size(), 1) << "the dead session is let go";

    query.open();
    EXPECT_EQ(query.field(0).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    EXPECT_EQ(server.logOns(), 2);
    EXPECT_EQ(setUps, 2);
    EXPECT_EQ(server.executions().last().session, 2);
}

TEST(OracleDriverName, ProductionTalksThroughQociAndARecordingServerOnlyWhileItLives)
{
    EXPECT_EQ(db::OracleBackend::driverName(), QStringLiteral("QOCI"));
    {
        RecordingServer server;
        EXPECT_EQ(db::OracleBackend::driverName(), RecordingServer::driverName());
    }
    EXPECT_EQ(db::OracleBackend::driverName(), QStringLiteral("QOCI"));
}

TEST_F(OracleBackendTest, EachRunBindsItsValuesWhereTheTextNamesThem)
{
    const QString text = QStringLiteral("SELECT X FROM T WHERE A = :sigla AND B = :Lote AND C = :SIGLA");
    server.answer(text, {{OracleColumn::number(QStringLiteral("X"))}, {}});
    Query query(&connection);
    query.setSqlText(text);
    for (const double lote : {1.0, 2.0}) {
        query.setParamString(QStringLiteral("SIGLA"), QStringLiteral("UE"));
        query.setParamFloat(QStringLiteral("lote"), lote);
        query.open();
    }
    const QList<DriverEvent> runs = server.executions();
    ASSERT_EQ(runs.size(), 2);
    for (int i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(runs.at(i).binds.size(), 3);
        EXPECT_EQ(runs.at(i).binds.at(0).placeholder, QStringLiteral(":sigla"));
        EXPECT_EQ(runs.at(i).binds.at(1).placeholder, QStringLiteral(":Lote"));
        EXPECT_EQ(runs.at(i).binds.at(1).value.toDouble(), i + 1.0);
        EXPECT_EQ(runs.at(i).binds.at(2).placeholder, QStringLiteral(":SIGLA"));
        EXPECT_EQ(runs.at(i).binds.at(2).value.toString(), QStringLiteral("UE"));
    }
}

} // namespace
