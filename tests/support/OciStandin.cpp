#include "OciStandin.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace test {

namespace {

const QString standinDir = QStringLiteral(R101_BINARY_DIR "/oci-standin");

// Loaded once and kept: QOCI's plug-in needs libclntsh.so, which the dynamic
// loader then finds loaded by that name.
bool loadClient()
{
    // The static local makes dlopen run once; its result is kept, so a failed load is reported
    // again to each later OciStandin.
    static void* const client =
        dlopen(QString(standinDir + QStringLiteral("/libclntsh.so")).toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    return client != nullptr;
}

void restore(const char* name, const QByteArray& previous)
{
    // qgetenv gives a null array for an unset variable but an empty one for a variable set to
    // nothing, so both states come back as they were.
    if (previous.isNull())
        qunsetenv(name);
    else
        qputenv(name, previous);
}

} // namespace

OciStandin::OciStandin(const QString& database)
    : logPath_(dir_.filePath(QStringLiteral("oci.log")))
    , previousDatabase_(qgetenv("R101_OCI_STANDIN_DATABASE"))
    , previousLog_(qgetenv("R101_OCI_STANDIN_LOG"))
    , previousZone_(qgetenv("ORA_SDTZ"))
    , previousFailure_(qgetenv("R101_OCI_STANDIN_FAIL"))
{
    EXPECT_TRUE(dir_.isValid());
    EXPECT_TRUE(loadClient()) << "the stand-in client " << standinDir.toStdString() << "/libclntsh.so: " << dlerror();
    QCoreApplication::addLibraryPath(standinDir + QStringLiteral("/plugins"));
    qputenv("R101_OCI_STANDIN_DATABASE", database.toLocal8Bit());
    qputenv("R101_OCI_STANDIN_LOG", logPath_.toLocal8Bit());
    qunsetenv("ORA_SDTZ");
    qunsetenv("R101_OCI_STANDIN_FAIL");
}

OciStandin::~OciStandin()
{
    QCoreApplication::removeLibraryPath(standinDir + QStringLiteral("/plugins"));
    restore("R101_OCI_STANDIN_DATABASE", previousDatabase_);
    restore("R101_OCI_STANDIN_LOG", previousLog_);
    restore("ORA_SDTZ", previousZone_);
    restore("R101_OCI_STANDIN_FAIL", previousFailure_);
}

void OciStandin::setSessionZone(const QString& zone)
{
    if (zone.isEmpty())
        qunsetenv("ORA_SDTZ");
    else
        qputenv("ORA_SDTZ", zone.toUtf8());
}

void OciStandin::failStep(const QString& rule)
{
    qputenv("R101_OCI_STANDIN_FAIL", rule.toUtf8());
}

QStringList OciStandin::logLines() const
{
    QFile file(logPath_);
    // A log that does not exist yet reads as no lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void OciStandin::clearLog()
{
    // Emptied, not removed: a running server appends to the file it opened.
    QFile file(logPath_);
    if (file.exists()) {
        EXPECT_TRUE(file.resize(0));
    }
}

int OciStandin::roundTrips(const QString& call) const
{
    int count = 0;
    for (const QString& line : logLines()) {
        // In "pid=N CALL bytes=N" the section with index 1 is CALL.
        if (call.isEmpty() || line.section(u' ', 1, 1) == call)
            ++count;
    }
    return count;
}

qint64 OciStandin::statementBytes() const
{
    static const QRegularExpression bytes(QStringLiteral(" bytes=(\\d+)"));
    qint64 total = 0;
    // A line without a bytes field captures nothing and adds 0; lines with bytes=120 and bytes=30
    // give 150.
    for (const QString& line : logLines())
        total += bytes.match(line).captured(1).toLongLong();
    return total;
}

} // namespace test
