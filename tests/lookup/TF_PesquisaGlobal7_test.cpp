/*
 * Drives the lookup dialog through its real widgets and checks the rows shown, the SQL lines built
 * and the value returned. Each test hands whileModal a lambda and then calls Open, which blocks:
 * the lambda types, clicks and notes state in local variables while the dialog is up, and the
 * assertions after Open read them. A search that finds exactly one row accepts it and ends the
 * dialog, so such a search comes last in its lambda; otherwise the lambda has to close the dialog.
 * Open counts columns from 1, the grid model counts rows and columns from 0.
 */
#include "lookup/TF_PesquisaGlobal7.h"

#include "LookupFixture.h"
#include "lookup/StatementMarkers.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The tests rely on this column order: Open's positions 1, 2 and 3 mean CODIGO, NOME and CIDADE,
// which cell() and clickTitle() reach as 0, 1 and 2.
const QString pessoas = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM LK_PESSOA");

// GoogleTest builds a new fixture, and with it a new dialog, for each test. Within one test
// successive Open calls reuse the dialog, so search text carries over.
class PesquisaGlobal7Test : public test::LookupFixture {
protected:
    PesquisaGlobal7Test() { dialog.setConnection(&connection); }

    // Types `text` into the search box and presses Enter there.
    void search(const QString& text)
    {
        dialog.Word_Search->setFocus();
        // Selecting everything lets the typed keys replace what an earlier search left.
        dialog.Word_Search->selectAll();
        // keyClicks sends no key for an empty string and would leave the old text in place, hence
        // clear().
        if (text.isEmpty())
            dialog.Word_Search->clear();
        else
            QTest::keyClicks(dialog.Word_Search, text);
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    }

    int rows() const { return dialog.DBGrid1->model()->rowCount(); }
    QString cell(int row, int column) const { return dialog.DBGrid1->model()->index(row, column).data().toString(); }
    QStringList whereLines() const { return linesStartingWith(QStringLiteral("WHERE ")); }
    QStringList orderByLines() const { return linesStartingWith(QStringLiteral("ORDER BY ")); }
    QStringList linesStartingWith(const QString& start) const
    {
        // Collects all matches, so comparing with a one-element list also proves that no older
        // WHERE or ORDER BY line was left behind.
        QStringList found;
        for (const QString& line : dialog.query.lines())
            if (line.startsWith(start))
                found.append(line);
        return found;
    }
    void clickTitle(int column)
    {
        QHeaderView* header = dialog.DBGrid1->horizontalHeader();
        // Five pixels past the section's left edge and halfway down keeps the press inside the
        // title, off the border where it could start a column resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    lookup::TF_PesquisaGlobal7 dialog;
};

// The typed o'bri becomes O''BRI: letters in upper case, the apostrophe doubled so that it stays
// inside the literal. One row matches, so the search itself closes the dialog and Open returns
// position 1, CODIGO 4.
TEST_F(PesquisaGlobal7Test, ApostropheInTheSearchTextMatchesAndAcceptsTheSingleRow)
{
    whileModal(dialog, [&] { search(QStringLiteral("o'bri")); });
    const QVariant result = dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QString());
    EXPECT_EQ(result.toInt(), 4);
    EXPECT_EQ(whereLines(), QStringList{"WHERE Upper(\"NOME\") LIKE '%O''BRI%' "});
    // The result set is already closed when Open returns, so the value has to be read before that.
    EXPECT_FALSE(dialog.cdsMain.active());
}

// No rows and two rows both leave the dialog open, so the lambda can search twice and must cancel
// at the end. The lone apostrophe is searched as '%''%'.
TEST_F(PesquisaGlobal7Test, QuotesInTheSearchTextNeverBreakOutOfTheLiteral)
{
    int injected = -1;
    int apostrophes = -1;
    QString firstName;
    whileModal(dialog, [&] {
        search(QStringLiteral("x' OR '1'='1"));
        injected = rows();
        search(QStringLiteral("'"));
        apostrophes = rows();
        // recNo() counts from 0 like the model, so it serves directly as a row index.
        firstName = cell(dialog.cdsMain.recNo(), 1);
        dialog.B_Cancela->click();
    });
    EXPECT_TRUE(dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QString()).isNull());
    EXPECT_EQ(injected, 0);
    EXPECT_EQ(apostrophes, 2);
    EXPECT_EQ(firstName, QStringLiteral("Carla D'Ávila"));
}

struct ColumnCase {
    const char* name;
    const char* sql;
    bool crowded; // the rows need more than the dialog's width
};

class PesquisaGlobal7Columns : public PesquisaGlobal7Test, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(PesquisaGlobal7Columns, FitTheirContentWithinTheDialog)
{
    const ColumnCase c = GetParam();
    int cut = -1;
    whileModal(dialog, [&] {
        cut = cutColumns(*dialog.DBGrid1);
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-columns-%1.png").arg(QString::fromUtf8(c.name)));
        dialog.B_Cancela->click();
    });
    dialog.Open(QString::fromUtf8(c.sql), 1, 2, 3, lookup::pgWordSearch, QString());
    if (c.crowded)
        EXPECT_GT(cut, 0) << "the widest column gives way";
    else
        EXPECT_EQ(cut, 0) << "nothing is cut while there is room";
}

// Both queries return the same three columns and differ in the length of DESCRICAO: a name with a
// short suffix, or five parts strung together from NOME and CIDADE. The case name ends up in the
// test name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Queries, PesquisaGlobal7Columns,
    ::testing::Values(ColumnCase{"roomy",
                                 "SELECT CODIGO AS ID_LINHA_PRODUCAO, NOME || ' - Abate Bovino' AS DESCRICAO, CIDADE "
                                 "FROM LK_PESSOA",
                                 false},
                      ColumnCase{
                          "crowded",
                          "SELECT CODIGO AS ID_LINHA_PRODUCAO, NOME || ' - ' || CIDADE || ' - ' || NOME || ' - ' "
                          "|| CIDADE || ' - ' || NOME AS DESCRICAO, CIDADE FROM LK_PESSOA",
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

// "es" is searched as ES, which NUNES and ALVES contain. Neither two matches nor none ends the
// dialog, so both searches fit in one lambda.
TEST_F(PesquisaGlobal7Test, SeveralMatchesKeepTheDialogOpenOnTheFirstRow)
{
    int found = 0;
    int current = -1;
    QWidget* focusAfterMany = nullptr;
    QWidget* focusAfterNone = nullptr;
    int none = -1;
    whileModal(dialog, [&] {
        search(QStringLiteral("es"));
        found = rows();
        current = dialog.cdsMain.recNo();
        // Noted before the next search, because search() moves the focus back to the text box.
        focusAfterMany = QApplication::focusWidget();
        search(QStringLiteral("zzz"));
        none = rows();
        focusAfterNone = QApplication::focusWidget();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QString()).isNull());
    EXPECT_EQ(found, 2); // Fábio Nunes, Heitor Alves
    EXPECT_EQ(current, 0);
    // The grid takes the focus even though the search stopped there: Down and
    // Enter then pick a row from the keyboard.
    EXPECT_EQ(focusAfterMany, dialog.DBGrid1);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(focusAfterNone, dialog.DBGrid1);
}

// The statement may hold one WHERE and one ORDER BY line at a time. A new search replaces the
// first; a title click replaces the second and leaves the first alone.
TEST_F(PesquisaGlobal7Test, SearchesReplaceTheWhereLineAndTitleClicksKeepIt)
{
    QStringList afterTwoSearches;
    QStringList orderAfterFirstClick;
    QStringList whereAfterClicks;
    QStringList orderAfterSecondClick;
    QStringList namesSorted;
    int rowsAfterClicks = 0;
    whileModal(dialog, [&] {
        dialog.ComboBox1->setCurrentIndex(2); // CIDADE
        search(QStringLiteral("sa"));
        dialog.ComboBox1->setCurrentIndex(1); // NOME
        dialog.Word_Search->clear();
        // Empty text disables the find button, yet F3 in the grid still searches.
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        dialog.DBGrid1->setFocus();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_F3); // empty search text: every non-null name
        EXPECT_EQ(rows(), 10);
        search(QStringLiteral("o"));
        afterTwoSearches = whereLines();
        clickTitle(1);
        orderAfterFirstClick = orderByLines();
        // Read while the NOME order is in force; the next two clicks sort the grid again.
        for (int row = 0; row < rows(); ++row)
            namesSorted.append(cell(row, 1));
        clickTitle(2);
        clickTitle(0);
        orderAfterSecondClick = orderByLines();
        whereAfterClicks = whereLines();
        rowsAfterClicks = rows();
        dialog.B_Cancela->click();
    });
    dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QStringLiteral("CIDADE"));
    EXPECT_EQ(afterTwoSearches, QStringList{"WHERE Upper(\"NOME\") LIKE '%O%' "});
    EXPECT_EQ(orderAfterFirstClick, QStringList{"ORDER BY \"NOME\""});
    EXPECT_EQ(orderAfterSecondClick, QStringList{"ORDER BY \"CODIGO\""});
    EXPECT_EQ(whereAfterClicks, afterTwoSearches);
    EXPECT_EQ(rowsAfterClicks, namesSorted.size());
    QStringList expected = namesSorted;
    // QString's < compares character codes, not locale order, so the database must order these
    // names the same way.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesSorted, expected);
    // Skips the three lines ahead of the WHERE marker. The rest shows that each clause directly
    // follows its marker and that nothing comes after them.
    EXPECT_EQ(dialog.query.lines().mid(3),
              (QStringList{lookup::StatementMarkers::whereMarker(), "WHERE Upper(\"NOME\") LIKE '%O%' ",
                           lookup::StatementMarkers::orderByMarker(), "ORDER BY \"CODIGO\""}));
}

// Opens the same dialog twice. The first call ends through the single match for Brien; the second
// must find that text still in the box and selected, ready to be typed over.
TEST_F(PesquisaGlobal7Test, OrderFieldSortsTheFirstRowsAndSearchTextSurvivesTheCall)
{
    QString first;
    QString shownText;
    whileModal(dialog, [&] {
        // Taken before the search narrows the rows, so it shows the order Open itself asked for.
        // The blanks around CIDADE in that call must not stop the sort.
        first = cell(0, 2);
        search(QStringLiteral("Brien"));
    });
    dialog.Open(pessoas, 2, 2, 3, lookup::pgWordSearch, QStringLiteral(" CIDADE "));
    EXPECT_EQ(first, QStringLiteral("Belém"));
    whileModal(dialog, [&] {
        shownText = dialog.Word_Search->selectedText();
        dialog.B_Cancela->click();
    });
    dialog.Open(pessoas, 2, 2, 3, lookup::pgWordSearch, QString());
    EXPECT_EQ(shownText, QStringLiteral("Brien"));
}

// "são" becomes SãO, since ã is not ASCII, while the database's Upper turns the stored "São Paulo"
// into SÃO PAULO. The two don't match, so no row is found and the dialog stays open. With
// RadioIdentico "São" is searched as typed, and the single hit returns position 3, CIDADE.
TEST_F(PesquisaGlobal7Test, UpperCaseOptionTouchesOnlyAsciiLetters)
{
    int upperRows = -1;
    QStringList upperWhere;
    whileModal(dialog, [&] {
        dialog.ComboBox1->setCurrentIndex(2);
        dialog.Word_Search->setText(QStringLiteral("são"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        upperRows = rows();
        upperWhere = whereLines();
        dialog.RadioIdentico->setChecked(true);
        dialog.Word_Search->setText(QStringLiteral("São"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // "São Paulo" only: accepted
    });
    const QVariant result = dialog.Open(pessoas, 3, 2, 3, lookup::pgWordSearch, QString());
    EXPECT_EQ(upperWhere, QStringList{"WHERE Upper(\"CIDADE\") LIKE '%SãO%' "});
    EXPECT_EQ(upperRows, 0);
    EXPECT_EQ(result.toString(), QStringLiteral("São Paulo"));
    dialog.RadioMaiuscula->setChecked(true);
}

// ROWID is neither shown nor offered for searching, yet it holds position 1. Search position 3 is
// therefore NOME, and result position 1 returns the hidden ROWID of the row found.
TEST_F(PesquisaGlobal7Test, RowidColumnIsHiddenButCountsInThePositions)
{
    QStringList offered;
    QString preselected;
    bool hidden = false;
    whileModal(dialog, [&] {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            offered.append(dialog.ComboBox1->itemText(i));
        preselected = dialog.ComboBox1->currentText();
        hidden = dialog.DBGrid1->isColumnHidden(0);
        search(QStringLiteral("heitor"));
    });
    const QVariant rowid = dialog.Open(QStringLiteral("SELECT ROWID, CODIGO, NOME FROM LK_PESSOA"), 1, 3, 3,
                                       lookup::pgWordSearch, QString());
    EXPECT_EQ(offered, (QStringList{"CODIGO", "NOME"}));
    EXPECT_EQ(preselected, QStringLiteral("NOME"));
    EXPECT_TRUE(hidden);

    // The ROWID is chosen by the database, so the expected value is queried separately through
    // CODIGO 8, the row that "heitor" finds.
    db::Query expected(&connection);
    expected.setSqlText(QStringLiteral("SELECT ROWID FROM LK_PESSOA WHERE CODIGO = 8"));
    expected.open();
    ASSERT_FALSE(rowid.isNull());
    EXPECT_EQ(rowid.toString(), expected.field(0).asString());
}

TEST_F(PesquisaGlobal7Test, CancelReturnsNullWhateverRowIsCurrent)
{
    using Close = std::function<void(lookup::TF_PesquisaGlobal7&)>;
    const std::vector<std::pair<const char*, Close>> closes{
        {"button", [](lookup::TF_PesquisaGlobal7& d) { d.B_Cancela->click(); }},
        {"Esc",
         [](lookup::TF_PesquisaGlobal7& d) {
             d.DBGrid1->setFocus();
             QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
         }},
        {"window", [](lookup::TF_PesquisaGlobal7& d) { d.close(); }},
    };
    for (const auto& [how, close] : closes) {
        whileModal(dialog, [&] {
            // Moves off the first row, so a null result shows that closing ignores the selection.
            dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(3, 1));
            close(dialog);
        });
        EXPECT_TRUE(dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QString()).isNull()) << how;
    }
}

// Three ways of accepting the row at index 5 must give the same value: position 2, its NOME.
TEST_F(PesquisaGlobal7Test, OkReturnsTheResultColumnOfTheCurrentRow)
{
    using Accept = std::function<void(lookup::TF_PesquisaGlobal7&)>;
    const std::vector<std::pair<const char*, Accept>> accepts{
        {"button", [](lookup::TF_PesquisaGlobal7& d) { d.B_OK->click(); }},
        {"Enter in the grid",
         [](lookup::TF_PesquisaGlobal7& d) {
             d.DBGrid1->setFocus();
             QTest::keyClick(d.DBGrid1, Qt::Key_Return);
         }},
        {"double click",
         [](lookup::TF_PesquisaGlobal7& d) {
             // visualRect answers in viewport coordinates, so the mouse events go to the viewport
             // and not to the view.
             const QRect cell = d.DBGrid1->visualRect(d.DBGrid1->model()->index(5, 1));
             QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const auto& [how, accept] : accepts) {
        whileModal(dialog, [&] {
            dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(5, 1));
            accept(dialog);
        });
        EXPECT_EQ(dialog.Open(pessoas, 2, 2, 3, lookup::pgSingle, QString()).toString(), QStringLiteral("Fábio Nunes"))
            << how;
    }
}

TEST_F(PesquisaGlobal7Test, SingleStyleHasNoSearchPanelAndF3DoesNothing)
{
    bool panelShown = true;
    bool findShown = true;
    QStringList linesAfterF3;
    QStringList linesBefore;
    whileModal(dialog, [&] {
        // Visibility has to be read during the run: isVisible() is false for child widgets once
        // their window has closed, so a later check would prove nothing.
        panelShown = dialog.Panel1->isVisible();
        findShown = dialog.B_Localiza->isVisible();
        linesBefore = dialog.query.lines();
        dialog.DBGrid1->setFocus();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_F3);
        linesAfterF3 = dialog.query.lines();
        dialog.B_Cancela->click();
    });
    dialog.Open(pessoas, 1, 2, 3, lookup::pgSingle, QString());
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(findShown);
    EXPECT_EQ(linesAfterF3, linesBefore);
    EXPECT_EQ(dialog.Tag, 0);
}

// NAO_EXISTE is no column of the query, so the search statement fails. The dialog must survive
// that and stay open until it is cancelled.
TEST_F(PesquisaGlobal7Test, FailingSearchShowsTheErrorAndLeavesAnEmptyGrid)
{
    QString message;
    int rowsAfterError = -1;
    bool stillOpen = false;
    whileModal(dialog, [&] {
        dialog.ComboBox2->setCurrentIndex(3); // "="
        dialog.ComboBox1->addItem(QStringLiteral("NAO_EXISTE"));
        dialog.ComboBox1->setCurrentIndex(dialog.ComboBox1->count() - 1);
        // Has to be set up before the search: the message box blocks inside search(), and the
        // lambda can't go on until the box is closed.
        closeNextMessageBox(&message);
        search(QStringLiteral("1"));
        rowsAfterError = rows();
        stillOpen = dialog.isVisible();
        dialog.B_Cancela->click();
    });
    dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QString());
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(rowsAfterError, 0);
    EXPECT_TRUE(stillOpen);
}

// Only saves a picture and asserts nothing. The text needs more than one match, or the dialog
// would close before the shot.
TEST_F(PesquisaGlobal7Test, Screenshot)
{
    whileModal(dialog, [&] {
        search(QStringLiteral("a"));
        // Runs the event loop for 50 ms, so that pending layout and paint events are handled
        // before the picture is taken.
        QTest::qWait(50);
        saveScreenshot(dialog, QStringLiteral("lookup-pesquisa-global.png"));
        dialog.B_Cancela->click();
    });
    dialog.Open(pessoas, 1, 2, 3, lookup::pgWordSearch, QString());
}

} // namespace
