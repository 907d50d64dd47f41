#include "session/ModuleObjects.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <utility>

namespace session {

namespace {
// Made by the first adoption and freed by releaseAll(): a plain pointer, so
// the process's exit never destroys the list behind the module's teardown.
QList<QPointer<QObject>>* adopted = nullptr;
} // namespace

void ModuleObjects::adopt(QObject* object)
{
    if (!adopted)
        adopted = new QList<QPointer<QObject>>;
    adopted->removeAll(nullptr); // forget the ones already closed and freed
    adopted->append(object);
}

void ModuleObjects::releaseAll()
{
    const std::unique_ptr<QList<QPointer<QObject>>> objects(std::exchange(adopted, nullptr));
    if (!objects)
        return;
    for (const QPointer<QObject>& object : *objects)
        delete object.data();
}

int ModuleObjects::count()
{
    if (!adopted)
        return 0;
    adopted->removeAll(nullptr);
    return int(adopted->size());
}

} // namespace session
