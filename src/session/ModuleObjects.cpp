#include "session/ModuleObjects.h"

#include <QList>
#include <QPointer>

namespace session {

namespace {
QList<QPointer<QObject>>& adopted()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}
} // namespace

void ModuleObjects::adopt(QObject* object)
{
    adopted().removeAll(nullptr); // forget the ones already closed and freed
    adopted().append(object);
}

void ModuleObjects::releaseAll()
{
    const QList<QPointer<QObject>> objects = std::exchange(adopted(), {});
    for (const QPointer<QObject>& object : objects)
        delete object.data();
}

int ModuleObjects::count()
{
    adopted().removeAll(nullptr);
    return int(adopted().size());
}

} // namespace session
