#include "mapping/Null.h"

#include <utility>

namespace mapping {

namespace {
// A plain pointer: only releaseShared() frees the object, never the process's
// exit behind the module's teardown.
Null* sharedNull = nullptr;
} // namespace

QString Null::toString() const
{
    return QStringLiteral("null");
}

Null* Null::instance()
{
    return sharedNull;
}

void Null::createShared()
{
    releaseShared();
    sharedNull = new Null;
}

void Null::releaseShared()
{
    delete std::exchange(sharedNull, nullptr);
}

} // namespace mapping
