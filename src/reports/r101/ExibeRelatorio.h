#pragma once

#include <QDateTime>
#include <functional>

namespace r101 {

class TF_RResumoDesclassificacoesRastreabilidade;

// The two clocks the launcher compares; tests replace them.
struct Relogios {
    std::function<QDateTime()> servidor; // the database server's date and time
    std::function<QDateTime()> local;    // this computer's

    // DataHoraServidor of Global_Library and the local clock.
    static Relogios padrao();
};

// True when the clocks are at most three hours (0.125 day) apart.
bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local);

// Shows a freshly created report window. Both clocks are read in both modes.
// Modal: a server clock more than three hours off the local one gives a
// warning and no window; the window is freed afterwards either way.
// Modeless: shown at once and kept by the module until it unloads.
void ExibeRelatorio(TF_RResumoDesclassificacoesRastreabilidade* janela, bool modal,
                    const Relogios& relogios = Relogios::padrao());

} // namespace r101
