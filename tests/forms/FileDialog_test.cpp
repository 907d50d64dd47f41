#include "forms/DialogTranslations.h"
#include "forms/FileDialog.h"
#include "support/Artifacts.h"
#include "support/TestFiles.h"

#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct DatesCase {
    const char* name;
    QLocale system;
    const char* written; // the file's date as the dialog shows it
};

class FileDialogDates : public ::testing::TestWithParam<DatesCase> {
protected:
    void TearDown() override { forms::DialogTranslations::remove(); }
};

// Qt's own dialog writes its dates in the system's locale ("15 Dec 2026" under
// C); the module's dialogs write them as its windows do.
TEST_P(FileDialogDates, FollowTheModulesLocale)
{
    const DatesCase& c = GetParam();
    forms::DialogTranslations::install(c.system);
    QTemporaryDir folder;
    const QString file = test::writeFile(folder.path(), QStringLiteral("r101-2026-12-15-linha-3.xlsx"), "x");
    {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(13, 5)), QFile::FileModificationTime));
    }
    const std::unique_ptr<QFileDialog> dialog = forms::FileDialog::saveDialog(
        nullptr, {QStringLiteral("Exportar planilha"), folder.filePath(QStringLiteral("novo.xlsx")),
                  QStringLiteral("Planilha XLSX (*.xlsx)")});
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(700, 400);
    dialog->show();
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath()) << "the folder offered";

    auto* files = qobject_cast<QFileSystemModel*>(dialog->proxyModel()->sourceModel());
    ASSERT_TRUE(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->lastModified(files->index(file)).isValid(); }, 10000));
    const QModelIndex shown = dialog->proxyModel()->mapFromSource(files->index(file, 3));
    EXPECT_EQ(shown.data().toString(), QString::fromUtf8(c.written));
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model(), dialog->proxyModel()) << "the view shows what the proxy writes";
    QApplication::processEvents();
    test::saveScreenshot(dialog->grab().toImage(), dialog->size(), QStringLiteral("forms"),
                         QStringLiteral("file-dialog-dates-%1.png").arg(QString::fromUtf8(c.name)));
}

INSTANTIATE_TEST_SUITE_P(Locales, FileDialogDates,
                         ::testing::Values(DatesCase{"c", QLocale::c(), "15/12/2026 13:05"},
                                           DatesCase{"pt_BR", QLocale(QLocale::Portuguese, QLocale::Brazil),
                                                     "15/12/2026 13:05"},
                                           DatesCase{"de_DE", QLocale(QLocale::German, QLocale::Germany),
                                                     "15.12.26 13:05"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileDialog, ATestsAnswerIsGivenWithoutADialogAndTheQuestionKept)
{
    forms::FileDialog::setNextFileName(QStringLiteral("/tmp/escolhido.csv"));
    EXPECT_EQ(forms::FileDialog::getSaveFileName(nullptr, QStringLiteral("Arquivar relatório"),
                                                 QStringLiteral("/tmp/ReportArchive.raf"),
                                                 QStringLiteral("Arquivo de relatório (*.raf)")),
              QStringLiteral("/tmp/escolhido.csv"));
    const forms::FileDialog::Question asked = forms::FileDialog::lastQuestion();
    EXPECT_EQ(asked.caption, QStringLiteral("Arquivar relatório"));
    EXPECT_EQ(asked.suggested, QStringLiteral("/tmp/ReportArchive.raf"));
    EXPECT_EQ(asked.filters, QStringLiteral("Arquivo de relatório (*.raf)"));
}

} // namespace
