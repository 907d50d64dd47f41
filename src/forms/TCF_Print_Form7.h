#pragma once

#include "forms/TCF_Global_Form7.h"
#include "report_engine/RequestProgress.h"

#include <functional>

class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace report {
class Report;
}

namespace forms {

class ProgressWindow;

// Base of the report windows: Visualiza / Imprime / Sair in the toolbar and a
// guard that lets one preview or print request run at a time.
//
// The buttons run VisualizaProtegidoClick / ImprimeProtegidoClick, which call
// the handlers saved in EventoVisualizaFilho / EventoImprimeFilho. By default
// those call the virtual B_VisualizaClick / B_ImprimeClick; a derived window
// overrides them, or assigns other handlers in its constructor (for example
// both buttons to one handler that tells them apart by its sender).
class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* Sender)>;

    explicit TCF_Print_Form7(QWidget* parent = nullptr);
    ~TCF_Print_Form7() override;

    QToolButton* B_Visualiza;
    QToolButton* B_Imprime;
    QFrame* Template_Separator2;
    QToolButton* B_Sair;

    QMenu* Print_PopupMenu;
    QAction* Visualiza1;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;

    bool BotaoClicado = false;
    // The running request's progress: a derived window hands it to its report
    // so that a long request shows ProgressWindow and can be stopped there. A
    // stopped request ends silently and the window takes the next click.
    report::RequestProgress requestProgress;
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;

    // The standard print dialog, page range enabled; made on first use.
    QPrintDialog* PrintDialog1();

    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void VisualizaProtegidoClick(QObject* Sender);
    void ImprimeProtegidoClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void ToolButton6Click(QObject* Sender);
    void B_ConfiguraClick(QObject* Sender);
    void Visualiza1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Shows the report in a new preview window (modal) and releases it after.
    void Preview(QObject* Sender, report::Report& Report);

protected:
    void FormCreate(QObject* Sender);
    // While a request runs, closing the window asks it to stop instead.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QToolButton* reportButton(const char* name, const QString& caption, const QString& hint, int left);
    void runGuarded(ClickHandler handler, QObject* Sender);

    ProgressWindow* progressWindow_;
    QPrinter* printer_ = nullptr;
    QPrintDialog* printDialog_ = nullptr;
};

} // namespace forms
