#pragma once

#include "db/SqlBackend.h"
#include "db/sqlite/SessionState.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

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

// The embedded suite database: one SQLite file opened read-only, reached
// with the Oracle statement texts through OracleDialect. It checks the user
// at open, keeps the session (user, company, role) in memory and lets no
// caller read the account tables, nor any table but DUAL before the role is
// on. Callers' statements only read: no pragma, attachment or temporary
// table, no virtual table or function that shows the engine's insides.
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
    ResultSet select(const QString& oracleSql, const ParamValues& params) override;
    void execute(const QString& oracleSql, const ParamValues& params) override;

    const SessionState& session() const { return session_; }

    void setStatementLimits(StatementLimits limits);

private:
    enum class Stop { None, Time, Request };

    static int progress(void* self);
    void watchProgress();
    static int authorize(void* self, int action, const char* arg1, const char* arg2, const char* database,
                         const char* trigger);

    // A statement text made ready once: its SQLite statement, each parameter
    // with the positions it binds, and the result's column names.
    struct Prepared;

    ResultSet run(const QString& oracleSql, const ParamValues& params);
    Prepared* alreadyPrepared(const QString& oracleSql) const;
    Prepared& prepare(const QString& oracleSql, const TranslatedStatement& statement);
    void bind(Prepared& prepared, const ParamValues& params);
    ResultSet fetch(Prepared& prepared);
    void forgetStatements();
    QSqlQuery internalQuery(const QString& sql, const QVariantList& values);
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
    QString connectionName_;
    QSqlDatabase database_;
    sqlite3* handle_ = nullptr;
    SessionState session_;
    // Prepared statements by Oracle text; the callers that run one text again
    // and again (a count per lot and column) hand in the same string, found
    // by its address without reading its ten thousand characters.
    std::unordered_map<QString, std::unique_ptr<Prepared>> statements_;
    std::unordered_map<const QChar*, std::pair<QString, Prepared*>> byAddress_;
    bool internal_ = false; // our own statements pass the authorizer
    bool denied_ = false;   // the authorizer refused the last statement
    StatementLimits limits_;
    // Of the statement being stepped; none for our own internal queries.
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    Stop stopped_ = Stop::None; // why the progress handler ended the statement
};

} // namespace db
