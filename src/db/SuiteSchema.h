#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Writes a new embedded suite database: creates every table and view the
// module reads, then takes rows, users, the role password and grants.
// The module itself only ever opens such a file read-only.
//
// Storage conventions: Oracle DATE values are TEXT "YYYY-MM-DD HH:MM:SS"
// (bind a QDate or QDateTime and this is done for you); an empty string is
// stored as NULL, as Oracle does.
class SuiteSchema {
public:
    // Creates the file with the whole schema. An existing file is an error:
    // replacing a database is the caller's decision.
    explicit SuiteSchema(const QString& path);
    ~SuiteSchema();
    SuiteSchema(const SuiteSchema&) = delete;
    SuiteSchema& operator=(const SuiteSchema&) = delete;

    QString path() const { return path_; }

    // Runs one statement with positional "?" parameters. Prepared statements
    // are kept per text, so repeated inserts are cheap.
    void exec(const QString& sql, const QVariantList& params = {});
    // INSERT INTO table (names...) VALUES (values...).
    void insert(const QString& table, std::initializer_list<std::pair<QString, QVariant>> columns);

    void begin();
    void commit();

    // Database users log in with a salted PBKDF2 hash; the name is kept in
    // upper case, as Oracle reports USER.
    void addUser(const QString& userName, const QString& password, int iterations);
    void setRolePassword(const QString& password, int iterations);
    void grantCompany(const QString& userName, qint64 codigoEmpresa);

    // Closes the file; further calls are errors.
    void close();

    static QString roleName() { return QStringLiteral("KALDO_USER"); }
    static QString dateText(const QDate& date);
    static QString dateTimeText(const QDateTime& dateTime);

private:
    sqlite3_stmt* prepared(const QString& sql);
    void bind(sqlite3_stmt* statement, int index, const QVariant& value);
    [[noreturn]] void fail(const QString& what) const;

    QString path_;
    sqlite3* handle_ = nullptr;
    QHash<QString, sqlite3_stmt*> statements_;
};

} // namespace db
