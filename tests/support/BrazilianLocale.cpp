/*
 * Compiles the locale by running localedef as a child process and judges the result by a file it
 * must leave.
 */
#include "BrazilianLocale.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace test {

BrazilianLocale::BrazilianLocale()
{
    QProcess localedef;
    // The target contains a slash, so localedef writes a folder at that path and leaves the
    // system's locales alone.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     folder_.filePath(QStringLiteral("pt_BR.UTF-8"))});
    EXPECT_TRUE(localedef.waitForFinished(120000));
    // localedef ends with 1 for warnings and still writes the locale.
    EXPECT_TRUE(QFile::exists(folder_.filePath(QStringLiteral("pt_BR.UTF-8/LC_NUMERIC"))))
        << localedef.readAllStandardError().toStdString();
}

} // namespace test
