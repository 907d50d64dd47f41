/*
 * Starts the host and report programs as child processes with input that must make them fail, and
 * checks where the failure is reported. Both tests run the same cases and differ only in the
 * display handed to start(): a private Xvfb display must show a box that keeps the program
 * running, while the offscreen platform must give one line on the error output and exit code 1.
 * The box is found from outside, by its title in the display's window tree.
 */
#include "support/FixtureDb.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using test::FixtureDb;

// Stops before the first accented letter of the title, so the match doesn't depend on how xwininfo
// prints such letters.
const QString reportTitle = QStringLiteral("R101 - Resumo Desclassifica");

// A display of the test's own (Xvfb), on which a program's windows are
// looked for by their titles.
class PrivateDisplay {
public:
    // With -displayfd 1 the server picks a free display number and writes it to its standard
    // output once it is ready, so parallel runs don't collide. The output "99" gives the name
    // ":99". If the server exits or 30 seconds pass without a line, the name stays empty, and the
    // test must check for that.
    PrivateDisplay()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1024x768x24")});
        QElapsedTimer waited;
        waited.start();
        while (!server_.canReadLine() && waited.elapsed() < 30000 && server_.state() != QProcess::NotRunning)
            server_.waitForReadyRead(1000);
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (!number.isEmpty())
            name_ = QLatin1Char(':') + number;
    }
    ~PrivateDisplay()
    {
        server_.terminate();
        server_.waitForFinished(10000);
    }

    QString name() const { return name_; }

    // The titles of the windows on the display.
    QString windowTree() const
    {
        // If xwininfo can't run, the result is empty, which callers see as "no such window yet".
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-display"), name_, QStringLiteral("-root"), QStringLiteral("-tree")});
        tree.waitForFinished(10000);
        return QString::fromUtf8(tree.readAllStandardOutput());
    }

private:
    QProcess server_;
    QString name_;
};

class ProgramErrorBox : public ::testing::Test {
protected:
    QString connectionWithWrongPassword()
    {
        return test::writeFile(dir.path(), QStringLiteral("connection.txt"),
                               QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=errada\nDEFAULT COMPANY=12\n")
                                   .arg(fixture.path(), FixtureDb::user())
                                   .toLocal8Bit());
    }
    QString config()
    {
        return test::writeFile(dir.path(), QStringLiteral("r101.conf"),
                               "[database]\nrolePassword=" + FixtureDb::rolePassword().toUtf8() + "\n");
    }

    // An empty display selects the offscreen platform. Otherwise the Wayland and platform
    // variables are removed so that Qt goes by DISPLAY and the window can't land on the
    // developer's own desktop. R101_CONFIG is removed so that only the configuration named in the
    // arguments counts. The assertion at the end leaves this helper only, not the calling test.
    void start(QProcess& process, const QString& program, const QStringList& arguments, const QString& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("R101_CONFIG"));
        if (display.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        // A leak report would add lines to the error output and change the exit code, and
        // OffscreenOnlyTheOneLine checks both.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        const char* line; // part of the one line on the terminal
    };
    // Writes the input files anew on each call, into a folder that lasts as long as the fixture,
    // so the paths stay valid while the programs run.
    QList<Case> cases()
    {
        // The content begins like a ZIP archive but isn't one, so the file opens and the failure
        // comes from reading it.
        const QString notAnArchive = test::writeFile(dir.path(), QStringLiteral("dia.raf"), "PK\x03\x04 not ours");
        return {
            {"host_wrong_password", QStringLiteral(R101_HOST_PATH),
             {QStringLiteral("--connection"), connectionWithWrongPassword(), QStringLiteral("--config"), config()},
             "ORA-01017"},
            {"report_view_bad_file", QStringLiteral(R101_REPORT_PATH), {QStringLiteral("--view"), notAnArchive},
             "não é um arquivo de relatório"},
        };
    }

    FixtureDb fixture;
    QTemporaryDir dir;
    QTemporaryDir runtimeDir;
};

// Launched from a desktop nobody reads the terminal: the failure shows in a
// box titled with the report's name, and the program waits for it.
TEST_F(ProgramErrorBox, OnADisplayTheFailureShowsInABoxTitledWithTheReport)
{
    const PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QProcess program;
        start(program, c.program, c.arguments, display.name());
        QElapsedTimer waited;
        waited.start();
        bool boxShown = false;
        // Ends when the box is seen, after two minutes, or as soon as the program exits, so a
        // program that fails without a box doesn't use up the whole wait.
        while (!boxShown && waited.elapsed() < 120000 && program.state() == QProcess::Running) {
            boxShown = display.windowTree().contains(reportTitle);
            if (!boxShown)
                QThread::msleep(200);
        }
        EXPECT_TRUE(boxShown) << program.readAllStandardError().toStdString();
        EXPECT_EQ(program.state(), QProcess::Running) << "the box waits for the user";
        // Nobody will press the button in the box, so the program is ended from here before the
        // next case starts.
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(30000));
    }
}

// Without a screen anyone looks at (offscreen), only the one line: no box
// waits for nobody.
TEST_F(ProgramErrorBox, OffscreenOnlyTheOneLine)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QProcess program;
        start(program, c.program, c.arguments, QString());
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 1);
        // Dropping empty parts keeps the final newline from counting as a second line.
        const QStringList lines =
            QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        // Has to be an assertion that stops the test: first() below needs a non-empty list.
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.line))) << lines.first().toStdString();
    }
}

} // namespace
