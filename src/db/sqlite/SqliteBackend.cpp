#include "db/sqlite/SqliteBackend.h"

#include "db/DbError.h"
#include "db/PasswordHash.h"
#include "db/SecretWipe.h"
#include "db/dialect/OracleDialect.h"
#include "db/sqlite/OracleDateText.h"
#include "db/sqlite/SqliteOracleFunctions.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {

const QString invalidLogon = QStringLiteral("ORA-01017: invalid username/password; logon denied");
const QString insufficientPrivileges = QStringLiteral("ORA-01031: insufficient privileges");
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int busyTimeoutMs = 5000;
// Lookup dialogs build many one-off texts: the cache is emptied when it grows past this.
constexpr size_t maxCachedStatements = 256;

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("r101.sqlite.%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isAccountTable(const QString& table)
{
    static const QStringList names = {QStringLiteral("KALDO_DB_USER"), QStringLiteral("KALDO_DB_ROLE"),
                                      QStringLiteral("KALDO_EMPRESA_GRANT")};
    return names.contains(table, Qt::CaseInsensitive);
}

bool readableWithoutRole(const QString& table)
{
    return table.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0;
}

// Virtual tables that show the engine's insides: page layout (dbstat,
// sqlite_dbpage), the statements of the connection (sqlite_stmt) and the
// pragma table-valued functions (the account tables' columns, the schema).
bool isInternalsTable(const QString& table)
{
    static const QStringList names = {QStringLiteral("dbstat"), QStringLiteral("sqlite_dbpage"),
                                      QStringLiteral("sqlite_stmt")};
    return names.contains(table, Qt::CaseInsensitive)
           || table.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive);
}

// Functions that reveal process memory (fts3_tokenizer gives a pointer), load
// code, or tell how the engine was built.
bool isRefusedFunction(const char* name)
{
    for (const char* refused :
         {"fts3_tokenizer", "load_extension", "fts5", "sqlite_compileoption_get", "sqlite_compileoption_used"}) {
        if (sqlite3_stricmp(name, refused) == 0)
            return true;
    }
    return false;
}

// What the suite's statements do: read and compute. Anything else (a
// temporary table, ATTACH, PRAGMA, a write) is refused.
bool isReadingAction(int action)
{
    return action == SQLITE_SELECT || action == SQLITE_READ || action == SQLITE_FUNCTION || action == SQLITE_RECURSIVE;
}

QString engineError(const QString& path, const QString& cause)
{
    return QStringLiteral("Banco de dados embutido (SQLite) %1: %2").arg(path, cause);
}

// A database in WAL mode (header bytes 18 and 19 are 2) whose folder does
// not let SQLite make the -shm index a reader needs.
bool isWalInClosedFolder(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2
           && !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

// The cause of a failed open or statement as the operator can act on it.
QString failureCause(sqlite3* handle, const QString& path, const QString& sqliteMessage)
{
    if (!handle)
        return sqliteMessage;
    const int code = sqlite3_extended_errcode(handle);
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
        if (isWalInClosedFolder(path))
            return QStringLiteral("está no modo WAL, e a leitura precisa criar ao lado dele o arquivo -shm, mas a "
                                  "pasta não permite gravar; dê permissão de gravação na pasta ou passe o banco ao "
                                  "modo de diário comum (journal_mode=DELETE)");
        return QStringLiteral("não foi possível abrir o arquivo (permissão negada ou arquivo inacessível)");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("bloqueado: outro programa está gravando nele; tente de novo em instantes");
    case SQLITE_NOTADB:
        return QStringLiteral("o arquivo não é um banco de dados SQLite");
    case SQLITE_CORRUPT:
        return QStringLiteral("o arquivo está corrompido");
    default:
        break;
    }
    if (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY)
        return QStringLiteral("outro programa deixou uma gravação pela metade (diário pendente ao lado do arquivo); "
                              "abra-o uma vez com o programa que o grava para concluí-la");
    return sqliteMessage;
}

// The typing rule: whole numbers as 32-bit integers when they fit, other
// numbers as double, Oracle dates (stored as 'YYYY-MM-DD HH:MM:SS') as local
// date-times.
QVariant typed(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
            return qint32(number);
        return value.toDouble();
    }
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (const std::optional<QDateTime> date = OracleDateText::read(text)) {
            const QDateTime local(date->date(), date->time());
            if (local.isValid())
                return local;
        }
        return text;
    }
    default:
        return value;
    }
}

// Oracle's semantics for bound values: the empty string is NULL, dates travel
// as text in the stored form.
QVariant bindable(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().startOfDay().toString(dateTimeFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(dateTimeFormat);
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant() : value;
    default:
        return value;
    }
}

QString oracleMessage(const QString& sqliteMessage)
{
    if (sqliteMessage.startsWith(QLatin1String("no such table")))
        return QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(sqliteMessage);
    if (sqliteMessage.startsWith(QLatin1String("no such column")))
        return QStringLiteral("ORA-00904: invalid identifier (%1)").arg(sqliteMessage);
    return sqliteMessage;
}

// The hash's iteration count of an account row, refused when it would
// hold the log-on for longer than any real setting.
int storedIterations(const QVariant& value, const QString& table, const QString& account)
{
    bool ok = false;
    const qlonglong iterations = value.toLongLong(&ok);
    if (!ok || iterations < 1 || iterations > PasswordHash::maxIterations)
        throw DbError(QStringLiteral("A tabela de contas %1 guarda para %2 um número de iterações do hash fora "
                                     "do aceito (1 a %3): corrija a conta no banco de dados.")
                          .arg(table, account)
                          .arg(PasswordHash::maxIterations));
    return int(iterations);
}

QString memoryLimitMessage(qint64 bytes)
{
    return QStringLiteral("O comando passou do limite de memória de %1 MiB e foi interrompido.").arg(bytes >> 20);
}

// A statement's deadline for the lifetime of a scope; none outside it.
class DeadlineScope {
public:
    DeadlineScope(std::chrono::steady_clock::time_point& deadline, std::chrono::milliseconds time) : deadline_(deadline)
    {
        if (time.count() > 0)
            deadline_ = std::chrono::steady_clock::now() + time;
    }
    ~DeadlineScope() { deadline_ = std::chrono::steady_clock::time_point::max(); }
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

private:
    std::chrono::steady_clock::time_point& deadline_;
};

// Sets a flag for the lifetime of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

SqliteBackend::SqliteBackend(QString path, QString user, QString password)
    : path_(std::move(path))
    , user_(std::move(user))
    , password_(std::move(password))
{
}

std::unique_ptr<SqliteBackend> SqliteBackend::withoutLogOn(QString path)
{
    auto backend = std::make_unique<SqliteBackend>(std::move(path), QString(), QString());
    backend->logOn_ = false;
    return backend;
}

SqliteBackend::~SqliteBackend()
{
    close();
}

void SqliteBackend::open()
{
    if (isOpen())
        return;
    try {
        connectFile();
        if (logOn_)
            logIn();
        else
            session_.roleEnabled = true;
    } catch (...) {
        close();
        throw;
    }
}

void SqliteBackend::connectFile()
{
    const QFileInfo file(path_);
    if (file.isDir())
        throw DbError(engineError(path_, QStringLiteral("é uma pasta, não um arquivo")));
    if (!file.exists())
        throw DbError(engineError(path_, QStringLiteral("o arquivo não existe")));
    if (!file.isFile())
        throw DbError(engineError(path_, QStringLiteral("não é um arquivo comum")));

    connectionName_ = uniqueConnectionName();
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    if (!database_.isValid())
        throw DbError(QStringLiteral("The SQLite driver QSQLITE is not available"));
    database_.setDatabaseName(path_);
    database_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    database_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!database_.open())
        throw DbError(engineError(path_, database_.lastError().databaseText()));

    const QVariant handle = database_.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(handle.constData()))
        throw DbError(engineError(path_, QStringLiteral("não pôde ser aberto")));
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());

    // Nothing outside the suite's own statements: no extension loading, no
    // pointer from fts3_tokenizer, no writing to the schema or to pages
    // directly, no other file attached.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);

    // SQLite reads the header lazily: probe now so a file that is not a
    // database fails here and not on the first statement.
    {
        FlagScope internal(internal_);
        QSqlQuery probe(database_);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            throw DbError(engineError(path_, failureCause(raw, path_, probe.lastError().databaseText())));
        if (!probe.exec(QStringLiteral("PRAGMA case_sensitive_like=ON")))
            throw DbError(probe.lastError().databaseText());
        // An empty file is a valid, empty database: say it is not the suite's.
        if (logOn_
            && (!probe.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                           "upper(name) = 'KALDO_DB_USER'"))
                || !probe.next()))
            throw DbError(engineError(path_, QStringLiteral("não é um banco de dados da suíte (não tem a tabela de "
                                                            "contas KALDO_DB_USER)")));
    }
    sqlite3_set_authorizer(raw, &SqliteBackend::authorize, this);
    registerOracleFunctions(raw, &session_);
    handle_ = raw;
    watchProgress();
}

void SqliteBackend::setStatementLimits(StatementLimits limits)
{
    limits_ = std::move(limits);
    if (limits_.memoryBytes > 0)
        sqlite3_hard_heap_limit64(limits_.memoryBytes);
    watchProgress();
}

void SqliteBackend::watchProgress()
{
    constexpr int instructionsPerCheck = 10000;
    if (handle_ && (limits_.time.count() > 0 || limits_.stopRequested))
        sqlite3_progress_handler(handle_, instructionsPerCheck, &SqliteBackend::progress, this);
}

int SqliteBackend::progress(void* self)
{
    auto* backend = static_cast<SqliteBackend*>(self);
    if (backend->limits_.stopRequested && backend->limits_.stopRequested())
        backend->stopped_ = Stop::Request;
    else if (std::chrono::steady_clock::now() > backend->deadline_)
        backend->stopped_ = Stop::Time;
    return backend->stopped_ == Stop::None ? 0 : 1;
}

void SqliteBackend::logIn()
{
    QString password = std::exchange(password_, QString());
    const WipedAtExit wiped(password);
    const QString user = user_.toUpper();
    QSqlQuery account =
        internalQuery(QStringLiteral("SELECT SALT, HASH, ITERATIONS FROM KALDO_DB_USER WHERE USER_NAME = ?"), {user});
    if (user.isEmpty() || password.isEmpty() || !account.next())
        throw DbError(invalidLogon);
    PasswordHash stored;
    stored.salt = account.value(0).toByteArray();
    stored.hash = account.value(1).toByteArray();
    stored.iterations = storedIterations(account.value(2), QStringLiteral("KALDO_DB_USER"), user);
    if (!stored.matches(password))
        throw DbError(invalidLogon);

    session_ = SessionState();
    session_.user = user;
    QSqlQuery grants =
        internalQuery(QStringLiteral("SELECT CODIGO_EMPRESA FROM KALDO_EMPRESA_GRANT WHERE USER_NAME = ?"), {user});
    while (grants.next())
        session_.permittedCompanies.insert(grants.value(0).toLongLong());
}

void SqliteBackend::close()
{
    forgetStatements();
    handle_ = nullptr;
    session_ = SessionState();
    if (database_.isValid()) {
        database_.close();
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

ResultSet SqliteBackend::select(const QString& oracleSql, const ParamValues& params)
{
    return run(oracleSql, params);
}

void SqliteBackend::execute(const QString& oracleSql, const ParamValues& params)
{
    run(oracleSql, params);
}

struct SqliteBackend::Prepared {
    struct Parameter {
        QString name;           // upper case
        QVector<int> positions; // of its "?", from 1
    };

    TranslatedStatement statement; // a copy: the dialect's cache may drop its own
    sqlite3_stmt* handle = nullptr;
    QVector<Parameter> parameters;
    QStringList columnNames;

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() { sqlite3_finalize(handle); }
};

ResultSet SqliteBackend::run(const QString& oracleSql, const ParamValues& params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    Prepared* prepared = alreadyPrepared(oracleSql);
    if (!prepared) {
        const TranslatedStatement& statement = OracleDialect::translate(oracleSql);
        switch (statement.kind) {
        case TranslatedStatement::Kind::SetRole:
            enableRole(statement);
            return {};
        case TranslatedStatement::Kind::SetNlsParameters:
            return {};
        case TranslatedStatement::Kind::SetEmpresa:
            setEmpresa(statement, params);
            return {};
        case TranslatedStatement::Kind::Sql:
            break;
        }
        prepared = &prepare(oracleSql, statement);
    }
    bind(*prepared, params);
    return fetch(*prepared);
}

SqliteBackend::Prepared* SqliteBackend::alreadyPrepared(const QString& oracleSql) const
{
    // The map holds a copy of the text, so the characters at that address
    // cannot change while the entry lives.
    const auto same = byAddress_.find(oracleSql.constData());
    if (same != byAddress_.end() && same->second.first.size() == oracleSql.size())
        return same->second.second;
    const auto equal = statements_.find(oracleSql);
    return equal == statements_.end() ? nullptr : equal->second.get();
}

SqliteBackend::Prepared& SqliteBackend::prepare(const QString& oracleSql, const TranslatedStatement& statement)
{
    if (statements_.size() >= maxCachedStatements)
        forgetStatements();

    auto prepared = std::make_unique<Prepared>();
    prepared->statement = statement;
    const QByteArray sql = statement.sql.toUtf8();
    denied_ = false;
    const char* tail = nullptr;
    const int status = sqlite3_prepare_v3(handle_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &prepared->handle, &tail);
    if (status != SQLITE_OK)
        fail(status, QString::fromUtf8(sqlite3_errmsg(handle_)));
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        fail(SQLITE_MISUSE, QStringLiteral("Unable to execute multiple statements at a time"));
    if (!prepared->handle) // only a comment or white space: runs as nothing
        fail(SQLITE_ERROR, QStringLiteral("ORA-00900: invalid SQL statement"));

    for (int i = 0; i < statement.parameterOrder.size(); ++i) {
        const QString& name = statement.parameterOrder.at(i);
        auto same = std::find_if(prepared->parameters.begin(), prepared->parameters.end(),
                                 [&](const Prepared::Parameter& p) { return p.name == name; });
        if (same == prepared->parameters.end())
            same = prepared->parameters.insert(prepared->parameters.end(), Prepared::Parameter{name, {}});
        same->positions.append(i + 1);
    }
    for (int i = 0; i < sqlite3_column_count(prepared->handle); ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(prepared->handle, i)).remove(u'"');
        prepared->columnNames.append(statement.quotedAliases.contains(name) ? name : name.toUpper());
    }

    Prepared& result = *prepared;
    byAddress_.emplace(oracleSql.constData(), std::make_pair(oracleSql, &result));
    statements_.emplace(oracleSql, std::move(prepared));
    return result;
}

void SqliteBackend::bind(Prepared& prepared, const ParamValues& params)
{
    sqlite3_stmt* handle = prepared.handle;
    for (const Prepared::Parameter& parameter : prepared.parameters) {
        const auto given = params.constFind(parameter.name);
        if (given == params.cend())
            throw DbError(
                QStringLiteral("ORA-01008: not all variables bound (parameter '%1' has no value)").arg(parameter.name));
        const QVariant value = bindable(*given);
        QByteArray bytes;
        for (int position : parameter.positions) {
            switch (value.isValid() ? value.metaType().id() : QMetaType::UnknownType) {
            case QMetaType::UnknownType:
                sqlite3_bind_null(handle, position);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                sqlite3_bind_double(handle, position, value.toDouble());
                break;
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                sqlite3_bind_int64(handle, position, value.toLongLong());
                break;
            case QMetaType::QByteArray:
                bytes = value.toByteArray();
                sqlite3_bind_blob(handle, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            default:
                if (bytes.isNull())
                    bytes = value.toString().toUtf8();
                sqlite3_bind_text(handle, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }
}

namespace {

// One column of the current row, by the typing rule (see typed()).
QVariant columnValue(sqlite3_stmt* handle, int column)
{
    switch (sqlite3_column_type(handle, column)) {
    case SQLITE_INTEGER:
        return typed(qint64(sqlite3_column_int64(handle, column)));
    case SQLITE_FLOAT:
        return sqlite3_column_double(handle, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(handle, column));
        return QByteArray(data, sqlite3_column_bytes(handle, column));
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
        return typed(QString::fromUtf8(text, sqlite3_column_bytes(handle, column)));
    }
    default:
        return {};
    }
}

} // namespace

ResultSet SqliteBackend::fetch(Prepared& prepared)
{
    sqlite3_stmt* handle = prepared.handle;
    ResultSet result;
    result.columnNames = prepared.columnNames;
    const int columns = int(prepared.columnNames.size());
    denied_ = false;
    stopped_ = Stop::None;
    const DeadlineScope deadline(deadline_, limits_.time);
    qint64 heldBytes = 0; // roughly, of the rows kept
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(handle)) == SQLITE_ROW) {
        Record row(columns);
        for (int i = 0; i < columns; ++i) {
            row[i] = columnValue(handle, i);
            heldBytes += qint64(sizeof(QVariant)) + 2 * sqlite3_column_bytes(handle, i);
        }
        result.rows.append(std::move(row));
        if (limits_.memoryBytes > 0 && heldBytes > limits_.memoryBytes) {
            sqlite3_reset(handle);
            throw DbError(memoryLimitMessage(limits_.memoryBytes));
        }
    }
    // Reset at once: a statement left stepping would hold the file's read lock.
    if (status != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle_));
        sqlite3_reset(handle);
        fail(status, message);
    }
    sqlite3_reset(handle);
    return result;
}

void SqliteBackend::forgetStatements()
{
    byAddress_.clear();
    statements_.clear(); // finalizes them
}

QSqlQuery SqliteBackend::internalQuery(const QString& sql, const QVariantList& values)
{
    FlagScope internal(internal_);
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(oracleMessage(query.lastError().databaseText()));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw DbError(oracleMessage(query.lastError().databaseText()));
    return query;
}

void SqliteBackend::enableRole(const TranslatedStatement& statement)
{
    const QString role = statement.roleName.toUpper();
    QSqlQuery stored =
        internalQuery(QStringLiteral("SELECT SALT, HASH, ITERATIONS FROM KALDO_DB_ROLE WHERE ROLE_NAME = ?"), {role});
    bool granted = false;
    if (stored.next() && !statement.rolePassword.isEmpty()) {
        PasswordHash hash;
        hash.salt = stored.value(0).toByteArray();
        hash.hash = stored.value(1).toByteArray();
        hash.iterations = storedIterations(stored.value(2), QStringLiteral("KALDO_DB_ROLE"), role);
        granted = hash.matches(statement.rolePassword);
    }
    if (!granted)
        throw DbError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
    session_.roleEnabled = true;
}

void SqliteBackend::setEmpresa(const TranslatedStatement& statement, const ParamValues& params)
{
    const QString& name = statement.empresaParameter;
    if (!params.contains(name))
        throw DbError(QStringLiteral("ORA-01008: not all variables bound (parameter '%1' has no value)").arg(name));
    const QVariant value = bindable(params.value(name));
    bool ok = false;
    const double empresa = value.isValid() ? value.toDouble(&ok) : 0;
    if (!ok)
        throw DbError(QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
    session_.empresa = empresa;
}

void SqliteBackend::fail(int status, const QString& sqliteMessage)
{
    if (denied_) {
        denied_ = false;
        throw DbError(insufficientPrivileges);
    }
    if (status == SQLITE_INTERRUPT && stopped_ == Stop::Time)
        throw DbError(QStringLiteral("O comando passou do limite de tempo de %1 s e foi interrompido.")
                          .arg(double(limits_.time.count()) / 1000.0));
    if (status == SQLITE_INTERRUPT && stopped_ == Stop::Request)
        throw DbError(QStringLiteral("O comando foi interrompido a pedido (Ctrl+C)."));
    if (status == SQLITE_NOMEM && limits_.memoryBytes > 0)
        throw DbError(memoryLimitMessage(limits_.memoryBytes));
    // A text with a second statement after the first.
    if (status == SQLITE_MISUSE)
        throw DbError(QStringLiteral("ORA-00911: caractere inválido: o texto traz mais de um comando (separados "
                                     "por ';'); execute um de cada vez"));
    const int code = sqlite3_extended_errcode(handle_) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CORRUPT || code == SQLITE_CANTOPEN)
        throw DbError(engineError(path_, failureCause(handle_, path_, sqliteMessage)));
    throw DbError(oracleMessage(sqliteMessage));
}

int SqliteBackend::authorize(void* self, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    auto* backend = static_cast<SqliteBackend*>(self);
    if (backend->internal_)
        return SQLITE_OK;
    bool allowed = isReadingAction(action);
    if (action == SQLITE_FUNCTION && arg2 && isRefusedFunction(arg2))
        allowed = false;
    if (action == SQLITE_READ && arg1) {
        const QString table = QString::fromUtf8(arg1);
        if (isAccountTable(table) || isInternalsTable(table)
            || (!backend->session_.roleEnabled && !readableWithoutRole(table)))
            allowed = false;
    }
    if (allowed)
        return SQLITE_OK;
    backend->denied_ = true;
    return SQLITE_DENY;
}

} // namespace db
