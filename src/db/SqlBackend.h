#pragma once

#include "db/Dataset.h"
#include "db/Statement.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// A bound parameter value: double, QDate/QDateTime, QString, or null.
using ParamValues = QHash<QString, QVariant>; // key: upper-case parameter name

struct ResultSet {
    QStringList columnNames; // as Oracle reports them
    RecordStore rows;
};

// One database engine behind a Connection. Statement texts are always the
// Oracle texts the callers wrote; each backend makes them run, keeping what it
// made of a statement in the statement itself.
class SqlBackend {
public:
    virtual ~SqlBackend() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Runs a select and returns every row, typed by the connection's typing rule.
    virtual ResultSet select(Statement& statement, const ParamValues& params) = 0;
    // Runs a statement or a PL/SQL block.
    virtual void execute(Statement& statement, const ParamValues& params) = 0;
    // From here to endReadSnapshot(), every statement reads the one committed
    // state of the database of this moment, and the engine writes nothing: a
    // read-only transaction. Not nested (Connection's ReadSnapshot counts).
    virtual void beginReadSnapshot() = 0;
    // Ends it without writing anything; nothing when none is open.
    virtual void endReadSnapshot() noexcept = 0;
    // Whether a writer's commit waits while a snapshot is open, so that one
    // may be held only for as long as a request reads.
    virtual bool readSnapshotHoldsWritersBack() = 0;

    // A text run once, such as a line typed at a prompt.
    ResultSet select(const QString& oracleSql, const ParamValues& params)
    {
        Statement statement(oracleSql);
        return select(statement, params);
    }
    void execute(const QString& oracleSql, const ParamValues& params)
    {
        Statement statement(oracleSql);
        execute(statement, params);
    }
};

} // namespace db
