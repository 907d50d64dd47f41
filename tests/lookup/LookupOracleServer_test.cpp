/*
 * Drives both lookup dialogs over a connection with Oracle driver parameters, while a recording
 * server notes each statement and answers it from the fixture's people table. A test hands its
 * user actions to `whileModal` before it calls `Open`, so they run while the dialog is up.
 * Meanwhile it copies the dialog's query text into `held` at chosen moments, and afterwards
 * compares these copies with the texts the server received.
 */
#include "LookupFixture.h"
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "support/RecordingDriver.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using test::DriverEvent;
using test::OracleColumn;
using test::RecordingServer;

namespace {

// The people table as the server describes it.
OracleColumn describe(const QString& name)
{
    // The name is upper-cased before the lookup, so the keys must be upper case. SEL has no
    // precision because it is the literal 0 of a select list.
    static const QHash<QString, OracleColumn> columns = {
        {"SEL", OracleColumn::number("SEL")},           {"CODIGO", OracleColumn::number("CODIGO", 8, 0)},
        {"NOME", OracleColumn::varchar2("NOME", 60)},   {"CIDADE", OracleColumn::varchar2("CIDADE", 60)},
        {"ATIVO", OracleColumn::number("ATIVO", 1, 0)},
    };
    // Non-fatal, since an ASSERT cannot be used in a function that returns a value. An unknown
    // name is reported and still gets a VARCHAR2(4000) description, so the test runs on.
    EXPECT_TRUE(columns.contains(name.toUpper())) << name.toStdString();
    return columns.value(name.toUpper(), OracleColumn::varchar2(name, 4000));
}

// The lookups on a plant's server, played by the recording driver; its
// selects are answered by the fixture's people table, as the server
// describes the columns.
class LookupOracleServer : public test::LookupFixture {
protected:
    LookupOracleServer()
    {
        oracle.setParam(QStringLiteral("DriverID"), QStringLiteral("Ora"));
        oracle.setParam(QStringLiteral("Database"), QStringLiteral("oracle.planta:1521/KALDO"));
        oracle.setParam(QStringLiteral("User_Name"), QStringLiteral("PLANTA"));
        oracle.setParam(QStringLiteral("Password"), QStringLiteral("senha-planta"));
        server.answerWith(
            [this](const DriverEvent& execution) { return test::answerFrom(connection, execution, describe); });
    }

    // Declared before `oracle`, so it is built first and destroyed last: the connection goes away
    // while the server still exists.
    RecordingServer server;
    db::Connection oracle{QStringLiteral("OracleConnection")};
    // The statement texts as the dialog held them each time it ran one.
    QStringList held;
};

// Open, a search and a title click: each statement reaches the server as the
// dialog wrote it, markers and generated lines included.
TEST_F(LookupOracleServer, GlobalLookupStatementsReachTheServerAsWritten)
{
    const QString pessoas = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM LK_PESSOA");
    lookup::TF_PesquisaGlobal7 dialog;
    dialog.setConnection(&oracle);
    int found = -1;
    whileModal(dialog, [&] {
        held.append(dialog.query.text());
        dialog.Word_Search->setFocus();
        // A lone quote must be doubled inside the literal, or the string would end too early and
        // break the statement. Two names in the table hold an apostrophe.
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("'"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        held.append(dialog.query.text());
        found = dialog.DBGrid1->model()->rowCount();
        QHeaderView* header = dialog.DBGrid1->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        held.append(dialog.query.text());
        dialog.B_Cancela->click();
    });
    EXPECT_TRUE(dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QStringLiteral("NOME")).isNull());

    ASSERT_EQ(held.size(), 3);
    EXPECT_EQ(held.first(), QStringLiteral("SELECT * FROM (\n%1\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
                                           "ORDER BY \"NOME\"")
                                .arg(pessoas));
    // Comparing the whole lists also fixes order and number: opening, searching and sorting cost
    // one execution each and nothing else runs.
    EXPECT_EQ(server.executedTexts(), held);
    EXPECT_TRUE(held.at(1).contains(QStringLiteral("/* Clausula WHERE */\nWHERE ")));
    EXPECT_EQ(found, 2) << "Carla D'Ávila and Daniel O'Brien";
    for (const DriverEvent& execution : server.executions())
        EXPECT_TRUE(execution.binds.isEmpty());
}

// The multi-select lookup with its active flag, a NUMBER(1) column: the
// statements as written, the inactive rows in red and the marked codes back.
TEST_F(LookupOracleServer, ReportLookupStatementsAndActiveFlagOverTheServer)
{
    const QString sql = QStringLiteral("SELECT 0 SEL, CODIGO, NOME, ATIVO FROM LK_PESSOA ORDER BY CODIGO");
    lookup::TF_PesquisaGlobal7Report dialog;
    dialog.setConnection(&oracle);
    dialog.parametrosPesquisa.Sql = sql;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    QList<QColor> colours;
    whileModal(dialog, [&] {
        held.append(dialog.query.text());
        dialog.chkInativos->click();
        held.append(dialog.query.text());
        QAbstractItemModel* model = dialog.cxGrid1->model();
        // The current row is painted in its own colours, so it is parked on row 9 and the colour
        // check below stops at row 8.
        dialog.cxGrid1->setCurrentIndex(model->index(9, 1));
        for (int row = 0; row < model->rowCount(); ++row)
            colours.append(dialog.cxGrid1DBTableView1CustomDrawCell(row).text);
        dialog.cxGrid1->setFocus();
        for (const int row : {0, 2}) {
            dialog.cxGrid1->setCurrentIndex(model->index(row, 0));
            QTest::keyClick(dialog.cxGrid1, Qt::Key_Space);
        }
        dialog.B_OK->click();
    });
    const std::unique_ptr<QStringList> chosen = dialog.Open();

    ASSERT_EQ(held.size(), 2);
    EXPECT_TRUE(
        held.first().startsWith(QStringLiteral("SELECT T.*  FROM (\n%1\n) T \n/* Clausula WHERE */\n").arg(sql)))
        << held.first().toStdString();
    const QStringList executed = server.executedTexts();
    ASSERT_FALSE(executed.isEmpty());
    // The server may have run further statements here, but both held texts must be among them, and
    // each executed one must wrap the same inner query.
    for (const QString& text : held)
        EXPECT_TRUE(executed.contains(text)) << text.toStdString();
    for (const QString& text : executed)
        EXPECT_TRUE(text.startsWith(QStringLiteral("SELECT T.*  FROM (\n%1\n) T \n").arg(sql))) << text.toStdString();

    ASSERT_EQ(colours.size(), 10);
    for (int row = 0; row < 9; ++row) {
        // Rows follow CODIGO from 1, so these are the codes 3, 6 and 9; by the same count the
        // marks on rows 0 and 2 come back as 1 and 3.
        const bool inactive = row == 2 || row == 5 || row == 8;
        EXPECT_EQ(colours.at(row), inactive ? QColor(Qt::red) : QColor(Qt::black)) << row;
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (QStringList{"1", "3"}));
}

} // namespace
