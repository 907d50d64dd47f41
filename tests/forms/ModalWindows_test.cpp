#include "support/ModalWindows.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Shows a modal dialog named `name` and returns how it ended; a dialog no
// watch answers is rejected from the event loop after every watch had its turn.
int showModal(const QString& name)
{
    QDialog dialog;
    dialog.setObjectName(name);
    QTimer::singleShot(0, &dialog, [&dialog] { QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); }); });
    const int result = dialog.exec();
    QApplication::processEvents();
    return result;
}

struct StaleWatchCase {
    const char* name;
    // What the ending test showed: nothing, or a window the watch refused.
    const char* shownDuringTheTest;
};

std::ostream& operator<<(std::ostream& out, const StaleWatchCase& c)
{
    return out << c.name;
}

const StaleWatchCase staleWatchCases[] = {
    {"NoWindowCame", nullptr},
    {"OnlyAWindowItRefusedCame", "other"},
};

class StaleModalWatch : public ::testing::TestWithParam<StaleWatchCase> {};

TEST_P(StaleModalWatch, EndsWithItsTestAndNeverAnswersTheNextTestsWindow)
{
    int staleRuns = 0;
    test::whenModalShown(
        [&staleRuns](QWidget* window) {
            ++staleRuns;
            static_cast<QDialog*>(window)->done(7);
        },
        [](QWidget* window) { return window->objectName() == QLatin1String("next"); });
    if (const char* shown = GetParam().shownDuringTheTest) {
        EXPECT_EQ(showModal(QString::fromUtf8(shown)), QDialog::Rejected);
    }
    test::ModalWatchesEndWithTheTest().OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());

    // The next test's window, with that test's own watch.
    int freshRuns = 0;
    test::whenModalShown([&freshRuns](QWidget* window) {
        ++freshRuns;
        static_cast<QDialog*>(window)->accept();
    });
    EXPECT_EQ(showModal(QStringLiteral("next")), QDialog::Accepted);
    EXPECT_EQ(freshRuns, 1);
    EXPECT_EQ(staleRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Watches, StaleModalWatch, ::testing::ValuesIn(staleWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModalWatch, AnsweredWindowRunsItsActionOnceAndTheTestsEndLeavesItSo)
{
    int runs = 0;
    test::whenModalShown([&runs](QWidget* window) {
        ++runs;
        static_cast<QDialog*>(window)->done(5);
    });
    EXPECT_EQ(showModal(QStringLiteral("first")), 5);
    test::ModalWatchesEndWithTheTest().OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_EQ(showModal(QStringLiteral("second")), QDialog::Rejected);
    EXPECT_EQ(runs, 1);
}

} // namespace
