/*
 * Checks the path offered for a file: it stays as given when its folder exists, moves to the home
 * folder under the same file name when the folder is missing, and stays empty when it was empty.
 */
#include "report_engine/SuggestedFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::SuggestedFile;

TEST(SuggestedFile, KeptInAnExistingFolderElseInTheHomeFolder)
{
    QTemporaryDir existing;
    ASSERT_TRUE(existing.isValid());
    const QString inExisting = QDir(existing.path()).filePath(QStringLiteral("Report.pdf"));
    EXPECT_EQ(SuggestedFile::inExistingFolder(inExisting), inExisting);

    const QString missingFolder = QDir(existing.path()).filePath(QStringLiteral("Documents/ReportArchive.raf"));
    EXPECT_EQ(SuggestedFile::inExistingFolder(missingFolder),
              QDir::home().filePath(QStringLiteral("ReportArchive.raf")));
    EXPECT_FALSE(QDir(existing.path()).exists(QStringLiteral("Documents"))) << "no folder is made";

    EXPECT_EQ(SuggestedFile::inExistingFolder(QString()), QString()) << "no file offered stays so";
}
