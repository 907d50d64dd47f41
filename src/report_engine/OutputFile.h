#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <stdexcept>

namespace report {

// What an output holds: its name in messages and the bytes every file of that
// kind starts with. An existing file at the target that does not start so is
// somebody else's work and is never replaced.
struct OutputKind {
    QString name;
    QByteArray signature;

    static OutputKind pdf() { return {QStringLiteral("PDF"), QByteArrayLiteral("%PDF-")}; }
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
// failure or a destruction without commit() removes the temporary file.
// A character device or FIFO (/dev/stdout, a pipe) is written straight
// through: there is nothing there to keep.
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
    void commit();
    // Gives up, for a writer that reports its failure as a flag: throws with
    // the cause, or with the failed write's own cause when there was one.
    [[noreturn]] void fail(const QString& cause);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    [[noreturn]] void throwError(const QString& cause);
    void discard();

    QString path_;       // as the caller named it, for messages
    QString targetPath_; // the file finally replaced (a link resolved)
    QString tempPath_;   // empty when writing straight through
    int fd_ = -1;
    int errno_ = 0; // first failed write
    bool committed_ = false;
};

} // namespace report
