#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The generator's output folder and the secret files it receives. Missing
// folders are made with mode 0700 whatever the umask. Each file is built in a
// private staging folder inside the output folder (mode 0700, a name nobody
// can guess), created new with mode 0600 and no link followed, then moved to
// its name: never over an existing file unless `replace` is set, and then by
// rename, so a link planted at the name is replaced, never written through.
// Errors are std::runtime_error with one line naming the path.
// The staging folder is locked while the generator runs: one left by a
// killed run is unlocked and removed by the next run in the same folder, and
// a stop signal the program catches removes it (removeStagingOnSignal).
class PrivateOutput {
public:
    // Refuses at once, before any work, when one of `names` exists already
    // and `replace` is not set.
    PrivateOutput(const QString& folder, const QStringList& names, bool replace);
    ~PrivateOutput();
    PrivateOutput(const PrivateOutput&) = delete;
    PrivateOutput& operator=(const PrivateOutput&) = delete;

    QString finalPath(const QString& name) const;
    // Where a file is built before place(): for tools that create it themselves.
    QString stagingPath(const QString& name) const;
    // Writes the staging copy of `name` (mode 0600), flushed to disk.
    void write(const QString& name, const QByteArray& contents);
    // Moves the staging copy of `name` to its final name.
    void place(const QString& name);

    // For a stop-signal handler: removes the staging folder of the output
    // being made (its files, SQLite's journals, then the folder). Async-signal-safe.
    static void removeStagingOnSignal();

private:
    void armSignalCleanUp(const QStringList& names);

    QString folder_;
    QString staging_;
    int lock_ = -1; // the staging folder, locked while we run
    bool replace_;
};
