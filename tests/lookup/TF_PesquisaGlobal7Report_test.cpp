/*
 * Drives the report lookup dialog through keyboard, mouse and buttons, and checks the list it
 * returns, the statement it builds and the way the grid is painted. Each test fills the parameters
 * with `prepare`, queues its actions with `whileModal` and then calls `Open`, which returns once
 * the dialog is closed. What the window shows is therefore read inside the queued lambda and kept
 * in local variables, which are checked afterwards. The people table has ten rows with codes 1 to
 * 10, so row n of the ordered queries holds code n + 1.
 */
#include "lookup/TF_PesquisaGlobal7Report.h"

#include "LookupFixture.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <ostream>

namespace {

// Ten people, none marked, no active flag.
const QString marcaveis = QStringLiteral("SELECT 0 SEL, CODIGO, NOME FROM LK_PESSOA ORDER BY CODIGO");
// The same with the active flag last.
const QString comAtivo = QStringLiteral("SELECT 0 SEL, CODIGO, NOME, ATIVO FROM LK_PESSOA ORDER BY CODIGO");

class PesquisaGlobal7ReportTest : public test::LookupFixture {
protected:
    PesquisaGlobal7ReportTest() { dialog.setConnection(&connection); }

    // Needed before each `Open` that should show rows, because `Open` puts the parameters back to
    // their defaults, including an empty Sql.
    void prepare(const QString& sql, bool multi)
    {
        dialog.parametrosPesquisa.Sql = sql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = multi;
    }

    QAbstractItemModel* model() const { return dialog.cxGrid1->model(); }
    int rows() const { return model()->rowCount(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }

    // Clicks the SEL check box of `row`, as the user does.
    void toggleMark(int row)
    {
        // Space acts on the current cell of the focused grid, so focus and current cell must be
        // set first. The row stays current afterwards, which some tests rely on.
        dialog.cxGrid1->setFocus();
        dialog.cxGrid1->setCurrentIndex(model()->index(row, 0));
        QTest::keyClick(dialog.cxGrid1, Qt::Key_Space);
    }

    // Clicks the check box itself with the mouse.
    void clickMark(int row)
    {
        QTableView* view = dialog.cxGrid1;
        // The style decides where the box lies inside the cell, so it is asked for the rectangle
        // with the option the view would need for a checkable item. The cell's rectangle is in
        // viewport coordinates, hence the click goes to the viewport.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(model()->index(row, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    }

    // One entry per row, read from the check state and not from the text: with only row 1 of three
    // marked the result is 0, 1, 0.
    QStringList marks() const
    {
        QStringList found;
        for (int row = 0; row < rows(); ++row)
            found.append(model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("1")
                                                                                                : QStringLiteral("0"));
        return found;
    }

    lookup::TF_PesquisaGlobal7Report dialog;
};

// Rows 6, 1 and 3 are marked in that order, by key and by mouse, yet their codes 7, 2 and 4 come
// back sorted as the rows lie. Row 5 is ticked twice and drops out.
TEST_F(PesquisaGlobal7ReportTest, ThreeMarkedRowsReturnTheirTextsInDatasetOrder)
{
    prepare(marcaveis, true);
    whileModal(dialog, [&] {
        toggleMark(6);
        clickMark(1);
        clickMark(3);
        clickMark(5);
        clickMark(5); // twice: unmarked again
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (QStringList{"2", "4", "7"}));
}

TEST_F(PesquisaGlobal7ReportTest, ATickByMouseMovesTheKeyboardsRow)
{
    prepare(marcaveis, true);
    int currentAfterTick = -1;
    int currentAfterDown = -1;
    whileModal(dialog, [&] {
        dialog.cxGrid1->setFocus();
        // The current cell starts on row 0. The tick on row 3 must take it along, so that Down
        // leads to row 4 and not to row 1; moving there marks nothing, so only code 4 is returned.
        dialog.cxGrid1->setCurrentIndex(model()->index(0, 1));
        clickMark(3);
        currentAfterTick = dialog.cxGrid1->currentIndex().row();
        QTest::keyClick(dialog.cxGrid1, Qt::Key_Down);
        currentAfterDown = dialog.cxGrid1->currentIndex().row();
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    EXPECT_EQ(currentAfterTick, 3);
    EXPECT_EQ(currentAfterDown, 4);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList{"4"});
}

TEST_F(PesquisaGlobal7ReportTest, ResultFieldPicksTheDataColumn)
{
    prepare(marcaveis, true);
    // Counts the data columns from 0 and leaves out SEL, so 1 is NOME and not CODIGO.
    dialog.ResultField = 1;
    whileModal(dialog, [&] {
        toggleMark(3);
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    dialog.ResultField = 0;
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList{"Daniel O'Brien"});
}

// An accepted dialog without marks gives a list with no entries, whereas a cancelled one gives a
// null pointer. Callers have to test the pointer before they read the list.
TEST_F(PesquisaGlobal7ReportTest, NoMarkedRowGivesAnEmptyListNotNone)
{
    prepare(marcaveis, true);
    whileModal(dialog, [&] { dialog.B_OK->click(); });
    const auto list = dialog.Open();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
}

// Two rules meet here: a result of one row is returned on OK even without a mark, and the search
// made on opening leaves the dialog up although it found just that row.
TEST_F(PesquisaGlobal7ReportTest, TheOnlyRowIsReturnedUnmarkedAndTheFirstSearchNeverCloses)
{
    prepare(QStringLiteral("SELECT 0 SEL, CODIGO, NOME FROM LK_PESSOA WHERE CODIGO = 3"), true);
    bool openAfterShow = false;
    whileModal(dialog, [&] {
        openAfterShow = dialog.isVisible();
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    EXPECT_TRUE(openAfterShow);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList{"3"});
}

TEST_F(PesquisaGlobal7ReportTest, DoubleClickMarksTheRowAndAccepts)
{
    prepare(marcaveis, true);
    whileModal(dialog, [&] {
        toggleMark(8);
        const QRect cell = dialog.cxGrid1->visualRect(model()->index(4, 2));
        // A plain click comes before the double click, as with a real mouse. The double click adds
        // its mark to the one already on row 8, so codes 5 and 9 are returned.
        QTest::mouseClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    const auto list = dialog.Open();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (QStringList{"5", "9"}));
}

TEST_F(PesquisaGlobal7ReportTest, MarkingButtonsWalkEveryRowAndKeepTheCurrentOne)
{
    prepare(marcaveis, true);
    QStringList afterAll;
    QStringList afterInvert;
    QStringList afterNone;
    int currentAfterAll = -1;
    whileModal(dialog, [&] {
        // A row in the middle shows whether the buttons restore the position after walking the
        // rows; `recNo` counts from 0 and must still be 4.
        dialog.cxGrid1->setCurrentIndex(model()->index(4, 1));
        dialog.b_SelecionarTodos->click();
        afterAll = marks();
        currentAfterAll = dialog.cdsMain.recNo();
        dialog.b_DesmarcarTodos->click();
        afterNone = marks();
        // With only the first and last rows marked, inverting swaps both ends against the middle:
        // rows 1 to 8 end up marked, which are codes 2 to 9.
        toggleMark(0);
        toggleMark(9);
        dialog.b_InverterSelecao->click();
        afterInvert = marks();
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    EXPECT_EQ(afterAll, QStringList(10, "1"));
    EXPECT_EQ(currentAfterAll, 4);
    EXPECT_EQ(afterNone, QStringList(10, "0"));
    EXPECT_EQ(afterInvert, (QStringList{"0", "1", "1", "1", "1", "1", "1", "1", "1", "0"}));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (QStringList{"2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(PesquisaGlobal7ReportTest, NewSearchDropsTheMarks)
{
    prepare(marcaveis, true);
    whileModal(dialog, [&] {
        dialog.b_SelecionarTodos->click();
        dialog.cxGrid1->setFocus();
        // F3 runs the search again. The rows are fetched anew with the literal 0 as SEL, so all
        // ten marks are gone and OK returns an empty list.
        QTest::keyClick(dialog.cxGrid1, Qt::Key_F3);
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(PesquisaGlobal7ReportTest, InactiveAloneShowsOnlyInactiveRowsInRed)
{
    prepare(comAtivo, true);
    QStringList names;
    QString lastLine;
    std::vector<lookup::TF_PesquisaGlobal7Report::CellColours> colours;
    int activeRowsFirst = 0;
    whileModal(dialog, [&] {
        activeRowsFirst = rows();
        // The order matters: the inactive box is ticked before the active one is cleared, as
        // clearing the only ticked box brings up a message and is undone.
        dialog.chkInativos->click();
        dialog.chkAtivos->click();
        for (int row = 0; row < rows(); ++row) {
            names.append(cell(row, 2));
            colours.push_back(dialog.cxGrid1DBTableView1CustomDrawCell(row));
        }
        lastLine = dialog.query.lines().last();
        QTest::qWait(50);
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-report-inativos.png"));
        dialog.B_Cancela->click();
    });
    EXPECT_FALSE(dialog.Open());
    EXPECT_EQ(activeRowsFirst, 7);
    EXPECT_EQ(names, (QStringList{"Carla D'Ávila", "Fábio Nunes", "Íris Campos"}));
    EXPECT_EQ(lastLine, QStringLiteral(" AND ATIVO = 0 "));
    ASSERT_EQ(colours.size(), 3u);
    // Row 0 is the current row, and its white on navy wins over the red of an inactive person; the
    // other two rows show the red.
    EXPECT_EQ(colours[0].text, QColor(Qt::white));
    EXPECT_EQ(colours[0].background, QColor(10, 36, 106));
    EXPECT_EQ(colours[1].text, QColor(Qt::red));
    EXPECT_EQ(colours[2].text, QColor(Qt::red));
}

TEST_F(PesquisaGlobal7ReportTest, ActiveRowsAreBlackAndBothBoxesShowEveryRow)
{
    prepare(comAtivo, false);
    std::vector<QColor> texts;
    QString lastLine;
    whileModal(dialog, [&] {
        dialog.chkInativos->click();
        for (int row = 0; row < rows(); ++row)
            texts.push_back(dialog.cxGrid1DBTableView1CustomDrawCell(row).text);
        lastLine = dialog.query.lines().last();
        dialog.B_Cancela->click();
    });
    dialog.Open();
    ASSERT_EQ(texts.size(), 10u);
    const std::vector<int> inactive{2, 5, 8};
    // Starts at 1 because row 0 is current and has the highlight colours. Of the rest, rows 2, 5
    // and 8 are inactive.
    for (int row = 1; row < 10; ++row) {
        const bool red = std::find(inactive.begin(), inactive.end(), row) != inactive.end();
        EXPECT_EQ(texts[row], red ? QColor(Qt::red) : QColor(Qt::black)) << row;
    }
    EXPECT_EQ(lastLine, QString());
}

TEST_F(PesquisaGlobal7ReportTest, NoStateChosenShowsTheMessageAndKeepsTheRows)
{
    prepare(comAtivo, true);
    QString message;
    QString secondMessage;
    QStringList linesBefore;
    QStringList linesAfter;
    int rowsAfter = 0;
    whileModal(dialog, [&] {
        linesBefore = dialog.query.lines();
        // The message box blocks inside the click, so the helper that closes it must be armed
        // beforehand, once for each box expected.
        closeNextMessageBox(&message);
        dialog.chkAtivos->click();
        rowsAfter = rows();
        linesAfter = dialog.query.lines();
        closeNextMessageBox(&secondMessage);
        // The message box had taken the activation; the dialog needs it back for the grid to get
        // the focus and the F3 key.
        QApplication::setActiveWindow(&dialog);
        dialog.cxGrid1->setFocus();
        QTest::keyClick(dialog.cxGrid1, Qt::Key_F3);
        dialog.B_Cancela->click();
    });
    dialog.Open();
    const QString expected = QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    EXPECT_EQ(message, expected);
    EXPECT_EQ(secondMessage, expected);
    // The refused click leaves no trace: the active box is ticked again, the seven active rows
    // stay and the statement is unchanged.
    EXPECT_FALSE(dialog.chkAtivos->isChecked());
    EXPECT_EQ(rowsAfter, 7);
    EXPECT_EQ(linesAfter, linesBefore);
}

// Codes 1 and 2 are active and 3 is not, so the grid goes from two rows to three and then to one.
// A search started by a check box leaves the dialog open at that point, while F3 with the same
// single row accepts it and returns 3.
TEST_F(PesquisaGlobal7ReportTest, CheckBoxSearchNeverAcceptsTheSingleRow)
{
    prepare(QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM LK_PESSOA WHERE CODIGO IN (1, 2, 3)"), false);
    int rowsAfterBoxes = 0;
    bool openAfterBoxes = false;
    whileModal(dialog, [&] {
        dialog.chkInativos->click();
        dialog.chkAtivos->click();
        rowsAfterBoxes = rows();
        openAfterBoxes = dialog.isVisible();
        dialog.cxGrid1->setFocus();
        QTest::keyClick(dialog.cxGrid1, Qt::Key_F3); // a plain search accepts it
    });
    const auto list = dialog.Open();
    EXPECT_EQ(rowsAfterBoxes, 1);
    EXPECT_TRUE(openAfterBoxes);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList{"3"});
}

TEST_F(PesquisaGlobal7ReportTest, DefaultFieldCountsDataColumnsOnly)
{
    prepare(comAtivo, true);
    QStringList offered;
    QString preselected;
    QString mode;
    std::vector<bool> hidden;
    whileModal(dialog, [&] {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            offered.append(dialog.ComboBox1->itemText(i));
        preselected = dialog.ComboBox1->currentText();
        mode = dialog.ComboBox2->currentText();
        for (int column = 0; column < lookup::TF_PesquisaGlobal7Report::columnSlots; ++column)
            hidden.push_back(dialog.cxGrid1->isColumnHidden(column));
        dialog.B_Cancela->click();
    });
    dialog.Open();
    // SEL and ATIVO are not offered as search fields. The default field 2 counts from 1 over what
    // remains, so it selects NOME.
    EXPECT_EQ(offered, (QStringList{"CODIGO", "NOME"}));
    EXPECT_EQ(preselected, QStringLiteral("NOME"));
    EXPECT_EQ(mode, QStringLiteral("Contendo"));
    // The grid has eleven column slots. SEL, CODIGO and NOME are shown; ATIVO is fetched for the
    // colours but hidden like the unused slots.
    EXPECT_EQ(hidden, (std::vector<bool>{false, false, false, true, true, true, true, true, true, true, true}));
}

struct WidthCase {
    bool multi;
    int dataColumns;
    bool automatic;
};

void PrintTo(const WidthCase& c, std::ostream* out)
{
    *out << (c.multi ? "multi-select, " : "single-select, ") << c.dataColumns << " data columns";
}

// The base fixture is not parameterised, so the parameter comes in through the interface class,
// and the helpers and dialog are inherited unchanged.
class AutomaticWidthTest : public PesquisaGlobal7ReportTest, public ::testing::WithParamInterface<WidthCase> {};

// Repeats one table column under different aliases, so any number of columns can be asked for:
// true and 2 give `SELECT 0 SEL, NOME C1, NOME C2 FROM LK_PESSOA`.
QString columnsSql(bool multi, int dataColumns)
{
    QStringList columns;
    if (multi)
        columns.append(QStringLiteral("0 SEL"));
    for (int i = 1; i <= dataColumns; ++i)
        columns.append(QStringLiteral("NOME C%1").arg(i));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM LK_PESSOA");
}

TEST_P(AutomaticWidthTest, ThreeColumnsOrFewerShareTheWidth)
{
    const WidthCase c = GetParam();
    prepare(columnsSql(c.multi, c.dataColumns), c.multi);
    QHeaderView::ResizeMode mode = QHeaderView::Custom;
    whileModal(dialog, [&] {
        mode = dialog.cxGrid1->horizontalHeader()->sectionResizeMode(1);
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_EQ(mode == QHeaderView::Stretch, c.automatic);
}

// The limit of three includes the SEL column: multi-select with two data columns still shares the
// width, with three it makes four and does not.
INSTANTIATE_TEST_SUITE_P(Columns, AutomaticWidthTest,
                         ::testing::Values(WidthCase{false, 3, true}, WidthCase{false, 4, false},
                                           WidthCase{true, 2, true}, WidthCase{true, 3, false}));

struct SlotCase {
    bool multi;
    int dataColumns;
    bool withActive;
    bool fits;
};

void PrintTo(const SlotCase& c, std::ostream* out)
{
    *out << (c.multi ? "multi-select, " : "single-select, ") << c.dataColumns << " data columns"
         << (c.withActive ? " and ATIVO" : "");
}

class ColumnSlotTest : public PesquisaGlobal7ReportTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(ColumnSlotTest, MoreColumnsThanSlotsReturnsNone)
{
    const SlotCase c = GetParam();
    QString sql = columnsSql(c.multi, c.dataColumns);
    // The generated query has one FROM, so the flag lands behind the last data column.
    if (c.withActive)
        sql.replace(QStringLiteral(" FROM"), QStringLiteral(", ATIVO FROM"));
    prepare(sql, c.multi);
    bool shown = false;
    whileModal(dialog, [&] {
        shown = true;
        dialog.B_OK->click();
    });
    const auto list = dialog.Open();
    // With too many columns `Open` returns a null pointer before any window appears, so the queued
    // click never runs. The parameters are reset in this case too.
    EXPECT_EQ(bool(list), c.fits);
    EXPECT_EQ(shown, c.fits);
    EXPECT_TRUE(dialog.parametrosPesquisa.Sql.isEmpty());
}

// What counts is the number of data columns, nine at most, and not the total. Single-select with
// nine and ATIVO fits, while ten alone does not, although both make ten columns; nine with SEL and
// ATIVO fill all eleven slots.
INSTANTIATE_TEST_SUITE_P(Slots, ColumnSlotTest,
                         ::testing::Values(SlotCase{true, 9, true, true}, SlotCase{true, 10, false, false},
                                           SlotCase{false, 9, true, true}, SlotCase{false, 10, false, false}));

TEST_F(PesquisaGlobal7ReportTest, CancelReturnsNoneAndResetsTheParameters)
{
    prepare(comAtivo, true);
    // Both values differ from the defaults 2 and 3, so the checks after cancelling can tell a
    // reset from a value that was never touched.
    dialog.parametrosPesquisa.DefaultField = 1;
    dialog.parametrosPesquisa.DefaultOperator = 4;
    whileModal(dialog, [&] { dialog.B_Cancela->click(); });
    EXPECT_FALSE(dialog.Open());
    const lookup::TParametrosPesquisa& p = dialog.parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, lookup::pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);

    // Without a new Sql the statement is empty: no window, no list.
    bool shown = false;
    whileModal(dialog, [&] {
        shown = true;
        dialog.B_OK->click();
    });
    EXPECT_FALSE(dialog.Open());
    EXPECT_FALSE(shown);
}

TEST_F(PesquisaGlobal7ReportTest, ActiveWordInsideAnotherWordStillSwitchesTheFilterOn)
{
    // ATIVO occurs as a column and again inside the literal 'INATIVOS'. The panel appears, and the
    // statement ends with the filter for active rows, the state on opening.
    prepare(QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM LK_PESSOA WHERE NOME <> 'INATIVOS'"), false);
    bool panel = false;
    QString lastLine;
    whileModal(dialog, [&] {
        panel = dialog.pnlAtivo->isVisible();
        lastLine = dialog.query.lines().last();
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_TRUE(panel);
    EXPECT_EQ(lastLine, QStringLiteral(" AND ATIVO = 1 "));
}

TEST_F(PesquisaGlobal7ReportTest, FourColumnsFitTheirContentOnceTheRowsAreIn)
{
    // Four columns are over the limit for sharing the width, and the long alias and the lengthened
    // names need more room than a default column might give.
    prepare(QStringLiteral("SELECT 0 SEL, CODIGO AS ID_LINHA_PRODUCAO, NOME || ' - Abate Bovino' AS DESCRICAO, "
                           "CIDADE FROM LK_PESSOA"),
            true);
    int cut = -1;
    whileModal(dialog, [&] {
        cut = cutColumns(*dialog.cxGrid1);
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-report-columns.png"));
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_EQ(cut, 0);
}

// The navy of the current row, at the right end of the name cell of `row`,
// past its text.
bool highlighted(QTableView& grid, int row)
{
    // The sample point lies 4 pixels from the right edge at half height, where a short name leaves
    // the background bare. Cell and picture coordinates agree only at a device pixel ratio of 1.
    const QImage picture = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, 2));
    return picture.pixelColor(QPoint(cell.right() - 4, cell.center().y())) == QColor(10, 36, 106);
}

TEST_F(PesquisaGlobal7ReportTest, HighlightAndRowIndicatorMoveTogether)
{
    prepare(marcaveis, true);
    QStringList seen;
    whileModal(dialog, [&] {
        QTableView& grid = *dialog.cxGrid1;
        // Lists the rows that carry the arrow (i) or the highlight (h) and skips the rest. If the
        // two drifted apart, the text would read like `2i 4h` instead of `2ih`.
        const auto where = [&] {
            QStringList rowsMarked;
            for (int row = 0; row < rows(); ++row) {
                QString entry = QString::number(row);
                if (model()->headerData(row, Qt::Vertical).toString() == QStringLiteral("\u25B6"))
                    entry += u'i';
                if (highlighted(grid, row))
                    entry += u'h';
                if (entry.size() > 1)
                    rowsMarked << entry;
            }
            return rowsMarked.join(u' ');
        };
        grid.setFocus();
        seen << where();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&grid, Qt::Key_Down);
        seen << where();
        QHeaderView* rowHeader = grid.verticalHeader();
        // The row header has to move the current row just as the arrow keys do, here from row 4
        // back to row 2.
        QTest::mouseClick(rowHeader->viewport(), Qt::LeftButton, {},
                          QPoint(rowHeader->width() / 2, rowHeader->sectionViewportPosition(2) + 5));
        seen << where();
        dialog.b_SelecionarTodos->click();
        seen << where();
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-report-current-row.png"));
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_EQ(seen, (QStringList{"0ih", "4ih", "2ih", "2ih"}));
}

// Dark pixels inside the check box of `row`.
int inkInCheckBox(QTableView& grid, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.rect = grid.visualRect(grid.model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid);
    // Two pixels are cut off each side, so that the frame of the box is not counted as part of the
    // mark.
    const QImage picture = grid.viewport()->grab().toImage().copy(box.adjusted(2, 2, -2, -2));
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 110;
    return ink;
}

TEST_F(PesquisaGlobal7ReportTest, TheCurrentRowsCheckMarkShows)
{
    prepare(marcaveis, true);
    int markedCurrent = -1;
    int unmarkedCurrent = -1;
    int markedOther = -1;
    whileModal(dialog, [&] {
        // Row 4 is toggled last and so becomes the current row, while row 6 keeps its mark as the
        // one to compare with.
        toggleMark(6);
        toggleMark(4);
        ASSERT_EQ(dialog.cdsMain.recNo(), 4);
        markedCurrent = inkInCheckBox(*dialog.cxGrid1, 4);
        markedOther = inkInCheckBox(*dialog.cxGrid1, 6);
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-report-check-marks.png"));
        // Row 4 stays current, so both counts are taken on the same background and differ by the
        // mark alone. A few pixels of tolerance allow for drawing differences.
        toggleMark(4);
        unmarkedCurrent = inkInCheckBox(*dialog.cxGrid1, 4);
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_GT(markedCurrent, unmarkedCurrent + 3) << "a mark on the current row";
    EXPECT_NEAR(markedCurrent, markedOther, 3) << "the same mark as on any other row";
}

// Makes no checks of its own; it saves a picture with marked, inactive and current rows together.
// The short wait lets pending painting finish first.
TEST_F(PesquisaGlobal7ReportTest, Screenshot)
{
    prepare(comAtivo, true);
    whileModal(dialog, [&] {
        dialog.chkInativos->click();
        toggleMark(1);
        toggleMark(4);
        dialog.cxGrid1->setCurrentIndex(model()->index(3, 1));
        QTest::qWait(50);
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-report.png"));
        dialog.B_Cancela->click();
    });
    dialog.Open();
}

} // namespace
