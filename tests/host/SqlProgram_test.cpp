/*
 * Runs the r101-sql program as a child process and checks what its callers can observe: exit
 * status, standard output, error lines and the database file. The fixture builds a small database
 * and supplies two ways to reach it, a log-on through a connection text or the bare file. Its
 * `run` feeds the input, waits for the end and returns an `Outcome`, which the tests compare with
 * tables of cases. Exit status 0 stands for success, 1 for a failed statement or database and 2
 * for a wrong command line. The WAL test also changes the fixture's `program` and `childSetUp`, so
 * these must be set before the `run` calls they are meant for.
 */
#include "support/FixtureDb.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test::FixtureDb;

const QString sqlProgram = QStringLiteral(R101_SQL_PATH);

// What one run left behind. `exitCode` stays -1 unless the program ended by itself, and `errLines`
// leaves out empty lines, so a message with its final newline counts as one.
struct Outcome {
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

// r101-sql as a separate process on a fixture database with three companies.
class SqlProgramTest : public ::testing::Test {
protected:
    // The rows hold what the output format has to cope with: accented letters, a tab inside a name
    // and NULL in two different columns. Company 12 is the one that `logOn` names as the default,
    // and the "session_values" case expects it back.
    SqlProgramTest()
    {
        fixture.exec(
            QStringLiteral("INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES"
                           " (1, 'São Paulo Carnes', '101', 'Cuiabá', 'MT'), (2, 'Tab\tNome', NULL, 'Goiânia', 'GO'),"
                           " (3, 'Sul Bovinos', '303', NULL, 'RS')"));
        fixture.grant(12);
    }

    // Writes the two files a log-on needs and returns the options that name them. An empty
    // `database` means the fixture's own. The three-argument arg() fills the text in one pass, so
    // a "%1" inside a path or password would not be replaced again.
    QStringList logOn(const QString& password = FixtureDb::password(), const QString& database = {})
    {
        const QString connection =
            test::writeFile(dir.path(), QStringLiteral("connection.txt"),
                            QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=12\r\n")
                                .arg(database.isEmpty() ? fixture.path() : database, FixtureDb::user(), password)
                                .toLocal8Bit());
        // The role's password travels in the configuration, apart from the user's. This file is
        // written as UTF-8, while the connection text is in the locale's encoding.
        const QString config = test::writeFile(dir.path(), QStringLiteral("r101.conf"),
                                               "[database]\nrolePassword=" + FixtureDb::rolePassword().toUtf8() + "\n");
        return {QStringLiteral("--connection"), connection, QStringLiteral("--config"), config};
    }
    // Opens the file without an account, which is why USER comes out as NULL in the
    // "scratch_has_no_user" case.
    QStringList scratch() const { return {QStringLiteral("--database"), fixture.path()}; }

    // `whileRunning` is called once the program has started. Each of
    // `pausedInput` follows the input after a pause, as a slow script writes.
    Outcome run(const QStringList& arguments, const QByteArray& input = {},
                const std::function<void(QProcess&)>& whileRunning = {}, const QList<QByteArray>& pausedInput = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These two variables matter if the program is built with AddressSanitizer: a leak then
        // changes its exit status, and the test that expects 0 fails.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
        // Without print_suppressions=0 the list of matched suppressions would go to standard
        // error, where the tests count lines.
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("suppressions=" R101_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0"));
        // A setting inherited from the shell that started the tests must not reach the program.
        environment.remove(QStringLiteral("R101_CONFIG"));
        process.setProcessEnvironment(environment);
        // The modifier runs in the child between fork and exec, so what it changes, such as the
        // user, holds for the program and not for the test.
        if (childSetUp)
            process.setChildProcessModifier(childSetUp);
        process.start(program, arguments);
        // QProcess buffers this until the child takes it, so there is no need to wait for the
        // start first.
        process.write(input);
        for (const QByteArray& piece : pausedInput) {
            // No event loop runs here, so the wait is what moves the buffered bytes into the pipe;
            // without it the pause would pass before the child got anything. The call also returns
            // false when nothing is pending, hence the exception for an empty input.
            EXPECT_TRUE(process.waitForBytesWritten(30000) || input.isEmpty());
            QThread::msleep(300);
            process.write(piece);
        }
        if (!pausedInput.isEmpty()) {
            EXPECT_TRUE(process.waitForBytesWritten(30000));
        }
        // Gives the child its end of input. A program that reads standard input to the end would
        // otherwise wait until the timeout below.
        process.closeWriteChannel();
        // The process id that the callback uses is valid once the start is confirmed.
        if (whileRunning) {
            EXPECT_TRUE(process.waitForStarted());
            whileRunning(process);
        }
        EXPECT_TRUE(process.waitForFinished(120000));
        Outcome outcome;
        // A child killed by a signal has no exit code of its own, so it reports -1, which matches
        // none of the statuses 0, 1 and 2 the tests expect.
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Results are read as UTF-8 whatever the locale, messages in the locale's encoding.
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.errLines = QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return outcome;
    }

    // Hashes the main database file alone; a -wal or -shm file beside it is not part of the sum.
    QByteArray databaseChecksum() const
    {
        QFile file(fixture.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    std::function<void()> childSetUp; // in the child before the program starts
    // The WAL test points this to a copy when it runs as root.
    QString program = sqlProgram;
    QTemporaryDir dir;
    FixtureDb fixture;
};

TEST_F(SqlProgramTest, PrintsRowsAsTabSeparatedText)
{
    struct Case {
        const char* name;
        bool logOn; // else the scratch file
        QStringList arguments;
        QByteArray input;
        QString expected;
    };
    // The condition leaves companies 2 and 3. Company 2 has a NULL SIF, and joining '' to it must
    // keep it NULL, while 7 / 2 must give 3.5 and not the integer 3.
    const QString sql =
        QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, SIF || '' S, 7 / 2 H, CIDADE FROM KALDO_FIS.EMPRESA"
                       " WHERE CODIGO_EMPRESA > 1 ORDER BY 1");
    // One header line, then one line a row: a tab within a value is printed as backslash and t, so
    // that it cannot pass for a column break, and NULL as backslash and N.
    const QString rows = QStringLiteral("CODIGO_EMPRESA\tRAZAO_SOCIAL\tS\tH\tCIDADE\n"
                                        "2\tTab\\tNome\t\\N\t3.5\tGoiânia\n3\tSul Bovinos\t303\t3.5\t\\N\n");
    // With no semicolon ending a statement, each input line is one, and the semicolon inside 'x;y'
    // does not split it. With semicolons a statement may span lines, and the comment after the
    // last one yields no extra result. A blank line parts two results. With --translate the
    // rewritten SQL is printed in place of rows: '' becomes NULL and :a becomes a question mark.
    const Case cases[] = {
        {"scratch_e", false, {QStringLiteral("-e"), sql}, {}, rows},
        {"log_on_e", true, {QStringLiteral("-e"), sql}, {}, rows},
        {"session_values",
         true,
         {QStringLiteral("-e"), QStringLiteral("SELECT USER, KALDO.PKG_KALDO.GET_EMPRESA E FROM DUAL")},
         {},
         QStringLiteral("USER\tE\nTESTE\t12\n")},
        {"scratch_has_no_user",
         false,
         {QStringLiteral("-e"), QStringLiteral("SELECT USER U FROM DUAL")},
         {},
         QStringLiteral("U\n\\N\n")},
        {"stdin_one_per_line",
         false,
         {},
         "SELECT 1 A FROM DUAL\n\nSELECT 'x;y' B FROM DUAL\n",
         QStringLiteral("A\n1\n\nB\nx;y\n")},
        {"stdin_semicolons",
         true,
         {},
         "SELECT 1 A\nFROM DUAL;\nSELECT COUNT(*) N FROM KALDO_FIS.EMPRESA; -- three\n",
         QStringLiteral("A\n1\n\nN\n3\n")},
        {"translate",
         false,
         {QStringLiteral("--translate"), QStringLiteral("-e"), QStringLiteral("SELECT NVL(:a, '') FROM DUAL")},
         {},
         QStringLiteral("SELECT ORA_NVL(?, NULL) `NVL(:A,'')` FROM DUAL\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run((c.logOn ? logOn() : scratch()) + c.arguments, c.input);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.errLines.isEmpty()) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_EQ(outcome.out, c.expected);
    }
}

TEST_F(SqlProgramTest, AnErrorIsOneLineWithExitOneAndTheFileStaysUnchanged)
{
    struct Case {
        const char* name;
        bool logOn;
        QStringList arguments;
        QByteArray input;
        const char* messagePart;
        QString out; // what came out before the error
    };
    // Taken before the first case and compared after the last, so one sum covers the whole table,
    // the INSERT and the DELETE included.
    const QByteArray before = databaseChecksum();
    // In "stops_at_the_error" the first statement's result has already been printed when the
    // second fails, and no column B follows, since the third is not run.
    const Case cases[] = {
        {"no_table", false, {QStringLiteral("-e"), QStringLiteral("SELECT * FROM NADA")}, {}, "ORA-00942", {}},
        {"refused_construct",
         false,
         {QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL CONNECT BY LEVEL < 2")},
         {},
         "CONNECT",
         {}},
        {"insert",
         true,
         {QStringLiteral("-e"), QStringLiteral("INSERT INTO KALDO_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (9)")},
         {},
         "ORA-01031",
         {}},
        {"delete_on_scratch",
         false,
         {QStringLiteral("-e"), QStringLiteral("DELETE FROM EMPRESA")},
         {},
         "ORA-01031",
         {}},
        {"account_table",
         false,
         {QStringLiteral("-e"), QStringLiteral("SELECT * FROM KALDO_DB_USER")},
         {},
         "ORA-01031",
         {}},
        {"wrong_password", true, {QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")}, {}, "ORA-01017", {}},
        {"stops_at_the_error",
         false,
         {},
         "SELECT 1 A FROM DUAL;\nSELECT X FROM DUAL;\nSELECT 2 B FROM DUAL;\n",
         "ORA-00904",
         QStringLiteral("A\n1\n")},
        {"missing_file",
         false,
         {QStringLiteral("--database"), QStringLiteral("/nonexistent/x.db"), QStringLiteral("-e"),
          QStringLiteral("SELECT 1 FROM DUAL")},
         {},
         "o arquivo não existe",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrong password is chosen by the case's name. A case that brings its own --database
        // must not get the fixture's as well, or the option would be given twice.
        const QStringList target =
            c.logOn ? logOn(QString::fromLatin1(c.name) == "wrong_password" ? QStringLiteral("errada")
                                                                            : FixtureDb::password())
                    : (c.arguments.contains(QStringLiteral("--database")) ? QStringList() : scratch());
        const Outcome outcome = run(target + c.arguments, c.input);
        EXPECT_EQ(outcome.exitCode, 1);
        // An ASSERT and not an EXPECT, because first() on an empty list is undefined. It leaves
        // the whole test, so the later cases do not run either.
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().startsWith(QStringLiteral("r101-sql: ")));
        EXPECT_TRUE(outcome.errLines.first().contains(QString::fromUtf8(c.messagePart)))
            << outcome.errLines.first().toStdString();
        EXPECT_EQ(outcome.out, c.out);
    }
    EXPECT_EQ(databaseChecksum(), before);
}

TEST_F(SqlProgramTest, UsageErrorsNameTheOption)
{
    // Naming no database and naming two are the same mistake to the program, so both cases expect
    // one message.
    const QStringList both = logOn() + scratch();
    const std::pair<QStringList, const char*> cases[] = {
        {{QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")}, "--connection FILE or --database FILE"},
        {both, "--connection FILE or --database FILE"},
        {scratch() + QStringList{QStringLiteral("--company"), QStringLiteral("3")}, "--company go with --connection"},
        {scratch() + QStringList{QStringLiteral("extra")}, "unexpected argument"},
    };
    for (const auto& [arguments, messagePart] : cases) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().contains(QString::fromUtf8(messagePart)))
            << outcome.errLines.first().toStdString();
    }
    // Asking for help is not a usage error: status 0, with the text on standard output.
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--translate")));
}

// The recursive part has no condition to end it, so the count never comes. The statement ends only
// from outside, by a limit or by an interrupt.
const QString endlessCount =
    QStringLiteral("WITH C (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM C) SELECT COUNT(*) FROM C");

// Any text may be given to r101-sql, so each statement is bounded; a bad
// account row or database file says what is wrong.
TEST_F(SqlProgramTest, StatementsAreBoundedAndBadDatabasesSaySo)
{
    enum class On { Scratch, LogOn, LogOnToAnEmptyFile };
    struct Case {
        const char* name;
        On on;
        QStringList arguments;
        const char* setUp; // SQL on the fixture first, or "" (the changes add up: the role's row comes first)
        const char* messagePart;
    };
    // Makes the endless rows heavy: 16 MiB is 16,777,216 bytes, or about 84,000 rows of 200 bytes,
    // so the limit is met soon.
    const QString padding(200, u'x');
    const QString emptyFile = test::writeFile(dir.path(), QStringLiteral("vazio.db"), QByteArray());
    const QStringList selectOne{QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")};
    // The RPAD case needs about 50 million bytes for a single value, so it passes 16 MiB without a
    // row being returned. When the user's row is changed, the role's count is still zero from the
    // case before, yet the message must name KALDO_DB_USER: the user's row is checked first. The
    // empty file is a separate database, which those changes do not touch.
    const Case cases[] = {
        {"endless count",
         On::Scratch,
         {QStringLiteral("--time-limit"), QStringLiteral("1"), QStringLiteral("-e"), endlessCount},
         "",
         "limite de tempo de 1 s"},
        {"endless rows",
         On::Scratch,
         {QStringLiteral("--memory-limit"), QStringLiteral("16"), QStringLiteral("-e"),
          QStringLiteral("WITH C (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM C) SELECT N, '%1' P FROM C")
              .arg(padding)},
         "",
         "limite de memória de 16 MiB"},
        {"the engine's own memory",
         On::Scratch,
         {QStringLiteral("--memory-limit"), QStringLiteral("16"), QStringLiteral("-e"),
          QStringLiteral("SELECT LENGTH(RPAD('x', 50000000, 'y')) N FROM DUAL")},
         "",
         "limite de memória de 16 MiB"},
        {"the role's iteration count of zero", On::LogOn, selectOne, "UPDATE KALDO_DB_ROLE SET ITERATIONS = 0",
         "tabela de contas KALDO_DB_ROLE"},
        {"a user's iteration count beyond any setting", On::LogOn, selectOne,
         "UPDATE KALDO_DB_USER SET ITERATIONS = 2147483647", "tabela de contas KALDO_DB_USER"},
        {"an empty file as the database", On::LogOnToAnEmptyFile, selectOne, "", "não é um banco de dados da suíte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setUp)
            fixture.exec(QString::fromUtf8(c.setUp));
        const QStringList target = c.on == On::Scratch ? scratch()
                                   : c.on == On::LogOn ? logOn()
                                                       : logOn(FixtureDb::password(), emptyFile);
        const Outcome outcome = run(target + c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().contains(QString::fromUtf8(c.messagePart)))
            << outcome.errLines.first().toStdString();
    }
}

// Whether the process catches SIGINT yet (its SigCgt mask in /proc).
bool catchesInterrupt(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has already gone has no such file, and counts as not catching the signal.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Files in /proc report a size of zero, so the text is read whole; a loop on atEnd() would
    // stop at once.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The mask is hexadecimal after the seven characters of "SigCgt:", with signal n at bit n
        // - 1. SIGINT is 2, so a mask of 4002 shifted right by one gives 2001, whose lowest bit is
        // set: caught.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1;
    }
    return false;
}

// A script piped by a slow writer: every statement runs, whenever it comes,
// also one cut in two by the pause.
TEST_F(SqlProgramTest, ReadsStandardInputToItsEndHoweverSlowlyItArrives)
{
    // The three scripts hold the same statements, so one expected output serves them all. The last
    // one ends with neither newline nor semicolon, and the end of input has to complete it.
    const struct {
        const char* name;
        QByteArray first;
        QList<QByteArray> later;
    } cases[] = {
        {"a_statement_a_line", "SELECT 1 AS A FROM DUAL\n", {"SELECT 2 AS B FROM DUAL\n", "SELECT 3 AS C FROM DUAL\n"}},
        {"ended_by_semicolons",
         "SELECT 1 AS A FROM DUAL;\n",
         {"SELECT 2 AS B\n FROM DUAL;\n", "SELECT 3 AS C FROM DUAL;\n"}},
        {"cut_by_the_pause", "SELECT 1 AS A FROM DUAL\nSELECT 2 AS B ", {"FROM DUAL\n", "SELECT 3 AS C FROM DUAL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(scratch(), c.first, {}, c.later);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_EQ(outcome.out, QStringLiteral("A\n1\n\nB\n2\n\nC\n3\n"));
    }
}

TEST_F(SqlProgramTest, CtrlCStopsTheStatementWithOneLine)
{
    const Outcome outcome = run(scratch() + QStringList{QStringLiteral("-e"), endlessCount}, {}, [](QProcess& process) {
        // Waits up to 6000 times 10 ms, one minute, for the handler. Sent earlier, SIGINT would
        // kill the program by its default action, and `run` would report -1 instead of 1.
        for (int wait = 0; wait < 6000 && !catchesInterrupt(process.processId()); ++wait)
            QThread::msleep(10);
        ::kill(pid_t(process.processId()), SIGINT);
    });
    EXPECT_EQ(outcome.exitCode, 1);
    ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(outcome.errLines.first().contains(QStringLiteral("interrompido a pedido (Ctrl+C)")))
        << outcome.errLines.first().toStdString();
}

// The first folder on the way to `path` that users other than its owner
// cannot pass through; empty when every one lets them.
QString folderClosedToOthers(const QString& path)
{
    // Climbs from the folder that holds `path` up to the root: for /tmp/a/prog it looks at /tmp/a,
    // /tmp and /. The closed folder nearest to the file is the one returned.
    for (QDir folder = QFileInfo(path).absoluteDir();;) {
        struct stat status {};
        // A folder that cannot be examined counts as closed. Passing through needs the execute bit
        // for others; the read bit does not matter.
        if (::stat(QFile::encodeName(folder.path()).constData(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            return folder.path();
        // Tested before going up, as the root has no parent and the loop has no other end.
        if (folder.isRoot())
            return {};
        folder.cdUp();
    }
}

// The exit status of a child that could not become the other user, or that
// user could not run the program.
constexpr int cannotBecomeTheUser = 126;
// Both values lie outside the 0, 1 and 2 that the program itself returns here, so a failed set-up
// cannot be taken for its result.
constexpr int userCannotRunTheProgram = 125;

// A WAL database needs its folder writable, or its -shm and -wal files
// readable, even to be read. Root passes every permission check, so as root
// the program runs as "nobody", for whom the files and folders made here
// are closed. The build's own folder may be closed to that user too: it runs
// a copy of the program in a folder open to all.
TEST_F(SqlProgramTest, AWalDatabaseTheUserCannotOpenSaysWhy)
{
    // Declared outside the block for root, because the copy must last until the final case has
    // run; the folder goes with this object.
    QTemporaryDir programFolder(QDir::tempPath() + QStringLiteral("/r101-sql-XXXXXX"));
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            GTEST_FAIL() << "running as root without a user \"nobody\": root passes every permission check, so "
                            "no folder can be closed to the program";
        ASSERT_TRUE(programFolder.isValid());
        // From here on `run` starts the copy.
        program = programFolder.filePath(QStringLiteral("r101-sql"));
        const QFileDevice::Permissions runnable =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        ASSERT_TRUE(QFile::copy(sqlProgram, program));
        ASSERT_TRUE(QFile::setPermissions(program, runnable));
        // QTemporaryDir makes its folder for the owner alone, so the copy's own permissions would
        // not be enough.
        ASSERT_TRUE(QFile::setPermissions(programFolder.path(), runnable));
        // Looks at the folders above too, such as a TMPDIR inside a closed home folder, and lets
        // the failure name the one at fault.
        const QString closed = folderClosedToOthers(program);
        if (!closed.isEmpty())
            GTEST_FAIL() << "the user \"nobody\" cannot reach the copy of r101-sql at " << program.toStdString()
                         << ": the folder " << closed.toStdString()
                         << " is closed to other users (set TMPDIR to a folder open to all)";
        // Copied out, since getpwnam returns static storage that a later call may overwrite.
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        // Encoded before the fork, so that the child has only plain system calls to make.
        const QByteArray programName = QFile::encodeName(program);
        childSetUp = [uid, gid, programName] {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. _exit ends the child without running the exit handlers it shares with
            // the test process.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(cannotBecomeTheUser);
            // access() asks for the real user id, which setuid called by root has changed as well,
            // so the answer is the one for "nobody".
            if (::access(programName.constData(), X_OK) != 0)
                ::_exit(userCannotRunTheProgram);
        };
        // A trial run that tells a failed change of user or an unreachable program from the
        // results of the cases below.
        const Outcome reached = run({QStringLiteral("--help")});
        ASSERT_NE(reached.exitCode, cannotBecomeTheUser) << "the test could not run a program as \"nobody\"";
        ASSERT_NE(reached.exitCode, userCannotRunTheProgram)
            << "the user \"nobody\" cannot run " << program.toStdString();
        ASSERT_EQ(reached.exitCode, 0) << "r101-sql --help as \"nobody\": "
                                       << reached.errLines.join(u'\n').toStdString();
    }
    // A writer in WAL mode whose last change is still in its -wal file.
    fixture.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Keeps the next INSERT in the -wal file, where a checkpoint would move it into the database.
    // The setting belongs to the connection and not to the file, so the statements must share one.
    fixture.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    // The fourth company exists only in the log: a reader that ignored the log would count 3.
    fixture.exec(QStringLiteral("INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (4, 'Norte Carnes')"));
    const QString shm = QStringLiteral("-shm");
    const QString wal = QStringLiteral("-wal");
    // In octal this is 0755, and the sets below are 0777 for `writableByAll`, 0555 for `closed`
    // and 0444 for `readable`. `closed` takes the owner's write bit away because, when not root,
    // the program runs as the owner.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    const QFileDevice::Permissions writableByAll = open | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const QFileDevice::Permissions closed = open & ~QFileDevice::WriteOwner;
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The case folders lie inside this one, which was made for its owner alone, so "nobody" could
    // not get to them.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), open));

    const QString folderClosed =
        QStringLiteral("está no modo WAL, e a leitura precisa criar ao lado dele o arquivo -shm, mas a pasta não "
                       "permite gravar; dê permissão de gravação na pasta ou passe o banco ao modo de diário comum "
                       "(journal_mode=DELETE)");
    struct Case {
        const char* name;
        QFileDevice::Permissions folder;
        QStringList companions; // copied beside the database from the writer's
        QString unreadable;     // the companion no one but its owner may read, or none
        QString cause;          // empty: the rows come out
    };
    // In the first three cases the folder refuses new files, and one companion by itself does not
    // help. In the fourth the folder is writable, but the index that is already there cannot be
    // read. In the last the program can create the missing index, and the rows come out.
    const Case cases[] = {
        {"alone_in_a_closed_folder", closed, {}, {}, folderClosed},
        {"with_its_log_but_no_index_in_a_closed_folder", closed, {wal}, {}, folderClosed},
        {"with_an_index_but_no_log_in_a_closed_folder", closed, {shm}, {}, folderClosed},
        {"with_an_index_only_its_owner_reads",
         writableByAll,
         {wal, shm},
         shm,
         QStringLiteral("está no modo WAL, e o arquivo %1 ao lado dele não pode ser lido por este usuário; dê a ele "
                        "as mesmas permissões do banco")},
        {"in_a_folder_open_to_all", writableByAll, {wal}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString database = folder + QStringLiteral("/kaldo.db");
        // The empty ending comes first and stands for the database file itself.
        for (const QString& ending : QStringList{QString()} + c.companions) {
            ASSERT_TRUE(QFile::copy(fixture.path() + ending, database + ending));
            // Without the isEmpty() test the database would lose its permissions in the cases with
            // no unreadable companion, because there its empty ending equals the empty
            // `unreadable`.
            ASSERT_TRUE(QFile::setPermissions(database + ending, ending == c.unreadable && !ending.isEmpty()
                                                                     ? QFileDevice::Permissions()
                                                                     : readable));
        }
        // Closed only after the copies are in place, as an owner other than root could not create
        // them in it afterwards.
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        const Outcome outcome = run({QStringLiteral("--database"), database, QStringLiteral("-e"),
                                     QStringLiteral("SELECT COUNT(*) N FROM KALDO_FIS.EMPRESA")});
        // Open again, so that the temporary folder can go.
        ASSERT_TRUE(QFile::setPermissions(folder, writableByAll));

        if (c.cause.isEmpty()) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
            // Four companies, so the row held in the log was read too.
            EXPECT_EQ(outcome.out, QStringLiteral("N\n4\n"));
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 1);
        // Only the message about an unreadable companion has a place for a path; arg() on a text
        // without one would print a warning.
        const QString cause = c.unreadable.isEmpty() ? c.cause : c.cause.arg(database + c.unreadable);
        // As text, so that a failure shows the line.
        EXPECT_EQ(
            outcome.errLines.join(u'\n').toStdString(),
            QStringLiteral("r101-sql: Banco de dados embutido (SQLite) %1: %2").arg(database, cause).toStdString());
        EXPECT_EQ(outcome.out, QString());
    }
}

} // namespace
