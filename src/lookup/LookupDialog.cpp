/*
 * Runs a search window over cdsMain: the grid shows the dataset through DatasetTableModel,
 * whereLine() turns the search controls into a condition, and reopen() loads the rows. The
 * dataset's record and the grid's row follow each other, and a change that already matches goes no
 * further. Clicks, menu actions and handled keys pass through guarded(). OK and Cancela end in
 * done(), which holds back closing while the window is still opening; showEvent() replays a held
 * rejection once the modal loop can take it.
 */
#include "lookup/LookupDialog.h"

#include "forms/ErrorDisplay.h"
#include "forms/SuiteStyle.h"
#include "lookup/DatasetTableModel.h"
#include "lookup/SearchCondition.h"
#include "lookup/SearchStopped.h"
#include "report_engine/UserError.h"
#include "session/TGlobal_Library.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace lookup {

namespace {

// Hourglass for the length of a database step, restored also on failure.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy's destructor would take off one that it had not put
    // on.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Qt reports the main key as Return and the keypad's as Enter.
bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The suite's speed button, in the toolbar's 65 x 26 slot.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption)
{
    QToolButton* button = forms::SuiteStyle::speedButton(parent, name, caption, QString(), QIcon(), QRect(0, 0, 65, 26),
                                                         Qt::ToolButtonTextOnly);
    button->setFixedSize(65, 26);
    return button;
}

QFrame* verticalRule(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setFixedSize(4, 26);
    return rule;
}

void makeWhite(QWidget* widget)
{
    // Without this a plain child widget lets its parent's background show through, whatever its
    // palette says.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}

} // namespace

LookupDialog::LookupDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(forms::SuiteStyle::windowFont());

    grid_ = new QTableView(this);
    model_ = new DatasetTableModel(cdsMain, this);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // No text editor opens. A check box cell still toggles by mouse, because the delegate gets the
    // click before the triggers are weighed.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(true);
    grid_->setAlternatingRowColors(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont titleFont = grid_->horizontalHeader()->font();
    titleFont.setBold(true);
    grid_->horizontalHeader()->setFont(titleFont);
    // Grid to dataset. The comparison with recNo() ends the round trip: when
    // placeGridOnDatasetRow() has set the row from the dataset, both numbers are already equal and
    // nothing moves again.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && cdsMain.active() && current.row() != cdsMain.recNo()) {
            cdsMain.gotoBookmark(current.row());
            model_->currentRowChanged();
        }
    });

    // A tick by mouse moves the dataset's row (the model's setData): the
    // grid's current row follows, so the keyboard goes on from the ticked row.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
        if (orientation == Qt::Vertical)
            placeGridOnDatasetRow();
    });

    // The grid itself receives the keys, but mouse events go to the viewports of a scroll area, so
    // double clicks have to be caught there: on the cells and on the row headers.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    grid_->verticalHeader()->viewport()->installEventFilter(this);

    buildToolbar();
    buildSearchControls();
    buildMenus();
}

// Left to Qt's parent ownership, both would be deleted only in the base class destructor, after
// this class's own members are gone. Deleting a child here also takes it off the parent's list, so
// it is not deleted twice.
LookupDialog::~LookupDialog()
{
    // The grid and its model read cdsMain: they go while it still exists.
    delete grid_;
    delete model_;
}

void LookupDialog::buildToolbar()
{
    Panel_ToolBar = new QWidget(this);
    makeWhite(Panel_ToolBar);
    // The sum of the three strips stacked in it: 5 above, 29 for the buttons, 3 for the rule.
    Panel_ToolBar->setFixedHeight(37);
    auto* column = new QVBoxLayout(Panel_ToolBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    makeWhite(Panel_TopToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    column->addWidget(Panel_TopToolBar);

    ToolBar2 = new QWidget(Panel_ToolBar);
    makeWhite(ToolBar2);
    ToolBar2->setFixedHeight(29);
    auto* buttons = new QHBoxLayout(ToolBar2);
    buttons->setContentsMargins(2, 0, 2, 0);
    buttons->setSpacing(2);
    B_OK = speedButton(ToolBar2, "B_OK", QStringLiteral("&OK"));
    B_Cancela = speedButton(ToolBar2, "B_Cancela", QStringLiteral("&Cancela"));
    ToolButton2 = verticalRule(ToolBar2);
    Panel2 = new QFrame(ToolBar2);
    Panel2->setFixedSize(1, 26);
    B_Localiza = speedButton(ToolBar2, "B_Localiza", QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Disabled until Word_SearchChange() sees text in the search box.
    B_Localiza->setEnabled(false);
    B_Tabela = speedButton(ToolBar2, "B_Tabela", QStringLiteral("&Tabela"));
    B_Tabela->hide();
    for (QWidget* widget :
         {static_cast<QWidget*>(B_OK), static_cast<QWidget*>(B_Cancela), static_cast<QWidget*>(ToolButton2),
          static_cast<QWidget*>(Panel2), static_cast<QWidget*>(B_Localiza), static_cast<QWidget*>(B_Tabela)})
        buttons->addWidget(widget);
    buttons->addStretch();
    column->addWidget(ToolBar2);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);
    column->addWidget(Bevel_Panel);

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded([this] { B_OKClick(); }); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { guarded([this] { B_CancelaClick(); }); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(); }); });
}

void LookupDialog::buildSearchControls()
{
    Panel1 = new QWidget(this);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->addItems(SearchCondition::operators());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->installEventFilter(this);
    // textChanged also fires when code sets the text, so the button's state follows that too.
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });

    // 7 points at 96 dots per inch; pixels keep the captions inside their 83 pixels.
    QFont radioFont;
    radioFont.setFamilies({QString::fromLatin1("Tahoma"), QString::fromLatin1("Liberation Sans")});
    // 7 x 96 / 72 = 9.33, taken as 9.
    radioFont.setPixelSize(9);
    radioFont.setBold(true);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) {
        radio->setFont(radioFont);
        radio->setFixedSize(83, 17);
        // The case options are one tab stop, on the checked one; the arrows move between them.
        radio->setFocusPolicy(Qt::ClickFocus);
        connect(radio, &QRadioButton::toggled, radio,
                [radio](bool checked) { radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
    }
    // Must come after the toggled connections above: their handler gives the checked button its
    // StrongFocus. Checked earlier, it would keep ClickFocus and Tab would find no case option.
    RadioMaiuscula->setChecked(true);
}

void LookupDialog::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setShortcut(Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(Qt::Key_Escape);
    // The menu's shortcuts act wherever the focus is in the window.
    addActions({Pesquisar1, OK1, Cancela1});
    connect(Pesquisar1, &QAction::triggered, this, [this] { guarded([this] { Pesquisar1Click(); }); });
    connect(OK1, &QAction::triggered, this, [this] { guarded([this] { OK1Click(); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { guarded([this] { Cancela1Click(); }); });

    // Enter in the search box is this menu's, caught before the window's OK.
    PopupMenu2 = new QMenu(this);
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setShortcut(Qt::Key_Return);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    connect(Localizar1, &QAction::triggered, this, [this] { guarded([this] { Localizar1Click(); }); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->exec(mapToGlobal(at)); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport does the
    // mapping; mapping from the grid would put the menu off by the size of the headers.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->exec(grid_->viewport()->mapToGlobal(at)); });
    // Replaces the line edit's standard editing menu with PopupMenu2.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->exec(Word_Search->mapToGlobal(at)); });
}

// The pointer is kept as given and read again at each reopen(), so the connection must live as
// long as searches run. A null pointer goes back to Global_Library's connection.
void LookupDialog::setConnection(db::Connection* connection)
{
    connection_ = connection;
}

db::Connection& LookupDialog::connection() const
{
    if (connection_)
        return *connection_;
    // Without a connection of its own the dialog depends on the session's library object; its
    // absence is reported as a UserError instead of dereferencing null.
    if (!session::Global_Library)
        throw report::UserError(QStringLiteral("A conexão Global_Library.DBXConnection não está disponível."));
    return session::Global_Library->DBXConnection;
}

QString LookupDialog::Predicado(const QString& operador, const QString& valor) const
{
    return SearchCondition::predicado(operador, valor);
}

void LookupDialog::B_OKClick()
{
    accept();
}

void LookupDialog::B_CancelaClick()
{
    reject();
}

void LookupDialog::OK1Click()
{
    B_OKClick();
}

void LookupDialog::Cancela1Click()
{
    B_CancelaClick();
}

void LookupDialog::Pesquisar1Click()
{
    B_LocalizaClick();
}

void LookupDialog::Localizar1Click()
{
    // A search that leaves several rows stops silently; the grid still takes
    // the focus, so that Down and Enter pick a row from the keyboard.
    try {
        B_LocalizaClick();
    } catch (const SearchStopped&) {
        grid_->setFocus();
        // Passed on, so that the caller's guarded() still sees the stop.
        throw;
    }
    grid_->setFocus();
}

void LookupDialog::Word_SearchChange()
{
    // Spaces count as text here; only an empty box disables the button.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void LookupDialog::Word_SearchKeyDown(int key)
{
    if (isEnterKey(key))
        B_LocalizaClick();
}

void LookupDialog::DBGrid3D1DblClick()
{
    B_OKClick();
}

void LookupDialog::B_SairClick()
{
    close();
}

void LookupDialog::B_SairClick2()
{
    close();
}

// Closing takes the rows away, so it runs inside the model's reset and views do not ask for rows
// that are gone.
void LookupDialog::closeDataset()
{
    model_->reload([this] { cdsMain.close(); });
}

// Reloads the rows with the connection valid at this moment. If opening throws, reload() still
// ends the model's reset, the cursor is restored, and the steps after it are skipped.
void LookupDialog::reopen()
{
    WaitCursor wait;
    model_->reload([this] {
        cdsMain.close();
        // Set between close and open, while the dataset is not active.
        query.setConnection(&connection());
        cdsMain.open();
    });
    syncGridToDataset();
    // Before the first show the viewport has no final width to share out; showEvent() does the
    // fitting then.
    if (isVisible())
        fitColumnsToContent();
}

// Gives interactive columns the width their content asks for, and when the sum is too wide cuts
// only the widest ones to a common cap. With wishes of 80, 150 and 400 in a room of 500, the cap
// falls from 400 to 270 and the widths become 80, 150 and 270. The cap does not go below 50, so
// with many columns the sum may still exceed the room and the grid scrolls.
void LookupDialog::fitColumnsToContent()
{
    constexpr int narrowest = 50;
    QHeaderView* header = grid_->horizontalHeader();
    const QAbstractItemView* view = grid_; // where the rows' width hint is public
    QMap<int, int> wanted;
    int room = grid_->viewport()->width();
    for (int column = 0; column < header->count(); ++column) {
        if (grid_->isColumnHidden(column))
            continue;
        // Columns of another resize mode keep their size and only reduce the room left for the
        // rest.
        if (header->sectionResizeMode(column) != QHeaderView::Interactive)
            room -= header->sectionSize(column);
        else
            wanted[column] = std::max({narrowest, view->sizeHintForColumn(column), header->sectionSizeHint(column)});
    }
    // With no column to fit, max_element below would return end(), which must not be dereferenced.
    if (wanted.isEmpty())
        return;
    const auto widthAt = [&wanted](int cap) {
        int sum = 0;
        for (const int width : wanted)
            sum += std::min(width, cap);
        return sum;
    };
    int cap = *std::max_element(wanted.begin(), wanted.end());
    while (cap > narrowest && widthAt(cap) > room)
        --cap;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        header->resizeSection(it.key(), std::min(it.value(), cap));
}

QString LookupDialog::whereLine() const
{
    using CaseOption = SearchCondition::CaseOption;
    // Identico is what remains, so it also applies if no button is checked.
    const CaseOption caseOption = RadioMaiuscula->isChecked()   ? CaseOption::Maiusculas
                                  : RadioMinuscula->isChecked() ? CaseOption::Minusculas
                                                                : CaseOption::Identico;
    return SearchCondition::whereLine(ComboBox1->currentText(), caseOption, ComboBox2->currentText(),
                                      Word_Search->text());
}

// Settles a search by its row count. With none the dialog stays open, with one it is accepted at
// once, and with three, say, the first row becomes current and SearchStopped unwinds the rest of
// the action while the user chooses.
void LookupDialog::applySingleMatchRule()
{
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    // The position is set before the count is judged, so both outcomes start from the first
    // record.
    cdsMain.first();
    syncGridToDataset();
    if (cdsMain.recordCount() > 1)
        throw SearchStopped();
    B_OKClick();
}

void LookupDialog::syncGridToDataset()
{
    // Its header signal already calls placeGridOnDatasetRow(), which leaves a matching row alone;
    // the forced call after it selects the row even then.
    model_->currentRowChanged();
    placeGridOnDatasetRow(true);
}

// Dataset to grid. Unless forced, a grid already on the right row is left alone, which keeps the
// signals between the two sides from circling. A closed dataset or a row outside the model changes
// nothing.
void LookupDialog::placeGridOnDatasetRow(bool always)
{
    const int row = cdsMain.active() ? cdsMain.recNo() : -1;
    if (row < 0 || row >= model_->rowCount() || (!always && grid_->currentIndex().row() == row))
        return;
    // Keeps the user's column if there is one, then moves right past hidden columns: with column 0
    // hidden, the start is column 1. The search stops at the last column even if that one is
    // hidden.
    int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    while (column < model_->columnCount() - 1 && grid_->isColumnHidden(column))
        ++column;
    grid_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Tells whether Tab (or Shift+Tab) has no further visible cell to go to. In a grid of 10 rows and
// 4 columns with column 3 hidden, row 9, column 2 is the end forwards. Without a current cell the
// answer is yes, so an empty grid does not hold the focus.
bool LookupDialog::atGridEnd(bool forwards) const
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return true;
    if (current.row() != (forwards ? model_->rowCount() - 1 : 0))
        return false;
    const int step = forwards ? 1 : -1;
    for (int column = current.column() + step; column >= 0 && column < model_->columnCount(); column += step)
        if (!grid_->isColumnHidden(column))
            return false;
    return true;
}

// Qt does not support exceptions leaving a signal or event handler, so what an action throws,
// SearchStopped included, goes to ErrorDisplay::guard here.
void LookupDialog::guarded(const std::function<void()>& action)
{
    forms::ErrorDisplay::guard(this, action);
}

int LookupDialog::exec()
{
    // Marks the time from here to the end of showEvent(), which clears it. A window already
    // visible gets no new show event, so the flag must stay false for it.
    starting_ = !isVisible();
    return QDialog::exec();
}

void LookupDialog::done(int result)
{
    if (showing_ || starting_) {
        // Closing now would hide the window before the modal loop starts, and
        // the loop would then wait on a hidden window.
        if (result != QDialog::Accepted)
            pendingClose_ = result;
        return;
    }
    // Runs before QDialog::done() hides the window and ends the modal loop.
    closing(result);
    QDialog::done(result);
}

void LookupDialog::closing(int)
{
}

void LookupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; FormShow() must not run again for those.
    if (event->spontaneous())
        return;
    // Covers windows opened with show() as well, for which exec() has not set starting_.
    showing_ = true;
    guarded([this] { FormShow(); });
    showing_ = false;
    // Only now has the grid its size; the rows may have come before the show.
    fitColumnsToContent();
    starting_ = false;
    // Queued: it runs inside the modal loop, which starts right after the show.
    if (const std::optional<int> close = std::exchange(pendingClose_, std::nullopt))
        QMetaObject::invokeMethod(
            this, [this, result = *close] { done(result); }, Qt::QueuedConnection);
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == grid_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt usually delivers Shift+Tab as Backtab; the second test covers a Tab that still
        // carries the modifier.
        const bool backwards =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
        const bool forwards = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
        // At the last cell the grid's own Tab navigation would wrap round and trap the focus, so
        // the dialog moves it on instead. Elsewhere the key goes through and the grid changes
        // cell.
        if ((forwards || backwards) && atGridEnd(forwards)) {
            focusNextPrevChild(forwards);
            return true;
        }
    }
    // Only the left button counts, and the event is consumed here, so the grid does not handle the
    // same double click too.
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == grid_->viewport() || watched == grid_->verticalHeader()->viewport())
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        guarded([this] { gridDoubleClicked(); });
        return true;
    }
    if (watched == Word_Search) {
        // Once this event is accepted, Qt skips the shortcuts and sends the key as an ordinary
        // KeyPress, which the next branch turns into a search. Without it, OK1's Return and Enter
        // would close the dialog while the user is typing.
        if (event->type() == QEvent::ShortcutOverride && isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
            event->accept(); // the box's own Enter, not the window's OK
            return true;
        }
        if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
            guarded([this] { Localizar1Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lookup
