#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <stdexcept>

namespace report {

// What an output holds: its name in messages, the bytes every file of that
// kind starts with and, where those bytes are shared with other kinds (a zip
// container), a closer look at the open file. An existing file at the target
// that is not of the kind is somebody else's work and is never replaced.
struct OutputKind {
    QString name;
    QByteArray signature;
    bool (*isOfKind)(QFile& existing) = nullptr; // after the signature matched

    // Whether an existing file, open for reading, is of the kind.
    bool matches(QFile& existing) const;

    static OutputKind pdf() { return {QStringLiteral("PDF"), QByteArrayLiteral("%PDF-")}; }
    // A zip whose directory names the workbook part: not any zip-based document.
    static OutputKind workbook();
};

// A file the output must never replace, and what it is, for the message
// ("o banco de dados", "o texto de conexão", "a configuração").
struct ProtectedFile {
    QString path;
    QString role;
};

// One line in Portuguese naming the path and the cause.
class OutputFileError : public std::runtime_error {
public:
    explicit OutputFileError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// Writes an output file whole or not at all: the bytes go to a new temporary
// file in the target's folder; commit() checks every write, flushes to disk
// and renames it over the target. Until then the old file stays as it was; a
// failure, a destruction without commit() or a stop signal the program
// catches (removeTemporariesOnSignal) removes the temporary file. A temporary
// left by a killed run is removed by the next write to the same target; one
// that a live process is still writing is locked and stays.
// A character device or FIFO (/dev/stdout, a pipe) is written straight
// through: there is nothing there to keep. A FIFO nobody reads is refused at
// once rather than waited on.
//
//     OutputFile out(path, OutputKind::pdf(), protectedFiles);
//     out.write(bytes);  // or hand &out to a writer such as QPdfWriter
//     out.commit();
//
// The constructor and commit() throw OutputFileError.
class OutputFile : public QIODevice {
    Q_OBJECT
public:
    OutputFile(const QString& path, const OutputKind& kind, const QList<ProtectedFile>& protectedFiles = {});
    ~OutputFile() override;

    QString path() const { return path_; }
    // The temporary file being written, for a writer that must open it by
    // name (report::FileName); empty when writing straight through.
    QString temporaryPath() const { return tempPath_; }
    void commit();
    // Sets `bytes` of disk aside for the temporary file now, for a writer
    // that opens it by name and would otherwise stop midway on a full disk
    // with complaints of its own: throws with the cause (a full disk, a
    // quota, a size limit) when the room is not there. Writing straight
    // through, or on a file system that cannot set room aside, nothing.
    void reserve(qint64 bytes);
    // Gives up, for a writer that reports its failure as a flag: throws with
    // the cause, or with the failed write's own cause when there was one.
    [[noreturn]] void fail(const QString& cause);

    bool isSequential() const override { return true; }

    // For a program's stop-signal handler: removes every temporary file an
    // output is writing. Async-signal-safe.
    static void removeTemporariesOnSignal();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    [[noreturn]] void throwError(const QString& cause);
    void openThrough(const QString& path, bool isFifo);
    void createTemporary();
    void discard();

    QString path_;       // as the caller named it, for messages
    QString targetPath_; // the file finally replaced (a link resolved)
    QString tempPath_;   // empty when writing straight through
    int fd_ = -1;
    int slot_ = -1; // in the stop-signal list of temporaries
    int errno_ = 0; // first failed write
    bool committed_ = false;
};

} // namespace report
