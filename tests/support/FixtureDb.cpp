/*
 * Creates a suite database in a temporary folder with one user and a role password, and fills in
 * the connection parameters that lead to it.
 */
#include "FixtureDb.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace test {

namespace {
// Enough to exercise the hash; slow hashes belong to real databases.
constexpr int testIterations = 2;
} // namespace

FixtureDb::FixtureDb()
{
    if (!dir_.isValid())
        throw db::DbError(QStringLiteral("Cannot create a temporary folder: %1").arg(dir_.errorString()));
    // dir_ is declared before schema_, so at destruction the schema goes first and its folder is
    // removed after it.
    schema_ = std::make_unique<db::SuiteSchema>(dir_.filePath(QStringLiteral("kaldo.db")));
    schema_->addUser(user(), password(), testIterations);
    schema_->setRolePassword(rolePassword(), testIterations);
}

void FixtureDb::fillParams(db::Connection& connection, const QString& defaultCompany) const
{
    connection.setParam(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    connection.setParam(QStringLiteral("Database"), path());
    connection.setParam(QStringLiteral("User_Name"), user());
    connection.setParam(QStringLiteral("Password"), password());
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), defaultCompany);
}

} // namespace test
