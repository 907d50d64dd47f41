#include "reports/r101/ExibeRelatorio.h"

#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/ModuleObjects.h"
#include "session/TGlobal_Library.h"

#include <QMessageBox>
#include <memory>

namespace r101 {

namespace {

constexpr qint64 toleranciaMs = 3 * 60 * 60 * 1000; // 0.125 day

} // namespace

Relogios Relogios::padrao()
{
    return {[] { return session::Global_Library->DataHoraServidor(); }, [] { return QDateTime::currentDateTime(); }};
}

bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local)
{
    // Compared in whole milliseconds: exactly three hours passes, one more second does not.
    const qint64 diferenca = local.msecsTo(servidor);
    return diferenca >= -toleranciaMs && diferenca <= toleranciaMs;
}

void ExibeRelatorio(TF_RResumoDesclassificacoesRastreabilidade* janela, bool modal, const Relogios& relogios)
{
    QDateTime servidor;
    QDateTime local;
    try {
        servidor = relogios.servidor();
        local = relogios.local();
    } catch (...) {
        // The window was created for this call: the module keeps it until it unloads.
        session::ModuleObjects::adopt(janela);
        throw;
    }

    if (!modal) {
        session::ModuleObjects::adopt(janela);
        janela->show();
        return;
    }

    std::unique_ptr<TF_RResumoDesclassificacoesRastreabilidade> dona(janela);
    if (!RelogiosConferem(servidor, local)) {
        QMessageBox::warning(nullptr, QStringLiteral("Aviso"),
                             QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                             QMessageBox::Ok);
        return;
    }
    janela->exec();
}

} // namespace r101
