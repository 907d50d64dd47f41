#include "mapping/_Boolean.h"

#include <memory>

namespace mapping {

namespace {
std::unique_ptr<_Boolean> sharedFalse;
std::unique_ptr<_Boolean> sharedTrue;
} // namespace

QString _Boolean::toString() const
{
    return fvalue ? QStringLiteral("true") : QStringLiteral("false");
}

_Boolean* _Boolean::_FALSE()
{
    return sharedFalse.get();
}

_Boolean* _Boolean::_TRUE()
{
    return sharedTrue.get();
}

_Boolean* _Boolean::valueOf(bool value)
{
    return value ? _TRUE() : _FALSE();
}

void _Boolean::createShared()
{
    sharedFalse = std::make_unique<_Boolean>(false);
    sharedTrue = std::make_unique<_Boolean>(true);
}

void _Boolean::releaseShared()
{
    sharedFalse.reset();
    sharedTrue.reset();
}

} // namespace mapping
