/*
 * Runs the suite's Oracle-style statements against a read-only SQLite file. Opening checks the
 * file, closes off engine features, installs the authorizer and the Oracle functions, and then
 * logs the user on; a failure on the way closes everything again. A statement is either a session
 * command, which changes the session state, or is translated, prepared once per opening, bound and
 * fetched whole. The authorizer judges each statement by that session state, while the backend's
 * own queries bypass it through a flag. Failures while preparing or stepping a statement meet in
 * one function, which words them as Oracle or operator messages.
 */
#include "db/sqlite/SqliteBackend.h"

#include "db/DbError.h"
#include "db/PasswordHash.h"
#include "db/SecretWipe.h"
#include "db/Statement.h"
#include "db/dialect/OracleDialect.h"
#include "db/dialect/OracleSessionStatement.h"
#include "db/sqlite/OracleDateText.h"
#include "db/sqlite/SqliteOracleFunctions.h"
#include "report_engine/FileName.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <utility>
#ifdef _WIN32
#include <QFile>
#include <QFileInfo>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace db {

namespace {

const QString invalidLogon = QStringLiteral("ORA-01017: invalid username/password; logon denied");
const QString insufficientPrivileges = QStringLiteral("ORA-01031: insufficient privileges");
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// How long SQLite keeps retrying on a locked file before it reports SQLITE_BUSY.
constexpr int busyTimeoutMs = 5000;

// Refused to statements even with the role enabled; the backend reads these tables itself through
// internalRows.
bool isAccountTable(const QString& table)
{
    static const QStringList names = {QStringLiteral("KALDO_DB_USER"), QStringLiteral("KALDO_DB_ROLE"),
                                      QStringLiteral("KALDO_EMPRESA_GRANT")};
    return names.contains(table, Qt::CaseInsensitive);
}

// Oracle's one-row table, needed for statements such as SELECT 1 FROM DUAL before SET ROLE.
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
    // Compared without case, since SQLite finds functions by name that way.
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

// Unknown means that the check itself failed, for instance on a folder that may not be searched;
// the open then goes ahead so that SQLite reports the cause.
enum class FileKind { Missing, Folder, Regular, Other, Unknown };

QString engineError(const QString& path, const QString& cause)
{
    return QStringLiteral("Banco de dados embutido (SQLite) %1: %2").arg(path, cause);
}

#ifdef _WIN32
// SQLite takes UTF-8 names there; Qt's checks take the wide name.
QByteArray sqliteName(const QString& path)
{
    return path.toUtf8();
}

FileKind fileKind(const QString& path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return FileKind::Folder;
    if (!file.exists())
        return FileKind::Missing;
    return file.isFile() ? FileKind::Regular : FileKind::Other;
}

bool mayRead(const QString& path)
{
    return QFileInfo(path).isReadable();
}

bool mayWrite(const QString& path)
{
    return QFileInfo(path).isWritable();
}

// Gives fewer bytes than asked for when the file is shorter, and none when it cannot be opened;
// callers have to check the size.
QByteArray firstBytes(const QString& path, qint64 count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}
#else
// Byte for byte, as the file system has it, even where it is not UTF-8.
QByteArray sqliteName(const QString& path)
{
    return report::FileName::toNative(path);
}

FileKind fileKind(const QString& path)
{
    struct stat status {};
    // A path that runs through a plain file (ENOTDIR) has no file at its end either, so it counts
    // as missing. Other errors say nothing about whether the file exists.
    if (::stat(sqliteName(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unknown;
    if (S_ISDIR(status.st_mode))
        return FileKind::Folder;
    return S_ISREG(status.st_mode) ? FileKind::Regular : FileKind::Other;
}

bool mayRead(const QString& path)
{
    return ::access(sqliteName(path).constData(), R_OK) == 0;
}

bool mayWrite(const QString& path)
{
    return ::access(sqliteName(path).constData(), W_OK) == 0;
}

QByteArray firstBytes(const QString& path, qint64 count)
{
    // O_NONBLOCK keeps the open from waiting for a writer should the path name a pipe, and
    // O_NOCTTY keeps a terminal from becoming the process's own.
    const int file = ::open(sqliteName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    const ssize_t got = ::read(file, bytes.data(), size_t(count));
    ::close(file);
    // read gives -1 on an error; the uninitialized rest of the buffer must not reach the caller.
    bytes.truncate(got > 0 ? got : 0);
    return bytes;
}
#endif

// Header bytes 18 and 19 are 2 in a database in WAL mode.
bool isWal(const QString& path)
{
    // Twenty bytes reach just up to byte 19; a shorter file is taken as not being in WAL mode.
    const QByteArray header = firstBytes(path, 20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

// "base.db" gives ".", "/base.db" gives "/" and "/dados/base.db" gives "/dados". The root keeps
// its slash, since an empty path would not name a folder.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
#ifdef _WIN32
    const qsizetype cut = std::max(slash, path.lastIndexOf(u'\\'));
#else
    const qsizetype cut = slash;
#endif
    return cut < 0 ? QStringLiteral(".") : cut == 0 ? path.left(1) : path.left(cut);
}

// A reader of a WAL database makes the -shm index beside it, which the
// folder must let it do.
const QString walFolderClosed = QStringLiteral(
    "está no modo WAL, e a leitura precisa criar ao lado dele o arquivo -shm, mas a pasta não permite gravar; dê "
    "permissão de gravação na pasta ou passe o banco ao modo de diário comum (journal_mode=DELETE)");

// Why a WAL database could not be opened, when its folder or the files
// beside it are the cause; empty otherwise.
QString walCause(const QString& path)
{
    // Looks at the companion files before the folder: an unreadable -shm or -wal stops the open
    // even where the folder can be written. A missing one is no fault in itself, as SQLite can
    // create it if the folder allows.
    if (!isWal(path))
        return {};
    for (const char* ending : {"-shm", "-wal"}) {
        const QString companion = path + QLatin1String(ending);
        if (fileKind(companion) != FileKind::Missing && !mayRead(companion))
            return QStringLiteral("está no modo WAL, e o arquivo %1 ao lado dele não pode ser lido por este usuário; "
                                  "dê a ele as mesmas permissões do banco")
                .arg(companion);
    }
    return mayWrite(folderOf(path)) ? QString() : walFolderClosed;
}

// The cause of a failed open or statement as the operator can act on it.
QString failureCause(sqlite3* handle, const QString& path, const QString& sqliteMessage)
{
    // Without a handle there is no error code to ask for, and the message is all there is.
    if (!handle)
        return sqliteMessage;
    // The code is the connection's last one, so this has to run before another call on the handle
    // replaces it. Extended codes are compared first, because the mask below would reduce them all
    // to plain SQLITE_READONLY.
    const int code = sqlite3_extended_errcode(handle);
    switch (code) {
    // SQLite's own word that the folder is closed to the -shm and -wal files.
    case SQLITE_READONLY_DIRECTORY:
        return walFolderClosed;
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
        return QStringLiteral("outro programa deixou uma gravação pela metade (diário pendente ao lado do arquivo); "
                              "abra-o uma vez com o programa que o grava para concluí-la");
    default:
        break;
    }
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY, so the
    // variants share one message.
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
        if (const QString wal = walCause(path); !wal.isEmpty())
            return wal;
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
        // 2147483647 stays an integer, and 2147483648 goes on as a double.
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
            // A local time that a clock change skips does not exist; such a value stays text
            // rather than becoming an invalid date-time.
            if (local.isValid())
                return local;
        }
        return text;
    }
    default:
        return value;
    }
}

// A declared type as the dialect reads it, by SQLite's affinity rules
// (INT, CHAR/CLOB/TEXT, REAL/FLOA/DOUB) and Oracle's NUMBER and DECIMAL.
ColumnType typeOfDeclared(const QByteArray& declared)
{
    // The first match decides, in SQLite's order, with INT ahead of the text names. VARCHAR2(20)
    // gives Text and NUMBER(10,2) gives Number, while DATE matches nothing and gives Other.
    const QByteArray type = declared.toUpper();
    if (type.contains("INT"))
        return ColumnType::Number;
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return ColumnType::Text;
    if (type.contains("BLOB"))
        return ColumnType::Other;
    for (const char* number : {"REAL", "FLOA", "DOUB", "NUMBER", "NUMERIC", "DEC"}) {
        if (type.contains(number))
            return ColumnType::Number;
    }
    return ColumnType::Other;
}

// Read from the open file's schema, without a statement.
ColumnType declaredType(sqlite3* handle, const QString& table, const QString& column)
{
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    const char* declared = nullptr;
    // An empty column asks only whether the table exists, for which SQLite takes a null column
    // name. A view gives an error here and so counts as Missing; columnType then looks it up on
    // its own.
    if (sqlite3_table_column_metadata(handle, nullptr, tableName.constData(),
                                      column.isEmpty() ? nullptr : columnName.constData(), &declared, nullptr, nullptr,
                                      nullptr, nullptr)
        != SQLITE_OK)
        return ColumnType::Missing;
    // A column may be declared without a type; it exists, so the answer is Other and not Missing.
    return column.isEmpty() || !declared ? ColumnType::Other : typeOfDeclared(QByteArray(declared));
}

// Oracle's semantics for bound values: the empty string is NULL, dates travel
// as text in the stored form.
QVariant bindable(const QVariant& value)
{
    // Used for values bound to statements and for the company number alike, so both see an empty
    // text as NULL.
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

// Recognizes SQLite's messages by their English beginnings and keeps the original in brackets,
// because it names the table or column. Other messages pass unchanged.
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
    // Checked before any hashing, as the work grows with the count. Text that is not a number
    // fails here as well.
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
    // Shifting by 20 divides by 1048576: 268435456 bytes are shown as 256 MiB.
    return QStringLiteral("O comando passou do limite de memória de %1 MiB e foi interrompido.").arg(bytes >> 20);
}

// A statement's deadline for the lifetime of a scope; none outside it.
class DeadlineScope {
public:
    // A time of zero or less sets no deadline. The destructor puts the deadline out of reach
    // again, so that the progress check does not stop the backend's own queries between two
    // statements.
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
    // The destructor clears the flag instead of restoring its earlier value, so two scopes on the
    // same flag must not be nested: the inner one would end the outer one's effect.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// Lives in its statement; the backend finalizes it at close, so a closed
// connection leaves no statement holding the file.
struct SqliteBackend::Prepared : Statement::EngineForm {
    struct Parameter {
        QString name;           // upper case
        QVector<int> positions; // of its "?", from 1
    };

    // Enters itself in the backend's list, which holds plain pointers; ownership lies with the
    // statement. The list is how close reaches the handles.
    explicit Prepared(SqliteBackend& backend) : owner(&backend) { owner->prepared_.push_back(this); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() override
    {
        // The owner is null once the backend has closed, and may by then be destroyed; the list is
        // touched only while the owner is set.
        if (owner)
            std::erase(owner->prepared_, this);
        finalize();
    }
    void finalize()
    {
        // sqlite3_finalize accepts null, so the destructor may come through here again after close
        // has already done so.
        sqlite3_finalize(std::exchange(handle, nullptr));
        owner = nullptr;
    }

    SqliteBackend* owner;
    sqlite3_stmt* handle = nullptr;
    QVector<Parameter> parameters;
    QStringList columnNames;
};

SqliteBackend::SqliteBackend(QString path, QString user, QString password)
    : path_(std::move(path))
    , user_(std::move(user))
    , password_(std::move(password))
{
}

// For a file opened without accounts: no log-on takes place, the account table is not required,
// and the role counts as enabled from the start.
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

// Does nothing when already open. The log-on needs the file connected, and a failure in either
// step closes the backend, so no half-open connection without a logged-on user remains.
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
    switch (fileKind(path_)) {
    case FileKind::Folder:
        throw DbError(engineError(path_, QStringLiteral("é uma pasta, não um arquivo")));
    case FileKind::Missing:
        throw DbError(engineError(path_, QStringLiteral("o arquivo não existe")));
    case FileKind::Other:
        throw DbError(engineError(path_, QStringLiteral("não é um arquivo comum")));
    case FileKind::Regular:
    case FileKind::Unknown: // SQLite's open names the cause
        break;
    }

    const QByteArray fileName = sqliteName(path_);
    sqlite3* raw = nullptr;
    // Read-only also means that a missing file is not created.
    const int opened = sqlite3_open_v2(fileName.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Closed with the backend from here on, also when the checks below fail.
    handle_ = raw;
    // SQLite usually gives a handle even when the open fails, and that handle carries the cause;
    // it is null when there was no memory for one.
    if (opened != SQLITE_OK)
        throw DbError(engineError(path_, raw ? failureCause(raw, path_, QString::fromUtf8(sqlite3_errmsg(raw)))
                                             : QStringLiteral("não pôde ser aberto")));
    sqlite3_busy_timeout(raw, busyTimeoutMs);

    // Nothing outside the suite's own statements: no extension loading, no
    // pointer from fts3_tokenizer, no writing to the schema or to pages
    // directly, no other file attached.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    // With a limit of zero an ATTACH fails in the engine itself, besides being refused by the
    // authorizer.
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);

    // SQLite reads the header lazily: probe now so a file that is not a
    // database fails here and not on the first statement.
    try {
        internalRows("SELECT count(*) FROM sqlite_master");
    } catch (const DbError& error) {
        throw DbError(engineError(path_, failureCause(raw, path_, error.message())));
    }
    // SQLite's LIKE ignores the case of ASCII letters by default, while Oracle's tells them apart.
    internalRows("PRAGMA case_sensitive_like=ON");
    // An empty file is a valid, empty database: say it is not the suite's.
    if (logOn_
        && internalRows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = 'KALDO_DB_USER'")
               .isEmpty())
        throw DbError(engineError(path_, QStringLiteral("não é um banco de dados da suíte (não tem a tabela de "
                                                        "contas KALDO_DB_USER)")));
    // From here on statements are checked as they are compiled; internalRows still gets through
    // because it sets internal_.
    sqlite3_set_authorizer(raw, &SqliteBackend::authorize, this);
    // The functions are given the address of session_, so logIn and close assign to that object in
    // place rather than replacing it with another.
    registerOracleFunctions(raw, &session_);
    // Prepared forms are stored in statements under this number; a new one for each opening keeps
    // a form of an earlier connection from being used on this one.
    opening_ = Statement::newOpeningId();
    // Limits may have been set before there was a handle; this is where they take hold.
    watchProgress();
}

// May be called before or after open. While closed, the limits are merely stored and connectFile
// installs the check.
void SqliteBackend::setStatementLimits(StatementLimits limits)
{
    limits_ = std::move(limits);
    // SQLite's heap limit counts for the whole process, not for this connection. An allocation
    // beyond it fails with SQLITE_NOMEM, which fail turns into the memory message.
    if (limits_.memoryBytes > 0)
        sqlite3_hard_heap_limit64(limits_.memoryBytes);
    watchProgress();
}

void SqliteBackend::watchProgress()
{
    // SQLite calls back after about this many virtual machine instructions: often enough to stop a
    // long query soon, seldom enough not to slow it much.
    constexpr int instructionsPerCheck = 10000;
    if (handle_ && (limits_.time.count() > 0 || limits_.stopRequested))
        sqlite3_progress_handler(handle_, instructionsPerCheck, &SqliteBackend::progress, this);
}

// A non-zero answer makes the running step end with SQLITE_INTERRUPT. The reason is left in
// stopped_ for fail, as the status alone does not tell a request from a timeout; a request wins
// when both hold.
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
    // Taken out of the member, so that the backend does not keep the password after the log-on,
    // and wiped on every way out, exceptions included.
    QString password = std::exchange(password_, QString());
    const WipedAtExit wiped(password);
    const QString user = user_.toUpper();
    const QList<QVariantList> account =
        internalRows("SELECT SALT, HASH, ITERATIONS FROM KALDO_DB_USER WHERE USER_NAME = ?", {user});
    // An unknown user, an empty password and a wrong one below give the same message, which does
    // not tell whether the account exists.
    if (user.isEmpty() || password.isEmpty() || account.isEmpty())
        throw DbError(invalidLogon);
    PasswordHash stored;
    stored.salt = account.first().at(0).toByteArray();
    stored.hash = account.first().at(1).toByteArray();
    stored.iterations = storedIterations(account.first().at(2), QStringLiteral("KALDO_DB_USER"), user);
    if (!stored.matches(password))
        throw DbError(invalidLogon);

    // Starts from an empty session, and only after the password has matched: the role is off until
    // SET ROLE, and the company is 0.
    session_ = SessionState();
    session_.user = user;
    for (const QVariantList& grant :
         internalRows("SELECT CODIGO_EMPRESA FROM KALDO_EMPRESA_GRANT WHERE USER_NAME = ?", {user}))
        session_.permittedCompanies.insert(grant.at(0).toLongLong());
}

// Can be called at any time, also on a backend that is not open or that failed halfway through
// opening.
void SqliteBackend::close()
{
    session_ = SessionState();
    opening_ = 0;
    views_.clear();
    // The statements stay with their queries, made again on the next opening.
    for (Prepared* prepared : std::exchange(prepared_, {}))
        prepared->finalize();
    // Comes after the statements are finalized: sqlite3_close refuses with SQLITE_BUSY while one
    // is left, and the file would stay open.
    if (handle_)
        sqlite3_close(std::exchange(handle_, nullptr));
}

// Makes the statements up to endReadSnapshot see one state of the file, even while another program
// commits in between.
void SqliteBackend::beginReadSnapshot()
{
    if (!handle_)
        throw DbError(QStringLiteral("Connection is not open"));
    internalRows("BEGIN");
    try {
        // A deferred transaction reads its state at its first read: now, not
        // at the request's first statement.
        internalRows("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        // BEGIN has succeeded by now, so the transaction must be ended before the error goes on,
        // or the next BEGIN would fail.
        endReadSnapshot();
        throw;
    }
}

void SqliteBackend::endReadSnapshot() noexcept
{
    // An interrupted or failed statement may have ended it already.
    if (!handle_ || sqlite3_get_autocommit(handle_))
        return;
    // The authorizer refuses transaction commands to statements, so the flag has to be up for
    // these two.
    FlagScope internal(internal_);
    if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// With a rollback journal a reader's shared lock keeps a writer from committing until the snapshot
// ends; in WAL mode both go on side by side. An unknown mode is answered with the careful "yes".
bool SqliteBackend::readSnapshotHoldsWritersBack()
{
    if (!handle_)
        throw DbError(QStringLiteral("Connection is not open"));
    const QList<QVariantList> mode = internalRows("PRAGMA journal_mode");
    return mode.isEmpty() || mode.first().value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0;
}

ResultSet SqliteBackend::select(Statement& statement, const ParamValues& params)
{
    return run(statement, params);
}

void SqliteBackend::execute(Statement& statement, const ParamValues& params)
{
    run(statement, params);
}

ResultSet SqliteBackend::run(Statement& statement, const ParamValues& params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    // A statement already run in this opening has its prepared form and skips translation. Session
    // commands store none, so they are recognized anew and take effect each time.
    auto* prepared = static_cast<Prepared*>(statement.formOf(opening_));
    if (!prepared) {
        // A session statement is read from the statement's own tokens: a
        // SET ROLE's password is then in no second copy to wipe.
        std::optional<TranslatedStatement> session =
            OracleSessionStatement::recognize(statement.text(), statement.tokens());
        // The translator asks for column types through the callback, which looks in the open file;
        // the connection must therefore exist before any translation.
        TranslatedStatement translated =
            session ? std::move(*session)
                    : OracleDialect::translate(statement.text(), [this](const QString& table, const QString& column) {
                          return columnType(table, column);
                      });
        switch (translated.kind) {
        case TranslatedStatement::Kind::SetRole: {
            // Covers the exceptions of enableRole too, such as the one for a wrong password.
            const WipedAtExit wiped(translated.rolePassword);
            enableRole(translated);
            return {};
        }
        case TranslatedStatement::Kind::SetNlsParameters:
            // Accepted without effect, so that programs which set these parameters can go on.
            return {};
        case TranslatedStatement::Kind::SetEmpresa:
            setEmpresa(translated, params);
            return {};
        case TranslatedStatement::Kind::Sql:
            break;
        }
        prepared = &prepare(statement, translated);
    }
    bind(*prepared, params);
    return fetch(*prepared);
}

// Compiles the translated text, groups its parameters and names its columns. On a failure the
// exception destroys the new form, which takes itself off the backend's list and finalizes its
// handle.
SqliteBackend::Prepared& SqliteBackend::prepare(Statement& statement, const TranslatedStatement& translated)
{
    auto prepared = std::make_unique<Prepared>(*this);
    const QByteArray sql = translated.sql.toUtf8();
    // Cleared before compiling, when SQLite asks the authorizer, so that a refusal seen by fail
    // belongs to this statement.
    denied_ = false;
    const char* tail = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and run many times.
    const int status = sqlite3_prepare_v3(handle_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &prepared->handle, &tail);
    if (status != SQLITE_OK)
        fail(status, QString::fromUtf8(sqlite3_errmsg(handle_)));
    // SQLite compiles the first statement and points tail at the rest: "SELECT 1; SELECT 2" leaves
    // " SELECT 2" and is refused, while a closing ";" with blanks after it passes.
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        fail(SQLITE_MISUSE, QStringLiteral("Unable to execute multiple statements at a time"));
    if (!prepared->handle) // only a comment or white space: runs as nothing
        fail(SQLITE_ERROR, QStringLiteral("ORA-00900: invalid SQL statement"));

    // SQLite sees one "?" per use of a name. For the order A, B, A this gives A the positions 1
    // and 3 and B the position 2, so each value is looked up once.
    for (int i = 0; i < translated.parameterOrder.size(); ++i) {
        const QString& name = translated.parameterOrder.at(i);
        auto same = std::find_if(prepared->parameters.begin(), prepared->parameters.end(),
                                 [&](const Prepared::Parameter& p) { return p.name == name; });
        if (same == prepared->parameters.end())
            same = prepared->parameters.insert(prepared->parameters.end(), Prepared::Parameter{name, {}});
        same->positions.append(i + 1);
    }
    for (int i = 0; i < sqlite3_column_count(prepared->handle); ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(prepared->handle, i)).remove(u'"');
        // As in Oracle, a name not quoted in the statement comes out in upper case; a quoted alias
        // keeps its spelling.
        prepared->columnNames.append(translated.quotedAliases.contains(name) ? name : name.toUpper());
    }
    return static_cast<Prepared&>(statement.setForm(opening_, std::move(prepared)));
}

// Needs a statement that is not in mid-run, since SQLite refuses to bind one; fetch resets it on
// its way out. Values given under names the statement does not use are ignored.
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
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the buffer
                // ends with this parameter while the statement runs later.
                sqlite3_bind_blob(handle, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            default:
                // Converted at the first position and reused at the others. Dates arrive here too,
                // already as text from bindable.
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
    // Goes by the type of the value in this row, not by the column's declaration: SQLite may hold
    // different types in one column.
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

// Reads all rows into memory and leaves the statement reset, ready for new values. The deadline
// covers the whole run, not a single step.
ResultSet SqliteBackend::fetch(Prepared& prepared)
{
    sqlite3_stmt* handle = prepared.handle;
    ResultSet result;
    result.columnNames = prepared.columnNames;
    const int columns = int(prepared.columnNames.size());
    // Cleared here as well as in prepare, because SQLite recompiles a statement by itself during a
    // step when the schema has changed, and then asks the authorizer again.
    denied_ = false;
    stopped_ = Stop::None;
    const DeadlineScope deadline(deadline_, limits_.time);
    qint64 heldBytes = 0; // roughly, of the rows kept
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(handle)) == SQLITE_ROW) {
        Record row(columns);
        for (int i = 0; i < columns; ++i) {
            row[i] = columnValue(handle, i);
            // Comes after the value is read, because asking a number for its bytes makes SQLite
            // convert it to text. The factor 2 allows for QString's UTF-16: a text of 10 ASCII
            // bytes counts as 20, plus the QVariant.
            heldBytes += qint64(sizeof(QVariant)) + 2 * sqlite3_column_bytes(handle, i);
        }
        result.rows.append(std::move(row));
        // The engine's heap limit does not see the rows held by Qt, so they are counted separately
        // against the same figure.
        if (limits_.memoryBytes > 0 && heldBytes > limits_.memoryBytes) {
            sqlite3_reset(handle);
            throw DbError(memoryLimitMessage(limits_.memoryBytes));
        }
    }
    // Reset at once: a statement left stepping would hold the file's read lock.
    if (status != SQLITE_DONE) {
        // Copied before the reset, since the text belongs to the connection and further calls may
        // replace it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle_));
        sqlite3_reset(handle);
        fail(status, message);
    }
    sqlite3_reset(handle);
    return result;
}

// Tables are answered straight from the schema. For views the columns are worked out once and kept
// until close; a name that is neither is kept too, as an empty entry, and is not searched for
// again.
ColumnType SqliteBackend::columnType(const QString& table, const QString& column)
{
    const ColumnType stored = declaredType(handle_, table, column);
    if (stored != ColumnType::Missing)
        return stored;
    const QString view = table.toUpper();
    auto known = views_.constFind(view);
    if (known == views_.cend()) {
        QHash<QString, ColumnType> columns;
        const QList<QVariantList> found =
            internalRows("SELECT name FROM sqlite_master WHERE type = 'view' AND upper(name) = ?", {view});
        if (!found.isEmpty()) {
            // Prepared, never run: its columns and their declared types.
            const QByteArray sql = "SELECT * FROM \""
                                   + found.first().first().toString().replace(u'"', QStringLiteral("\"\"")).toUtf8()
                                   + '"';
            // Compiling the view touches its tables, which the authorizer could refuse; this is
            // the backend's own question, not the user's.
            FlagScope internal(internal_);
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &raw, nullptr) == SQLITE_OK && raw) {
                for (int i = 0; i < sqlite3_column_count(raw); ++i) {
                    const char* declared = sqlite3_column_decltype(raw, i);
                    // SQLite gives a declared type just for columns taken directly from a table; a
                    // computed one has none and becomes Other.
                    columns.insert(QString::fromUtf8(sqlite3_column_name(raw, i)).toUpper(),
                                   declared ? typeOfDeclared(QByteArray(declared)) : ColumnType::Other);
                }
            }
            sqlite3_finalize(raw);
        }
        known = views_.insert(view, columns);
    }
    if (known->isEmpty())
        return ColumnType::Missing;
    return column.isEmpty() ? ColumnType::Other : known->value(column.toUpper(), ColumnType::Missing);
}

// For the backend's own queries: the flag lifts the authorizer, so the SQL must come from this
// code and not from a user, with outside values passed through `values`. They are bound as text,
// and integers come back in 64 bits, not narrowed as in columnValue.
QList<QVariantList> SqliteBackend::internalRows(const char* sql, const QVariantList& values)
{
    FlagScope internal(internal_);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle_, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw DbError(oracleMessage(QString::fromUtf8(sqlite3_errmsg(handle_))));
    }
    // Finalizes on every way out; a statement left behind would hold its lock on the file and keep
    // the connection from closing.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray text = values.at(i).toString().toUtf8();
        sqlite3_bind_text(raw, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    QList<QVariantList> rows;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            switch (sqlite3_column_type(raw, i)) {
            case SQLITE_INTEGER:
                row.append(qint64(sqlite3_column_int64(raw, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(raw, i));
                break;
            case SQLITE_TEXT:
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                                             sqlite3_column_bytes(raw, i)));
                break;
            case SQLITE_BLOB:
                row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(raw, i)),
                                      sqlite3_column_bytes(raw, i)));
                break;
            default:
                row.append(QVariant());
                break;
            }
        }
        rows.append(row);
    }
    if (status != SQLITE_DONE)
        throw DbError(oracleMessage(QString::fromUtf8(sqlite3_errmsg(handle_))));
    return rows;
}

// An unknown role, an empty password and a wrong one end in the same message. A failed attempt
// does not turn off a role that was enabled before.
void SqliteBackend::enableRole(const TranslatedStatement& statement)
{
    const QString role = statement.roleName.toUpper();
    const QList<QVariantList> stored =
        internalRows("SELECT SALT, HASH, ITERATIONS FROM KALDO_DB_ROLE WHERE ROLE_NAME = ?", {role});
    bool granted = false;
    if (!stored.isEmpty() && !statement.rolePassword.isEmpty()) {
        PasswordHash hash;
        hash.salt = stored.first().at(0).toByteArray();
        hash.hash = stored.first().at(1).toByteArray();
        hash.iterations = storedIterations(stored.first().at(2), QStringLiteral("KALDO_DB_ROLE"), role);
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
    // For NULL the conversion does not run and ok stays false, so NULL is refused with ORA-06502
    // just like a text that is no number; the previous company stays in force.
    const double empresa = value.isValid() ? value.toDouble(&ok) : 0;
    if (!ok)
        throw DbError(QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
    session_.empresa = empresa;
}

// Throws on every path, and callers rely on that: they go on after the call as if the step had
// succeeded. The special causes are tested before the general ones, from which they could not be
// told apart by SQLite's text.
void SqliteBackend::fail(int status, const QString& sqliteMessage)
{
    // A refusal by the authorizer reaches here with SQLite's general wording; the flag identifies
    // it, whatever the status.
    if (denied_) {
        denied_ = false;
        throw DbError(insufficientPrivileges);
    }
    // A limit of 1500 ms is shown as 1.5 s.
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
    // Asks the connection rather than using the status passed in, then takes the primary code.
    // These causes lie with the file, so the message names its path.
    const int code = sqlite3_extended_errcode(handle_) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CORRUPT || code == SQLITE_CANTOPEN)
        throw DbError(engineError(path_, failureCause(handle_, path_, sqliteMessage)));
    throw DbError(oracleMessage(sqliteMessage));
}

// SQLite calls this while compiling, once for each action a statement would take; one refusal
// makes the whole preparation fail. Since statements are judged then and not at each run, a form
// prepared with the role enabled stays usable until close.
int SqliteBackend::authorize(void* self, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    auto* backend = static_cast<SqliteBackend*>(self);
    if (backend->internal_)
        return SQLITE_OK;
    bool allowed = isReadingAction(action);
    // For a function call SQLite passes the name as the second argument; for a read the first is
    // the table.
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
    // Remembered for fail, which reports ORA-01031 in place of SQLite's message.
    backend->denied_ = true;
    return SQLITE_DENY;
}

} // namespace db
