#pragma once

#include "report_engine/UserError.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <stdexcept>

namespace report {

// Thrown by the first step of a request after the user asked to stop it; the
// request unwinds as from a failure, so nothing half-done is kept.
class RequestCancelled : public std::runtime_error, public StoppedByUser {
public:
    RequestCancelled();
};

// Where the progress of a long request is shown: a window, a terminal line.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // `done` of `total` steps; `total` is 0 while the end is not known.
    virtual void showProgress(const QString& text, int done, int total) = 0;
    virtual void hideProgress() = 0;
};

// The progress of the one request that runs at a time and the user's wish to
// stop it. The request reports its steps (each lot counted, each page made);
// the sink hears nothing while the request is short, then at most once per
// interval. After cancel(), the next step throws RequestCancelled.
class RequestProgress {
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    static constexpr qint64 quietMs = 500;    // a request shorter than this shows nothing
    static constexpr qint64 intervalMs = 100; // between two showings

    // Without a clock, the monotonic clock of the process.
    explicit RequestProgress(ProgressSink* sink = nullptr, Clock clock = {});

    void setSink(ProgressSink* sink) { sink_ = sink; }
    void setClock(Clock clock);

    // A request starts: not cancelled, nothing shown.
    void begin();
    // It ended, whichever way: what was shown goes away.
    void end();
    // What is shown goes away while the request goes on; its next step shows
    // again, over whatever window is then in front (a phase ended, another
    // window came up).
    void hideShown();
    bool running() const { return running_; }
    bool shown() const { return shown_; }

    // Honoured by the next step of the running request; no effect otherwise.
    void cancel();
    bool cancelRequested() const { return cancelled_; }

    // "Calculando lote 1.234 de 8.000…"
    void countingLot(int lot, int lots);
    // "Gerando página 12…"
    void generatingPage(int page);

private:
    void step(const std::function<QString()>& text, int done, int total);

    ProgressSink* sink_;
    Clock clock_;
    QElapsedTimer monotonic_;
    qint64 startedAt_ = 0;
    qint64 shownAt_ = 0;
    bool running_ = false;
    bool shown_ = false;
    bool cancelled_ = false;
};

// begin() on construction, end() on destruction.
class RequestScope {
public:
    explicit RequestScope(RequestProgress& progress) : progress_(progress) { progress_.begin(); }
    ~RequestScope() { progress_.end(); }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    RequestProgress& progress_;
};

} // namespace report
