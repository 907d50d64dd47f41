#include "db/Connection.h"

#include "db/DbError.h"
#include "db/OracleBackend.h"
#include "db/SecretWipe.h"
#include "db/SqlBackend.h"
#include "db/sqlite/SqliteBackend.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <utility>

namespace db {

namespace {

const QString sqlitePrefix = QStringLiteral("sqlite:");

// The engine goes by what the name is: a path on this machine (absolute or
// relative, an SQLite file name, or anything that exists here, a folder
// included) is the embedded database and fails as such; only the rest is an
// Oracle connect string ("host:1521/service", "//host/service", a TNS alias).
bool namesSqliteFile(const QString& database)
{
    if (database.startsWith(sqlitePrefix, Qt::CaseInsensitive))
        return true;
    for (const char* suffix : {".db", ".sqlite", ".sqlite3"}) {
        if (database.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    if (database.startsWith(u'/') && !database.startsWith(QLatin1String("//")))
        return true;
    if (database.startsWith(QLatin1String("./")) || database.startsWith(QLatin1String("../")))
        return true;
    return QFileInfo::exists(database);
}

} // namespace

namespace {

const QString passwordKey = QStringLiteral("PASSWORD");

// The connection must log on again after a dropped line, so it keeps the
// password for its life; it keeps it masked (each character XOR a random
// one of its own mask), so that the password is nowhere in memory as text,
// where a look at a swapped page or a memory dump would find it. A reader of
// the whole process can still unmask it: that is what "kept" means.
QString masked(const QString& text, QString& mask)
{
    while (mask.size() < text.size())
        mask.append(QChar(char16_t(QRandomGenerator::system()->bounded(1u, 0x10000u))));
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = QChar(char16_t(text.at(i).unicode() ^ mask.at(i).unicode()));
    return result;
}

} // namespace

Connection::Connection(QString connectionName) : name_(std::move(connectionName))
{
}

Connection::~Connection()
{
    close();
    wipe(params_[passwordKey]);
    wipe(mask_);
}

QString Connection::param(const QString& name) const
{
    const QString key = name.toUpper();
    if (key != passwordKey)
        return params_.value(key);
    QString mask = mask_;
    return masked(params_.value(key), mask);
}

bool Connection::hasParam(const QString& name) const
{
    return params_.contains(name.toUpper());
}

void Connection::setParam(const QString& name, const QString& value)
{
    close();
    const QString key = name.toUpper();
    if (value.isEmpty()) {
        params_.remove(key);
        paramOrder_.removeIf([&](const QString& n) { return n.toUpper() == key; });
        return;
    }
    if (!params_.contains(key))
        paramOrder_.append(name);
    if (key == passwordKey) {
        wipe(params_[key]);
        params_.insert(key, masked(value, mask_));
        return;
    }
    params_.insert(key, value);
}

QStringList Connection::paramNames() const
{
    return paramOrder_;
}

void Connection::copyParamsFrom(const Connection& other)
{
    close();
    paramOrder_ = other.paramOrder_;
    params_ = other.params_;
    mask_ = other.mask_;
}

QString Connection::localDatabaseFile() const
{
    const QString database = param(QStringLiteral("Database"));
    if (database.isEmpty() || !namesSqliteFile(database))
        return {};
    return database.startsWith(sqlitePrefix, Qt::CaseInsensitive) ? database.mid(sqlitePrefix.size()) : database;
}

void Connection::open()
{
    if (isOpen())
        return;
    if (beforeConnect)
        beforeConnect(*this);

    const QString database = param(QStringLiteral("Database"));
    const QString user = param(QStringLiteral("User_Name"));
    // Handed over whole: the engine wipes it once it has logged on.
    QString password = param(QStringLiteral("Password"));
    const WipedAtExit wiped(password);
    std::unique_ptr<SqlBackend> engine;
    if (database.isEmpty())
        throw DbError(QStringLiteral("Conexão '%1': nenhum banco de dados informado (os dados de conexão ainda não "
                                     "foram recebidos ou estão vazios).")
                          .arg(name_));
    const QString file = localDatabaseFile();
    if (!file.isEmpty()) {
        engine = std::make_unique<SqliteBackend>(file, user, std::exchange(password, QString()));
    } else {
        engine = std::make_unique<OracleBackend>(database, user, std::exchange(password, QString()));
    }
    engine->open();
    backend_ = std::move(engine);

    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

void Connection::close()
{
    if (backend_) {
        backend_->close();
        backend_.reset();
    }
}

bool Connection::isOpen() const
{
    return backend_ && backend_->isOpen();
}

SqlBackend& Connection::backend()
{
    open();
    return *backend_;
}

void Connection::beginReadSnapshot()
{
    if (readSnapshots_ == 0)
        backend().beginReadSnapshot();
    ++readSnapshots_;
}

void Connection::endReadSnapshot() noexcept
{
    if (--readSnapshots_ == 0 && backend_)
        backend_->endReadSnapshot();
}

} // namespace db
