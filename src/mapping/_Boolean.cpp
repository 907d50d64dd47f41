#include "mapping/_Boolean.h"

#include <utility>

namespace mapping {

namespace {
// Plain pointers: only releaseShared() frees the objects, never the process's
// exit behind the module's teardown.
_Boolean* sharedFalse = nullptr;
_Boolean* sharedTrue = nullptr;
} // namespace

QString _Boolean::toString() const
{
    return fvalue ? QStringLiteral("true") : QStringLiteral("false");
}

_Boolean* _Boolean::_FALSE()
{
    return sharedFalse;
}

_Boolean* _Boolean::_TRUE()
{
    return sharedTrue;
}

_Boolean* _Boolean::valueOf(bool value)
{
    return value ? _TRUE() : _FALSE();
}

void _Boolean::createShared()
{
    releaseShared();
    sharedFalse = new _Boolean(false);
    sharedTrue = new _Boolean(true);
}

void _Boolean::releaseShared()
{
    delete std::exchange(sharedFalse, nullptr);
    delete std::exchange(sharedTrue, nullptr);
}

} // namespace mapping
