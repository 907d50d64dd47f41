#pragma once

#include "db/SqlBackend.h"
#include "db/dialect/ColumnTypes.h"
#include "db/sqlite/SessionState.h"

#include <QHash>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct TranslatedStatement;

// Bounds on each statement, for a program that runs any text it is given
// (r101-sql): its running time, memory (SQLite's heap, a process-wide limit,
// and the rows a result holds) and a stop asked from outside (Ctrl+C), each
// ending the statement with one line. Zero or empty is no bound.
struct StatementLimits {
    std::chrono::milliseconds time{0};
    qint64 memoryBytes = 0;
    std::function<bool()> stopRequested;
};

// The embedded suite database: one SQLite file opened read-only through the
// SQLite library's own interface (it drives no connection another library
// opened), reached with the Oracle statement texts through OracleDialect. It
// checks the user at open, keeps the session (user, company, role) in memory
// and lets no caller read the account tables, nor any table but DUAL before
// the role is on. Callers' statements only read: no pragma, attachment or
// temporary table, no virtual table or function that shows the engine's
// insides.
class SqliteBackend : public SqlBackend {
public:
    SqliteBackend(QString path, QString user, QString password);
    // Any SQLite file, read-only, through the dialect and its functions but
    // without the suite's log-on: a scratch file for trying statements. The
    // account tables stay closed; USER is null.
    static std::unique_ptr<SqliteBackend> withoutLogOn(QString path);
    ~SqliteBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return handle_ != nullptr; }
    using SqlBackend::execute;
    using SqlBackend::select;
    ResultSet select(Statement& statement, const ParamValues& params) override;
    void execute(Statement& statement, const ParamValues& params) override;
    // A read transaction, its snapshot taken at once: on a rollback journal a
    // shared lock, which a writer's commit waits for; in WAL mode a read mark,
    // which no writer waits for.
    void beginReadSnapshot() override;
    void endReadSnapshot() noexcept override;
    // A rollback journal's shared lock does; a WAL read mark does not.
    bool readSnapshotHoldsWritersBack() override;

    const SessionState& session() const { return session_; }

    void setStatementLimits(StatementLimits limits);

private:
    enum class Stop { None, Time, Request };

    static int progress(void* self);
    void watchProgress();
    static int authorize(void* self, int action, const char* arg1, const char* arg2, const char* database,
                         const char* trigger);

    // What this opening made of a statement: its SQLite statement, each
    // parameter with the positions it binds, and the result's column names.
    struct Prepared;

    ResultSet run(Statement& statement, const ParamValues& params);
    Prepared& prepare(Statement& statement, const TranslatedStatement& translated);
    void bind(Prepared& prepared, const ParamValues& params);
    ResultSet fetch(Prepared& prepared);
    // The declared type of a column of a stored table or view (see ColumnTypeLookup).
    ColumnType columnType(const QString& table, const QString& column);
    // Our own statements on the file, past the authorizer: every row's values.
    QList<QVariantList> internalRows(const char* sql, const QVariantList& values = {});
    void connectFile();
    void logIn();
    void enableRole(const TranslatedStatement& statement);
    void setEmpresa(const TranslatedStatement& statement, const ParamValues& params);
    // `status`: the SQLite result code of the failed call.
    [[noreturn]] void fail(int status, const QString& sqliteMessage);

    QString path_;
    QString user_;
    QString password_; // held only until the login check
    bool logOn_ = true;
    sqlite3* handle_ = nullptr;
    quint64 opening_ = 0; // which opening the statements' prepared forms belong to
    std::vector<Prepared*> prepared_; // of this opening, finalized when it closes
    // Of this opening: each view asked for, by upper-case name, with its
    // columns' declared types (none when it is no view).
    QHash<QString, QHash<QString, ColumnType>> views_;
    SessionState session_;
    bool internal_ = false; // our own statements pass the authorizer
    bool denied_ = false;   // the authorizer refused the last statement
    StatementLimits limits_;
    // Of the statement being stepped; none for our own internal queries.
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    Stop stopped_ = Stop::None; // why the progress handler ended the statement
};

} // namespace db
