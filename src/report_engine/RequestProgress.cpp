/*
 * Reports the steps of a running request to a sink, sparingly, and turns the user's wish to stop
 * into an exception. begin() starts the clock, the step methods go through step(), and end() hides
 * what was shown; outside that span steps do nothing. cancel() only sets a flag, which step()
 * reads.
 */
#include "report_engine/RequestProgress.h"

#include <QLocale>

namespace report {

namespace {

// Counts read the Brazilian way ("1.234") whatever the host's locale.
QString count(int n)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(n);
}

} // namespace

RequestCancelled::RequestCancelled() : std::runtime_error("Relatório cancelado pelo usuário.")
{
}

RequestProgress::RequestProgress(ProgressSink* sink, Clock clock) : sink_(sink)
{
    setClock(std::move(clock));
}

void RequestProgress::setClock(Clock clock)
{
    clock_ = std::move(clock);
    // The fallback clock captures this, so a copied object would read the original's timer.
    if (!clock_) {
        monotonic_.start();
        clock_ = [this] { return monotonic_.elapsed(); };
    }
}

void RequestProgress::begin()
{
    running_ = true;
    cancelled_ = false;
    shown_ = false;
    startedAt_ = clock_();
}

void RequestProgress::end()
{
    hideShown();
    running_ = false;
    cancelled_ = false;
}

void RequestProgress::hideShown()
{
    if (shown_ && sink_)
        sink_->hideProgress();
    // Lets the next step show at once, without waiting out the interval.
    shown_ = false;
}

void RequestProgress::cancel()
{
    if (running_)
        cancelled_ = true;
}

void RequestProgress::countingLot(int lot, int lots)
{
    step([&] { return QStringLiteral("Calculando lote %1 de %2…").arg(count(lot), count(lots)); }, lot, lots);
}

void RequestProgress::generatingPage(int page)
{
    step([&] { return QStringLiteral("Gerando página %1…").arg(count(page)); }, page, 0);
}

void RequestProgress::step(const std::function<QString()>& text, int done, int total)
{
    if (!running_)
        return;
    // Tested before the sink and the timing, so steps that show nothing also stop.
    if (cancelled_)
        throw RequestCancelled();
    if (!sink_)
        return;
    const qint64 now = clock_();
    // Started at 0: a step at 499 is silent, 500 shows, 560 is skipped, 600 shows. The text is
    // built only when shown.
    if (now - startedAt_ < quietMs || (shown_ && now - shownAt_ < intervalMs))
        return;
    shown_ = true;
    shownAt_ = now;
    // The sink may let the user act (the Cancelar button): asked there, the
    // stop is honoured at once.
    sink_->showProgress(text(), done, total);
    if (cancelled_)
        throw RequestCancelled();
}

} // namespace report
