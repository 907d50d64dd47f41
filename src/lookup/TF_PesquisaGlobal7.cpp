/*
 * Runs a caller's query in a modal grid and hands back one value of the accepted row. Open wraps
 * the query between marker lines, opens it, sets up the search panel and waits in exec. Searches
 * and title clicks then rewrite their own part of the statement held in query and reopen the
 * dataset, so a sort keeps the filter and a filter keeps the sort. Each reopen has to be followed
 * by cdsMainAfterOpen, which hides the ROWID column.
 */
#include "lookup/TF_PesquisaGlobal7.h"

#include "report_engine/UserError.h"

#include "lookup/DatasetTableModel.h"
#include "lookup/SearchCondition.h"
#include "lookup/StatementMarkers.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

using lookup::StatementMarkers;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* parent) : LookupDialog(parent)
{
    // The base class's grid under a second name, not another widget.
    DBGrid1 = grid();
    resize(506, 360);

    Panel1->setFixedHeight(54);
    ComboBox1->setGeometry(2, 8, 145, 21);
    ComboBox2->setGeometry(152, 8, 81, 21);
    Word_Search->setGeometry(237, 7, 196, 21);
    RadioMaiuscula->move(435, 4);
    RadioMinuscula->move(435, 20);
    RadioIdentico->move(435, 36);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioMinuscula);
    setTabOrder(RadioMinuscula, RadioIdentico);
    setTabOrder(RadioIdentico, DBGrid1);
    Word_Search->setFocus();

    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([this, column] { DBGrid1TitleClick(column); }); });
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    // The dataset is closed again whichever way the call ends.
    struct CloseOnExit {
        TF_PesquisaGlobal7& dialog;
        ~CloseOnExit() { dialog.closeDataset(); }
    } closeOnExit{*this};

    closeDataset();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), StatementMarkers::whereMarker(),
                      StatementMarkers::orderByMarker()};
    // The name is trimmed and then quoted as a single identifier, so OrderField can name one
    // column but not a list of them.
    if (!OrderField.isEmpty())
        lines.append(StatementMarkers::orderByLine(lookup::SearchCondition::trimControl(OrderField)));
    query.setSql(lines);
    reopen();
    cdsMainAfterOpen();

    const bool wordSearch = Style == pgWordSearch;
    B_Localiza->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        ComboBox1->addItems(cdsMain.fieldNames());
        int rowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        // DefaultField counts the query's columns from 1 with ROWID included, so the entry is
        // chosen before ROWID is removed. With ROWID, CODE, NAME and DefaultField 2, CODE is
        // chosen and stays current after the removal.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return {};
    // ResultField counts from 1, so 0 gives column -1 and ends in the error below.
    const int column = ResultField - 1;
    if (column < 0 || column >= cdsMain.fieldCount())
        throw report::UserError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(column));
    // The return value is built before closeOnExit is destroyed, so the dataset is still open
    // while the field is read.
    return cdsMain.field(column).value();
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    QStringList lines = query.lines();
    StatementMarkers::replaceWhere(lines, whereLine());
    query.setSql(lines);
    reopen();
    cdsMainAfterOpen();
    // Comes last because it throws SearchStopped when two or more rows remain, and steps after it
    // would be skipped.
    applySingleMatchRule();
}

void TF_PesquisaGlobal7::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal7::gridDoubleClicked()
{
    DBGrid1DblClick();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    const QString fieldName = model()->slotField(column);
    // A grid column with no field behind it has nothing to sort by.
    if (fieldName.isEmpty())
        return;
    QStringList lines = query.lines();
    StatementMarkers::replaceOrderBy(lines, fieldName);
    query.setSql(lines);
    reopen();
    cdsMainAfterOpen();
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    // Sets every column both ways, so a column hidden for an earlier query is shown again when it
    // now holds another field.
    for (int column = 0; column < model()->columnCount(); ++column)
        DBGrid1->setColumnHidden(column, model()->slotField(column).toUpper() == QLatin1String("ROWID"));
}

void TF_PesquisaGlobal7::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

} // namespace lookup
