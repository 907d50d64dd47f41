#pragma once

#include <QDateTime>
#include <functional>

namespace r101 {

class TF_RResumoDesclassificacoesRastreabilidade;

// The two clocks the launcher compares; tests replace them.
struct Clocks {
    std::function<QDateTime()> server; // the database server's date and time
    std::function<QDateTime()> local;  // this computer's

    // DataHoraServidor of Global_Library and the local clock.
    static Clocks standard();
};

// True when the clocks are at most three hours (0.125 day) apart. They are
// compared as the suite's date-time values, day numbers read on the wall
// clock: a daylight-saving change between the two readings shifts nothing.
// A null or invalid server time never agrees.
bool clocksAgree(const QDateTime& server, const QDateTime& local);

// Shows a freshly created report window. Both clocks are read in both modes.
// Modal: a server clock more than three hours off the local one gives a
// warning and no window; the window is freed afterwards either way.
// Modeless: shown at once and kept by the module until it unloads.
void ExibeRelatorio(TF_RResumoDesclassificacoesRastreabilidade* window, bool modal,
                    const Clocks& clocks = Clocks::standard());

} // namespace r101
