#pragma once

#ifdef _WIN32
#include <string>
#else
#include <locale.h>
#endif

namespace report {

// While it lives, the C library of this thread writes and reads numbers
// with a '.' ("0.5"), whatever the process's LC_NUMERIC (on Linux the thread
// has the whole C locale meanwhile). For libraries that
// format with printf, such as the spreadsheet library, whose XML needs the
// '.'. Only this thread's numbers change, and only until the scope ends: the
// process's locale, which is the host's, is never touched.
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
#ifdef _WIN32
    int previousMode_;         // _configthreadlocale's setting found; -1: none to switch
    std::string previousName_; // this thread's LC_NUMERIC found
#else
    locale_t previous_ = nullptr; // this thread's locale found
    locale_t own_ = nullptr;      // C
#endif
};

} // namespace report
