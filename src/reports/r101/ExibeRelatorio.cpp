#include "reports/r101/ExibeRelatorio.h"

#include "forms/MessageBox.h"

#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/ModuleObjects.h"
#include "session/TGlobal_Library.h"

#include <memory>

namespace r101 {

namespace {

constexpr qint64 toleranceMs = 3 * 60 * 60 * 1000; // 0.125 day
constexpr qint64 dayMs = 24 * 60 * 60 * 1000;

// The day number and time of day as the wall clock shows them, in
// milliseconds, whatever zone or offset the value carries.
qint64 wallClockMs(const QDateTime& value)
{
    return value.date().toJulianDay() * dayMs + value.time().msecsSinceStartOfDay();
}

} // namespace

Clocks Clocks::standard()
{
    return {[] { return session::Global_Library->DataHoraServidor(); }, [] { return QDateTime::currentDateTime(); }};
}

bool clocksAgree(const QDateTime& server, const QDateTime& local)
{
    if (!server.isValid() || !local.isValid())
        return false;
    // Whole milliseconds: exactly three hours passes, one more second does not.
    const qint64 difference = wallClockMs(server) - wallClockMs(local);
    return difference >= -toleranceMs && difference <= toleranceMs;
}

void ExibeRelatorio(TF_RResumoDesclassificacoesRastreabilidade* window, bool modal, const Clocks& clocks)
{
    QDateTime server;
    QDateTime local;
    try {
        server = clocks.server();
        local = clocks.local();
    } catch (...) {
        // The window was created for this call: the module keeps it until it unloads.
        session::ModuleObjects::adopt(window);
        throw;
    }

    if (!modal) {
        session::ModuleObjects::adopt(window);
        window->show();
        return;
    }

    std::unique_ptr<TF_RResumoDesclassificacoesRastreabilidade> owned(window);
    if (!clocksAgree(server, local)) {
        forms::MessageBox::show(nullptr, QMessageBox::Warning, QStringLiteral("Aviso"),
                                QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    window->exec();
}

} // namespace r101
