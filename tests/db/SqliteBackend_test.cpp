#include "SessionFixture.h"

#include "db/DbError.h"

#include <QCryptographicHash>
#include <QFile>

using db::DbError;
using db::Query;
using test::errorOf;
using test::FixtureDb;

namespace {

const QString insufficientPrivileges = QStringLiteral("ORA-01031: insufficient privileges");

} // namespace

using SqliteSession = test::SessionFixture;

TEST_F(SqliteSession, TypingRule)
{
    enableRoleAfterConnect();
    const QByteArray logo("\x00\x01\xFFlogo", 7);
    db.insert(QStringLiteral("EMPRESA"), {{QStringLiteral("CODIGO_EMPRESA"), 4},
                                          {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Quatro")},
                                          {QStringLiteral("LOGOTIPO"), logo}});
    Query query(&connection);
    query.setSql({"SELECT 1 I, 2147483647 MAXI, -2147483648 MINI, 2147483648 BIG, 2.5 R,",
                  "'abc' T, '2024-03-05 10:20:30' D, '2024-03-05' DS, '2024-03-05 10:20:3x' DX,",
                  "NULL N, LOGOTIPO B, CODIGO_EMPRESA C", "FROM KALDO_FIS.EMPRESA"});
    query.open();
    ASSERT_EQ(query.recordCount(), 1);

    const struct {
        const char* field;
        QVariant expected;
    } cases[] = {
        {"I", QVariant(qint32(1))},
        {"MAXI", QVariant(qint32(2147483647))},
        {"MINI", QVariant(qint32(-2147483647 - 1))},
        {"BIG", QVariant(2147483648.0)},
        {"R", QVariant(2.5)},
        {"T", QVariant(QStringLiteral("abc"))},
        {"D", QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::LocalTime))},
        {"DS", QVariant(QStringLiteral("2024-03-05"))},
        {"DX", QVariant(QStringLiteral("2024-03-05 10:20:3x"))},
        {"B", QVariant(logo)},
        {"C", QVariant(qint32(4))},
    };
    for (const auto& c : cases) {
        const QVariant value = query.fieldByName(QString::fromLatin1(c.field)).value();
        EXPECT_EQ(value.metaType(), c.expected.metaType()) << c.field;
        EXPECT_EQ(value, c.expected) << c.field;
    }
    EXPECT_FALSE(query.fieldByName(QStringLiteral("N")).value().isValid());
    EXPECT_TRUE(query.fieldByName(QStringLiteral("N")).isNull());
}

TEST_F(SqliteSession, DatesBindAsStoredText)
{
    enableRoleAfterConnect();
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT :d D, :t T FROM DUAL"));
    query.setParamDate(QStringLiteral("d"), QDate(2024, 3, 5));
    query.setParamDateTime(QStringLiteral("t"), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("D")).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(query.fieldByName(QStringLiteral("T")).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
}

TEST_F(SqliteSession, RoleRequiredBeforeReadingSuiteTables)
{
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL"));
    query.open();
    EXPECT_EQ(query.field(0).asString(), QStringLiteral("X"));

    for (const char* sql : {"SELECT CODIGO_EMPRESA FROM KALDO_FIS.EMPRESA", "SELECT COUNT(*) FROM KALDO_FIS.EMPRESA",
                            "SELECT DUMMY FROM DUAL WHERE EXISTS (SELECT 1 FROM KALDO_PEC.LOTE_ABATE)"}) {
        query.setSqlText(QString::fromUtf8(sql));
        EXPECT_EQ(errorOf([&] { query.open(); }), insufficientPrivileges) << sql;
    }

    Query role(&connection);
    role.setSqlText(QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY errada"));
    const QString message = errorOf([&] { role.execute(); });
    EXPECT_EQ(message, QStringLiteral("ORA-01979: missing or invalid password for role 'KALDO_USER'"));
    EXPECT_FALSE(session().roleEnabled);

    role.setSqlText(QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY ") + FixtureDb::rolePassword());
    role.execute();
    EXPECT_TRUE(session().roleEnabled);
    query.setSqlText(QStringLiteral("SELECT COUNT(*) FROM KALDO_FIS.EMPRESA"));
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 0);
}

TEST_F(SqliteSession, AccountTablesAreNeverReadable)
{
    enableRoleAfterConnect();
    Query query(&connection);
    for (const char* sql : {"SELECT HASH FROM KALDO_DB_USER", "SELECT COUNT(*) FROM kaldo_db_role",
                            "SELECT CODIGO_EMPRESA FROM KALDO_EMPRESA_GRANT",
                            "SELECT DUMMY FROM DUAL WHERE EXISTS (SELECT 1 FROM KALDO_DB_USER)"}) {
        query.setSqlText(QString::fromUtf8(sql));
        EXPECT_EQ(errorOf([&] { query.open(); }), insufficientPrivileges) << sql;
    }
}

TEST_F(SqliteSession, FileIsReadOnly)
{
    enableRoleAfterConnect();
    db.insert(QStringLiteral("EMPRESA"),
              {{QStringLiteral("CODIGO_EMPRESA"), 1}, {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Um")}});
    db.schema().close();
    const auto digest = [&] {
        QFile file(db.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();

    Query update(&connection);
    update.setSqlText(QStringLiteral("UPDATE KALDO_FIS.EMPRESA SET RAZAO_SOCIAL = 'Outro' WHERE CODIGO_EMPRESA = 1"));
    EXPECT_THROW(update.execute(), DbError);
    update.setSqlText(QStringLiteral("DELETE FROM KALDO_FIS.EMPRESA"));
    EXPECT_THROW(update.execute(), DbError);
    connection.close();

    EXPECT_EQ(digest(), before);
}

TEST_F(SqliteSession, SetEmpresaKeepsTheCompanyInTheSession)
{
    Query company(&connection);
    company.setSqlText(QStringLiteral("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;"));
    company.setParamFloat(QStringLiteral("empresa"), 1.5);
    company.execute();
    EXPECT_EQ(session().empresa, 1.5);

    company.setParamNull(QStringLiteral("empresa"));
    EXPECT_THROW(company.execute(), DbError);
    EXPECT_EQ(session().empresa, 1.5);
}

TEST_F(SqliteSession, NlsSettingsAreAccepted)
{
    Query nls(&connection);
    nls.setSqlText(QStringLiteral("BEGIN KALDO.SET_NLS_PARAMETERS; END;"));
    EXPECT_NO_THROW(nls.execute());
}

TEST_F(SqliteSession, ManyDistinctStatementsKeepWorking)
{
    // More texts than the prepared-statement cache keeps: old ones are
    // prepared again when they come back.
    Query query(&connection);
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 300; n += round + 1) {
            query.setSqlText(QStringLiteral("SELECT %1 + :base N FROM DUAL").arg(n));
            query.setParamFloat(QStringLiteral("base"), 0.5);
            query.open();
            ASSERT_EQ(query.field(0).asFloat(), n + 0.5) << n;
        }
    }
}

namespace {

struct RefusedCase {
    const char* name;
    const char* sql;
    bool withRole;
    // Statements that are no query at all, and calls of functions Oracle does
    // not have, stop at the dialect already, before the engine's own refusal.
    bool stoppedByDialect = false;
};

// What a caller's text may not reach, with the role on or before it.
const RefusedCase refusedCases[] = {
    {"fts3_tokenizer_pointer", "SELECT fts3_tokenizer('simple') FROM DUAL", true, true},
    {"load_extension", "SELECT load_extension('/tmp/x.so') FROM DUAL", true, true},
    {"compile_options", "SELECT sqlite_compileoption_get(0) FROM DUAL", true, true},
    {"dbstat_pages", "SELECT name, pgsize FROM dbstat", true},
    {"statement_list", "SELECT sql FROM sqlite_stmt", true},
    {"account_columns", "SELECT name FROM pragma_table_info('KALDO_DB_USER')", true, true},
    {"account_table_list", "SELECT name FROM pragma_table_list", true},
    {"pragma_statement", "PRAGMA table_info(KALDO_DB_USER)", true, true},
    {"temporary_table", "CREATE TEMP TABLE copia AS SELECT * FROM KALDO_FIS.EMPRESA", true, true},
    {"attach_file", "ATTACH DATABASE '/tmp/outro.db' AS outro", true, true},
    {"schema_before_role", "SELECT sql FROM sqlite_master", false},
    {"schema_alias_before_role", "SELECT name FROM sqlite_schema", false},
    {"account_before_role", "SELECT USER_NAME FROM KALDO_DB_USER", false},
};

class SqliteRefusals : public test::SessionFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SqliteRefusals, CallersTextIsRefusedAsInsufficientPrivileges)
{
    const RefusedCase& c = GetParam();
    if (c.withRole)
        enableRoleAfterConnect();
    Query query(&connection);
    query.setSqlText(QString::fromUtf8(c.sql));
    const QString message = errorOf([&] { query.open(); });
    if (c.stoppedByDialect)
        EXPECT_TRUE(message.startsWith(QStringLiteral("Construção SQL não suportada"))
                    || message.contains(QStringLiteral("invalid identifier")))
            << message.toStdString();
    else
        EXPECT_EQ(message, insufficientPrivileges);
    // The session goes on: the suite's own reading still works.
    query.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL"));
    query.open();
    EXPECT_EQ(query.field(0).asString(), QStringLiteral("X"));
}

INSTANTIATE_TEST_SUITE_P(Engine, SqliteRefusals, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
