/*
 * Runs the demo generator as a child process, waits for it and parses the first line of its
 * output.
 */
#include "support/DemoDatabase.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace test {

void generateDemoDatabase(const QString& folder, const QStringList& arguments, DemoDay& busiest)
{
    QProcess generator;
    generator.start(QStringLiteral(R101_BINARY_DIR "/r101-demo-db"),
                    QStringList{QStringLiteral("--out"), folder} + arguments);
    ASSERT_TRUE(generator.waitForFinished(300000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    // "day YYYY-MM-DD line N lots K", busiest first.
    const QString first = QString::fromUtf8(generator.readAllStandardOutput()).section(u'\n', 0, 0);
    const QStringList words = first.split(u' ');
    ASSERT_EQ(words.size(), 6) << first.toStdString();
    busiest = {words[1], words[3], words[5].toInt()};
}

} // namespace test
