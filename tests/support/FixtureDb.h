#pragma once

#include "db/SuiteSchema.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace db {
class Connection;
}

namespace test {

// A throw-away suite database for one test: the whole schema in a temporary
// folder, a user and the role with known passwords (cheap hashes), and
// helpers to add rows. The file stays writable here while the module's
// connections read it.
class FixtureDb {
public:
    FixtureDb();

    static QString user() { return QStringLiteral("TESTE"); }
    static QString password() { return QStringLiteral("senha-teste"); }
    static QString rolePassword() { return QStringLiteral("papel-teste"); }

    QString path() const { return schema_->path(); }
    db::SuiteSchema& schema() { return *schema_; }

    void exec(const QString& sql, const QVariantList& params = {}) { schema_->exec(sql, params); }
    void insert(const QString& table, std::initializer_list<std::pair<QString, QVariant>> columns)
    {
        schema_->insert(table, columns);
    }
    void grant(qint64 codigoEmpresa) { schema_->grantCompany(user(), codigoEmpresa); }

    // "Database", "User_Name" and "Password" of the fixture's user, and
    // "DEFAULT COMPANY" when a company is given.
    void fillParams(db::Connection& connection, const QString& defaultCompany = {}) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::SuiteSchema> schema_;
};

} // namespace test
