#pragma once

#include <QString>
#include <QStringList>

namespace test {

// The busiest line-day of a demo database, as the generator announces it.
struct DemoDay {
    QString date; // YYYY-MM-DD
    QString line;
    int lots = 0;
};

// Runs the demo generator into `folder` with `arguments` after "--out folder"
// and reads its busiest line-day; a failed run fails the test (call it under
// ASSERT_NO_FATAL_FAILURE).
void generateDemoDatabase(const QString& folder, const QStringList& arguments, DemoDay& busiest);

} // namespace test
