// The demo database generator: same seed, same rows; private files; the
// credentials it writes open a session that sees both companies.
#include "db/Connection.h"
#include "db/Query.h"
#include "reports/r101/R101Sql.h"
#include "session/SessionSql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Result of one generator run. An exit code of -1 stands for a run that timed out or crashed, so a
// check for 0 or 1 fails on it.
struct GeneratorRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the built generator and waits for it. The last day and the number of days are fixed, which
// keeps the rows independent of today's date; the caller's options follow them.
GeneratorRun generate(const QString& out, const QStringList& options, const QString& umask = {})
{
    QProcess process;
    // The text is read as octal, so "022" means 022. The mask is set in the child just before the
    // program starts, leaving the test process with its own; an empty text lets the child inherit
    // that one.
    if (!umask.isEmpty()) {
        // The generator under the caller's umask, as a login shell sets it.
        process.setChildProcessModifier([mode = umask.toUInt(nullptr, 8)] { ::umask(mode); });
    }
    process.setProgram(QStringLiteral(R101_BINARY_DIR "/r101-demo-db"));
    process.setArguments(QStringList{u"--out"_s, out, u"--last-day"_s, u"2024-03-08"_s, u"--days"_s, u"3"_s} + options);
    process.start();
    // After five minutes the run counts as failed: the default result carries -1, and the QProcess
    // destructor kills the child.
    if (!process.waitForFinished(300000))
        return {};
    // The exit code means nothing after a crash, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Every row of every table but the log-in ones, whose hashes are salted anew.
QStringList dump(const QString& path)
{
    // Turns the database into a list of text lines that two runs can be compared by. Tables go by
    // name and rows by rowid, so equal contents give equal lists.
    sqlite3* handle = nullptr;
    QStringList lines;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(handle);
        return lines;
    }
    QStringList tables;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT name FROM sqlite_master WHERE type = 'table'"
                       " AND name NOT IN ('KALDO_DB_USER', 'KALDO_DB_ROLE') ORDER BY name",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    for (const QString& table : std::as_const(tables)) {
        // Without an ORDER BY, SQLite promises no row order, and two equal databases could give
        // different lists.
        const QByteArray sql = u"SELECT * FROM %1 ORDER BY rowid"_s.arg(table).toUtf8();
        sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The table name leads each line, which lets a test pick out one table's rows with a
            // pattern such as ^REGISTRO_ABATE\|.
            QStringList values{table};
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // Values are written as the hex of their bytes, numbers through their text form:
                // the number 10 becomes 3130. A '|' inside a value becomes 7c and cannot pass for
                // the separator, and no hex text can equal the null marker.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                values << (sqlite3_column_type(statement, i) == SQLITE_NULL
                               ? u"<null>"_s
                               : QString::fromLatin1(QByteArray(bytes, sqlite3_column_bytes(statement, i)).toHex()));
            }
            lines << values.join(u'|');
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return lines;
}

// Reads the connection text into a map of name to value, checking on the way that its lines end in
// CR LF. A file that cannot be opened gives an empty map, so the lookups in the test then fail.
QHash<QString, QString> connectionData(const QString& path)
{
    QFile file(path);
    QHash<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QByteArray text = file.readAll();
    for (const QByteArray& line : text.split('\n')) {
        // The newline that ends the last line leaves an empty piece after the split.
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        const QString entry = QString::fromLocal8Bit(line.chopped(1));
        // Splits at the first '=' and keeps the rest whole, so a line "PASSWORD=a=b" gives the
        // value "a=b".
        values.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    return values;
}

} // namespace

TEST(DemoDb, SameSeedGivesTheSameRowsAndAnotherSeedOthers)
{
    QTemporaryDir first, second;
    ASSERT_EQ(generate(first.path(), {u"--seed"_s, u"7"_s}).exitCode, 0);
    ASSERT_EQ(generate(second.path(), {u"--seed"_s, u"7"_s}).exitCode, 0);
    const QStringList rows = dump(first.filePath(u"kaldo.db"_s));
    // Two failed dumps would both be empty and compare equal, so rows are required in two of the
    // tables before the comparison counts.
    EXPECT_GT(rows.filter(QRegularExpression(u"^REGISTRO_ABATE\\|"_s)).size(), 0);
    EXPECT_GT(rows.filter(QRegularExpression(u"^HISTORICO_ANOMALIA\\|"_s)).size(), 0);
    EXPECT_EQ(rows, dump(second.filePath(u"kaldo.db"_s)));

    // A new run replaces the database in place when asked to.
    ASSERT_EQ(generate(first.path(), {u"--seed"_s, u"8"_s, u"--force"_s}).exitCode, 0);
    EXPECT_NE(dump(first.filePath(u"kaldo.db"_s)), rows);
}

TEST(DemoDb, WritesPrivateFilesWhoseCredentialsOpenASession)
{
    QTemporaryDir dir;
    // Seven lots of nine head each, figures the queries below find again in the database.
    const GeneratorRun run = generate(dir.path(), {u"--lots-per-day"_s, u"7"_s, u"--head-per-lot"_s, u"9"_s});
    ASSERT_EQ(run.exitCode, 0);

    const QStringList lines = run.output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"day 2024-03-08 line 1 lots 7"_s);
    const QRegularExpression format(u"^day \\d{4}-\\d{2}-\\d{2} line \\d+ lots \\d+$"_s);
    for (const QString& line : lines)
        EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();

    namespace fs = std::filesystem;
    // The comparison is exact: a bit for the group or for others fails it, as does a missing right
    // of the owner.
    for (const QString& name : {u"kaldo.db"_s, u"connection.txt"_s, u"r101.conf"_s})
        EXPECT_EQ(fs::status(dir.filePath(name).toStdString()).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << name.toStdString();

    const QHash<QString, QString> data = connectionData(dir.filePath(u"connection.txt"_s));
    EXPECT_EQ(data.value(u"SERVER NAME"_s), QDir(dir.path()).absoluteFilePath(u"kaldo.db"_s));
    EXPECT_EQ(data.value(u"DEFAULT COMPANY"_s), u"1"_s);
    const QString rolePassword =
        QSettings(dir.filePath(u"r101.conf"_s), QSettings::IniFormat).value(u"database/rolePassword"_s).toString();
    // Both passwords must be present before the output is searched for them, or the search would
    // prove nothing.
    ASSERT_FALSE(data.value(u"PASSWORD"_s).isEmpty());
    ASSERT_FALSE(rolePassword.isEmpty());
    EXPECT_FALSE(run.output.contains(data.value(u"PASSWORD"_s)));
    EXPECT_FALSE(run.output.contains(rolePassword));

    // Logs in with nothing but what the connection text holds, then enables the role with the
    // password from r101.conf, so the three files are shown to belong together.
    db::Connection connection(u"demo"_s);
    connection.setParam(u"Database"_s, data.value(u"SERVER NAME"_s));
    connection.setParam(u"User_Name"_s, data.value(u"USER NAME"_s));
    connection.setParam(u"Password"_s, data.value(u"PASSWORD"_s));
    db::Query query(&connection);
    query.setSqlText(session::sql::setRole(rolePassword));
    query.execute();
    query.setSql(r101::sql::linhaProducao());
    query.open();
    // A set, because a company with several production lines comes up once for each of them.
    QSet<int> companies;
    for (query.first(); !query.eof(); query.next())
        companies << query.fieldByName(u"CODIGO_EMPRESA"_s).asInteger();
    EXPECT_EQ(companies, QSet<int>({1, 2}));

    // The busiest day's main line: exactly the asked lots and head.
    query.setSqlText(u"SELECT COUNT(*) LOTES, SUM(OC.QUANTIDADE) CABECAS"
                     " FROM KALDO_PEC.LOTE_ABATE L, KALDO_PEC.ORDEM_COMPRA_GADO OC"
                     " WHERE OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                     " AND OC.ID_LINHA_PRODUCAO = 1 AND L.DATA = :DIA"_s);
    query.setParamDate(u"DIA"_s, QDate(2024, 3, 8));
    query.open();
    EXPECT_EQ(query.fieldByName(u"LOTES"_s).asInteger(), 7);
    // 7 lots of 9 head make 63.
    EXPECT_EQ(query.fieldByName(u"CABECAS"_s).asInteger(), 63);

    // The layout's eight reason columns, and room for every habilitação.
    query.setSql(r101::sql::siglasCabecalho());
    // The same day and line as in the count above, this time for the report's column headings.
    query.setParamDate(u"DATA_ABATE"_s, QDate(2024, 3, 8));
    query.setParamFloat(u"ID_LINHA_PRODUCAO"_s, 1);
    query.open();
    QStringList reasons;
    QStringList habilitacoes;
    QStringList captions;
    // Sorts the rows by group: type M goes to the reasons and the rest to the habilitações, each
    // keeping the query's order, while the captions of both are gathered in one list.
    for (query.first(); !query.eof(); query.next()) {
        (query.fieldByName(u"TIPO_GRUPO"_s).asString() == u"M"_s ? reasons : habilitacoes)
            << query.fieldByName(u"SIGLA"_s).asString();
        captions << query.fieldByName(u"CABECALHO"_s).asString();
    }
    EXPECT_EQ(reasons.size(), 8);
    EXPECT_FALSE(reasons.contains(u"PH"_s));
    // The fourth to sixth reasons share one abbreviation, so eight counts columns and not distinct
    // names.
    EXPECT_EQ(reasons.mid(3, 3), QStringList({u"DIF"_s, u"DIF"_s, u"DIF"_s}));
    EXPECT_GE(habilitacoes.size(), 2);
    // With eight reasons, this leaves room for at most ten habilitação columns, the closing TOTAL
    // included.
    EXPECT_LE(reasons.size() + habilitacoes.size(), 18);
    EXPECT_EQ(habilitacoes.last(), u"TOTAL"_s);

    // Control points carry a plant's own names, none cut by the column list.
    query.setSqlText(u"SELECT DESCRICAO FROM KALDO_PEC.V_DESCRICAO_PONTO_CONTROLE WHERE PONTO_CONTROLE <> 'PH'"_s);
    query.open();
    int longNames = 0;
    for (query.first(); !query.eof(); query.next()) {
        const QString name = query.fieldByName(u"DESCRICAO"_s).asString();
        // The full description has to appear among the captions read above; one shortened on its
        // way to the heading would not be found.
        EXPECT_TRUE(captions.contains(name)) << name.toStdString();
        // Counts names of 16 characters or more.
        longNames += name.size() > 15 ? 1 : 0;
    }
    EXPECT_GE(longNames, 3) << "names long enough to need fitting in their columns";
}

namespace {

// Gives the file's contents, or nothing if it cannot be read; a victim file that has vanished
// therefore also fails the comparison with its known bytes.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat so that a link is reported as a link and not as the file it leads to. On failure the
// mode is 0, which is neither a regular file nor 0600.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

struct PlantedCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* planted; // the generator's file someone put there first
    bool link;           // a link to a victim file, else a file of its own
};

const PlantedCase plantedCases[] = {
    {"ConnectionTextFile", "connection.txt", false},
    {"ConfigurationLink", "r101.conf", true},
    {"DatabaseFile", "kaldo.db", false},
    {"ConnectionTextLink", "connection.txt", true},
};

class DemoDbPlanted : public ::testing::TestWithParam<PlantedCase> {};

// A planted file or link is refused without --force and, with it, replaced
// by a new private file while the file it pointed at stays as it was.
TEST_P(DemoDbPlanted, IsRefusedOrReplacedButNeverWrittenThrough)
{
    const PlantedCase& c = GetParam();
    QTemporaryDir dir;
    // Lies beside the output folder and not in it, so it stays out of the folder listings below.
    const QString victim = dir.filePath(u"victim.txt"_s);
    const QByteArray victimBytes = "another program's file\n";
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(victimBytes);
    file.close();
    const QString out = dir.filePath(u"out"_s);
    ASSERT_TRUE(QDir().mkpath(out));
    const QString planted = out + u'/' + QString::fromUtf8(c.planted);
    if (c.link) {
        ASSERT_TRUE(QFile::link(victim, planted));
    } else {
        ASSERT_TRUE(QFile::copy(victim, planted));
    }

    const GeneratorRun refused = generate(out, {});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors.trimmed(), u"r101-demo-db: %1 já existe; --force substitui"_s.arg(planted));
    // The listing includes hidden entries and dangling links, so the refused run must have added
    // nothing, not even a staging folder.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QString::fromUtf8(c.planted)});
    EXPECT_EQ(bytesOf(victim), victimBytes);

    ASSERT_EQ(generate(out, {u"--force"_s}).exitCode, 0);
    EXPECT_EQ(bytesOf(victim), victimBytes);
    // A link still in place would show up here as a link, even if what it led to were a regular
    // file.
    EXPECT_TRUE(S_ISREG(modeOf(planted)));
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(modeOf(planted) & 0777, 0600u);
    // Listed by name, which is why the expected names stand in alphabetical order. No staging
    // folder may remain next to them.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({u"connection.txt"_s, u"kaldo.db"_s, u"r101.conf"_s}));
}

INSTANTIATE_TEST_SUITE_P(Files, DemoDbPlanted, ::testing::ValuesIn(plantedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoDb, FoldersItMakesAreTheOwnersOnlyEvenUnderAnOpenUmask)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"novo/demo"_s);
    // Neither folder exists yet, so the generator makes both. A umask of 000 takes no permission
    // away, so the modes below have to come from the generator itself.
    ASSERT_EQ(generate(out, {}, u"000"_s).exitCode, 0);
    EXPECT_EQ(modeOf(dir.filePath(u"novo"_s)) & 0777, 0700u);
    EXPECT_EQ(modeOf(out) & 0777, 0700u);
    for (const QString& name : {u"kaldo.db"_s, u"connection.txt"_s, u"r101.conf"_s})
        EXPECT_EQ(modeOf(out + u'/' + name) & 0777, 0600u) << name.toStdString();
}

// Lists the generator's staging folders by name pattern. Their names begin with a dot, so the
// Hidden filter is needed to see them; an output folder that does not exist gives an empty list.
QStringList stagingFolders(const QString& out)
{
    return QDir(out).entryList({u".r101-demo-db.*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Nothing of a run stays behind but what it placed: a staging folder that a
// killed run left goes with the next run; one a running generator holds
// stays; a folder name that would cut the connection text is refused.
TEST(DemoDb, LeavesNoStagingFolderAndRefusesControlCharacters)
{
    // One row for each run. The output name varies, but leftover and held folders are planted
    // under "demo", which is also where the test looks for them afterwards.
    const struct {
        const char* name;
        QString outName;
        QStringList abandoned; // staging folders left by killed runs
        bool live;             // plus one a running generator holds
        int exitCode;
        const char* says;
    } cases[] = {
        {"a staging folder a killed run left", u"demo"_s, {u".r101-demo-db.a1b2c3"_s}, false, 0, ""},
        {"one a running generator holds", u"demo"_s, {}, true, 0, ""},
        {"a line break in --out", u"demo\nSERVER NAME=outro.db"_s, {}, false, 1, "caractere de controle"},
        {"a tab in --out", u"demo\tx"_s, {}, false, 1, "caractere de controle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString out = dir.filePath(c.outName);
        // Made for each case, also for those whose output name is refused; there it must be the
        // one entry left at the end.
        QDir().mkpath(dir.filePath(u"demo"_s));
        for (const QString& name : c.abandoned) {
            QDir(dir.filePath(u"demo"_s)).mkdir(name);
            // A half-written file inside means that clearing the folder away has to include its
            // contents.
            QFile half(dir.filePath(u"demo/"_s + name + u"/kaldo.db"_s));
            ASSERT_TRUE(half.open(QIODevice::WriteOnly));
            half.write("SQLite format 3");
        }
        int held = -1;
        if (c.live) {
            const QString live = dir.filePath(u"demo/.r101-demo-db.live01"_s);
            QDir().mkdir(live);
            // Plays the running generator by holding an exclusive lock on the folder, which has to
            // stay open until the run below is over. O_CLOEXEC keeps the descriptor out of the
            // program started there, and LOCK_NB makes a lock that cannot be had fail at once
            // instead of waiting.
            held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        // Two lots of two head keep these runs short, as the rows do not matter here.
        const GeneratorRun run = generate(out, {u"--lots-per-day"_s, u"2"_s, u"--head-per-lot"_s, u"2"_s});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << run.errors.toStdString();
        const QStringList left = stagingFolders(dir.filePath(u"demo"_s));
        // The abandoned folder has to be gone and the locked one still there.
        EXPECT_EQ(left, c.live ? QStringList{u".r101-demo-db.live01"_s} : QStringList());
        if (c.exitCode != 0) {
            // A refused name must not leave a folder behind, whole or cut at the control
            // character.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"demo"_s});
        }
        // Closing the descriptor releases the lock, before the temporary folder is removed at the
        // end of the pass.
        if (held >= 0)
            ::close(held);
    }
}

// Whether the process catches `signal` yet (its SigCgt mask in /proc).
bool catches(qint64 pid, int signal)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    // A process that is already gone has no status file and counts as not catching the signal.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The mask is hexadecimal with signal n at bit n - 1: SIGTERM, number 15, is bit 14, or
        // 0x4000.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

TEST(DemoDb, AStopSignalMidRunTakesTheStagingFolderWithIt)
{
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        QTemporaryDir dir;
        const QString out = dir.filePath(u"demo"_s);
        QProcess process;
        process.setProgram(QStringLiteral(R101_BINARY_DIR "/r101-demo-db"));
        // A hundred days of a hundred lots make the run long enough to be caught while it is still
        // writing.
        process.setArguments({u"--out"_s, out, u"--days"_s, u"100"_s, u"--lots-per-day"_s, u"100"_s});
        process.start();
        ASSERT_TRUE(process.waitForStarted());
        // Stopped while the staging folder is there and the handler armed: the
        // handler learns the folder's name once it is made, before the first
        // file is written into it.
        const auto stagingHasFiles = [&] {
            // True once a staging folder exists and holds something; an empty one does not count
            // yet.
            const QStringList folders = stagingFolders(out);
            return !folders.isEmpty()
                   && !QDir(out + u'/' + folders.first()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // Polls every 10 ms, for about five minutes at most, and leaves as soon as both conditions
        // hold.
        for (int wait = 0; wait < 30000; ++wait) {
            if (catches(process.processId(), stop) && stagingHasFiles())
                break;
            QThread::msleep(10);
        }
        // A finished run has no staging folder left, so this stops the test before it signals a
        // process that may have ended.
        ASSERT_FALSE(stagingFolders(out).isEmpty()) << "the run ended before it could be stopped";
        ::kill(pid_t(process.processId()), stop);
        ASSERT_TRUE(process.waitForFinished(120000));
        // Qt reports CrashExit when a signal ended the process. A handler that cleaned up and then
        // exited normally would fail here.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        // The output folder itself may remain, but with nothing in it, hidden entries included.
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

} // namespace
