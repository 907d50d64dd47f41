#pragma once

#include "report_engine/RequestProgress.h"

#include <cstdio>

// A long run's progress as one line on a terminal, rewritten in place and
// wiped at the end. On anything else (a pipe, a log file) it writes nothing:
// a script reading the program's error output sees only real errors.
class TerminalProgress : public report::ProgressSink {
public:
    explicit TerminalProgress(std::FILE* out = stderr);

    bool onTerminal() const { return onTerminal_; }

    void showProgress(const QString& text, int done, int total) override;
    void hideProgress() override;

private:
    std::FILE* out_;
    bool onTerminal_;
};
