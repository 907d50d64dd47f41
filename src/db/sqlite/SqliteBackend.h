#pragma once

#include "db/sqlite/SessionState.h"
#include "db/SqlBackend.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <unordered_map>

struct sqlite3;

namespace db {

struct TranslatedStatement;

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

private:
    static int authorize(void* self, int action, const char* arg1, const char* arg2,
                         const char* database, const char* trigger);

    ResultSet run(const QString& oracleSql, const ParamValues& params);
    QSqlQuery& prepared(const QString& sql);
    QSqlQuery internalQuery(const QString& sql, const QVariantList& values);
    void connectFile();
    void logIn();
    void enableRole(const TranslatedStatement& statement);
    void setEmpresa(const TranslatedStatement& statement, const ParamValues& params);
    [[noreturn]] void fail(const QSqlError& error);

    QString path_;
    QString user_;
    QString password_; // held only until the login check
    bool logOn_ = true;
    QString connectionName_;
    QSqlDatabase database_;
    sqlite3* handle_ = nullptr;
    SessionState session_;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements_; // prepared, by SQLite text
    bool internal_ = false; // our own statements pass the authorizer
    bool denied_ = false;   // the authorizer refused the last statement
};

} // namespace db
