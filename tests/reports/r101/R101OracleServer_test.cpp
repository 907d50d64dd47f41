/*
 * Runs the R101 report and its window over a recorded Oracle session and checks what reaches the
 * server: the log-on, the set-up statements, the bound values, the transaction events and the text
 * of the selects. The recording driver answers the selects from the embedded test database, so
 * pages and count details can be compared between the two engines. The fixture writes a
 * configuration file and points R101_CONFIG at it before a connection opens, because the role
 * password of the first set-up statement is read from there. Failures are arranged before the call
 * that must meet them, and the event list is cleared where earlier traffic would blur a check.
 */
#include "R101TestBase.h"

#include "db/DbError.h"
#include "forms/MaskedDateEdit.h"
#include "forms/TDBLookupComboBox.h"
#include "reports/r101/R101CountSides.h"
#include "reports/r101/R101Sql.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/SessionSql.h"
#include "support/RecordingDriver.h"
#include "support/StatementParameters.h"
#include "support/ModalWindows.h"

#include <QBuffer>
#include <QMessageBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace r101test;
using test::BoundValue;
using test::DriverEvent;
using test::OracleColumn;
using test::RecordingServer;

namespace {

// The quoted password must equal the one the fixture's constructor writes to r101.conf. The tests
// compare whole statement texts, so a change in one place without the other makes every set-up
// check fail.
const QString setRole = QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY \"papel-da-planta\"");
const QString setNls = QStringLiteral("BEGIN KALDO.SET_NLS_PARAMETERS; END;");
const QString setEmpresa = QStringLiteral("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;");
const QString sysdate = QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL");
const QString setReadOnly = QStringLiteral("SET TRANSACTION READ ONLY");

// The server's message, then what the user can do about it.
QString lostLine()
{
    return RecordingServer::oracleMessage(3113)
           + QStringLiteral("\nA conexão com o servidor foi perdida; a próxima consulta conecta de novo.");
}

// The select builders return lists of lines, while the driver records one string per statement.
// Joining with a newline gives the form in which the tests look statements up, answer them and
// make them fail, so a different separator would match nothing.
QString text(const QStringList& lines)
{
    return lines.join(u'\n');
}

// How the plant's server describes the columns of the module's selects.
OracleColumn suiteColumn(const QString& name)
{
    using C = OracleColumn;
    // Built once, on the first call. The keys are in upper case because the lookup below folds the
    // requested name before searching.
    static const QHash<QString, OracleColumn> columns = {
        {"ID_LINHA_PRODUCAO", C::number("ID_LINHA_PRODUCAO", 10, 0, false)},
        {"CODIGO_EMPRESA", C::number("CODIGO_EMPRESA", 4, 0, false)},
        {"DESCRICAO", C::varchar2("DESCRICAO", 100)},
        {"CAMPO_ORDEM", C::number("CAMPO_ORDEM")},
        {"SIF", C::varchar2("SIF", 200)},
        {"LOTE", C::varchar2("LOTE", 40)},
        {"DESTINO", C::varchar2("DESTINO", 10)},
        {"P_DATA_ABATE", C::date("P_DATA_ABATE")},
        {"LINHA_PRODUCAO", C::varchar2("LINHA_PRODUCAO", 200)},
        {"USUARIO", C::varchar2("USUARIO", 30)},
        {"ID_LOTE_ABATE", C::number("ID_LOTE_ABATE", 10, 0, false)},
        {"SEQUENCIA", C::number("SEQUENCIA", 4, 0, false)},
        {"TOTAL_RECEBIDO", C::number("TOTAL_RECEBIDO")},
        {"DATA_EMISSAO_RELATORIO", C::number("DATA_EMISSAO_RELATORIO", 1, 0)},
        {"CABECALHO", C::varchar2("CABECALHO", 20)},
        {"SIGLA", C::varchar2("SIGLA", 10)},
        {"TIPO_GRUPO", C::character("TIPO_GRUPO", 1)},
        {"CONDENACAO", C::number("CONDENACAO")},
        {"NAO_APREENDIDAS", C::number("NAO_APREENDIDAS")},
        {"QTDE_PROCEDENCIA", C::number("QTDE_PROCEDENCIA")},
        {"QTDE_MOTIVO", C::number("QTDE_MOTIVO")},
        {"QTDE", C::number("QTDE")},
        {"PRIORIDADE", C::number("PRIORIDADE")},
        {"ID_REGISTRO_ABATE", C::number("ID_REGISTRO_ABATE", 10, 0, false)},
        {"SEQUENCIA_ABATE", C::number("SEQUENCIA_ABATE", 6, 0)},
        {"BANDA", C::varchar2("BANDA", 1)},
        {"PONTO_CONTROLE", C::varchar2("PONTO_CONTROLE", 10)},
        {"HABILITACAO_ANTERIOR", C::varchar2("HABILITACAO_ANTERIOR", 10)},
        {"HABILITACAO_ATUAL", C::varchar2("HABILITACAO_ATUAL", 10)},
        {"MOTIVO", C::number("MOTIVO", 4, 0)},
        {"DESCRICAO_MOTIVO", C::varchar2("DESCRICAO_MOTIVO", 100)},
        {"DATA_HORA", C::date("DATA_HORA")},
        {"DATA", C::date("Data", false)},
        {"LOGOTIPO", C::blob("LOGOTIPO")},
    };
    // The search ignores case, but the description goes back under the name as the select spelled
    // it: "Data" finds the entry DATA and is returned as "Data".
    const QString key = name.toUpper();
    if (const auto found = columns.constFind(key); found != columns.cend()) {
        OracleColumn column = *found;
        column.name = name;
        return column;
    }
    // Numbered columns are described by pattern instead of one entry each: COLUNA7 or TOTAL12
    // becomes a plain number. The pattern needs digits right up to the end, so TOTAL_RECEBIDO does
    // not match it and gets its description from the table.
    static const QRegularExpression computed(QStringLiteral("^(COLUNA|TOTAL)\\d+$"));
    if (computed.match(key).hasMatch())
        return C::number(name);
    // A column without a description fails the test but does not stop it. The wide text column
    // returned next lets the select still be answered, so the later checks also report.
    ADD_FAILURE() << "no server description for column " << name.toStdString();
    return C::varchar2(name, 4000);
}

// The report's session on a plant's server, played by the recording driver;
// its selects are answered from the worked day of the embedded fixture, so
// both engines report the same data.
class R101OracleServer : public R101TestBase {
protected:
    R101OracleServer()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(configDir.isValid());
        writeConfig(QStringLiteral("papel-da-planta"));
        // Kept so that the destructor can put the variable back. Other tests in the same process
        // would otherwise read a configuration from a temporary directory that is gone.
        previousConfig = qgetenv("R101_CONFIG");
        qputenv("R101_CONFIG", configDir.filePath(QStringLiteral("r101.conf")).toLocal8Bit());

        // These settings go in before the first opening. The user's password set here is what the
        // log-on must carry, and the default company is what the set-up must bind as :empresa.
        db::Connection& connection = oracle.DBXConnection;
        connection.setParam(QStringLiteral("Database"), QStringLiteral("oracle.planta:1521/KALDO"));
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("PLANTA"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("senha-planta"));
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        // The general answer for statements that have no answer of their own. It runs at each
        // execution, so rows a test adds to the embedded database after construction are seen too.
        server.answerWith([this](const DriverEvent& execution) {
            return test::answerFrom(testConnection(), execution, suiteColumn);
        });
    }

    ~R101OracleServer() override
    {
        // A null array means the variable was not set at all, which differs from being set to an
        // empty value. Only the first case removes it again.
        if (previousConfig.isNull())
            qunsetenv("R101_CONFIG");
        else
            qputenv("R101_CONFIG", previousConfig);
    }

    void writeConfig(const QString& rolePassword)
    {
        // Truncating replaces the previous content, so a test can change the password between two
        // openings. The file is flushed and closed when this object goes out of scope, before the
        // caller opens a connection.
        QFile file(configDir.filePath(QStringLiteral("r101.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty password leaves the key out altogether instead of writing it with an empty
        // value, which gives the tests the case of a setting that is not there.
        const QByteArray content = rolePassword.isEmpty() ? QByteArray("[database]\n")
                                                          : "[database]\nrolePassword=" + rolePassword.toUtf8() + '\n';
        ASSERT_EQ(file.write(content), content.size());
    }

    std::unique_ptr<r101::R101Relatorio> oracleReport()
    {
        // The logo reader captures the fixture, so the report must be gone before the fixture is.
        // The tests hold it in a local variable, which ensures that.
        auto relatorio =
            std::make_unique<r101::R101Relatorio>(oracle.DBXConnection, [this] { return oracle.LogotipoEmpresa(); });
        // A fixed locale keeps the printed numbers and dates independent of the machine that runs
        // the tests.
        relatorio->ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return relatorio;
    }

    // The statements of one session, in order.
    QList<DriverEvent> sessionExecutions(int session) const
    {
        // Sessions are numbered from 1 by log-on, so the statements of a second opening are found
        // under 2. After clearEvents the earlier ones are no longer in the list, although the
        // numbering goes on.
        QList<DriverEvent> found;
        for (const DriverEvent& execution : server.executions()) {
            if (execution.session == session)
                found.append(execution);
        }
        return found;
    }

    static QStringList texts(const QList<DriverEvent>& executions)
    {
        QStringList result;
        for (const DriverEvent& execution : executions)
            result.append(execution.text);
        return result;
    }

    // The session set-up opens session `session`: the three statements
    // verbatim and first, the company bound as a number.
    void expectSetUp(int session, double company)
    {
        const QList<DriverEvent> executions = sessionExecutions(session);
        // The fatal check protects the access to index 2 below. It ends this helper only; the
        // calling test goes on with its remaining checks.
        ASSERT_GE(executions.size(), 3) << "session " << session;
        EXPECT_EQ(texts(executions.mid(0, 3)), QStringList({setRole, setNls, setEmpresa})) << "session " << session;
        const QVariant empresa = executions.at(2).bound(QStringLiteral(":empresa"));
        EXPECT_EQ(empresa.typeId(), int(QMetaType::Double));
        EXPECT_EQ(empresa.toDouble(), company);
    }

    // The request's reads form one read-only transaction: begun through the
    // driver (so that it does not commit after each statement), made read-only
    // by its first statement, ended by a rollback; nothing is ever committed.
    // Every statement of `reads` runs inside it and nowhere else.
    void expectOneReadOnlyTransactionAround(const QStringList& reads) const
    {
        const QList<DriverEvent>& events = server.events();
        // Minus one stands for "not met yet", so the same two variables serve to find the
        // positions and to detect a second begin or rollback.
        qsizetype begin = -1;
        qsizetype end = -1;
        for (qsizetype i = 0; i < events.size(); ++i) {
            const DriverEvent::Kind kind = events.at(i).kind;
            EXPECT_NE(kind, DriverEvent::Kind::Commit) << "event " << i;
            if (kind == DriverEvent::Kind::BeginTransaction) {
                EXPECT_EQ(begin, -1) << "a second transaction at event " << i;
                begin = i;
            } else if (kind == DriverEvent::Kind::Rollback) {
                EXPECT_EQ(end, -1) << "a second rollback at event " << i;
                end = i;
            }
        }
        ASSERT_GE(begin, 0) << "no transaction begun";
        ASSERT_GT(end, begin) << "the transaction never ended";
        // Events of other kinds may lie between the begin and the first execution, so they are
        // skipped. If the rollback is reached first, the transaction held no statement and the
        // check below fails.
        qsizetype firstExecution = begin + 1;
        while (firstExecution < end && events.at(firstExecution).kind != DriverEvent::Kind::Execute)
            ++firstExecution;
        ASSERT_LT(firstExecution, end);
        EXPECT_EQ(events.at(firstExecution).text, setReadOnly);
        // The second pass needs both limits from the first one. With the begin at event 5 and the
        // rollback at 40, a listed read at event 41 fails, and so does a second SET TRANSACTION
        // READ ONLY at event 20.
        for (qsizetype i = 0; i < events.size(); ++i) {
            const DriverEvent& event = events.at(i);
            if (event.kind != DriverEvent::Kind::Execute)
                continue;
            if (event.text == setReadOnly) {
                EXPECT_EQ(i, firstExecution) << "SET TRANSACTION READ ONLY outside its place";
            }
            // Statements that are not in the list, such as those of the set-up, may run on either
            // side of the limits. This loop does not demand that a listed read has run; the caller
            // checks that by counting executions.
            if (reads.contains(event.text)) {
                EXPECT_TRUE(i > begin && i < end) << "outside the transaction: " << event.text.left(60).toStdString();
            }
        }
    }

    QTemporaryDir configDir;
    QByteArray previousConfig;
    RecordingServer server;
    // Declared after the server on purpose: members are destroyed in reverse order, so the
    // connection goes away while the recording driver is still there to take its last events.
    session::TGlobal_Library oracle;
};

TEST_F(R101OracleServer, EveryOpeningAndReconnectionStartsWithTheSetUp)
{
    db::Connection& connection = oracle.DBXConnection;
    connection.open();
    expectSetUp(1, 1);
    EXPECT_EQ(server.events().first().kind, DriverEvent::Kind::LogOn);
    EXPECT_EQ(server.events().first().value.toString(), QStringLiteral("senha-planta"));

    // The host hands over another server and company: a new session, set up again.
    connection.setParam(QStringLiteral("Database"), QStringLiteral("oracle.outra:1521/KALDO"));
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("12"));
    // No explicit opening is made here. Asking for the clock must itself notice the changed
    // settings and log on anew, after which the clock query is the last statement of session 2.
    oracle.DataHoraServidor();
    expectSetUp(2, 12);
    EXPECT_EQ(texts(sessionExecutions(2)).last(), sysdate);

    // The line drops under the clock query; the next call logs on again.
    server.failStatement(sysdate, 3113);
    try {
        oracle.DataHoraServidor();
        ADD_FAILURE() << "the lost line was not reported";
    } catch (const db::DbError& error) {
        EXPECT_EQ(error.message(), lostLine());
    }
    // The broken connection must count as closed at once. If it still reported itself as open, the
    // next call would use the dead session instead of logging on and repeating the set-up.
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(oracle.DataHoraServidor().isValid());
    expectSetUp(3, 12);
    // Three log-ons in all: the opening, the change of server and company, and the return after
    // the lost line.
    EXPECT_EQ(server.logOns(), 3);
}

TEST_F(R101OracleServer, TheRolePasswordComesFromTheConfigurationOnly)
{
    db::Connection& connection = oracle.DBXConnection;
    connection.open();
    // Keeps the two passwords apart in both directions: the user's one must not appear in the text
    // of an event, and the role's one must not be used to log on.
    for (const DriverEvent& event : server.events()) {
        EXPECT_FALSE(event.text.contains(QStringLiteral("senha-planta"))) << event.text.toStdString();
        if (event.kind == DriverEvent::Kind::LogOn) {
            EXPECT_NE(event.value.toString(), QStringLiteral("papel-da-planta"));
        }
    }

    // Read again at every opening.
    writeConfig(QStringLiteral("papel-novo"));
    connection.close();
    connection.open();
    // Session 2 is the reopening, since the events of the first opening have not been cleared. Its
    // first statement must carry the new password, which proves that the file was not remembered
    // from the first reading.
    EXPECT_EQ(sessionExecutions(2).first().text, QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY \"papel-novo\""));

    // Without the setting nothing is sent and the connection stays closed.
    writeConfig(QString());
    connection.close();
    // Cleared after the close, so that the empty list checked at the end speaks for the refused
    // opening alone.
    server.clearEvents();
    try {
        connection.open();
        ADD_FAILURE() << "opened without a role password";
    } catch (const db::DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("rolePassword"))) << error.message().toStdString();
        // The message must name the setting and the full path of the file, so that whoever
        // installs the module knows what to edit.
        EXPECT_TRUE(error.message().contains(configDir.filePath(QStringLiteral("r101.conf"))));
    }
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(server.executions().isEmpty());
}

// A refused step leaves the opening as the server's message, sends nothing
// after it and closes the connection; the next opening runs the whole set-up.
TEST_F(R101OracleServer, AFailingSetUpStepClosesTheConnectionWithTheServersMessage)
{
    // The field sent counts the statements that reach the server, the refused one included. A
    // refusal of the second step gives 2: the role statement passed and the NLS block failed, so
    // the company was not sent. The company step appears twice, with different server errors.
    const struct {
        QString step;
        int code;
        int sent;
    } cases[] = {{setRole, 1924, 1}, {setNls, 6550, 2}, {setEmpresa, 6550, 3}, {setEmpresa, 942, 3}};
    db::Connection& connection = oracle.DBXConnection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.toStdString());
        server.clearEvents();
        server.failStatement(c.step, c.code);
        try {
            connection.open();
            ADD_FAILURE() << "the set-up failure was not reported";
        } catch (const db::DbError& error) {
            EXPECT_EQ(error.message(), RecordingServer::oracleMessage(c.code));
        }
        EXPECT_FALSE(connection.isOpen());
        EXPECT_EQ(server.executions().size(), c.sent);
        // The log-on itself succeeded, so the session exists on the server and has to be ended. A
        // log-off as the last event also shows that nothing was sent after the refusal.
        EXPECT_EQ(server.events().last().kind, DriverEvent::Kind::LogOff);
    }
    // The refused openings were log-ons too and used up session numbers. The number of the next
    // session is therefore taken from the counter rather than written as a constant.
    const int before = server.logOns();
    connection.open();
    expectSetUp(before + 1, 1);
}

TEST_F(R101OracleServer, LogOnRefusalsAreTheServersMessage)
{
    for (const int code : {1017, 12541}) {
        server.failLogOn(code);
        try {
            oracle.DBXConnection.open();
            ADD_FAILURE() << "the refusal was not reported";
        } catch (const db::DbError& error) {
            EXPECT_EQ(error.message(), RecordingServer::oracleMessage(code));
        }
        EXPECT_FALSE(oracle.DBXConnection.isOpen());
        // A refused log-on leaves no event in the record, so the list stays empty: neither a
        // set-up statement nor a log-off may follow a session that did not begin.
        EXPECT_TRUE(server.events().isEmpty());
    }
}

TEST_F(R101OracleServer, CompanyClockAndLogoStatementsAsWritten)
{
    oracle.DBXConnection.open();
    server.clearEvents();
    // A value with a fraction shows that the company is bound as given, without rounding to an
    // integer. The connection is already open, so exactly one statement may result and the set-up
    // must not run again.
    oracle.SetEmpresa(7.5);
    ASSERT_EQ(server.executedTexts(), QStringList{setEmpresa});
    EXPECT_EQ(server.executions().first().bound(QStringLiteral(":empresa")), QVariant(7.5));

    const QDateTime clock(QDate(2024, 3, 5), QTime(14, 5, 9));
    // An answer given for one exact text takes precedence over the fixture's general one, which
    // makes the clock value predictable.
    server.answer(sysdate, {{OracleColumn::date(QStringLiteral("Data"), false)}, {{clock}}});
    EXPECT_EQ(oracle.DataHoraServidor(), clock);

    // The picture is encoded to BMP in memory and served as the blob, so the check covers the
    // decoding as well as the select. The unequal sides, 8 by 4, would reveal swapped dimensions.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "BMP"));
    const QString logo = text(session::sql::logotipoEmpresa());
    server.answer(logo, {{OracleColumn::blob(QStringLiteral("LOGOTIPO"))}, {{bitmap}}});
    const std::optional<QImage> read = oracle.LogotipoEmpresa();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), picture.size());
    // The first text is the company call from above and is skipped. What remains must be one clock
    // query and one logo query, in the order of the calls.
    EXPECT_EQ(server.executedTexts().mid(1), QStringList({sysdate, logo}));
}

// One request against the worked day: every statement as written, each
// parameter with its type, one count per lot and column, and the same PDF
// as the embedded engine, word for word and place for place.
TEST_F(R101OracleServer, ARequestSendsItsStatementsAsWrittenAndPrintsTheEmbeddedPdf)
{
    // The embedded engine runs first, and its PDF is the expectation. No positions are written
    // down here, so a change of layout that affects both engines alike does not break this test.
    auto embedded = newReport();
    embedded->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    embedded->writePdf(artifactPath("r101-embutido.pdf"));
    const QVector<test::PdfWord> expected = test::readPdfWords(artifactPath("r101-embutido.pdf"));

    auto relatorio = oracleReport();
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    const QString path = artifactPath("r101-oracle.pdf");
    relatorio->writePdf(path);
    const QVector<test::PdfWord> words = test::readPdfWords(path);

    // Fatal, because the loop reads both lists with the same index.
    ASSERT_EQ(words.size(), expected.size());
    for (int i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(expected.at(i).text.toStdString());
        EXPECT_EQ(words.at(i).page, expected.at(i).page);
        EXPECT_EQ(words.at(i).text.toStdString(), expected.at(i).text.toStdString());
        // Positions are compared with a tolerance of a hundredth of a millimetre, since they are
        // floating-point values read back from two files.
        EXPECT_NEAR(words.at(i).mm.left(), expected.at(i).mm.left(), 0.01);
        EXPECT_NEAR(words.at(i).mm.top(), expected.at(i).mm.top(), 0.01);
        EXPECT_NEAR(words.at(i).mm.right(), expected.at(i).mm.right(), 0.01);
    }

    // The list is used in both directions: an executed statement must be in it, and each entry
    // must have run at least once. A select added to the request has to be added here too.
    const QStringList statements = {text(r101::sql::relatorio()),
                                    text(r101::sql::parametrosEmissao()),
                                    text(r101::sql::siglasCabecalho()),
                                    text(r101::sql::totais()),
                                    text(r101::sql::legendaHabilitacao()),
                                    text(session::sql::logotipoEmpresa()),
                                    setRole,
                                    setNls,
                                    setEmpresa,
                                    setReadOnly};
    const QList<DriverEvent> executions = server.executions();
    expectSetUp(1, 1);
    QMap<QString, int> runs;
    for (const DriverEvent& execution : executions) {
        ++runs[execution.text];
        EXPECT_TRUE(statements.contains(execution.text)) << execution.text.left(80).toStdString();
        // The placeholder is recorded with its colon, and mid(1) removes it: ":empresa" is looked
        // up as "empresa". The type is compared because a value bound as text could still give the
        // right rows.
        for (const BoundValue& bind : execution.binds) {
            EXPECT_EQ(bind.value.typeId(), int(test::statementParameterType(bind.placeholder.mid(1))))
                << bind.placeholder.toStdString() << " of " << execution.text.left(40).toStdString();
        }
    }
    for (const QString& statement : statements)
        EXPECT_GE(runs.value(statement), 1) << statement.left(60).toStdString();
    const int lots = relatorio->cds_Relatorio.recordCount();
    const int columns = relatorio->colunas.Q_SiglasCabecalho.recordCount();
    // Without this guard an empty day would satisfy the next comparison with zero on both sides.
    // Four lots and twelve columns, for example, require 48 runs of the totals select.
    EXPECT_GT(lots * columns, 0);
    EXPECT_EQ(runs.value(text(r101::sql::totais())), lots * columns);
    // The logo select is left out of the list, so it may run inside or outside the transaction.
    // The five selects named here supply the report's data and must all see the same state of the
    // database.
    expectOneReadOnlyTransactionAround({text(r101::sql::relatorio()), text(r101::sql::parametrosEmissao()),
                                        text(r101::sql::siglasCabecalho()), text(r101::sql::totais()),
                                        text(r101::sql::legendaHabilitacao())});
}

// The sides behind every count, asked of the server, are the embedded
// engine's: the detail statements as written, with the count's parameters.
TEST_F(R101OracleServer, CountSidesOverTheServerAreTheEmbeddedOnes)
{
    auto embedded = newReport();
    embedded->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    auto relatorio = oracleReport();
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    // Drops the statements of the report run, so that the checks at the end see just those sent
    // while the sides are read.
    server.clearEvents();

    const QVector<r101::CountLot> lots = relatorio->countLots();
    ASSERT_EQ(lots.size(), embedded->countLots().size());
    // Both readers get the same lots and columns, taken from the report that ran over the server.
    // A difference can therefore only come from the detail statements or from the conversion of
    // their values.
    r101::R101CountSides overServer(oracle.DBXConnection);
    r101::R101CountSides local(testConnection());
    int sides = 0;
    for (const r101::CountColumn& column : relatorio->colunas.columns()) {
        SCOPED_TRACE(column.caption.toStdString());
        const QVector<r101::CarcassSide> expected = local.sides(lots, column);
        const QVector<r101::CarcassSide> found = overServer.sides(lots, column);
        ASSERT_EQ(found.size(), expected.size());
        for (int i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found.at(i).lote, expected.at(i).lote);
            EXPECT_EQ(found.at(i).idRegistroAbate, expected.at(i).idRegistroAbate);
            EXPECT_EQ(found.at(i).sequenciaAbate, expected.at(i).sequenciaAbate);
            EXPECT_EQ(found.at(i).banda, expected.at(i).banda);
            EXPECT_EQ(found.at(i).pontoControle, expected.at(i).pontoControle);
            EXPECT_EQ(found.at(i).habilitacaoAnterior, expected.at(i).habilitacaoAnterior);
            EXPECT_EQ(found.at(i).habilitacaoAtual, expected.at(i).habilitacaoAtual);
            EXPECT_EQ(found.at(i).motivo, expected.at(i).motivo);
            EXPECT_EQ(found.at(i).dataHora, expected.at(i).dataHora);
            EXPECT_EQ(found.at(i).qtde, expected.at(i).qtde);
        }
        sides += found.size();
    }
    // Two empty lists would compare as equal for every column, so at least one side must have been
    // found somewhere.
    EXPECT_GT(sides, 0);
    QSet<QString> kinds;
    for (const DriverEvent& execution : server.executions()) {
        kinds.insert(execution.text);
        for (const BoundValue& bind : execution.binds)
            EXPECT_EQ(bind.value.typeId(), int(test::statementParameterType(bind.placeholder.mid(1))))
                << bind.placeholder.toStdString();
    }
    // Each kind of count has its own detail statement. This loop makes sure the worked day
    // exercises all five, so that none passes just because its columns did not occur.
    for (const r101::sql::CountKind kind :
         {r101::sql::CountKind::ControlPoint, r101::sql::CountKind::Condenacoes, r101::sql::CountKind::NaoApreendidas,
          r101::sql::CountKind::Sequestro, r101::sql::CountKind::Habilitacao})
        EXPECT_TRUE(kinds.contains(text(r101::sql::totaisSides(kind)))) << int(kind);
}

// The window on the plant's server.
class R101OracleWindow : public R101OracleServer {
protected:
    R101OracleWindow()
    {
        // The global library is pointed at the same session object whose connection the window
        // receives, so calls made through the global also reach the recording server.
        session::Global_Library = &oracle;
        reportWindow = std::make_unique<r101::TF_RResumoDesclassificacoesRastreabilidade>(oracle.DBXConnection);
        reportWindow->Relatorio.ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Takes the place of the print dialog, which would block an unattended run. It counts the
        // call, sends the output to a PDF file and returns true as if the user had accepted.
        reportWindow->Relatorio.ppRelatorio.setPrintDialogRunner([this](QPrinter& printer, int) {
            ++impressoes;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedPdf);
            return true;
        });
    }

    std::unique_ptr<r101::TF_RResumoDesclassificacoesRastreabilidade> reportWindow;
    QString printedPdf = artifactPath("r101-oracle-reportWindow.pdf");
    int impressoes = 0;
};

TEST_F(R101OracleWindow, ALostLineEndsTheRequestAndTheNextOneLogsOnAgain)
{
    reportWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reportWindow.get()));
    // The line must already be selected when the window appears, as the test sets nothing but the
    // date before it clicks.
    ASSERT_EQ(reportWindow->DBLookupComboBoxLinha->KeyValue().toInt(), R101Fixture::line);
    reportWindow->cxDateEditDataAbate->setDate(R101Fixture::day());

    // The line drops at the third count of the request.
    server.failStatement(text(r101::sql::totais()), 3113, 3);
    QString mensagem;
    // Armed before the click, because the message box comes up while the click is still being
    // handled. The handler keeps the text and closes the box, so that the click can return.
    test::whenModalShown([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            mensagem = box->text();
        modal->close();
    });
    QTest::mouseClick(reportWindow->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(mensagem, lostLine());
    EXPECT_EQ(impressoes, 0) << "nothing is printed after the error";
    EXPECT_FALSE(reportWindow->BotaoClicado) << "the guard lets the next click through";
    EXPECT_FALSE(oracle.DBXConnection.isOpen());
    EXPECT_TRUE(reportWindow->isVisible());
    EXPECT_TRUE(reportWindow->B_Imprime->isEnabled());

    // Neither the date nor the line is entered again: the window must have kept them through the
    // error. This click opens session 2 and prints once.
    QTest::mouseClick(reportWindow->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(impressoes, 1);
    EXPECT_EQ(server.logOns(), 2);
    expectSetUp(2, 1);
    // The request's read-only transaction, then its first statement.
    EXPECT_EQ(sessionExecutions(2).at(3).text, setReadOnly) << "the request runs after the set-up";
    EXPECT_EQ(sessionExecutions(2).at(4).text, text(r101::sql::relatorio())) << "the request runs after the set-up";
    const QVector<PdfPage> pages = readPdf(printedPdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.first().findPhrase("10 - Linha Bovinos"));
}

} // namespace
