/*
 * Tests db::Connection from its parameters to its life cycle. The first tests need no database:
 * they check the parameter list and the errors of openings that cannot succeed. The
 * ConnectionSession tests log on to the fixture's SQLite file, which stands in for the Oracle
 * server down to its ORA- messages, and check handlers, session state and the choice of engine.
 * Many of them count the process's open handles on that file, since isOpen() alone would not show
 * a handle left behind.
 */
#include "SessionFixture.h"

#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

using db::Connection;
using db::DbError;
using db::Query;
using test::errorOf;
using test::FixtureDb;

namespace {

// How many of this process's open files are `path`: a closed connection
// leaves none of its own.
int openHandlesOn(const QString& path)
{
    // The path must name an existing file: a missing one gives an empty canonical name, and so do
    // the links of pipes and sockets, which would then be counted.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int count = 0;
    // QDir::System keeps links in the list whose target is no file, such as those of sockets.
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(QFile::symLinkTarget(descriptors.filePath(fd))).canonicalFilePath() == file ? 1 : 0;
    return count;
}

} // namespace

TEST(ConnectionParams, NamesIgnoreCaseAndEmptyValueRemoves)
{
    Connection connection(QStringLiteral("c"));
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("ana"));
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("12"));
    EXPECT_EQ(connection.param(QStringLiteral("USER_NAME")), QStringLiteral("ana"));
    EXPECT_TRUE(connection.hasParam(QStringLiteral("default company")));

    connection.setParam(QStringLiteral("user_name"), QStringLiteral("bia"));
    EXPECT_EQ(connection.param(QStringLiteral("User_Name")), QStringLiteral("bia"));
    // Setting "user_name" replaced the value in place: the entry keeps its first spelling and its
    // position.
    EXPECT_EQ(connection.paramNames(), QStringList({"User_Name", "DEFAULT COMPANY"}));

    connection.setParam(QStringLiteral("Default Company"), QString());
    EXPECT_FALSE(connection.hasParam(QStringLiteral("DEFAULT COMPANY")));
    EXPECT_EQ(connection.param(QStringLiteral("DEFAULT COMPANY")), QString());
    EXPECT_EQ(connection.paramNames(), QStringList({"User_Name"}));
}

TEST(ConnectionParams, CopyParamsFromReplacesAll)
{
    Connection source(QStringLiteral("a"));
    source.setParam(QStringLiteral("Database"), QStringLiteral("srv"));
    // The leading blank shows that values are copied exactly, without trimming.
    source.setParam(QStringLiteral("Password"), QStringLiteral(" x"));
    Connection target(QStringLiteral("b"));
    target.setParam(QStringLiteral("Extra"), QStringLiteral("1"));
    target.copyParamsFrom(source);
    EXPECT_EQ(target.paramNames(), QStringList({"Database", "Password"}));
    EXPECT_EQ(target.param(QStringLiteral("password")), QStringLiteral(" x"));
    EXPECT_FALSE(target.hasParam(QStringLiteral("Extra")));
}

// Needs a Qt without the QOCI plug-in, because the expected message is the one about its absence.
// The password is set only to prove that it does not show up in that message.
TEST(ConnectionEngine, OracleWithoutDriverNamesTheMissingDriver)
{
    Connection connection(QStringLiteral("c"));
    connection.setParam(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("PRODUCAO"));
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("u"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("segredo"));
    const QString message = errorOf([&] { connection.open(); });
    EXPECT_TRUE(message.contains(QStringLiteral("QOCI"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(connection.isOpen());
}

TEST(ConnectionEngine, NoDatabaseFails)
{
    Connection connection(QStringLiteral("c"));
    EXPECT_THROW(connection.open(), DbError);
    EXPECT_FALSE(connection.isOpen());
}

TEST(ConnectionEngine, MissingFileIsNamedAndNotCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nao-existe.db"));
    Connection connection(QStringLiteral("c"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + path);
    const QString message = errorOf([&] { connection.open(); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    // SQLite by itself creates a missing file when it opens one, so a mistyped path would
    // otherwise turn into an empty database.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(connection.isOpen());
}

TEST(ConnectionEngine, CorruptFileFailsAtOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lixo.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // SQLite reads a file's header only at the first access, not when it opens the file. The
    // connection therefore has to touch the content for this error to appear in open() and not in
    // a later query.
    file.write(QByteArray(4096, 'z'));
    // Closed here so that the test's own handle does not spoil the count of 0 at the end.
    file.close();
    Connection connection(QStringLiteral("c"));
    connection.setParam(QStringLiteral("Database"), path);
    const QString message = errorOf([&] { connection.open(); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("não é um banco de dados SQLite"))) << message.toStdString();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(openHandlesOn(path), 0);
}

// The fixture's own writer keeps the file open beside the connection.
class ConnectionSession : public test::SessionFixture {
protected:
    void SetUp() override
    {
        test::SessionFixture::SetUp();
        // Taken after the base set-up and before the test opens its connection, so it counts only
        // the handles that are not the connection's. With one writer handle and one open
        // connection, openHandlesOn() gives 2 and connectionHandles() 1.
        writerHandles = openHandlesOn(db.path());
    }
    int connectionHandles() const { return openHandlesOn(db.path()) - writerHandles; }

    int writerHandles = 0;
};

TEST_F(ConnectionSession, LoginSetsUpTheSession)
{
    db.grant(3);
    db.grant(12);
    // The name is given in small letters and the session reports it in capitals, as Oracle does
    // with unquoted names.
    connection.setParam(QStringLiteral("User_Name"), FixtureDb::user().toLower());
    connection.open();
    ASSERT_TRUE(connection.isOpen());
    EXPECT_EQ(session().user, FixtureDb::user().toUpper());
    EXPECT_EQ(session().permittedCompanies, QSet<qint64>({3, 12}));
    // A logon alone selects no company and enables no role; that is left to an afterConnect
    // handler, which this test does not set.
    EXPECT_EQ(session().empresa, 0);
    EXPECT_FALSE(session().roleEnabled);
}

// Wrong password, empty password, unknown user, empty user and a password in the wrong case must
// give one and the same text, so the message does not tell which part was wrong.
TEST_F(ConnectionSession, BadLoginsAllReadTheSame)
{
    const QString expected = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    const struct {
        const char* user;
        const char* password;
    } cases[] = {
        {"TESTE", "errada"}, {"TESTE", ""}, {"FULANO", "senha-teste"}, {"", "senha-teste"}, {"TESTE", "SENHA-TESTE"},
    };
    for (const auto& c : cases) {
        // An empty text removes the parameter, so the cases with "" log on without a user or
        // without a password.
        connection.setParam(QStringLiteral("User_Name"), QString::fromUtf8(c.user));
        connection.setParam(QStringLiteral("Password"), QString::fromUtf8(c.password));
        EXPECT_EQ(errorOf([&] { connection.open(); }), expected) << c.user << "/" << c.password;
        EXPECT_FALSE(connection.isOpen());
    }
    EXPECT_EQ(connectionHandles(), 0);
}

TEST_F(ConnectionSession, HandlersRunAroundTheConnect)
{
    QStringList calls;
    connection.beforeConnect = [&](Connection& c) { calls << (c.isOpen() ? "before:open" : "before:closed"); };
    connection.afterConnect = [&](Connection& c) { calls << (c.isOpen() ? "after:open" : "after:closed"); };
    connection.open();
    connection.open(); // already open: nothing runs again
    EXPECT_EQ(calls, QStringList({"before:closed", "after:open"}));
}

// An exception from the handler must reach the caller of open() with its own message, and must not
// leave a half-prepared session open.
TEST_F(ConnectionSession, AfterConnectErrorClosesTheConnection)
{
    connection.afterConnect = [](Connection& c) {
        Query role(&c);
        role.setSqlText(QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY errada"));
        role.execute();
    };
    const QString message = errorOf([&] { connection.open(); });
    EXPECT_EQ(message, QStringLiteral("ORA-01979: missing or invalid password for role 'KALDO_USER'"));
    EXPECT_FALSE(message.contains(QStringLiteral("errada")));
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(connectionHandles(), 0);
}

TEST_F(ConnectionSession, SettingAParameterClosesAnOpenConnection)
{
    connection.open();
    ASSERT_TRUE(connection.isOpen());
    // Even a parameter that plays no part in the logon closes the connection, because the session
    // was set up from the old values.
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("5"));
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(connectionHandles(), 0);
    connection.open();
    EXPECT_TRUE(connection.isOpen());
}

TEST_F(ConnectionSession, ReopenStartsAFreshSession)
{
    enableRoleAfterConnect();
    connection.open();
    Query company(&connection);
    company.setSqlText(QStringLiteral("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;"));
    company.setParamFloat(QStringLiteral("empresa"), 7);
    company.execute();
    EXPECT_EQ(session().empresa, 7);
    connection.close();
    connection.open();
    // The company 7 belonged to the closed session. The role is on again only because the
    // afterConnect handler ran a second time.
    EXPECT_EQ(session().empresa, 0);
    EXPECT_TRUE(session().roleEnabled);
}

TEST_F(ConnectionSession, DatabaseChoosesTheEngine)
{
    // A copy of the database without an extension: its full path must still be taken for a SQLite
    // file.
    const QString bare = QFileInfo(db.path()).dir().filePath(QStringLiteral("kaldo"));
    ASSERT_TRUE(QFile::copy(db.path(), bare));
    for (const QString& database : {QStringLiteral("sqlite:") + db.path(), db.path(), bare}) {
        connection.setParam(QStringLiteral("Database"), database);
        connection.open();
        EXPECT_TRUE(connection.isOpen()) << database.toStdString();
        // Being open is not enough: the fixture must also be able to read the session's state in
        // each of the three forms.
        EXPECT_NO_THROW(session()) << database.toStdString();
    }
    // These count as Oracle names and fail on the missing driver. "kaldo" is the counterpart of
    // the copy above: without its folder the same name means a server.
    for (const char* server : {"PRODUCAO", "//servidor:1521/ORCL", "kaldo"}) {
        connection.setParam(QStringLiteral("Database"), QString::fromUtf8(server));
        EXPECT_TRUE(errorOf([&] { connection.open(); }).contains(QStringLiteral("QOCI"))) << server;
    }
}

TEST_F(ConnectionSession, ConnectionsAreIndependent)
{
    Connection second(QStringLiteral("OracleConnection"));
    second.copyParamsFrom(connection);
    connection.open();
    second.open();
    // Two handles prove that the second connection, though it has the same name and parameters,
    // opens the file for itself.
    EXPECT_EQ(connectionHandles(), 2);
    second.close();
    EXPECT_TRUE(connection.isOpen());
    Query dual(&connection);
    dual.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL"));
    dual.open();
    EXPECT_EQ(dual.fieldByName(QStringLiteral("dummy")).asString(), QStringLiteral("X"));
}

TEST_F(ConnectionSession, ClosingReleasesTheFileWhileItsQueriesLive)
{
    Query dual(&connection);
    dual.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL"));
    dual.open();
    EXPECT_EQ(connectionHandles(), 1);
    // SQLite holds the file while a prepared statement on it exists, so close() has to release the
    // statement of a query that is still alive.
    connection.close();
    EXPECT_EQ(connectionHandles(), 0) << "the query's prepared statement holds the file";
    // Made ready again on the next opening.
    dual.open();
    EXPECT_EQ(dual.fieldByName(QStringLiteral("DUMMY")).asString(), QStringLiteral("X"));
    // The query opened its closed connection by itself, and with one handle only.
    EXPECT_EQ(connectionHandles(), 1);
}

TEST_F(ConnectionSession, AQueryOutlivesItsConnection)
{
    // Held by pointer so that the connection can be destroyed before the query, the reverse of the
    // usual order.
    auto second = std::make_unique<Connection>(QStringLiteral("second"));
    second->copyParamsFrom(connection);
    Query dual(second.get());
    dual.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL"));
    dual.open();
    second.reset(); // the statement prepared on it goes with it
    // The fixture's own connection has not been opened yet, so nothing but the destroyed one could
    // hold the file.
    EXPECT_EQ(connectionHandles(), 0);
    // The row was fetched before the connection went away and stays readable without it.
    EXPECT_EQ(dual.fieldByName(QStringLiteral("DUMMY")).asString(), QStringLiteral("X"));
    // Given a living connection, the same query object can run its text again.
    dual.setConnection(&connection);
    dual.open();
    EXPECT_EQ(dual.recordCount(), 1);
}
