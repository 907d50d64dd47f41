/*
 * Creates a new SQLite file, lays out its schema in one transaction and then takes rows, users,
 * the role password and company grants. All of its SQL runs through exec(), which gets a compiled
 * statement from prepared(), has bind() set the values and steps it to the end; the inserting
 * methods prepare the text and values for it. The compiled statements are cached by text and
 * belong to the open handle, so close() has to finalize them before it closes the database.
 * Failures are thrown as DbError.
 */
#include "db/SuiteSchema.h"

#include "db/DbError.h"
#include "db/PasswordHash.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace db {

namespace {

// Tables are named as in the Oracle schemas, without the schema prefix the
// dialect layer strips. Indexes let every per-lot count read only its lot.
const char* const schemaStatements[] = {
    "CREATE TABLE DUAL (DUMMY TEXT NOT NULL)",
    "INSERT INTO DUAL (DUMMY) VALUES ('X')",

    "CREATE TABLE EMPRESA ("
    " CODIGO_EMPRESA INTEGER PRIMARY KEY,"
    " RAZAO_SOCIAL TEXT NOT NULL,"
    " NOME_FANTASIA TEXT,"
    " CNPJ TEXT,"
    " SIF TEXT,"
    " CIDADE TEXT,"
    " UF TEXT,"
    " LOGOTIPO BLOB)",

    "CREATE TABLE PARAMETROS ("
    " CODIGO_EMPRESA INTEGER PRIMARY KEY REFERENCES EMPRESA (CODIGO_EMPRESA),"
    " DATA_EMISSAO_RELATORIO INTEGER)",

    "CREATE TABLE LINHA_PRODUCAO ("
    " ID_LINHA_PRODUCAO INTEGER PRIMARY KEY,"
    " CODIGO_EMPRESA INTEGER NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA),"
    " DESCRICAO TEXT NOT NULL,"
    " ATIVA INTEGER NOT NULL DEFAULT 1,"
    " TIPO_PROCESSO TEXT NOT NULL,"
    " SIF TEXT,"
    " LOCAL_PRODUCAO TEXT)",
    "CREATE INDEX LINHA_PRODUCAO_EMPRESA ON LINHA_PRODUCAO (CODIGO_EMPRESA)",

    "CREATE TABLE DESTINO_ABATE ("
    " ID_DESTINO_ABATE INTEGER PRIMARY KEY,"
    " SIGLA TEXT NOT NULL,"
    " DESCRICAO TEXT,"
    " PRIORIDADE INTEGER)",

    // Control points of the carcass's path; the view is what the reports read.
    "CREATE TABLE PONTO_CONTROLE ("
    " PONTO_CONTROLE TEXT PRIMARY KEY,"
    " DESCRICAO TEXT NOT NULL,"
    " ORDEM INTEGER NOT NULL)",
    "CREATE VIEW V_DESCRICAO_PONTO_CONTROLE AS"
    " SELECT PONTO_CONTROLE, DESCRICAO, ORDEM FROM PONTO_CONTROLE",

    "CREATE TABLE MOTIVO_DESCLASSIFICACAO ("
    " ID_MOTIVO_DESCLASSIFICACAO INTEGER PRIMARY KEY,"
    " DESCRICAO TEXT NOT NULL)",

    "CREATE TABLE TIPIFICACAO_GADO ("
    " ID_TIPIFICACAO_GADO INTEGER PRIMARY KEY,"
    " DESCRICAO TEXT NOT NULL,"
    " GRAXARIA INTEGER,"
    " CONDENACAO INTEGER NOT NULL DEFAULT 0,"
    " MOTIVO_DESCLASSIFICACAO INTEGER REFERENCES MOTIVO_DESCLASSIFICACAO (ID_MOTIVO_DESCLASSIFICACAO))",

    "CREATE TABLE ORDEM_COMPRA_GADO ("
    " ID_ORDEM_COMPRA_GADO INTEGER PRIMARY KEY,"
    " CODIGO_EMPRESA INTEGER NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA),"
    " ID_LINHA_PRODUCAO INTEGER NOT NULL REFERENCES LINHA_PRODUCAO (ID_LINHA_PRODUCAO),"
    " DATA_COMPRA TEXT,"
    " FORNECEDOR TEXT,"
    " QUANTIDADE INTEGER)",
    "CREATE INDEX ORDEM_COMPRA_GADO_LINHA ON ORDEM_COMPRA_GADO (ID_LINHA_PRODUCAO)",

    "CREATE TABLE LOTE_ABATE ("
    " ID_LOTE_ABATE INTEGER PRIMARY KEY,"
    " ID_ORDEM_COMPRA_GADO INTEGER NOT NULL REFERENCES ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO),"
    " ID_DESTINO_ABATE INTEGER NOT NULL REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE),"
    " DATA TEXT NOT NULL,"
    " SEQUENCIA INTEGER NOT NULL)",
    "CREATE INDEX LOTE_ABATE_DATA ON LOTE_ABATE (DATA)",
    "CREATE INDEX LOTE_ABATE_ORDEM ON LOTE_ABATE (ID_ORDEM_COMPRA_GADO)",

    "CREATE TABLE LOTE_ABATE_CURRAL ("
    " ID_LOTE_ABATE_CURRAL INTEGER PRIMARY KEY,"
    " ID_LOTE_ABATE INTEGER NOT NULL REFERENCES LOTE_ABATE (ID_LOTE_ABATE),"
    " CURRAL TEXT NOT NULL,"
    " QUANTIDADE INTEGER NOT NULL)",
    "CREATE INDEX LOTE_ABATE_CURRAL_LOTE ON LOTE_ABATE_CURRAL (ID_LOTE_ABATE)",

    // One row per carcass; the first side uses the plain columns, the second
    // side those ending in _B.
    "CREATE TABLE REGISTRO_ABATE ("
    " ID_REGISTRO_ABATE INTEGER PRIMARY KEY,"
    " ID_LOTE_ABATE INTEGER NOT NULL REFERENCES LOTE_ABATE (ID_LOTE_ABATE),"
    " CODIGO_EMPRESA INTEGER NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA),"
    " DATA_ABATE TEXT NOT NULL,"
    " SEQUENCIA_ABATE INTEGER,"
    " ID_TIPIFICACAO INTEGER REFERENCES TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO),"
    " ID_TIPIFICACAO_B INTEGER REFERENCES TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO),"
    " PROCEDENCIA_CAMARA INTEGER REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE),"
    " PROCEDENCIA_CAMARA_B INTEGER REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE),"
    " PESO REAL,"
    " PESO_B REAL)",
    "CREATE INDEX REGISTRO_ABATE_LOTE ON REGISTRO_ABATE (ID_LOTE_ABATE)",
    "CREATE INDEX REGISTRO_ABATE_DATA ON REGISTRO_ABATE (DATA_ABATE)",

    // A change of a carcass side's habilitação at a control point. The point
    // is not a foreign key: rows of retired points stay in the history.
    "CREATE TABLE HISTORICO_ANOMALIA ("
    " ID_HISTORICO_ANOMALIA INTEGER PRIMARY KEY,"
    " ID_REGISTRO_ABATE INTEGER NOT NULL REFERENCES REGISTRO_ABATE (ID_REGISTRO_ABATE),"
    " BANDA TEXT NOT NULL CHECK (BANDA IN ('A', 'B')),"
    " PONTO_CONTROLE TEXT NOT NULL,"
    " ID_HABILITACAO_ANTERIOR INTEGER REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE),"
    " ID_HABILITACAO_ATUAL INTEGER REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE),"
    " MOTIVO_DESCLASSIFICACAO INTEGER REFERENCES MOTIVO_DESCLASSIFICACAO (ID_MOTIVO_DESCLASSIFICACAO),"
    " DATA_HORA TEXT)",
    "CREATE INDEX HISTORICO_ANOMALIA_REGISTRO ON HISTORICO_ANOMALIA (ID_REGISTRO_ABATE)",

    // Log-in of the embedded engine: users, the role and company grants.
    "CREATE TABLE KALDO_DB_USER ("
    " USER_NAME TEXT PRIMARY KEY,"
    " SALT BLOB NOT NULL,"
    " HASH BLOB NOT NULL,"
    " ITERATIONS INTEGER NOT NULL)",
    "CREATE TABLE KALDO_DB_ROLE ("
    " ROLE_NAME TEXT PRIMARY KEY,"
    " SALT BLOB NOT NULL,"
    " HASH BLOB NOT NULL,"
    " ITERATIONS INTEGER NOT NULL)",
    "CREATE TABLE KALDO_EMPRESA_GRANT ("
    " USER_NAME TEXT NOT NULL REFERENCES KALDO_DB_USER (USER_NAME),"
    " CODIGO_EMPRESA INTEGER NOT NULL,"
    " PRIMARY KEY (USER_NAME, CODIGO_EMPRESA))",
};

} // namespace

SuiteSchema::SuiteSchema(const QString& path) : path_(path)
{
    // This has to come before the open, which would take an existing file as it is; a failing
    // schema would then end in the removal of that file below.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database file already exists: %1").arg(path));
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It holds the error text, so
        // the message is read before the close, and the close is needed to free it. A null handle
        // means that there was no memory for one.
        const QString message = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QStringLiteral("out of memory");
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw DbError(QStringLiteral("Cannot create %1: %2").arg(path, message));
    }
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // One transaction for the whole schema also spares a separate commit for each statement.
        begin();
        // The order of the array counts: an index or an insert needs its table to be there
        // already.
        for (const char* statement : schemaStatements)
            exec(QString::fromUtf8(statement));
        commit();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        // That must precede the removal, because Windows does not delete a file SQLite holds open.
        // The bare throw passes the original error on.
        close();
        QFile::remove(path);
        throw;
    }
}

SuiteSchema::~SuiteSchema()
{
    close();
}

void SuiteSchema::close()
{
    // sqlite3_close() refuses with SQLITE_BUSY while a prepared statement remains, and the
    // connection would stay open.
    for (sqlite3_stmt* statement : std::as_const(statements_))
        sqlite3_finalize(statement);
    statements_.clear();
    if (handle_)
        sqlite3_close(handle_);
    // With the handle null, a second call, such as the destructor's after an explicit close, does
    // nothing, and later statements fail with "database is closed".
    handle_ = nullptr;
}

void SuiteSchema::fail(const QString& what) const
{
    // SQLite keeps the message of the latest failed call only, so this has to be called right
    // after the failure. It throws in either case, and callers rely on not getting control back.
    const QString message = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QStringLiteral("database is closed");
    throw DbError(QStringLiteral("%1: %2").arg(what, message));
}

sqlite3_stmt* SuiteSchema::prepared(const QString& sql)
{
    if (!handle_)
        fail(sql);
    // The exact text is the key. Repeated insert() calls with the same table and the same columns
    // in the same order build the same text, and so compile it once.
    if (sqlite3_stmt* cached = statements_.value(sql))
        return cached;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement of a text is compiled, so each call must pass exactly one. On
    // failure nothing enters the cache.
    if (sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        fail(sql);
    statements_.insert(sql, statement);
    return statement;
}

QString SuiteSchema::dateText(const QDate& date)
{
    // Midnight is written out so that dates and date-times share one format, in which comparing
    // texts compares times: 5 March 2024 becomes "2024-03-05 00:00:00".
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString SuiteSchema::dateTimeText(const QDateTime& dateTime)
{
    // Fractions of a second are dropped and no time zone is written: 14:07:09.250 is stored as
    // 14:07:09.
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void SuiteSchema::bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            // Booleans are stored as 1 and 0, since SQLite has no type of their own for them.
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // These bytes die at the end of the case, before the statement is stepped.
            // SQLITE_TRANSIENT makes SQLite take its own copy during the call; the text case below
            // depends on the same.
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            // Binds again as a string. The inner call has checked its own result, so there is
            // nothing left to check here.
            bind(statement, index, dateText(value.toDate()));
            return;
        case QMetaType::QDateTime:
            bind(statement, index, dateTimeText(value.toDateTime()));
            return;
        case QMetaType::QString: {
            // An empty text given for a NOT NULL column therefore fails when the statement is
            // stepped.
            const QByteArray text = value.toString().toUtf8();
            // Oracle keeps no empty strings: they are NULL.
            rc = text.isEmpty() ? sqlite3_bind_null(statement, index)
                                : sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                                      SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default:
            // Types not listed above, QMetaType::ULongLong among them, are refused instead of
            // being converted.
            throw DbError(QStringLiteral("Cannot store a value of type %1").arg(value.typeName()));
        }
    }
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Binding parameter %1").arg(index));
}

void SuiteSchema::exec(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* statement = prepared(sql);
    // A cached statement may have run before. SQLite accepts new values only after a reset, and
    // the reset keeps the old ones, so they are cleared separately.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // SQLite treats an unbound parameter as NULL, so without this check two values given for three
    // marks would store a NULL unnoticed.
    if (params.size() != sqlite3_bind_parameter_count(statement))
        throw DbError(QStringLiteral("%1: expected %2 parameters, got %3")
                          .arg(sql)
                          .arg(sqlite3_bind_parameter_count(statement))
                          .arg(params.size()));
    // SQLite counts parameters from 1, so params.at(0) goes to index 1.
    for (int i = 0; i < params.size(); ++i)
        bind(statement, i + 1, params.at(i));
    int rc = sqlite3_step(statement);
    // Rows are stepped over and discarded: exec() reports success or failure and returns no data.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        // The message is copied before the reset, the next call made on this connection. The reset
        // is needed on this path too, because the statement stays in the cache and must not remain
        // active.
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle_));
        sqlite3_reset(statement);
        throw DbError(QStringLiteral("%1: %2").arg(sql, message));
    }
    sqlite3_reset(statement);
}

void SuiteSchema::insert(const QString& table, std::initializer_list<std::pair<QString, QVariant>> columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // The three lists grow together, so the mark at each place belongs to the column and value at
    // the same place.
    for (const auto& [name, value] : columns) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    // Marks can stand only for values, so the table and column names go into the text as given and
    // must be valid SQL names. Columns ID_DESTINO_ABATE and SIGLA of DESTINO_ABATE give "INSERT
    // INTO DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA) VALUES (?, ?)".
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
         values);
}

void SuiteSchema::begin()
{
    // Transactions do not nest in SQLite: a second begin() before commit() throws. The constructor
    // has committed its own by the time a caller can get here.
    exec(QStringLiteral("BEGIN"));
}

void SuiteSchema::commit()
{
    // Throws when no transaction is open.
    exec(QStringLiteral("COMMIT"));
}

void SuiteSchema::addUser(const QString& userName, const QString& password, int iterations)
{
    // Each call draws a new salt, so equal passwords give different hashes. The iteration count is
    // stored with the hash because PasswordHash::matches() must repeat it; a count outside
    // 1..maxIterations would give a user whose password never matches.
    const PasswordHash hash = PasswordHash::create(password, iterations);
    // The name is stored in upper case and is the primary key, so adding "Ana" after "ANA" throws.
    exec(QStringLiteral("INSERT INTO KALDO_DB_USER (USER_NAME, SALT, HASH, ITERATIONS) VALUES (?, ?, ?, ?)"),
         {userName.toUpper(), hash.salt, hash.hash, hash.iterations});
}

void SuiteSchema::setRolePassword(const QString& password, int iterations)
{
    const PasswordHash hash = PasswordHash::create(password, iterations);
    // REPLACE lets a second call change the password, where a plain INSERT would fail on the
    // role's primary key.
    exec(QStringLiteral("INSERT OR REPLACE INTO KALDO_DB_ROLE (ROLE_NAME, SALT, HASH, ITERATIONS)"
                        " VALUES (?, ?, ?, ?)"),
         {roleName(), hash.salt, hash.hash, hash.iterations});
}

void SuiteSchema::grantCompany(const QString& userName, qint64 codigoEmpresa)
{
    // Foreign keys are on, so addUser() must have stored the user first. The company code has no
    // such reference and is not checked against EMPRESA. Granting the same pair twice violates the
    // primary key and throws.
    exec(QStringLiteral("INSERT INTO KALDO_EMPRESA_GRANT (USER_NAME, CODIGO_EMPRESA) VALUES (?, ?)"),
         {userName.toUpper(), codigoEmpresa});
}

} // namespace db
