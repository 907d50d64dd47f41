#pragma once

#include "report_engine/PreparedPage.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace report {
class PageSet;
class ThumbnailView;
class Viewer;
} // namespace report

namespace forms {

class TNumEdit;

// The modal window in which a report is looked at before or instead of
// printing: page buttons and a page field, a zoom list, print and close.
// The report is generated into the viewer the first time the page field gets
// the focus, which happens as soon as the window is active. The pages are made
// from the window's own event loop; the first shows as soon as it is made.
// Closing the window while they are made (Esc, Sair, the close box) stops the
// request and the window closes once the generation has unwound.
class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* parent = nullptr);

    // Attaches the report (no generation yet), or an archive's pages, and
    // shows the window modally, maximised; returns when it closes.
    void Execute(report::PageSet& Report);

    QFrame* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QFrame* ToolButton7;
    QFrame* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    TNumEdit* NumEdit1;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    report::Viewer* ppViewer1;
    // Our own: a picture of every page beside the viewer; e-mail and
    // spreadsheet buttons after the zoom group, and their menu items.
    report::ThumbnailView* thumbnails;
    QFrame* extrasDivider;
    QToolButton* mailButton;
    QToolButton* spreadsheetButton;
    QToolButton* archiveButton;
    QAction* extrasSeparator;
    QAction* mailItem;
    QAction* spreadsheetItem;
    QAction* archiveItem;
    // At the toolbar's end when the window is too narrow for the added
    // buttons: those that do not fit whole leave the bar for its menu.
    QToolButton* overflowButton;
    QMenu* overflowMenu;

    // Set by the report window: the report's title (the e-mail's subject and
    // the archive's title; the report's document name when empty) and the
    // spreadsheet export, which writes the chosen .xlsx or .csv file, with the
    // name it offers in the documents folder (the request's line and date);
    // without it the spreadsheet controls are hidden.
    QString reportTitle;
    void setSpreadsheetExport(std::function<void(const QString& path)> exportTo, const QString& fileName);

    // "Enviar por e-mail": the pages as PDF in a new private folder, handed
    // to the mail client with that file attached.
    void sendByMail();
    // "Exportar planilha…": the file dialog, then the export.
    void exportSpreadsheet();
    // "Arquivar relatório…": the file dialog, offering the report's archive
    // file, then the pages as a report archive.
    void archiveReport();
    QFrame* Panel1;
    QLabel* L_Status;
    // A sentence for the status area beside the page status, saying why the
    // report looks as it does (a day without lots); empty for none.
    void setNotice(const QString& notice);

    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;

    bool Executed = false;
    // Pages are being made for the viewer.
    bool generating() const { return generating_; }

    void FormShow(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Every way of closing ends here; while pages are made it only asks the
    // request to stop.
    void done(int result) override;

private:
    void buildToolBar();
    void buildPopupMenu();
    void buildExtras();
    void placeExtras();
    void fitToolBar();
    // Runs an event handler; its failure is shown in the error box and the
    // window stays usable.
    void handle(const std::function<void()>& handler);
    // The shown report's pages; an error when there are none yet.
    const report::PreparedPages& pagesFor(const char* purpose) const;
    QString titleOf(const report::PageSet& shown) const;
    void generatePages();
    // Printing and the exports wait for every page.
    void setPageActionsEnabled(bool enabled);

    void showStatus(const QString& status);

    std::function<void(const QString& path)> spreadsheetExport_;
    QString notice_;
    QString spreadsheetFileName_;
    bool generating_ = false;
    bool closeRequested_ = false;
};

// The preview window being shown, if any; cleared when it is destroyed.
extern QPointer<TCF_Preview7> CF_Preview7;

} // namespace forms
