/*
 * Checks that dialogs given no connection use the one in the library object behind the global
 * pointer, and that constructing them leaves it closed. The fixture sets up its own library,
 * publishes it through that pointer before each test and withdraws it afterwards.
 */
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"

#include "LookupFixture.h"
#include "session/TGlobal_Library.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Without a connection of their own the dialogs run on the module's main
// connection, which carries the session set-up.
class ModuleConnectionTest : public test::LookupFixture {
protected:
    ModuleConnectionTest()
    {
        library.setRolePasswordSource([] { return test::FixtureDb::rolePassword(); });
        db.fillParams(library.DBXConnection);
        session::Global_Library = &library;
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while `library` still exists and is not left dangling for the next test.
    ~ModuleConnectionTest() override { session::Global_Library = nullptr; }

    session::TGlobal_Library library;
};

TEST_F(ModuleConnectionTest, BothDialogsRunOnGlobalLibraryConnection)
{
    lookup::TF_PesquisaGlobal7 pesquisa;
    whileModal(pesquisa, [&] {
        // Only one person matches, and a search that leaves a single row accepts the dialog by
        // itself, so no button is clicked and code 8 comes back.
        pesquisa.Word_Search->setText(QStringLiteral("Heitor"));
        QTest::keyClick(pesquisa.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(
        pesquisa.Open(QStringLiteral("SELECT CODIGO, NOME FROM LK_PESSOA"), 1, 2, 3, lookup::pgWordSearch, QString())
            .toInt(),
        8);

    lookup::TF_PesquisaGlobal7Report report;
    report.parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME FROM LK_PESSOA WHERE CODIGO = 2");
    whileModal(report, [&] { report.B_OK->click(); });
    const auto list = report.Open();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList{"2"});
    EXPECT_TRUE(library.DBXConnection.isOpen());
}

TEST_F(ModuleConnectionTest, CreatedHiddenWithoutTouchingTheDatabase)
{
    lookup::TF_PesquisaGlobal7 pesquisa;
    lookup::TF_PesquisaGlobal7Report report;
    EXPECT_FALSE(pesquisa.isVisible());
    EXPECT_FALSE(report.isVisible());
    EXPECT_FALSE(library.DBXConnection.isOpen());
}

} // namespace
