#include "report_engine/CNumericScope.h"

#include <clocale>
#include <stdexcept>

namespace report {

#ifdef _WIN32

// The C run-time keeps one locale per process unless a thread asks for its
// own; with its own, setlocale changes that thread only.
CNumericScope::CNumericScope() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
{
    if (previousMode_ == -1)
        throw std::runtime_error("Não foi possível usar o ponto decimal do C para a planilha.");
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previousName_ = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

CNumericScope::~CNumericScope()
{
    std::setlocale(LC_NUMERIC, previousName_.c_str());
    _configthreadlocale(previousMode_);
}

#else

CNumericScope::CNumericScope()
{
    // This thread's locale as it is, with the C numbers.
    const locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (base)
        own_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!own_) {
        if (base)
            freelocale(base);
        throw std::runtime_error("Não foi possível usar o ponto decimal do C para a planilha.");
    }
    previous_ = uselocale(own_);
}

CNumericScope::~CNumericScope()
{
    uselocale(previous_);
    freelocale(own_);
}

#endif

} // namespace report
