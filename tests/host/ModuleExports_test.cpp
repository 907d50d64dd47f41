/*
 * Checks the report module from the outside, as a loaded library: first the symbols that nm lists
 * for it, then how its functions behave when called. Each fixture test starts with its own
 * configuration file, fixture database and freshly loaded module. The module's widgets live in
 * this process, so the helpers find them by walking the application's top-level widgets. The usual
 * order is DBSyncXE, SetEmpresa, the report call, LibExit and unload; the tests shorten or repeat
 * parts of it to pin down what is released at which step and which calls must fail.
 */
#include "ModuleLibrary.h"
#include "support/FixtureDb.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using test::FixtureDb;

// Skips hidden windows, so a null result means that no report is showing, not that none exists.
// The caller doesn't own the pointer, and it dangles once the window is deleted; hold it in a
// QPointer across calls that may free it.
QWidget* findReportWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()
            && widget->windowTitle() == QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"))
            return widget;
    }
    return nullptr;
}

// Class names (in the lookup namespace) of the lookup dialogs alive, each checked hidden.
QStringList lookupDialogs()
{
    const QString prefix = QStringLiteral("lookup::");
    QStringList names;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (!name.startsWith(prefix))
            continue;
        // For example, "lookup::TF_PesquisaGlobal7Report" becomes "TF_PesquisaGlobal7Report",
        // which passes the prefix test below just as the shorter name does.
        name.remove(0, prefix.size());
        if (name.startsWith(QStringLiteral("TF_PesquisaGlobal7"))) {
            EXPECT_FALSE(widget->isVisible()) << name.toStdString();
            names.append(name);
        }
    }
    // topLevelWidgets() promises no order, so sorting is what lets the tests compare against a
    // fixed list.
    names.sort();
    return names;
}

// The message of what a call throws, or "" when it returns.
template <typename Call>
QString failureOf(Call call)
{
    // An exception not derived from std::exception passes through and fails the test. One with an
    // empty message would look like a normal return.
    try {
        call();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST(ModuleExports, ExactlyTheFourFunctions)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(R101_MODULE_PATH)});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList ours;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // A line such as "0000000000001139 T LibExit" splits into address, type and name, so the
        // name is last and the type second from last.
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        const QString name = parts.last();
        // Symbols the linker and the sanitizer runtime add to every module.
        static const QStringList toolchain = {QStringLiteral("_init"), QStringLiteral("_fini"),
                                              QStringLiteral("_edata"), QStringLiteral("_end"),
                                              QStringLiteral("__bss_start")};
        if (toolchain.contains(name) || name.startsWith(QStringLiteral("__odr_asan"))
            || name.startsWith(QStringLiteral("__asan")))
            continue;
        // T marks a global symbol in the code section, so exported data or a weak symbol fails
        // here even if its name is expected.
        EXPECT_EQ(parts.value(parts.size() - 2), QStringLiteral("T")) << line.toStdString();
        ours.append(name);
    }
    ours.sort();
    EXPECT_EQ(ours,
              (QStringList{QStringLiteral("DBSyncXE"), QStringLiteral("Ex_F_RResumoDesclassificacoesRastreabilidade"),
                           QStringLiteral("LibExit"), QStringLiteral("SetEmpresa")}));
}

// The module loaded into this process (which has its application object),
// with a configuration naming the fixture's role password.
class ModuleExportsTest : public ::testing::Test {
protected:
    // The configuration is written and named in the environment before the module is loaded, so it
    // is in place however early the module reads it.
    void SetUp() override
    {
        savedConfig = qgetenv("R101_CONFIG");
        const QString path = configDir.filePath(QStringLiteral("r101.conf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[database]\r\nrolePassword=" + FixtureDb::rolePassword().toUtf8() + "\r\n");
        file.close();
        qputenv("R101_CONFIG", QFile::encodeName(path));
        module = std::make_unique<ModuleLibrary>(QStringLiteral(R101_MODULE_PATH));
    }
    void TearDown() override
    {
        // Unloads while the configuration folder, the database and the variable still exist. The
        // pointer is still null if SetUp stopped at its assertion, and reset() then does nothing.
        module.reset();
        if (savedConfig.isEmpty())
            qunsetenv("R101_CONFIG");
        else
            qputenv("R101_CONFIG", savedConfig);
    }

    // The four values are substituted in one pass, so a "%1" inside a password or path stays as it
    // is. Callers keep the returned array in a variable because the module is handed its raw
    // constData() pointer.
    QByteArray connectionText(const QString& database, const QString& password,
                              const QString& company = QStringLiteral("12"))
    {
        return (QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=%4\r\n")
                    .arg(database, FixtureDb::user(), password, company))
            .toLocal8Bit();
    }

    QByteArray savedConfig;
    QTemporaryDir configDir;
    FixtureDb fixture;
    // Declared last and therefore destroyed first, before the database and folder it may still be
    // using.
    std::unique_ptr<ModuleLibrary> module;
};

// No DBSyncXE comes first: loading alone must create both dialogs, and LibExit must remove them
// before the unload.
TEST_F(ModuleExportsTest, LoadCreatesTheLookupDialogsHiddenAndLibExitReleasesThem)
{
    EXPECT_EQ(lookupDialogs(),
              (QStringList{QStringLiteral("TF_PesquisaGlobal7"), QStringLiteral("TF_PesquisaGlobal7Report")}));
    module->LibExit();
    EXPECT_TRUE(lookupDialogs().isEmpty());
    module->unload();
}

TEST_F(ModuleExportsTest, UnloadWithoutLibExitStillReleasesTheModulesObjects)
{
    const QByteArray text = connectionText(fixture.path(), FixtureDb::password());
    module->DBSyncXE(nullptr, nullptr, text.constData());
    // Flag 0 opens the modeless report, so a window is still open when the module is unloaded and
    // has to go along with the dialogs.
    module->Ex_F_RResumoDesclassificacoesRastreabilidade(nullptr, 0);
    module->unload();
    EXPECT_TRUE(lookupDialogs().isEmpty());
    EXPECT_EQ(findReportWindow(), nullptr);
}

TEST_F(ModuleExportsTest, CallsAfterLibExitFailClearly)
{
    module->LibExit();
    EXPECT_TRUE(failureOf([&] { module->SetEmpresa(1); }).contains(QStringLiteral("LibExit")));
}

TEST_F(ModuleExportsTest, ModalReportRunsInsideTheCallAndIsFreedAfterIt)
{
    const QByteArray text = connectionText(fixture.path(), FixtureDb::password());
    module->DBSyncXE(nullptr, nullptr, text.constData());
    module->SetEmpresa(12);

    bool shown = false;
    QPointer<QWidget> seen;
    QTimer closer;
    // The report call doesn't return while the modal window is open, so this handler runs from the
    // event loop inside the call and closes the window. Without it the test would hang.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* window = findReportWindow()) {
            shown = true;
            seen = window;
            EXPECT_TRUE(window->isModal());
            window->close();
        }
    });
    // Repeats every 20 ms because the window may not be visible yet at the first tick.
    closer.start(20);
    module->Ex_F_RResumoDesclassificacoesRastreabilidade(nullptr, 0x101u); // low byte 1: modal
    closer.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(seen.isNull()) << "the modal window outlived the call";
    module->LibExit();
}

TEST_F(ModuleExportsTest, ModelessReportOutlivesLibExitAndGoesWithTheModule)
{
    const QByteArray text = connectionText(fixture.path(), FixtureDb::password());
    module->DBSyncXE(nullptr, nullptr, text.constData());
    // 0x100 is nonzero as a whole, yet its low byte is 0; a module that tested the full value
    // would open a modal window and block here.
    module->Ex_F_RResumoDesclassificacoesRastreabilidade(nullptr, 0x100u); // low byte 0: modeless
    const QPointer<QWidget> window = findReportWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isModal());
    module->LibExit();
    EXPECT_FALSE(window.isNull());
    module->unload();
    EXPECT_TRUE(window.isNull());
}

// Takes one module through a wrong password, a null text and a company change without a
// connection. Each must throw with a message, and none may spoil the valid DBSyncXE that follows.
TEST_F(ModuleExportsTest, ConnectionFailuresLeaveTheCallsWithTheDatabaseMessage)
{
    const QByteArray wrongPassword = connectionText(fixture.path(), QStringLiteral("errada"));
    EXPECT_TRUE(failureOf([&] {
                    module->DBSyncXE(nullptr, nullptr, wrongPassword.constData());
                }).contains(QStringLiteral("ORA-01017")));
    EXPECT_FALSE(failureOf([&] { module->DBSyncXE(nullptr, nullptr, nullptr); }).isEmpty());
    EXPECT_FALSE(failureOf([&] { module->SetEmpresa(1); }).isEmpty()) << "no connection data";
    // A later DBSyncXE may try again.
    const QByteArray good = connectionText(fixture.path(), FixtureDb::password());
    EXPECT_EQ(failureOf([&] { module->DBSyncXE(nullptr, nullptr, good.constData()); }), QString());
    EXPECT_EQ(failureOf([&] { module->SetEmpresa(7.0); }), QString());
    module->LibExit();
}

// Switches servers with no LibExit in between; the company call afterwards shows that the new
// connection is usable.
TEST_F(ModuleExportsTest, ReconnectToASecondServer)
{
    FixtureDb second;
    const QByteArray first = connectionText(fixture.path(), FixtureDb::password());
    const QByteArray other = connectionText(second.path(), FixtureDb::password(), QStringLiteral("5"));
    module->DBSyncXE(nullptr, nullptr, first.constData());
    module->SetEmpresa(7);
    EXPECT_EQ(failureOf([&] { module->DBSyncXE(nullptr, nullptr, other.constData()); }), QString());
    EXPECT_EQ(failureOf([&] { module->SetEmpresa(3); }), QString());
    module->LibExit();
}

TEST_F(ModuleExportsTest, LoadsAgainAfterUnload)
{
    const QByteArray text = connectionText(fixture.path(), FixtureDb::password());
    // Round 0 uses the module SetUp loaded; round 1 loads it again after the unload, so anything
    // left over from the first load would surface there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 0)
            module = std::make_unique<ModuleLibrary>(QStringLiteral(R101_MODULE_PATH));
        EXPECT_EQ(failureOf([&] { module->DBSyncXE(nullptr, nullptr, text.constData()); }), QString());
        module->LibExit();
        module->unload();
    }
}

} // namespace
