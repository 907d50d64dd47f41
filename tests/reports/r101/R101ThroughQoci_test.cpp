// R101's whole request (log-on, role, set-up, company, server clock, logo,
// lots, columns, counts, legend) through Qt's real OCI driver and the
// stand-in Oracle client, run by r101-report as a plant runs it, against the
// embedded path on the same demo database.
#include "support/DemoDatabase.h"
#include "support/PdfReader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString report = QStringLiteral(R101_BINARY_DIR "/r101-report");
const QString standinDir = QStringLiteral(R101_BINARY_DIR "/oci-standin");

struct ReportRun {
    int exitCode = -1;
    QString errors;
};

ReportRun runReport(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(report, arguments);
    ReportRun run;
    if (!process.waitForFinished(600000))
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// r101-report's environment: the PC's zone, and for the Oracle path the
// plug-in and the client library where a plant has them.
QProcessEnvironment environment(const QString& pcZone, const QString& database = {}, const QString& sessionZone = {},
                                const QString& log = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TZ"_s, pcZone);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"ORA_SDTZ"_s);
    env.remove(u"R101_OCI_STANDIN_FAIL"_s);
    if (database.isEmpty())
        return env;
    env.insert(u"QT_PLUGIN_PATH"_s, standinDir + u"/plugins"_s);
    env.insert(u"LD_LIBRARY_PATH"_s, standinDir);
    env.insert(u"R101_OCI_STANDIN_DATABASE"_s, database);
    if (!sessionZone.isEmpty())
        env.insert(u"ORA_SDTZ"_s, sessionZone);
    if (!log.isEmpty())
        env.insert(u"R101_OCI_STANDIN_LOG"_s, log);
    return env;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The connection text of the demo, naming the stand-in's server instead of the file.
void writeOracleConnection(const QString& folder)
{
    QByteArray text = contents(folder + u"/connection.txt"_s);
    text.replace(QByteArray(folder.toUtf8() + "/kaldo.db"), "//localhost:1521/KALDO");
    ASSERT_TRUE(text.contains("//localhost:1521/KALDO")) << text.toStdString();
    QFile file(folder + u"/oracle.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(file.write(text), text.size());
}

// Words and places, the times of day aside (the emission's and the server's
// clock differ from one run to the next).
QStringList placedWords(const QString& pdf)
{
    static const QRegularExpression timeOfDay(u"^\\d{2}:\\d{2}(:\\d{2})?$"_s);
    QStringList words;
    for (const test::PdfWord& word : test::readPdfWords(pdf)) {
        if (timeOfDay.match(word.text).hasMatch())
            continue;
        words << u"%1 %2 %3 %4"_s.arg(word.page).arg(word.mm.x(), 0, 'f', 2).arg(word.mm.y(), 0, 'f', 2).arg(word.text);
    }
    return words;
}

} // namespace

// A December before 2019: under daylight saving time in Brazil, the PC's
// offset for the day is -02:00 and a session's -03:00. The report through
// QOCI writes the same words at the same places as the embedded path and the
// same CSV byte for byte, whatever the two zones; its binds reach the server
// as DATE and in the column's own character form, each text once.
TEST(R101ThroughQoci, WritesTheEmbeddedPathsReportOnADaylightSavingDayWhateverTheZones)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(
        dir.path(), {u"--last-day"_s, u"2018-12-11"_s, u"--days"_s, u"2"_s, u"--lots-per-day"_s, u"12"_s}, busiest));
    ASSERT_NO_FATAL_FAILURE(writeOracleConnection(dir.path()));
    const QString database = dir.filePath(u"kaldo.db"_s);
    const auto arguments = [&](const QString& connection, const QString& name) {
        return QStringList{u"--connection"_s, dir.filePath(connection),
                           u"--config"_s,     dir.filePath(u"r101.conf"_s),
                           u"--pdf"_s,        dir.filePath(name + u".pdf"_s),
                           u"--csv"_s,        dir.filePath(name + u".csv"_s),
                           u"--line"_s,       busiest.line,
                           u"--date"_s,       busiest.date};
    };

    const struct {
        const char* pcZone;
        const char* sessionZone;
    } cases[] = {{"America/Sao_Paulo", "-03:00"}, {"Etc/GMT+3", "America/Sao_Paulo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pcZone) + " / " + c.sessionZone);
        const QString name = QString::fromLatin1(c.pcZone).replace(u'/', u'-');
        const ReportRun embedded =
            runReport(arguments(u"connection.txt"_s, name + u"-embedded"_s), environment(c.pcZone));
        ASSERT_EQ(embedded.exitCode, 0) << embedded.errors.toStdString();
        const QString log = dir.filePath(name + u".log"_s);
        const ReportRun oracle = runReport(arguments(u"oracle.txt"_s, name + u"-oracle"_s),
                                           environment(c.pcZone, database, c.sessionZone, log));
        ASSERT_EQ(oracle.exitCode, 0) << oracle.errors.toStdString();

        const QString embeddedPdf = dir.filePath(name + u"-embedded.pdf"_s);
        const QStringList words = placedWords(embeddedPdf);
        EXPECT_GT(words.size(), 100);
        EXPECT_EQ(placedWords(dir.filePath(name + u"-oracle.pdf"_s)), words);
        const QByteArray csv = contents(dir.filePath(name + u"-embedded.csv"_s));
        EXPECT_GT(csv.count('\n'), busiest.lots);
        EXPECT_EQ(contents(dir.filePath(name + u"-oracle.csv"_s)), csv);

        const QStringList lines = QString::fromUtf8(contents(log)).split(u'\n', Qt::SkipEmptyParts);
        int executions = 0;
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(u"TIMESTAMP_TZ"_s)) << line.toStdString();
            EXPECT_FALSE(line.contains(u"NVARCHAR2"_s)) << line.toStdString();
            if (line.contains(u" EXECUTE "_s))
                ++executions;
        }
        // Every statement's execution, and a handful for the log-on and the logo.
        EXPECT_LE(lines.size(), executions + 10) << lines.join(u'\n').toStdString();
    }
}

// Qt's OCI plug-in installed, Oracle's client library not: one Portuguese
// line naming the library, not Qt's "Driver not loaded".
TEST(R101ThroughQoci, AMissingOracleClientLibraryIsOneLineNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(dir.path(), {u"--days"_s, u"1"_s}, busiest));
    ASSERT_NO_FATAL_FAILURE(writeOracleConnection(dir.path()));
    QProcessEnvironment env = environment(u"UTC"_s, dir.filePath(u"kaldo.db"_s));
    env.remove(u"LD_LIBRARY_PATH"_s);
    const ReportRun run = runReport(
        {u"--connection"_s, dir.filePath(u"oracle.txt"_s), u"--config"_s, dir.filePath(u"r101.conf"_s), u"--check"_s},
        env);
    EXPECT_NE(run.exitCode, 0);
    const QStringList lines = run.errors.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(u"libclntsh.so"_s)) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"Driver not loaded"_s)) << run.errors.toStdString();
}
