/*
 * Runs the modal window that shows a report's pages while and after they are made. Execute gives
 * the page set to the viewer and starts the dialog; showing it focuses the page field, and that
 * focus entry queues generatePages on the event loop. While generating_ is set, done turns a close
 * into a cancel, and the window closes once generation ends. Handlers run through handle have
 * their errors reported there. The mail, spreadsheet and archive commands exist as buttons and as
 * actions, so those that do not fit the toolbar can move to an overflow menu.
 */
#include "forms/TCF_Preview7.h"

#include "forms/ErrorDisplay.h"
#include "forms/FileDialog.h"
#include "forms/MailHandOff.h"
#include "forms/NumEdit.h"
#include "forms/NumberText.h"
#include "forms/SuiteStyle.h"
#include "forms/ToolIcons.h"
#include "report_engine/PageArchive.h"
#include "report_engine/PageSet.h"
#include "report_engine/PdfDevice.h"
#include "report_engine/RequestProgress.h"
#include "report_engine/SuggestedFile.h"
#include "report_engine/ThumbnailView.h"
#include "report_engine/UserError.h"
#include "report_engine/Viewer.h"
#include "session/LocaleFormats.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace forms {

// A QPointer turns null by itself when the window it points to is destroyed.
QPointer<TCF_Preview7> CF_Preview7;

namespace {

// The zoom list, each entry with what it selects: a fitting, or a percentage.
struct ZoomEntry {
    const char* caption;
    report::ZoomSetting setting;
    int percentage; // with zsPercentage
};

// Captions must stay distinct, because AdrockComboBox1Change finds the entry by its text. The
// first entry is the one FormShow selects, so the order matters as well.
constexpr ZoomEntry kZoomEntries[] = {
    {"Largura da Página", report::ZoomSetting::zsPageWidth, 0},
    {"Página Inteira", report::ZoomSetting::zsWholePage, 0},
    {"Tamanho Normal", report::ZoomSetting::zsPercentage, 100},
    {"10%", report::ZoomSetting::zsPercentage, 10},
    {"25%", report::ZoomSetting::zsPercentage, 25},
    {"50%", report::ZoomSetting::zsPercentage, 50},
    {"75%", report::ZoomSetting::zsPercentage, 75},
    {"100%", report::ZoomSetting::zsPercentage, 100},
    {"150%", report::ZoomSetting::zsPercentage, 150},
};

QFrame* panel(QWidget* parent, const char* name, const QRect& geometry, QFrame::Shape shape)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, QPoint at, const QColor& colour, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->move(at);
    // Done last, because the size depends on the text and on the bold font set above.
    label->adjustSize();
    return label;
}

// Other modifiers, such as the keypad's, are masked out: Ctrl+Home on the keypad still counts,
// while Ctrl+Shift+Home does not.
bool exactlyCtrl(Qt::KeyboardModifiers shift)
{
    return (shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(SuiteStyle::windowFont());
    resize(941, 658);

    buildToolBar();

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    connect(ppViewer1, &report::Viewer::OnPageChange, this, [this] { ppViewer1PageChange(ppViewer1); });
    connect(ppViewer1, &report::Viewer::OnStatusChange, this, [this] { ppViewer1StatusChange(ppViewer1); });
    // Running the event loop here lets clicks and keys arrive in the middle of generation, which
    // is why generatePages disables the page actions beforehand and done checks generating_.
    connect(ppViewer1, &report::Viewer::pagesChanged, this, [this] {
        // The first page is painted now, not after the last one is made.
        if (generating_ && ppViewer1->pageCount() == 1)
            QCoreApplication::processEvents();
    });
    thumbnails = new report::ThumbnailView(*ppViewer1, this);
    thumbnails->setObjectName(QStringLiteral("thumbnails"));
    thumbnails->setFixedWidth(thumbnails->sizeHint().width());

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = caption(Panel1, "L_Status", QStringLiteral("..."), QPoint(11, 2), Qt::black, true);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(rule);
    auto* pages = new QHBoxLayout;
    pages->setSpacing(0);
    pages->addWidget(thumbnails);
    pages->addWidget(ppViewer1, 1);
    layout->addLayout(pages, 1);
    layout->addWidget(Panel1);

    // The menu must exist before the extras, which are inserted in front of its N3 separator. The
    // toolbar was built earlier for the same reason: the extras sit on ToolBar1 and measure
    // Panel4.
    buildPopupMenu();
    buildExtras();

    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, ppViewer1);
}

void TCF_Preview7::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);

    auto bigButton = [this](const char* name, const QString& text, const QString& hint, const QIcon& icon, int left) {
        QToolButton* button = SuiteStyle::speedButton(ToolBar1, name, text, hint, icon, QRect(left, 2, 65, 50),
                                                      Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        return button;
    };
    B_Sair = bigButton("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), ToolIcons::exit(), 0);
    B_Imprime = bigButton("B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                          ToolIcons::printer(), 65);
    ToolButton7 = panel(ToolBar1, "ToolButton7", QRect(133, 6, 2, 44), QFrame::VLine);
    connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    // An exception must not leave a slot into Qt's event loop, so printing goes through handle.
    // The menu's print item clicks this button and takes the same route.
    connect(B_Imprime, &QToolButton::clicked, this, [this] { handle([this] { B_ImprimeClick(B_Imprime); }); });

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(138, 3, 543, 50);

    Panel2 = panel(Panel4, "Panel2", QRect(0, 0, 155, 49), QFrame::Panel);
    Label2 = caption(Panel2, "Label2", QStringLiteral("Paginação"), QPoint(53, 2), SuiteStyle::kNavy, false);
    auto pageButton = [this](const char* name, const QString& hint, const QIcon& icon, int left) {
        QToolButton* button = SuiteStyle::speedButton(Panel2, name, QString(), hint, icon, QRect(left, 20, 25, 25),
                                                      Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        return button;
    };
    SpeedButton3 = pageButton("SpeedButton3", QStringLiteral("Primeira página"), ToolIcons::firstPage(), 7);
    SpeedButton4 = pageButton("SpeedButton4", QStringLiteral("Página anterior"), ToolIcons::priorPage(), 34);
    SpeedButton5 = pageButton("SpeedButton5", QStringLiteral("Próxima página"), ToolIcons::nextPage(), 98);
    SpeedButton6 = pageButton("SpeedButton6", QStringLiteral("Última página"), ToolIcons::lastPage(), 125);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });

    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    // Shows page 1 until the viewer reports a page change, which then overwrites the value.
    NumEdit1->SetValue(1);
    QFont pageFont = NumEdit1->font();
    pageFont.setPointSize(10);
    pageFont.setBold(true);
    NumEdit1->setFont(pageFont);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    // These callbacks tie the page field to the viewer: entering it starts generation, leaving it
    // jumps to the typed page, and its keys scroll the pages.
    NumEdit1->OnEnter = [this](QObject* sender) { handle([&] { NumEdit1Enter(sender); }); };
    NumEdit1->OnExit = [this](QObject* sender) { handle([&] { NumEdit1Exit(sender); }); };
    NumEdit1->OnKeyDown = [this](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        handle([&] { NumEdit1KeyDown(sender, key, shift); });
    };
    // Lets eventFilter see the field's ShortcutOverride events, so that Ctrl+Z reaches the menu's
    // zoom item.
    NumEdit1->installEventFilter(this);

    Panel3 = panel(Panel4, "Panel3", QRect(158, 0, 138, 49), QFrame::Panel);
    Label3 = caption(Panel3, "Label3", QStringLiteral("Zoom"), QPoint(51, 3), SuiteStyle::kNavy, false);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setGeometry(7, 21, 124, 22);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomEntry& entry : kZoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf8(entry.caption));
    AdrockComboBox1->setMaxVisibleItems(int(std::size(kZoomEntries)));
    // The activated signal comes from a choice by the user, also when the same entry is picked
    // again, and not from setCurrentIndex in code.
    connect(AdrockComboBox1, &QComboBox::activated, this, [this] { AdrockComboBox1Change(AdrockComboBox1); });
    AdrockComboBox1->installEventFilter(this);
}

void TCF_Preview7::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& text, const QKeySequence& shortcut) {
        QAction* action = PopupMenu1->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        addAction(action); // the window's own: the shortcuts act wherever the focus is
        return action;
    };
    Imprime1 = item("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    Irparapgina1 = item("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    // Escape takes the same path as the exit button: click, close, reject and finally done, which
    // may hold the close back while pages are being made.
    Sair1 = item("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    connect(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(Irparapgina1); });
    connect(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(Zoom1); });
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    // The request carries a position in this window's coordinates, so it is mapped to the screen
    // before the menu pops up.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

void TCF_Preview7::buildExtras()
{
    extrasDivider = panel(ToolBar1, "extrasDivider", QRect(684, 6, 2, 44), QFrame::VLine);
    auto bigButton = [this](const char* name, const QString& text, const QString& hint, const QIcon& icon, int left) {
        QToolButton* button = SuiteStyle::speedButton(ToolBar1, name, text, hint, icon, QRect(left, 2, 65, 50),
                                                      Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        return button;
    };
    mailButton =
        bigButton("mailButton", QStringLiteral("E-&mail"), QStringLiteral("Enviar por e-mail"), ToolIcons::mail(), 689);
    spreadsheetButton = bigButton("spreadsheetButton", QStringLiteral("P&lanilha"),
                                  QStringLiteral("Exportar planilha…"), ToolIcons::spreadsheet(), 754);
    archiveButton = bigButton("archiveButton", QStringLiteral("Ar&quivar"), QStringLiteral("Arquivar relatório…"),
                              ToolIcons::archive(), 819);
    connect(mailButton, &QToolButton::clicked, this, [this] { handle([this] { sendByMail(); }); });
    connect(spreadsheetButton, &QToolButton::clicked, this, [this] { handle([this] { exportSpreadsheet(); }); });
    connect(archiveButton, &QToolButton::clicked, this, [this] { handle([this] { archiveReport(); }); });

    // After the existing items' group, so none of them moves.
    extrasSeparator = new QAction(this);
    extrasSeparator->setSeparator(true);
    mailItem = new QAction(QStringLiteral("Enviar por e-mail"), this);
    mailItem->setObjectName(QStringLiteral("mailItem"));
    spreadsheetItem = new QAction(QStringLiteral("Exportar planilha…"), this);
    spreadsheetItem->setObjectName(QStringLiteral("spreadsheetItem"));
    archiveItem = new QAction(QStringLiteral("Arquivar relatório…"), this);
    archiveItem->setObjectName(QStringLiteral("archiveItem"));
    // Inserting before N3 puts the new group between Zoom and the separator that precedes Sair.
    PopupMenu1->insertActions(N3, {extrasSeparator, mailItem, spreadsheetItem, archiveItem});
    // The buttons' own actions, so that a button out of the bar still acts.
    connect(mailItem, &QAction::triggered, this, [this] { handle([this] { sendByMail(); }); });
    connect(spreadsheetItem, &QAction::triggered, this, [this] { handle([this] { exportSpreadsheet(); }); });
    connect(archiveItem, &QAction::triggered, this, [this] { handle([this] { archiveReport(); }); });

    overflowMenu = new QMenu(this);
    overflowMenu->setObjectName(QStringLiteral("overflowMenu"));
    // Its left edge of 0 is provisional; fitToolBar moves it to the right end of the window
    // whenever it runs.
    overflowButton = SuiteStyle::speedButton(ToolBar1, "overflowButton", QStringLiteral("»"),
                                             QStringLiteral("Mais botões"), QIcon(), QRect(0, 2, 20, 50),
                                             Qt::ToolButtonTextOnly);
    overflowButton->setMenu(overflowMenu);
    overflowButton->setPopupMode(QToolButton::InstantPopup);
    overflowButton->hide();
    // The designed controls always fit; only the added buttons may leave.
    setMinimumWidth(Panel4->geometry().right() + 1 + overflowButton->width() + 4);

    // Starts with no spreadsheet on offer and does the first placement. It has to come last,
    // because it reaches fitToolBar, which uses the overflow button and its menu.
    setSpreadsheetExport({}, {});
}

// An empty function withdraws the spreadsheet command. The menu item is hidden here, while the
// button's visibility is left to fitToolBar, since that also depends on the space available.
void TCF_Preview7::setSpreadsheetExport(std::function<void(const QString& path)> exportTo, const QString& fileName)
{
    spreadsheetExport_ = std::move(exportTo);
    spreadsheetFileName_ = fileName;
    spreadsheetItem->setVisible(bool(spreadsheetExport_));
    placeExtras();
}

void TCF_Preview7::placeExtras()
{
    // Side by side after the divider: a button the report does not offer
    // leaves no gap.
    int left = extrasDivider->x() + extrasDivider->width() + 3;
    // With the divider at 684 and 2 wide, the first button lands at 689. With a spreadsheet the
    // three stand at 689, 754 and 819; without it the archive button moves up to 754.
    for (QToolButton* button : {mailButton, spreadsheetButton, archiveButton}) {
        if (button == spreadsheetButton && !spreadsheetExport_)
            continue;
        button->move(left, button->y());
        left += button->width();
    }
    fitToolBar();
}

// Decides which extra buttons stay on the bar and which are reached through the overflow menu. In
// an 800-pixel window with all three offered, the buttons end at 884, so the limit drops to 780:
// mail, ending at 754, stays, while spreadsheet and archive, ending at 819 and 884, go to the
// menu.
void TCF_Preview7::fitToolBar()
{
    const QList<QPair<QToolButton*, QAction*>> extras{
        {mailButton, mailItem}, {spreadsheetButton, spreadsheetItem}, {archiveButton, archiveItem}};
    const int room = width(); // the toolbar spans the window
    int end = 0;
    // The hidden spreadsheet button keeps its old geometry, so it must be left out or it could
    // report an overflow that does not exist.
    for (const auto& [button, item] : extras)
        if (button != spreadsheetButton || spreadsheetExport_)
            end = std::max(end, button->geometry().right() + 1);
    const bool overflows = end > room;
    // Once something overflows, the overflow button needs room too, so a button that would just
    // fit the full width may have to go.
    const int limit = overflows ? room - overflowButton->width() : room;
    // The actions belong to the window, not to this menu, so clearing it removes them without
    // deleting them.
    overflowMenu->clear();
    for (const auto& [button, item] : extras) {
        const bool offered = button != spreadsheetButton || bool(spreadsheetExport_);
        const bool fits = button->geometry().right() + 1 <= limit;
        button->setVisible(offered && fits);
        if (offered && !fits)
            overflowMenu->addAction(item);
    }
    overflowButton->move(limit, overflowButton->y());
    overflowButton->setVisible(overflows);
}

void TCF_Preview7::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The buttons' positions do not depend on the window's width, so a resize needs this step but
    // not placeExtras.
    fitToolBar();
}

// Guards the commands that need finished pages: with no page set, or an empty one, it throws an
// error the user can read, with `purpose` as the verb in the message. The reference returned
// points into the viewer's page set and is good only while that set lives.
const report::PreparedPages& TCF_Preview7::pagesFor(const char* purpose) const
{
    const report::PageSet* shown = ppViewer1->pageSet();
    if (!shown || shown->pages().isEmpty())
        throw report::UserError(QStringLiteral("Não há páginas geradas para %1.").arg(QLatin1String(purpose)));
    return shown->pages();
}

QString TCF_Preview7::titleOf(const report::PageSet& shown) const
{
    return reportTitle.isEmpty() ? shown.documentName() : reportTitle;
}

void TCF_Preview7::sendByMail()
{
    const report::PreparedPages& pages = pagesFor("enviar");
    // The page set can be dereferenced because pagesFor has already thrown if there is none.
    const QString subject = titleOf(*ppViewer1->pageSet());
    // The mail client reads the file after xdg-email returns: it stays.
    const QString path = QDir(MailHandOff::attachmentFolder()).filePath(QStringLiteral("R101.pdf"));
    report::PdfDevice::write(pages, path, 1, 0, subject);
    MailHandOff::send(subject, path);
    // Written straight to the label, so the next status change or setNotice replaces it.
    L_Status->setText(QStringLiteral("Relatório entregue ao programa de e-mail."));
    L_Status->adjustSize();
}

void TCF_Preview7::exportSpreadsheet()
{
    // The command may still be triggered when no export is set; calling an empty std::function
    // would throw.
    if (!spreadsheetExport_)
        return;
    const QString suggested = report::SuggestedFile::inExistingFolder(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(spreadsheetFileName_));
    const QString path = FileDialog::getSaveFileName(this, QStringLiteral("Exportar planilha"), suggested,
                                                     QStringLiteral("Planilha XLSX (*.xlsx);;Texto CSV (*.csv)"));
    // An empty path ends the command with no export and no message.
    if (path.isEmpty())
        return;
    spreadsheetExport_(path);
    L_Status->setText(QStringLiteral("Planilha gravada em %1.").arg(QDir::toNativeSeparators(path)));
    L_Status->adjustSize();
}

void TCF_Preview7::archiveReport()
{
    const report::PreparedPages& pages = pagesFor("arquivar");
    const report::PageSet& shown = *ppViewer1->pageSet();
    // Not const, because the extension may be added below: "vendas" becomes "vendas.raf", while
    // "vendas.v2" already has a suffix and stays as typed.
    QString path = FileDialog::getSaveFileName(this, QStringLiteral("Arquivar relatório"),
                                               report::SuggestedFile::inExistingFolder(shown.archiveFileName()),
                                               QStringLiteral("Arquivo de relatório (*.raf)"));
    if (path.isEmpty())
        return;
    // A name typed without an extension still opens in the archive viewer.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".raf");
    report::PageArchive::writeFile(path, pages, titleOf(shown), shown.protectedFiles());
    L_Status->setText(QStringLiteral("Relatório arquivado em %1.").arg(QDir::toNativeSeparators(path)));
    L_Status->adjustSize();
}

// Runs a handler under ErrorDisplay::guard, so what it throws is dealt with there instead of
// passing into Qt. When the guard reports a stopped request, the window is closed by a zero timer,
// after the handler has unwound; generatePages has then cleared generating_, so done lets the
// close through.
void TCF_Preview7::handle(const std::function<void()>& handler)
{
    // From the window's loop, not from inside a focus change: the first entry
    // into the page field may even come before the modal loop runs.
    if (ErrorDisplay::guard(this, handler, ErrorDisplay::When::FromTheEventLoop) == ErrorDisplay::Ending::Stopped) {
        // The user stopped the pages being made: nothing of them is shown.
        QTimer::singleShot(0, this, [this] { reject(); });
    }
}

bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event)
{
    // The menu's shortcuts win over the controls' own (Ctrl+Z is not undo here).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
            if (action->shortcut() == pressed)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The viewer needs its page set before exec, because the show that exec causes leads to
// NumEdit1Enter, which does nothing without one. Only the address is passed on, so the set must
// outlive this call, which returns when the dialog ends.
void TCF_Preview7::Execute(report::PageSet& Report)
{
    ppViewer1->setPageSet(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TCF_Preview7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow then would reset the zoom box and make the pages again.
    if (!event->spontaneous())
        FormShow(this);
}

void TCF_Preview7::FormShow(QObject*)
{
    // Clearing this lets each show made by the program generate its pages afresh.
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
    // This focus change fires OnEnter, and so is what sets page generation going.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::NumEdit1Enter(QObject*)
{
    // Once the pages are made, coming back to the field must not start them again.
    if (Executed || !ppViewer1->pageSet())
        return;
    // Never inside the show that opens the window: a close asked for while the
    // pages are made must find the window's event loop already running.
    QTimer::singleShot(0, this, [this] { handle([this] { generatePages(); }); });
}

// Makes the pages by running PrintToDevices on the viewer's page set, with the page actions
// disabled meanwhile. A close asked for during the run is remembered in closeRequested_ and
// carried out by finish.
void TCF_Preview7::generatePages()
{
    report::PageSet* shown = ppViewer1->pageSet();
    // Checked again here because several focus entries can each queue a call before the first one
    // runs, and because events handled during generation may deliver one while pages are still
    // being made.
    if (Executed || generating_ || !shown)
        return;
    report::RequestProgress* progress = shown->progress();
    // What the request showed before this window came up is shown again above it.
    if (progress)
        progress->hideShown();
    // From here until finish, done refuses to close the window and cancels the request instead.
    generating_ = true;
    closeRequested_ = false;
    setPageActionsEnabled(false);
    // Shared by the normal and the failing path, so neither can leave the buttons disabled or
    // generating_ set. The flag is cleared before reject, since done would otherwise only note the
    // close again.
    const auto finish = [&] {
        generating_ = false;
        setPageActionsEnabled(true);
        // The progress goes with the generation.
        if (progress)
            progress->hideShown();
        if (closeRequested_)
            reject();
    };
    try {
        shown->PrintToDevices();
    } catch (...) {
        finish();
        // Passed on so that handle can show the error or notice that the user stopped the request.
        throw;
    }
    // Reached only when PrintToDevices returned normally; after an exception it stays false, so a
    // later entry into the page field can try again.
    Executed = true;
    finish();
}

// Closing by the title bar, by Escape or by the exit button ends up here. During generation the
// result is dropped and the request cancelled; finish then calls reject, which comes back here
// with generating_ cleared and really closes.
void TCF_Preview7::done(int result)
{
    if (!generating_) {
        QDialog::done(result);
        return;
    }
    closeRequested_ = true;
    // The page set needs no check: generating_ is set only when there is one. Its progress object,
    // though, may be missing.
    if (report::RequestProgress* progress = ppViewer1->pageSet()->progress())
        progress->cancel();
}

void TCF_Preview7::setPageActionsEnabled(bool enabled)
{
    // The exit and page-turning buttons are left out, so the user can still leave or browse while
    // pages are made.
    for (QToolButton* button : {B_Imprime, mailButton, spreadsheetButton, archiveButton})
        button->setEnabled(enabled);
    // The popup and overflow menus share these actions, so disabling them covers both.
    for (QAction* item : {mailItem, spreadsheetItem, archiveItem})
        item->setEnabled(enabled);
}

// Goes to the page typed in the field. The value is written as text and read back as an integer,
// so a fraction or a number beyond the int range, such as 3000000000, raises an error quoting it
// instead of being rounded or cut.
void TCF_Preview7::NumEdit1Exit(QObject*)
{
    const QString text = NumberText::general(NumEdit1->Value(), session::LocaleFormats::decimalSeparator(QLocale()));
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw report::UserError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    ppViewer1->GotoPage(page);
}

// Scrolls the pages while the focus stays in the page field. Page Up and Page Down move by ten
// increments and turn the page at its edge, so reading runs on from one page to the next.
void TCF_Preview7::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    report::ViewerScrollBar vertical = ppViewer1->VertScrollBar();
    report::ViewerScrollBar horizontal = ppViewer1->HorzScrollBar();
    // A function rather than a stored value, because the range can change when the page does. With
    // a range of 1200 and 500 visible, the bottom is at 700.
    const auto bottom = [&] { return vertical.Range() - vertical.clientSize(); };
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter jumps to the typed page just as leaving the field does, but keeps the focus there.
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (vertical.Position() != 0) {
            vertical.setPosition(vertical.Position() - 10 * vertical.Increment());
        } else {
            // The page turns first, so that bottom() below is worked out for the page now shown,
            // and reading backwards continues from its end.
            ppViewer1->PriorPage();
            vertical.setPosition(bottom());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical.Position() == bottom()) {
            // Turning forward starts at the top of the new page, the mirror of Page Up.
            ppViewer1->NextPage();
            vertical.setPosition(0);
        } else {
            vertical.setPosition(vertical.Position() + 10 * vertical.Increment());
        }
        break;
    case Qt::Key_End:
        // With Ctrl alone the key goes to the last page; otherwise it goes to the bottom of the
        // current one. Home does the same in the other direction.
        if (exactlyCtrl(Shift))
            ppViewer1->LastPage();
        else
            vertical.setPosition(bottom());
        break;
    case Qt::Key_Home:
        if (exactlyCtrl(Shift))
            ppViewer1->FirstPage();
        else
            vertical.setPosition(0);
        break;
    case Qt::Key_Left:
        horizontal.setPosition(horizontal.Position() - horizontal.Increment());
        break;
    case Qt::Key_Up:
        vertical.setPosition(vertical.Position() - vertical.Increment());
        break;
    case Qt::Key_Right:
        horizontal.setPosition(horizontal.Position() + horizontal.Increment());
        break;
    case Qt::Key_Down:
        vertical.setPosition(vertical.Position() + vertical.Increment());
        break;
    default:
        break;
    }
}

void TCF_Preview7::SpeedButton3Click(QObject*)
{
    ppViewer1->FirstPage();
}

void TCF_Preview7::SpeedButton4Click(QObject*)
{
    ppViewer1->PriorPage();
}

void TCF_Preview7::SpeedButton5Click(QObject*)
{
    ppViewer1->NextPage();
}

void TCF_Preview7::SpeedButton6Click(QObject*)
{
    ppViewer1->LastPage();
}

void TCF_Preview7::AdrockComboBox1Change(QObject*)
{
    const QString text = AdrockComboBox1->currentText();
    // The search goes by caption, not index: "Tamanho Normal" and "100%" are separate entries that
    // both set 100 percent.
    const auto entry = std::find_if(std::begin(kZoomEntries), std::end(kZoomEntries),
                                    [&](const ZoomEntry& e) { return text == QString::fromUtf8(e.caption); });
    // No entry matches: only the focus moves.
    if (entry != std::end(kZoomEntries)) {
        if (entry->setting == report::ZoomSetting::zsPercentage)
            ppViewer1->setZoomPercentage(entry->percentage);
        else
            ppViewer1->setZoomSetting(entry->setting);
    }
    // Hands the arrow keys back to scrolling; left in the box, they would change the zoom entry.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::ppViewer1PageChange(QObject*)
{
    // Keeps the field in step with the viewer, so leaving it without typing asks for the page
    // already shown.
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TCF_Preview7::ppViewer1StatusChange(QObject*)
{
    showStatus(ppViewer1->Status());
}

// The notice is stored, so it stays in the status line through later status changes until another
// one, or an empty one, replaces it.
void TCF_Preview7::setNotice(const QString& notice)
{
    notice_ = notice;
    showStatus(ppViewer1->Status());
}

void TCF_Preview7::showStatus(const QString& status)
{
    QString text = status;
    // A status and a notice are joined by a dash; when one of them is empty, the other stands
    // alone without it.
    if (!notice_.isEmpty())
        text = status.isEmpty() ? notice_ : status + QStringLiteral(" — ") + notice_;
    L_Status->setText(text);
    // The label is in no layout, so it must be resized by hand or a longer text would be cut off.
    L_Status->adjustSize();
}

void TCF_Preview7::B_ImprimeClick(QObject*)
{
    ppViewer1->Print();
}

void TCF_Preview7::B_SairClick(QObject*)
{
    // Goes through close rather than hiding the window, so that done can hold it back during
    // generation.
    close();
}

void TCF_Preview7::Imprime1Click(QObject*)
{
    // Clicking the button instead of printing directly means this item does nothing while the
    // button is disabled, although the item itself is not disabled during generation.
    B_Imprime->click();
}

void TCF_Preview7::Irparapgina1Click(QObject*)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Zoom1Click(QObject*)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Sair1Click(QObject*)
{
    B_Sair->click();
}

} // namespace forms
