/*
 * Runs the whole gtest suite under a single QApplication and turns skipped tests into a failing
 * run. A wrapper takes the place of gtest's result printer and forwards the events to it, except
 * those that would report a skip as harmless. The wrapper remembers that a skip happened, and main
 * combines that flag with gtest's own result for the exit code.
 */
#include "support/ModalWindows.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// gtest's own printer, except that a skipped test is reported as failed: no
// test of ours skips itself, and gtest marks the tests of a suite whose set-up
// failed as "[  SKIPPED ]", a text CTest counts as a skip, not a failure.
class SkipIsFailurePrinter : public ::testing::TestEventListener {
public:
    explicit SkipIsFailurePrinter(TestEventListener* inner) : inner_(inner) {}

    void OnTestProgramStart(const ::testing::UnitTest& u) override { inner_->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest& u, int i) override { inner_->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const ::testing::TestSuite& s) override { inner_->OnTestSuiteStart(s); }
    void OnTestStart(const ::testing::TestInfo& t) override { inner_->OnTestStart(t); }
    void OnTestPartResult(const ::testing::TestPartResult& r) override { inner_->OnTestPartResult(r); }
    void OnTestEnd(const ::testing::TestInfo& t) override
    {
        if (!t.result()->Skipped())
            return inner_->OnTestEnd(t);
        skipped_ = true;
        std::printf("[  FAILED  ] %s.%s (not run: its suite's set-up failed)\n", t.test_suite_name(), t.name());
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& s) override { inner_->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownEnd(u); }
    // After a skip the inner summary is held back, since gtest would count the skipped tests as no
    // failure.
    void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override
    {
        if (!skipped_)
            return inner_->OnTestIterationEnd(u, i);
        std::printf("[  FAILED  ] %d test(s) not run\n", u.skipped_test_count());
    }
    void OnTestProgramEnd(const ::testing::UnitTest& u) override { inner_->OnTestProgramEnd(u); }

    bool skipped() const { return skipped_; }

private:
    std::unique_ptr<TestEventListener> inner_;
    bool skipped_ = false;
};

} // namespace

// Widget tests need one application object for the whole run.
int main(int argc, char** argv)
{
    // Must be set before QApplication, which picks its platform when constructed; a value from the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    SkipIsFailurePrinter* printer = nullptr;
    // Release hands the printer over to the caller, so the wrapper can own it; Append then gives
    // the wrapper to gtest.
    if (::testing::TestEventListener* standard = listeners.Release(listeners.default_result_printer())) {
        printer = new SkipIsFailurePrinter(standard);
        listeners.Append(printer);
    }
    // Gtest delivers end events in reverse order, so this listener, appended last, hears a test's
    // end before the printer.
    listeners.Append(new test::ModalWatchesEndWithTheTest);
    const int failed = RUN_ALL_TESTS();
    // RUN_ALL_TESTS returns 0 when tests were only skipped, hence the second condition.
    return failed != 0 || (printer && printer->skipped()) ? 1 : 0;
}
