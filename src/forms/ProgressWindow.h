#pragma once

#include "report_engine/RequestProgress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace forms {

// The small window that shows how far a long request is, with Cancelar to
// stop it. It stands over the window the user is looking at (the preview
// while pages are made for it, kept above it as that window's transient).
// Over the report window it is the only window that takes clicks; over the
// preview, the preview's own ways of closing stop the request too. The report
// window's click guard still drops a second request.
class ProgressWindow : public QDialog, public report::ProgressSink {
    Q_OBJECT
public:
    // `owner` is the report window: its parent and the source of its caption.
    ProgressWindow(QWidget* owner, report::RequestProgress& progress);

    QLabel* L_Progresso;
    QProgressBar* Barra;
    QPushButton* B_Cancelar;

    void showProgress(const QString& text, int done, int total) override;
    void hideProgress() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* owner_;
    report::RequestProgress& progress_;
};

} // namespace forms
