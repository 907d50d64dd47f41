#include "forms/ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace forms {

ProgressWindow::ProgressWindow(QWidget* owner, report::RequestProgress& progress)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , owner_(owner)
    , progress_(progress)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(owner->windowTitle());

    L_Progresso = new QLabel(this);
    L_Progresso->setObjectName(QStringLiteral("L_Progresso"));
    L_Progresso->setMinimumWidth(320);
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setTextVisible(false);
    B_Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    B_Cancelar->setAutoDefault(false);
    connect(B_Cancelar, &QPushButton::clicked, this, [this] { progress_.cancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_Progresso);
    layout->addWidget(Barra);
    layout->addWidget(B_Cancelar, 0, Qt::AlignRight);
}

void ProgressWindow::showProgress(const QString& text, int done, int total)
{
    if (!isVisible()) {
        setWindowTitle(owner_->windowTitle()); // the report's, set after this window was made
        // Centred over the window being looked at (the preview, when up).
        QWidget* over = QApplication::activeModalWidget();
        if (!over || over == this)
            over = owner_;
        // Over the report window it alone takes clicks. Over a modal window
        // (the preview while its pages are made), which already keeps the
        // report window out, that window stays usable: a window the progress
        // blocked would drop its close box, which stops the request too.
        setWindowModality(over == owner_ ? Qt::ApplicationModal : Qt::NonModal);
        adjustSize();
        move(over->frameGeometry().center() - rect().center());
        // The window manager keeps it above that window, not only above its
        // owner: a maximised preview would otherwise hide it.
        winId();
        windowHandle()->setTransientParent(over->window()->windowHandle());
        show();
    }
    L_Progresso->setText(text);
    Barra->setRange(0, total);
    Barra->setValue(total > 0 ? done : 0);
    QApplication::processEvents();
}

void ProgressWindow::hideProgress()
{
    hide();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // Its only way out is to stop the request; it goes away when that ends.
    progress_.cancel();
    event->ignore();
}

void ProgressWindow::reject()
{
    progress_.cancel();
}

} // namespace forms
