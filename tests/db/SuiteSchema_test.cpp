// The schema writer keeps the embedded database's storage conventions.
#include "db/DbError.h"
#include "db/PasswordHash.h"
#include "db/SuiteSchema.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The first column of the first row, as SQLite stores it: "<null>" or type:text.
QString stored(const QString& path, const char* sql)
{
    // A failed prepare or a query without rows leaves "<no row>", which differs from every value
    // the tests expect, so a wrong column name cannot pass.
    sqlite3* handle = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QString result = u"<no row>"_s;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        // The storage class is read before sqlite3_column_text, because a text conversion can
        // change what sqlite3_column_type reports. Codes 2 and 3 are SQLite's float and text, so a
        // real 1.5 comes out as "2:1.5".
        const int type = sqlite3_column_type(statement, 0);
        result = type == SQLITE_NULL ? u"<null>"_s
                                     : u"%1:%2"_s.arg(type).arg(QString::fromUtf8(
                                         reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    // Finalize comes first, because sqlite3_close refuses a connection that still has an open
    // statement. The null statement left by a failed prepare is accepted.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return result;
}

class SuiteSchemaTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // Must stay declared after dir_, which its initializer uses. Each test gets a fresh directory,
    // so no database exists at this path until the test creates one.
    QString path_ = dir_.filePath(u"kaldo.db"_s);
};

} // namespace

TEST_F(SuiteSchemaTest, StoresDatesAsOracleTextAndEmptyTextAsNull)
{
    db::SuiteSchema schema(path_);
    // SIF is empty text and CIDADE a null QString; both must be stored as NULL, the way Oracle
    // treats an empty string.
    schema.insert(u"EMPRESA"_s,
                  {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", u"Um"_s}, {"SIF", u""_s}, {"CIDADE", QString()}});
    schema.insert(u"PONTO_CONTROLE"_s,
                  {{"PONTO_CONTROLE", u"DIF"_s}, {"DESCRICAO", u"Inspeção Final"_s}, {"ORDEM", 4}});
    schema.exec(u"INSERT INTO DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, PRIORIDADE) VALUES (?, ?, ?)"_s,
                {1, u"UE"_s, 1.5});
    // Parents go in before children: the lot below names order 1 and destination 1, and a lot
    // without them is refused with a foreign key error.
    schema.insert(u"LINHA_PRODUCAO"_s,
                  {{"ID_LINHA_PRODUCAO", 1}, {"CODIGO_EMPRESA", 1}, {"DESCRICAO", u"L"_s}, {"TIPO_PROCESSO", u"M"_s}});
    schema.insert(u"ORDEM_COMPRA_GADO"_s, {{"ID_ORDEM_COMPRA_GADO", 1},
                                           {"CODIGO_EMPRESA", 1},
                                           {"ID_LINHA_PRODUCAO", 1},
                                           {"DATA_COMPRA", QDateTime(QDate(2024, 3, 4), QTime(14, 5, 9))}});
    schema.insert(u"LOTE_ABATE"_s, {{"ID_LOTE_ABATE", 1},
                                    {"ID_ORDEM_COMPRA_GADO", 1},
                                    {"ID_DESTINO_ABATE", 1},
                                    {"DATA", QDate(2024, 3, 5)},
                                    {"SEQUENCIA", 1}});
    schema.close();

    EXPECT_EQ(stored(path_, "SELECT SIF FROM EMPRESA"), u"<null>"_s);
    EXPECT_EQ(stored(path_, "SELECT CIDADE FROM EMPRESA"), u"<null>"_s);
    // A plain QDate is written with midnight appended, so it has the same layout as the QDateTime
    // checked next.
    EXPECT_EQ(stored(path_, "SELECT DATA FROM LOTE_ABATE"), u"3:2024-03-05 00:00:00"_s);
    EXPECT_EQ(stored(path_, "SELECT DATA_COMPRA FROM ORDEM_COMPRA_GADO"), u"3:2024-03-04 14:05:09"_s);
    EXPECT_EQ(stored(path_, "SELECT PRIORIDADE FROM DESTINO_ABATE"), u"2:1.5"_s);
    EXPECT_EQ(stored(path_, "SELECT DUMMY FROM DUAL"), u"3:X"_s);
    EXPECT_EQ(stored(path_, "SELECT DESCRICAO || ORDEM FROM V_DESCRICAO_PONTO_CONTROLE"), u"3:Inspeção Final4"_s);
}

TEST_F(SuiteSchemaTest, StoresSaltedHashesAndGrants)
{
    db::SuiteSchema schema(path_);
    schema.addUser(u"demo"_s, u"s3nha"_s, 3);
    schema.setRolePassword(u"primeira"_s, 3);
    schema.setRolePassword(u"segunda"_s, 3); // replaces the first
    schema.grantCompany(u"demo"_s, 7);
    schema.close();

    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The query must return salt, hash and iterations in that order, since the columns are read by
    // position. Without a row the result is a default PasswordHash.
    auto hashOf = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        db::PasswordHash hash;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            // The byte count is passed because a blob may contain zero bytes. QByteArray copies
            // the data, which matters because SQLite's pointer dies with the statement.
            hash.salt = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
            hash.hash = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 1)),
                                   sqlite3_column_bytes(statement, 1));
            hash.iterations = sqlite3_column_int(statement, 2);
        }
        sqlite3_finalize(statement);
        return hash;
    };
    // The user was added as "demo" but is looked up as 'DEMO': names are stored in upper case,
    // while the checks below show that the password keeps its case.
    const db::PasswordHash user = hashOf("SELECT SALT, HASH, ITERATIONS FROM KALDO_DB_USER WHERE USER_NAME = 'DEMO'");
    const db::PasswordHash role =
        hashOf("SELECT SALT, HASH, ITERATIONS FROM KALDO_DB_ROLE WHERE ROLE_NAME = 'KALDO_USER'");
    sqlite3_close(handle);

    EXPECT_TRUE(user.matches(u"s3nha"_s));
    EXPECT_FALSE(user.matches(u"S3NHA"_s));
    EXPECT_TRUE(role.matches(u"segunda"_s));
    EXPECT_FALSE(role.matches(u"primeira"_s));
    EXPECT_EQ(stored(path_, "SELECT USER_NAME || '/' || CODIGO_EMPRESA FROM KALDO_EMPRESA_GRANT"), u"3:DEMO/7"_s);
}

TEST_F(SuiteSchemaTest, RefusesAnExistingFileAndReportsStatementErrors)
{
    {
        QFile existing(path_);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    // The braces matter: with parentheses this statement would declare a new variable called path_
    // instead of building a schema from the existing one.
    EXPECT_THROW(db::SuiteSchema{path_}, db::DbError);
    QFile existing(path_);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));

    db::SuiteSchema schema(dir_.filePath(u"other.db"_s));
    try {
        // A lot of an order that does not exist.
        schema.insert(u"LOTE_ABATE"_s, {{"ID_LOTE_ABATE", 1},
                                        {"ID_ORDEM_COMPRA_GADO", 99},
                                        {"ID_DESTINO_ABATE", 99},
                                        {"DATA", QDate(2024, 3, 5)},
                                        {"SEQUENCIA", 1}});
        FAIL() << "a dangling lot was stored";
    } catch (const db::DbError& error) {
        EXPECT_TRUE(error.message().contains(u"FOREIGN KEY"_s)) << error.message().toStdString();
    }
    // One placeholder and no values must be an error. SQLite itself would run the statement with
    // the unbound parameter read as NULL.
    EXPECT_THROW(schema.exec(u"SELECT ? FROM DUAL"_s, {}), db::DbError);
    EXPECT_THROW(schema.exec(u"SELECT 1 FROM NO_SUCH_TABLE"_s), db::DbError);
}
