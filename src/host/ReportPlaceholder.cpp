/*
 * Shows a notice dialog in the report's place: modally, or modeless through
 * session::ModuleObjects.
 */
#include "host/ReportPlaceholder.h"

#include "session/ModuleObjects.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QDialog* newWindow()
{
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("F_RResumoDesclassificacoesRastreabilidade"));
    dialog->setWindowTitle(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("O relatório R101 ainda não está disponível neste módulo."), dialog));
    return dialog;
}

} // namespace

void ReportPlaceholder::open(bool modal)
{
    QDialog* window = newWindow();
    if (modal) {
        window->exec();
        delete window;
        return;
    }
    // A modeless window outlives this call, so closing it has to free it; the modal branch deletes
    // its own once exec() returns.
    window->setAttribute(Qt::WA_DeleteOnClose);
    session::ModuleObjects::adopt(window);
    window->show();
}
