#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace test {

// Runs `action` once, from that window's own event loop, on the next window
// shown modally that `accept` takes (any, when none is given): a test acts
// inside the modal windows its code opens. Nothing is polled: the window's
// showing starts it. Deleting what it returns stops the watch before any
// such window came.
QPointer<QObject> whenModalShown(std::function<void(QWidget*)> action, std::function<bool(QWidget*)> accept = {});

// Ends, at the end of each test, the watches whose window never came, so that
// no test answers a window of the next. The test programs' main installs it.
class ModalWatchesEndWithTheTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

} // namespace test
