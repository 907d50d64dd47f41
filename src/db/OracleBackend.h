#pragma once

#include "db/SqlBackend.h"

#include <QSqlDatabase>
#include <vector>

namespace db {

// An Oracle server through Qt's OCI driver. Statements go as written, with
// named binding in the order the statement found its parameters once; numbers follow the main connection's typing rule (see
// OracleBackend.cpp). A server error that ends the session (the line dropped,
// the session killed) closes the backend, so that the next statement logs on
// again with the session set-up instead of failing for good.
class OracleBackend : public SqlBackend {
public:
    OracleBackend(QString database, QString user, QString password);
    ~OracleBackend() override;

    // The Qt SQL driver that talks to the server: "QOCI". Tests put a
    // recording driver of their own in its place.
    static QString driverName();
    static void setDriverName(const QString& name);

    void open() override;
    void close() override;
    bool isOpen() const override;
    using SqlBackend::execute;
    using SqlBackend::select;
    ResultSet select(Statement& statement, const ParamValues& params) override;
    void execute(Statement& statement, const ParamValues& params) override;
    // A read-only transaction: Qt's transaction() first, so that the driver
    // stops committing after each statement (which would end it), then SET
    // TRANSACTION READ ONLY; ended by a rollback, so nothing is ever written.
    void beginReadSnapshot() override;
    void endReadSnapshot() noexcept override;
    // A read-only transaction holds no one back.
    bool readSnapshotHoldsWritersBack() override { return false; }

private:
    // What this opening made of a statement: the driver's prepared query,
    // executed again with new values, so its text crosses the line once per
    // connection.
    struct Prepared;

    QSqlQuery& run(Statement& statement, const ParamValues& params, bool forRows);
    [[noreturn]] void fail(QSqlQuery& query);

    QString database_;
    QString user_;
    QString password_; // held only until the connection opens
    QString connectionName_;
    QSqlDatabase connection_;
    quint64 opening_ = 0;
    std::vector<Prepared*> prepared_; // of this opening, let go when it closes
    bool snapshot_ = false; // a read-only transaction is open
};

} // namespace db
