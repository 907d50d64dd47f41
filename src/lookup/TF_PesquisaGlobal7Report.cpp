/*
 * Shows a caller's query in a searchable modal window and returns one column of the chosen rows as
 * strings. Open works from parametrosPesquisa and ResultField: it opens the statement, binds the
 * fields to the grid's fixed slots and runs the dialog, whose show starts a first search. Each
 * search rebuilds the statement from parametrosPesquisa, so those settings must last until the
 * window closes; they are cleared afterwards, ready for the next call. With multiple selection the
 * choice lives in the dataset's SEL field, which Open reads row by row after the accept.
 */
#include "lookup/TF_PesquisaGlobal7Report.h"

#include "db/Field.h"
#include "forms/MessageBox.h"
#include "forms/SuiteStyle.h"
#include "lookup/DatasetTableModel.h"
#include "lookup/StatementMarkers.h"
#include "report_engine/UserError.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

using lookup::StatementMarkers;

namespace {

// The flag field that a multiple-selection query has to supply: 1 means the row is chosen. Field
// names are compared with it in capitals.
const QString selField = QStringLiteral("SEL");

enum class Mark { All, None, Inverted };

// The pictures of the marking buttons: a check box ticked, empty or half.
QIcon markIcon(Mark mark)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(Qt::white);
    // The half-pixel offsets put the one-pixel pen on pixel centres, which keeps the box's edges
    // sharp under antialiasing.
    painter.drawRect(QRectF(1.5, 1.5, 12, 12));
    QPen tick(QColor(0, 128, 0), 2);
    painter.setPen(tick);
    switch (mark) {
    case Mark::All:
        painter.drawPolyline(QPolygonF{{4, 8}, {7, 11}, {12, 4}});
        break;
    case Mark::None:
        break;
    case Mark::Inverted:
        // Without a pen only the fill is drawn: the triangle below the diagonal, which gives the
        // half-filled box.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 128));
        painter.drawPolygon(QPolygonF{{3, 12}, {12, 3}, {12, 12}});
        break;
    }
    return QIcon(pixmap);
}

// Buttons are 28 wide, so left positions 3, 31 and 59 put them edge to edge.
QToolButton* markButton(QWidget* parent, const char* name, Mark mark, const QString& hint, int left)
{
    return forms::SuiteStyle::speedButton(parent, name, QString(), hint, markIcon(mark), QRect(left, -1, 28, 27),
                                          Qt::ToolButtonIconOnly);
}

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* parent) : LookupDialog(parent)
{
    cxGrid1 = grid();
    resize(526, 380);

    Panel1->setFixedHeight(57);
    Panel3 = new QWidget(Panel1);
    Panel3->setFixedWidth(87);
    // setParent moves a widget to (0, 0) of its new parent, so the radio buttons are placed only
    // after this loop. The same holds for the search controls moved to Panel5 further down.
    for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        radio->setParent(Panel3);
    RadioMaiuscula->move(8, 4);
    RadioMinuscula->move(8, 20);
    RadioIdentico->move(8, 36);

    Panel4 = new QWidget(Panel1);
    Panel5 = new QWidget(Panel4);
    Panel5->setFixedHeight(35);
    for (QWidget* control :
         {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(Word_Search)})
        control->setParent(Panel5);
    ComboBox1->setGeometry(2, 8, 145, 21);
    ComboBox2->setGeometry(152, 8, 81, 21);
    Word_Search->setGeometry(237, 7, 196, 21);

    pnlAtivo = new QWidget(Panel4);
    pnlAtivo->setFixedHeight(22);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->move(15, 0);
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->move(152, 0);

    auto* panel4Layout = new QVBoxLayout(Panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    panel4Layout->setSpacing(0);
    panel4Layout->addWidget(Panel5);
    panel4Layout->addWidget(pnlAtivo);
    panel4Layout->addStretch();
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->setSpacing(0);
    panel1Layout->addWidget(Panel4, 1);
    panel1Layout->addWidget(Panel3);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setFixedHeight(25);
    b_SelecionarTodos =
        markButton(pnlMultiplasSelecao, "b_SelecionarTodos", Mark::All, QStringLiteral("Selecionar Todos"), 3);
    b_DesmarcarTodos =
        markButton(pnlMultiplasSelecao, "b_DesmarcarTodos", Mark::None, QStringLiteral("Desmarcar Todos"), 31);
    b_InverterSelecao =
        markButton(pnlMultiplasSelecao, "b_InverterSelecao", Mark::Inverted, QStringLiteral("Inverter Seleção"), 59);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(pnlMultiplasSelecao);

    // The grid has a fixed set of column slots; a query's fields are bound to them on each call,
    // and the slots left over are hidden.
    model()->setSlots(columnSlots);
    model()->setCheckSlot(grdColunSelecionado);
    // A view does not take ownership of its delegate, so the grid is given as its parent and
    // deletes it.
    cxGrid1->setItemDelegate(
        new lookup::RowColourDelegate([this](int row) { return cxGrid1DBTableView1CustomDrawCell(row); }, cxGrid1));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The active flag is not shown as a column; cxGrid1DBTableView1CustomDrawCell reads this slot
    // to pick the row's text colour.
    cxGrid1->setColumnHidden(grdAtivo, true);
    QPalette gridPalette = cxGrid1->palette();
    // The same blue that cxGrid1DBTableView1CustomDrawCell returns for the current row; change
    // both together.
    gridPalette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    gridPalette.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(gridPalette);
    // The highlight is drawn for the row the indicator shows: both move together.
    connect(model(), &QAbstractItemModel::headerDataChanged, cxGrid1->viewport(), [this](Qt::Orientation orientation) {
        if (orientation == Qt::Vertical)
            cxGrid1->viewport()->update();
    });

    setTabOrder(RadioMaiuscula, RadioMinuscula);
    setTabOrder(RadioMinuscula, RadioIdentico);
    setTabOrder(RadioIdentico, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, chkAtivos);
    setTabOrder(chkAtivos, chkInativos);
    setTabOrder(chkInativos, cxGrid1);

    // Connected after the initial setChecked above, so building the window starts no search. The
    // toggled signal also fires when code changes a box, as FormShow does. guarded ends a
    // SearchStopped quietly.
    connect(chkAtivos, &QCheckBox::toggled, this, [this] { guarded([this] { chkAtivosClick(); }); });
    connect(chkInativos, &QCheckBox::toggled, this, [this] { guarded([this] { chkInativosClick(); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { guarded([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { guarded([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { guarded([this] { b_InverterSelecaoClick(); }); });

    FormCreate();
}

void TF_PesquisaGlobal7Report::FormCreate()
{
    LimparParametros();
}

void TF_PesquisaGlobal7Report::LimparParametros()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal7Report::MontarSQL()
{
    // Starts again from the bare statement, with nothing after either marker, so conditions added
    // by an earlier search are gone. The alias T names the caller's query as a derived table.
    query.setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                  StatementMarkers::whereMarker(), StatementMarkers::orderByMarker()});
    reopen();
}

// Returns null when the window is not accepted or anything throws. An accepted multiple selection
// with several rows and none marked gives an empty list instead, so callers can tell the two
// apart.
std::unique_ptr<QStringList> TF_PesquisaGlobal7Report::Open()
{
    try {
        const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        cxGrid1->setColumnHidden(grdColunSelecionado, !multi);

        // With no active field named, the word ATIVO found in the query's text, in any case, turns
        // the active/inactive filter on.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty()
            && parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        model()->clearBindings();
        const QString activeField = parametrosPesquisa.nomeCampoAtivo;
        // Set before exec, because the search started by FormShow checks whether this panel is
        // hidden to decide on the filter.
        pnlAtivo->setVisible(!activeField.isEmpty());
        if (!activeField.isEmpty())
            model()->bindSlot(grdAtivo, activeField);

        // The dataset has to be open before bindColumns, which reads its field names.
        MontarSQL();
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        bindColumns();

        Tag = 1;
        if (exec() != QDialog::Accepted) {
            closeDataset();
            return nullptr;
        }

        auto result = std::make_unique<QStringList>();
        // ResultField counts from 0 here. With multiple selection the first field is the mark
        // column, so it is stepped over: ResultField 0 reads field 1, otherwise field 0.
        const int column = multi ? ResultField + 1 : ResultField;
        if (column < 0 || column >= cdsMain.fieldCount())
            throw report::UserError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(column));
        if (!multi) {
            // Single selection reads the dataset's current row, so nothing may move the cursor
            // between the accept and this line.
            result->append(cdsMain.field(column).asString());
        } else if (cdsMain.recordCount() == 1) {
            // A lone row is returned whether or not it is marked.
            cdsMain.first();
            result->append(cdsMain.field(column).asString());
        } else {
            // The field is looked up once; its value follows the cursor as the loop moves from row
            // to row.
            db::Field& sel = cdsMain.fieldByName(selField);
            for (cdsMain.first(); !cdsMain.eof(); cdsMain.next())
                if (sel.asInteger() == 1)
                    result->append(cdsMain.field(column).asString());
        }
        LimparParametros();
        closeDataset();
        return result;
    } catch (...) {
        // The caller only learns that nothing was chosen.
        LimparParametros();
        closeDataset();
        return nullptr;
    }
}

// Binds the grid's column slots to the fields, fills the column list and
// decides visibility and widths.
void TF_PesquisaGlobal7Report::bindColumns()
{
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    const QString activeField = parametrosPesquisa.nomeCampoAtivo;
    const QStringList names = cdsMain.fieldNames();
    ComboBox1->clear();
    ComboBox1->addItems(names);

    int activeEntry = -1;
    int selEntry = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString upper = names.at(i).toUpper();
        // Only the field's name is put in capitals, so nomeCampoAtivo has to be in capitals to
        // match.
        if (upper == activeField)
            activeEntry = i;
        if (multi && upper == selField)
            selEntry = i;
        // With multiple selection the first field, the mark, takes slot 0; otherwise slot 0 stays
        // free and the first field starts at slot 1.
        const int slot = multi ? i : i + 1;
        // Nine data slots; only the active flag may land on its own slot.
        if (slot >= columnSlots || (slot == grdAtivo && i != activeEntry))
            throw report::UserError(QStringLiteral("A consulta tem mais colunas do que a grade pode mostrar."));
        model()->bindSlot(slot, names.at(i));
    }

    if (activeEntry >= 0) {
        ComboBox1->removeItem(activeEntry);
        // Removing the active entry moves later entries up by one: with the active field at 1 and
        // SEL at 3, SEL is now at 2.
        if (selEntry > activeEntry)
            --selEntry;
    }
    // Counted after the active field has left the list but while SEL is still in it, hence the n -
    // 1. Fields SEL, A, B, ATIVO give n = 3 and lastShown = 2: slots 1 and 2 show A and B, and
    // slot 3, holding ATIVO, is hidden.
    const int n = ComboBox1->count();
    const int lastShown = multi ? n - 1 : n;
    for (int slot = 1; slot < grdAtivo; ++slot)
        cxGrid1->setColumnHidden(slot, slot > lastShown);

    if (multi)
        model()->setSlotCaption(grdColunSelecionado, QString());

    // Three columns or fewer share the grid's width; more are fitted to
    // their content once the rows are in.
    QHeaderView* header = cxGrid1->horizontalHeader();
    header->setSectionResizeMode(n <= 3 ? QHeaderView::Stretch : QHeaderView::Interactive);
    // Set after the mode for all sections, which would otherwise override it: the mark column
    // keeps its 41 pixels while the others stretch.
    header->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
    header->resizeSection(grdColunSelecionado, 41);

    if (selEntry >= 0)
        ComboBox1->removeItem(selEntry);
    // DefaultField counts from 1 in the list as it now stands, without the active field and SEL.
    // Text that is not a number converts to 0 and gives index -1, which leaves no entry selected.
    ComboBox1->setCurrentIndex(parametrosPesquisa.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);
}

void TF_PesquisaGlobal7Report::FormShow()
{
    vAtualizandoCheck = false;
    // Ativos is switched on before Inativos is switched off. Each change fires a search, and in
    // the other order both boxes could be off for a moment, which brings up the message in
    // B_LocalizaClick.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    // Comes after the focus is set, because the search ends in SearchStopped when it finds two or
    // more rows. A single row does not close the window here: an accept during the show is
    // dropped.
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::closing(int result)
{
    // After an accept the settings are kept for now; Open clears them once it has collected the
    // result.
    if (result != QDialog::Accepted)
        LimparParametros();
}

void TF_PesquisaGlobal7Report::gridDoubleClicked()
{
    cxGrid1DBTableView1DblClick();
}

void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window is not yet on screen.
    const bool activePanel = !pnlAtivo->isHidden();
    if (activePanel && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        forms::MessageBox::show(this, QMessageBox::Information, QStringLiteral("Informação"),
                                QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    // Needed before each search: the condition appended below lies after the ORDER BY marker,
    // where replaceWhere does not remove it, so conditions would pile up on the old statement.
    MontarSQL();
    QStringList lines = query.lines();
    StatementMarkers::replaceWhere(lines, whereLine());
    if (activePanel) {
        const QString field = parametrosPesquisa.nomeCampoAtivo;
        // Appended after the ORDER BY marker, this still continues the WHERE line, since the
        // marker is only an SQL comment and no ORDER BY line follows it here. With both boxes
        // ticked no condition is needed, and an empty line is added.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            lines.append(QStringLiteral(" AND ") + field + QStringLiteral(" = 1 "));
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            lines.append(QStringLiteral(" AND ") + field + QStringLiteral(" = 0 "));
        else
            lines.append(QString());
    }
    query.setSql(lines);
    reopen();
    if (!cdsMain.isEmpty() && !vAtualizandoCheck)
        applySingleMatchRule();
}

void TF_PesquisaGlobal7Report::checkBoxClicked()
{
    // Searches started by a check box never accept a single row.
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    } updating(vAtualizandoCheck);
    // The flag is reset by the destructor, so it is cleared even when the search throws.
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    checkBoxClicked();
}

void TF_PesquisaGlobal7Report::chkInativosClick()
{
    checkBoxClicked();
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    // The row is marked first because Open collects marked rows: the double-clicked row is
    // returned along with those marked before.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        cdsMain.edit();
        cdsMain.fieldByName(selField).setAsInteger(1);
        cdsMain.post();
        model()->rowChanged(cdsMain.recNo());
    }
    B_OKClick();
}

// Passes each row's old mark to newMark and stores what it returns. This walks the dataset's own
// cursor, so the user's row is bookmarked first, and the cursor and the grid are brought back to
// it at the end.
void TF_PesquisaGlobal7Report::markRows(const std::function<int(int)>& newMark)
{
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    const db::Bookmark mark = cdsMain.bookmark();
    db::Field& sel = cdsMain.fieldByName(selField);
    for (int row = 0; row < model()->rowCount(); ++row) {
        cdsMain.gotoBookmark(row);
        cdsMain.edit();
        sel.setAsInteger(newMark(sel.asInteger()));
        cdsMain.post();
        // The marks are written straight to the dataset, so the model has to be told which row to
        // repaint.
        model()->rowChanged(row);
    }
    cdsMain.gotoBookmark(mark);
    cdsMain.freeBookmark(mark);
    syncGridToDataset();
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick()
{
    markRows([](int) { return 1; });
}

void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick()
{
    markRows([](int) { return 0; });
}

void TF_PesquisaGlobal7Report::b_InverterSelecaoClick()
{
    // Any value other than 0 counts as marked and becomes 0.
    markRows([](int old) { return old == 0 ? 1 : 0; });
}

TF_PesquisaGlobal7Report::CellColours TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(int row) const
{
    const QColor background = cxGrid1->palette().color(QPalette::Base);
    // The dataset's current row, the one the row indicator points at.
    if (cdsMain.active() && cdsMain.recNo() == row)
        return {Qt::white, QColor(10, 36, 106)};
    if (model()->displayText(row, grdAtivo) == QLatin1String("1"))
        return {Qt::black, background};
    // Rows whose flag is not 1 are red, but only when the query has an active field; without one
    // the panel is hidden and the text stays black.
    return {pnlAtivo->isHidden() ? QColor(Qt::black) : QColor(Qt::red), background};
}

void TF_PesquisaGlobal7Report::DBGrid1DblClick()
{
    B_OKClick();
}

} // namespace lookup
