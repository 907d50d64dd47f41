#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace test {

// Runs `action` once, from that window's own event loop, on the next window
// shown modally that `accept` takes (any, when none is given): a test acts
// inside the modal windows its code opens. Nothing is polled: the window's
// showing starts it. Deleting what it returns stops the watch before any
// such window came.
QPointer<QObject> whenModalShown(std::function<void(QWidget*)> action, std::function<bool(QWidget*)> accept = {});

} // namespace test
