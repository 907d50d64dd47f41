#pragma once

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/sqlite/SqliteBackend.h"
#include "support/FixtureDb.h"

#include <functional>

#include <gtest/gtest.h>

namespace test {

// The database layer's message of what `action` threw, or "" when it succeeded.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const db::DbError& error) {
        return error.message();
    }
    return {};
}

// A suite database and a connection to it as the module opens it: logged in,
// with the role enabled by the after-connect handler unless a test says no.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override { db.fillParams(connection); }

    void enableRoleAfterConnect()
    {
        connection.afterConnect = [](db::Connection& c) {
            db::Query role(&c);
            role.setSqlText(QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY ") + FixtureDb::rolePassword());
            role.execute();
        };
    }

    const db::SessionState& session() { return dynamic_cast<db::SqliteBackend&>(connection.backend()).session(); }

    FixtureDb db;
    db::Connection connection{QStringLiteral("OracleConnection")};
};

} // namespace test
