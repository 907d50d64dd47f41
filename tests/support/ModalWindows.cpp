/*
 * Watches the application's events for the showing of a modal window and runs a test's action
 * inside it. A watcher is a child of the application object, serves one window and then deletes
 * itself. Those still waiting when a test ends are found by their object name and deleted.
 */
#include "support/ModalWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace test {

namespace {

const QString watcherName = QStringLiteral("test::whenModalShown");

class ModalShowWatcher : public QObject {
public:
    ModalShowWatcher(std::function<void(QWidget*)> action, std::function<bool(QWidget*)> accept)
        : QObject(QApplication::instance())
        , action_(std::move(action))
        , accept_(std::move(accept))
    {
        setObjectName(watcherName);
        QApplication::instance()->installEventFilter(this);
    }
    // Also gone with the application object, with no instance left to filter.
    ~ModalShowWatcher() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

protected:
    // Returns false on every path, so the window still receives its show event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isModal() || (accept_ && !accept_(window)))
            return false;
        // Unhooked at once, because deleteLater waits for an event loop and another modal window
        // shown before then would run the action again.
        QApplication::instance()->removeEventFilter(this);
        // The timer below copies the action, as the watcher may be gone when it fires; with the
        // window as context, a window destroyed first cancels the call.
        deleteLater();
        // From the window's own loop, once its showing has ended.
        QTimer::singleShot(0, window, [window, action = action_] { action(window); });
        return false;
    }

private:
    std::function<void(QWidget*)> action_;
    std::function<bool(QWidget*)> accept_;
};

} // namespace

QPointer<QObject> whenModalShown(std::function<void(QWidget*)> action, std::function<bool(QWidget*)> accept)
{
    return new ModalShowWatcher(std::move(action), std::move(accept));
}

void ModalWatchesEndWithTheTest::OnTestEnd(const ::testing::TestInfo&)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        qDeleteAll(application->findChildren<QObject*>(watcherName, Qt::FindDirectChildrenOnly));
}

} // namespace test
