/*
 * Builds the toolbar and menu of the report windows and runs preview and print requests behind one
 * guard. A button click goes through VisualizaProtegidoClick or ImprimeProtegidoClick to
 * runGuarded, which commits the focused field, sets BotaoClicado, starts requestProgress and calls
 * the saved handler. While a request runs, closeEvent and reject read those two shared states and
 * cancel instead of closing. Preview lends the same progress object to the report it shows.
 */
#include "forms/TCF_Print_Form7.h"

#include "forms/CommitOnLeave.h"
#include "forms/ErrorDisplay.h"
#include "forms/ProgressWindow.h"
#include "forms/SuiteStyle.h"
#include "forms/TCF_Preview7.h"
#include "report_engine/Report.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QToolButton>

namespace forms {

namespace {

QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget* parent) : TCF_Global_Form7(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(481, 199);

    // Plain flat buttons at their designed places; the picture area stays empty.
    B_Visualiza =
        reportButton("B_Visualiza", QStringLiteral("&Visualiza"), QStringLiteral("Exibir o relatório em vídeo"), 5);
    // Buttons are 65 wide and stand edge to edge: 5 + 65 = 70, 70 + 65 = 135, and the separator's
    // 8 bring B_Sair to 143.
    B_Imprime = reportButton("B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), 70);
    Template_Separator2 = new QFrame(ToolBar1);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    Template_Separator2->setFrameShape(QFrame::VLine);
    Template_Separator2->setFrameShadow(QFrame::Sunken);
    Template_Separator2->setGeometry(135, 2, 8, 26);
    B_Sair = reportButton("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 143);

    // Attached to no control: its shortcuts act only where a derived window uses it.
    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    Visualiza1 =
        menuItem(Print_PopupMenu, "Visualiza1", QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_I));
    Imprime1 = menuItem(Print_PopupMenu, "Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = Print_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = menuItem(Print_PopupMenu, "Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(Visualiza1, &QAction::triggered, this, [this] { Visualiza1Click(Visualiza1); });
    connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    // Bypasses runGuarded, so it still answers during a request; its close() then reaches
    // closeEvent, which cancels.
    connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    // The design's bindings, which FormCreate saves behind the guard.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    // The virtual call is resolved at the click, not in this constructor, so a derived window's
    // override is reached.
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    progressWindow_ = new ProgressWindow(this, requestProgress);
    requestProgress.setSink(progressWindow_);
    FormCreate(this);
}

QToolButton* TCF_Print_Form7::reportButton(const char* name, const QString& caption, const QString& hint, int left)
{
    return SuiteStyle::speedButton(ToolBar1, name, caption, hint, QIcon(), QRect(left, 2, 65, 26),
                                   Qt::ToolButtonTextOnly);
}

TCF_Print_Form7::~TCF_Print_Form7()
{
    // The dialog refers to the printer, so it goes first; both are null if PrintDialog1 was never
    // called.
    delete printDialog_;
    delete printer_;
}

// The saved handlers are looked up at each click, so a derived constructor may still replace them
// after this has run. Call it once: every call adds connections, and one click would then run its
// request twice.
void TCF_Print_Form7::FormCreate(QObject*)
{
    connect(B_Visualiza, &QToolButton::clicked, this, [this] { VisualizaProtegidoClick(B_Visualiza); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { ImprimeProtegidoClick(B_Imprime); });
    BotaoClicado = false;
}

QPrintDialog* TCF_Print_Form7::PrintDialog1()
{
    if (!printDialog_) {
        printer_ = new QPrinter();
        printDialog_ = new QPrintDialog(printer_, this);
        printDialog_->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return printDialog_;
}

void TCF_Print_Form7::B_VisualizaClick(QObject*)
{
}

void TCF_Print_Form7::B_ImprimeClick(QObject*)
{
}

void TCF_Print_Form7::VisualizaProtegidoClick(QObject* Sender)
{
    runGuarded(EventoVisualizaFilho, Sender);
}

void TCF_Print_Form7::ImprimeProtegidoClick(QObject* Sender)
{
    runGuarded(EventoImprimeFilho, Sender);
}

// The handler is taken by value, so the copy stays valid if the window is destroyed or the member
// reassigned while it runs.
void TCF_Print_Form7::runGuarded(ClickHandler handler, QObject* Sender)
{
    // Taking the focus commits a value still being typed (a date, say); a
    // control that refuses the value keeps the focus, and nothing runs.
    if (QWidget* focused = focusWidget()) {
        if (auto* control = dynamic_cast<CommitOnLeave*>(focused); control && !control->commitTyped())
            return;
        focused->clearFocus();
    }
    if (BotaoClicado)
        return; // a request is running: the click is dropped silently
    if (!handler)
        return;

    // The handler may run an event loop in which this window is destroyed; the pointer then turns
    // null and the cleanup leaves the members alone.
    QPointer<TCF_Print_Form7> alive(this);
    BotaoClicado = true;
    requestProgress.begin();
    // The click guard is lifted before any error is shown.
    ErrorDisplay::guard(this, [&] {
        // Runs on an exception as well as on a normal return, so a failed request does not leave
        // the buttons blocked.
        const auto ended = qScopeGuard([&] {
            if (!alive)
                return;
            requestProgress.end();
            BotaoClicado = false;
        });
        handler(Sender);
    });
}

void TCF_Print_Form7::closeEvent(QCloseEvent* event)
{
    // The window stays open after the cancel, because the request still has to unwind through this
    // object. Closing takes another attempt once it has ended.
    if (BotaoClicado && requestProgress.running()) {
        requestProgress.cancel();
        event->ignore();
        return;
    }
    TCF_Global_Form7::closeEvent(event);
}

// Esc reaches a dialog through reject() without a close event, so the test in closeEvent is
// repeated here.
void TCF_Print_Form7::reject()
{
    if (BotaoClicado && requestProgress.running()) {
        requestProgress.cancel();
        return;
    }
    TCF_Global_Form7::reject();
}

void TCF_Print_Form7::B_SairClick(QObject*)
{
    close();
}

void TCF_Print_Form7::ToolButton6Click(QObject*)
{
    close();
}

void TCF_Print_Form7::B_ConfiguraClick(QObject*)
{
    PrintDialog1()->exec();
}

void TCF_Print_Form7::Visualiza1Click(QObject*)
{
    // Clicking the button keeps the menu item behind the same guard, and a disabled button ignores
    // it.
    B_Visualiza->click();
}

void TCF_Print_Form7::Imprime1Click(QObject*)
{
    B_Imprime->click();
}

void TCF_Print_Form7::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TCF_Print_Form7::Preview(QObject*, report::Report& Report)
{
    auto* preview = new TCF_Preview7();
    CF_Preview7 = preview;
    // The pages made for the preview are part of the request: Cancelar and
    // closing the preview stop them.
    const bool lendProgress = !Report.progress();
    // A report that already has a progress object keeps it; only a lent one is taken back.
    if (lendProgress)
        Report.setProgress(&requestProgress);
    struct Release {
        TCF_Preview7* window;
        report::Report& report;
        bool progressLent;
        // Runs also when Execute throws. The report may outlive this window, so it must not keep
        // the lent pointer; deleteLater puts off the deletion until control is back in an event
        // loop.
        ~Release()
        {
            if (progressLent)
                report.setProgress(nullptr);
            window->deleteLater();
        }
    } release{preview, Report, lendProgress};
    preview->Execute(Report);
}

} // namespace forms
