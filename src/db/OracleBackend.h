#pragma once

#include "db/SqlBackend.h"

#include <QSqlDatabase>

namespace db {

// An Oracle server through Qt's QOCI driver. Statements go as written, with
// named binding; numbers arrive as double, or as 32-bit integers for whole
// columns of up to eight digits.
class OracleBackend : public SqlBackend {
public:
    OracleBackend(QString database, QString user, QString password);
    ~OracleBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    ResultSet select(const QString& oracleSql, const ParamValues& params) override;
    void execute(const QString& oracleSql, const ParamValues& params) override;

private:
    QSqlQuery run(const QString& oracleSql, const ParamValues& params, bool forRows);

    QString database_;
    QString user_;
    QString password_; // held only until the connection opens
    QString connectionName_;
    QSqlDatabase connection_;
};

} // namespace db
