#include "report_engine/CNumericScope.h"

#include <clocale>
#include <stdexcept>

namespace report {

#ifdef _WIN32

// The C run-time keeps one locale per process unless a thread asks for its
// own; with its own, setlocale changes that thread only. MinGW's msvcrt.dll
// has no per-thread locale (the request answers -1): there the process's
// numbers are left as they are when they already write '.', which they do
// unless someone in the process changed them (a Delphi host never does).
CNumericScope::CNumericScope() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
{
    if (previousMode_ == -1) {
        const lconv* numbers = std::localeconv();
        if (numbers && numbers->decimal_point && std::string(numbers->decimal_point) == ".")
            return;
        throw std::runtime_error("Não foi possível usar o ponto decimal do C para a planilha.");
    }
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previousName_ = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

CNumericScope::~CNumericScope()
{
    if (previousMode_ == -1)
        return;
    std::setlocale(LC_NUMERIC, previousName_.c_str());
    _configthreadlocale(previousMode_);
}

#else

CNumericScope::CNumericScope()
{
    // The whole C locale for this thread, not the thread's own with C
    // numbers: nothing the library does depends on the other categories, and
    // glibc's newlocale keeps its LOCPATH list when given a base.
    own_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!own_)
        throw std::runtime_error("Não foi possível usar o ponto decimal do C para a planilha.");
    previous_ = uselocale(own_);
}

CNumericScope::~CNumericScope()
{
    uselocale(previous_);
    freelocale(own_);
}

#endif

} // namespace report
