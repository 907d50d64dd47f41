#include "TerminalProgress.h"

#include <unistd.h>

namespace {

// Back to the start of the line, and clear what is left of it.
constexpr const char* wipe = "\r\033[K";

} // namespace

TerminalProgress::TerminalProgress(std::FILE* out) : out_(out), onTerminal_(isatty(fileno(out)) == 1)
{
}

void TerminalProgress::showProgress(const QString& text, int, int)
{
    if (!onTerminal_)
        return;
    std::fprintf(out_, "%s%s", wipe, text.toLocal8Bit().constData());
    std::fflush(out_);
}

void TerminalProgress::hideProgress()
{
    if (!onTerminal_)
        return;
    std::fputs(wipe, out_);
    std::fflush(out_);
}
