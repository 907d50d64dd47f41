#include "mapping/Null.h"

#include <memory>

namespace mapping {

namespace {
std::unique_ptr<Null> sharedNull;
}

QString Null::toString() const
{
    return QStringLiteral("null");
}

Null* Null::instance()
{
    return sharedNull.get();
}

void Null::createShared()
{
    sharedNull = std::make_unique<Null>();
}

void Null::releaseShared()
{
    sharedNull.reset();
}

} // namespace mapping
