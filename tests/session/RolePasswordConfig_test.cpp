/*
 * Checks how the role password is read from a configuration file and how that file is located. The
 * fixture writes small files into a temporary folder and hands their paths to read(), which
 * returns the setting or throws a DbError. The location comes from configFilePath(), which prefers
 * an environment variable to the folder of the binary.
 */
#include "db/DbError.h"
#include "session/RolePasswordConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using session::RolePasswordConfig;

class RolePasswordConfigTest : public ::testing::Test {
protected:
    // Reuses one file name, so a second call replaces the earlier text. The file is closed on
    // return, which puts the text on disk before read() opens it.
    QString write(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("r101.conf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
    // The error's message, or "" when read() succeeded.
    static QString failure(const QString& path)
    {
        try {
            RolePasswordConfig::read(path);
        } catch (const db::DbError& error) {
            return error.message();
        }
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(RolePasswordConfigTest, ReadsTheSettingOfTheDatabaseSectionAsWritten)
{
    // The setting in [other] must not be taken although it comes first. Both line endings occur,
    // the comment line is skipped and blanks around the value go, but the comma, semicolon and
    // quotes inside it stay.
    EXPECT_EQ(RolePasswordConfig::read(write("[other]\nrolePassword=no\n[database]\r\n"
                                             "; comment\nrolePassword = a,b;\"c\" \r\n")),
              QStringLiteral("a,b;\"c\""));
}

TEST_F(RolePasswordConfigTest, MissingFileOrSettingNamesThemButNeverTheValue)
{
    const QString missing = dir.filePath(QStringLiteral("absent.conf"));
    EXPECT_TRUE(failure(missing).contains(missing));

    const QString wrongSection = write("[other]\nrolePassword=segredo\n");
    EXPECT_TRUE(failure(wrongSection).contains(QStringLiteral("[database] rolePassword")));
    EXPECT_TRUE(failure(wrongSection).contains(wrongSection));
    EXPECT_FALSE(failure(wrongSection).contains(QStringLiteral("segredo")));

    // An empty value counts as a missing setting and fails.
    EXPECT_FALSE(failure(write("[database]\nrolePassword=\n")).isEmpty());
}

TEST_F(RolePasswordConfigTest, FileComesFromR101ConfigElseBesideTheBinary)
{
    // Empty when the variable was not set; leaving it unset at the end then restores the earlier
    // state.
    const QByteArray saved = qgetenv("R101_CONFIG");
    qputenv("R101_CONFIG", "/etc/r101/custom.conf");
    EXPECT_EQ(RolePasswordConfig::configFilePath(), QStringLiteral("/etc/r101/custom.conf"));
    qunsetenv("R101_CONFIG");
    // Linked into this test program, the binary is the test executable.
    EXPECT_EQ(RolePasswordConfig::configFilePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/r101.conf"));
    if (!saved.isEmpty())
        qputenv("R101_CONFIG", saved);
}

} // namespace
