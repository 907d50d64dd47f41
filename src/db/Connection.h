#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace db {

class SqlBackend;

// The statements one caller runs again and again on a connection, made once
// for the connection's life: a caller's own type (deriving from this one)
// names its set, so no statement is ever looked up by its text.
class StatementSet {
public:
    virtual ~StatementSet() = default;
};

// A database connection with a name=value parameter list (names compared
// without regard to case): "DriverID", "Database", "User_Name", "Password"
// and extras such as "DEFAULT COMPANY". Never shows a login prompt.
//
// The engine is chosen by "Database" when the connection opens:
//  - "sqlite:" + path, or a path on this machine (absolute, "./", "../",
//    an SQLite file name, or anything that exists here): the embedded suite
//    database, opened read-only, speaking the Oracle dialect through our
//    rewriting layer;
//  - anything else: Oracle through Qt's QOCI driver, statements unchanged.
class Connection {
public:
    explicit Connection(QString connectionName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString connectionName() const { return name_; }

    // "" when absent. "Password" comes back in the clear: the caller wipes
    // its copy (db::wipe) once used.
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;
    // An empty value removes the parameter. Changing a parameter of an open
    // connection closes it.
    void setParam(const QString& name, const QString& value);
    QStringList paramNames() const; // in insertion order
    // The embedded database's file that "Database" names; "" for a server.
    QString localDatabaseFile() const;
    void copyParamsFrom(const Connection& other);

    // Opens the connection (no-op when open): beforeConnect, connect, then
    // afterConnect. An error in afterConnect closes the connection again and
    // leaves open() as that error.
    void open();
    void close();
    bool isOpen() const;

    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;

    // Used by Query: the engine behind the open connection (opens it first).
    SqlBackend& backend();

    // Used by ReadSnapshot: the first begins the engine's snapshot (opening
    // the connection first), the last to end ends it.
    void beginReadSnapshot();
    void endReadSnapshot() noexcept;

    // The connection's one `Set`, made on first use; it outlives closing and
    // opening again (what an engine made of a statement is made again).
    template <class Set>
    Set& statements()
    {
        static_assert(std::is_base_of_v<StatementSet, Set>);
        std::unique_ptr<StatementSet>& set = statementSets_[std::type_index(typeid(Set))];
        if (!set)
            set = std::make_unique<Set>();
        return static_cast<Set&>(*set);
    }

private:
    QString name_;
    QStringList paramOrder_;
    // key: upper-case name. The password is kept masked (see Connection.cpp).
    QHash<QString, QString> params_;
    QString mask_; // random, of this connection
    std::unique_ptr<SqlBackend> backend_;
    int readSnapshots_ = 0; // ReadSnapshot objects alive
    std::unordered_map<std::type_index, std::unique_ptr<StatementSet>> statementSets_;
};

// While one lives, every statement on the connection reads the same committed
// state, as one report request must: its lots, counts, legend and the sides
// behind them agree although the day changes meanwhile. Snapshots made while
// one lives share it. The embedded engine holds a read transaction (see the
// README for what it holds back on each engine); Oracle a read-only one.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& connection) : connection_(connection) { connection_.beginReadSnapshot(); }
    ~ReadSnapshot() { connection_.endReadSnapshot(); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Connection& connection_;
};

} // namespace db
