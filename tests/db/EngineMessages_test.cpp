// What the operator reads when the embedded database cannot be used: the
// cause named, and the engine that was tried.
#include "SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sqlite3.h>

using test::errorOf;
using test::FixtureDb;

namespace {

// A raw read-write handle on a file, as another program of the suite holds it.
class Writer {
public:
    explicit Writer(const QString& path)
    {
        // Opened without the create flag, so a wrong path does not bring a new database into
        // being.
        sqlite3_open_v2(path.toUtf8().constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr);
    }
    // Closing rolls back a transaction still open and frees its locks, so a case that needs the
    // lock must keep the writer alive until the connection has been tried.
    ~Writer() { sqlite3_close(handle_); }
    // A copy would close the same handle a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // A failed ASSERT leaves just this function; the caller goes on with the failure recorded.
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    sqlite3* handle_ = nullptr;
};

void copyFile(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so an earlier target has to go first.
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

// One way a database can be unusable: prepare sets it up and returns the path to open, and cause
// is the end of the expected message, after the path. The writer belongs to the test, so a lock
// taken in prepare outlasts the call.
struct OpenCase {
    const char* name;
    // Prepares what "Database" names, given the fixture and a scratch folder.
    std::function<QString(FixtureDb& fixture, const QString& folder, std::unique_ptr<Writer>& writer)> prepare;
    const char* cause;
};

const OpenCase openCases[] = {
    {"folder", [](FixtureDb&, const QString& folder, auto&) { return folder; }, "é uma pasta, não um arquivo"},
    {"missing_file", [](FixtureDb&, const QString& folder, auto&) { return folder + QStringLiteral("/kaldo.db"); },
     "o arquivo não existe"},
    {"not_sqlite",
     [](FixtureDb&, const QString& folder, auto&) {
         const QString path = folder + QStringLiteral("/kaldo.dat");
         QFile file(path);
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         // Longer than an SQLite header but without its signature, so the file is turned down for
         // its contents and not for being empty.
         file.write(QByteArray(4096, 'x'));
         return path;
     },
     "o arquivo não é um banco de dados SQLite"},
    {"locked_by_a_writer",
     [](FixtureDb& fixture, const QString&, std::unique_ptr<Writer>& writer) {
         writer = std::make_unique<Writer>(fixture.path());
         // An exclusive transaction keeps readers out as well, so the connection under test cannot
         // even read the file.
         writer->exec("BEGIN EXCLUSIVE");
         writer->exec("INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (77, 'gravando')");
         return fixture.path();
     },
     "bloqueado: outro programa está gravando nele; tente de novo em instantes"},
    {"left_mid_write",
     [](FixtureDb& fixture, const QString& folder, std::unique_ptr<Writer>& writer) {
         // A writer whose changes no longer fit its cache has written the
         // old pages to the journal and started on the file: a copy of both
         // taken now is a database left mid-write.
         writer = std::make_unique<Writer>(fixture.path());
         // With room for a single page, the insert below has to spill: 3000 rows of 400 hex digits
         // are about 1.2 MB.
         writer->exec("PRAGMA cache_size = 1");
         writer->exec("BEGIN");
         writer->exec(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) SELECT i + 1000, hex(randomblob(200)) FROM n");
         const QString path = folder + QStringLiteral("/kaldo.db");
         // Both copies are taken before the ROLLBACK, which would restore the file and end the
         // journal. SQLite finds a journal by the database's name plus "-journal", so the copy has
         // to be named to match.
         copyFile(fixture.path(), path);
         copyFile(fixture.path() + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
         // Restores the fixture's own file; the half-written state lives on in the copy.
         writer->exec("ROLLBACK");
         return path;
     },
     "outro programa deixou uma gravação pela metade (diário pendente ao lado do arquivo); abra-o uma vez com o "
     "programa que o grava para concluí-la"},
};

class EngineOpenFailure : public ::testing::TestWithParam<OpenCase> {};

TEST_P(EngineOpenFailure, NamesTheEngineThePathAndTheCause)
{
    const OpenCase& c = GetParam();
    FixtureDb fixture;
    QTemporaryDir folder;
    // Declared after the fixture and so destroyed before it, closing the handle while the database
    // file still exists.
    std::unique_ptr<Writer> writer;
    const QString path = c.prepare(fixture, folder.path(), writer);

    // The connection keeps this name for files and for servers alike; the value of "Database"
    // decides which engine is used.
    db::Connection connection(QStringLiteral("OracleConnection"));
    connection.setParam(QStringLiteral("Database"), path);
    connection.setParam(QStringLiteral("User_Name"), FixtureDb::user());
    connection.setParam(QStringLiteral("Password"), FixtureDb::password());
    EXPECT_EQ(errorOf([&] { connection.open(); }),
              QStringLiteral("Banco de dados embutido (SQLite) %1: %2").arg(path, QString::fromUtf8(c.cause)));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineOpenFailure, ::testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineChoice, OnlyANameThatIsNoPathHereGoesToOracle)
{
    // A slash alone does not make a path: "dbhost:1521/KALDO" has one inside and "//dbhost/KALDO"
    // begins with two, and still neither is taken for a file.
    for (const char* database : {"dbhost:1521/KALDO", "//dbhost/KALDO", "KALDO_PROD"}) {
        db::Connection connection(QStringLiteral("OracleConnection"));
        connection.setParam(QStringLiteral("Database"), QString::fromUtf8(database));
        // An empty answer means that the name is not a local file.
        EXPECT_EQ(connection.localDatabaseFile(), QString()) << database;
    }
    // A leading "/", "./" or "../", the "sqlite:" prefix or the ending ".sqlite3" marks a file.
    // Nothing is opened here, so these files need not exist.
    for (const char* database : {"/srv/kaldo/kaldo", "./kaldo", "../dados/kaldo", "sqlite:kaldo", "kaldo.sqlite3"}) {
        db::Connection connection(QStringLiteral("OracleConnection"));
        connection.setParam(QStringLiteral("Database"), QString::fromUtf8(database));
        EXPECT_FALSE(connection.localDatabaseFile().isEmpty()) << database;
    }
}

using EngineStatements = test::SessionFixture;

TEST_F(EngineStatements, TwoStatementsInOneTextAreNamedAsSuch)
{
    enableRoleAfterConnect();
    db::Query query(&connection);
    // Each SELECT stands as a complete statement, so the complaint has to be about there being two
    // of them.
    query.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL; SELECT CODIGO_EMPRESA FROM KALDO_FIS.EMPRESA"));
    EXPECT_EQ(errorOf([&] { query.open(); }),
              QStringLiteral("ORA-00911: caractere inválido: o texto traz mais de um comando (separados por ';'); "
                             "execute um de cada vez"));
}

TEST_F(EngineStatements, ANulInASearchValueIsNamedAsSuch)
{
    enableRoleAfterConnect();
    db::Query query(&connection);
    // The null character sits in the middle of the quoted text. Read as a C string, the statement
    // would stop at '%Frig with its quote still open, so the message has to name the character and
    // not a missing quote.
    query.setSqlText(QStringLiteral("SELECT RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA WHERE RAZAO_SOCIAL LIKE '%Frig")
                     + QChar(0) + QStringLiteral("orífico%'"));
    EXPECT_EQ(errorOf([&] { query.open(); }),
              QStringLiteral("ORA-00911: caractere inválido: o comando traz um caractere nulo (código 0), talvez de um "
                             "texto colado no campo de pesquisa; apague-o e tente de novo"));
}

} // namespace
