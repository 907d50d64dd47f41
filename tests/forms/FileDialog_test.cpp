/*
 * Checks the module's save dialog in its two forms: the dialog object, whose dates, type names and
 * column widths are read through its models, and the call that asks for a file name and returns
 * it. Translations are installed before a dialog is built and removed after it. File listings load
 * in the background, so the tests wait for the model before they read it. The asking call blocks
 * in a modal loop, so its answers are arranged beforehand; the folder last chosen carries over
 * from one question to the next.
 */
#include "forms/DialogTranslations.h"
#include "forms/FileDialog.h"
#include "support/Artifacts.h"
#include "support/ModalWindows.h"
#include "support/TestFiles.h"

#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The locale here is the one handed to install, not necessarily the one the dates follow: the C
// locale leads to Brazilian dates.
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
        // The date is set after the content, since writing would move it to the present. Qt sets a
        // file's time only through an open file.
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(13, 5)), QFile::FileModificationTime));
    }
    const std::unique_ptr<QFileDialog> dialog = forms::FileDialog::saveDialog(
        nullptr, {QStringLiteral("Exportar planilha"), folder.filePath(QStringLiteral("novo.xlsx")),
                  QStringLiteral("Planilha XLSX (*.xlsx)")});
    // A native dialog would have neither the proxy model nor the tree view that are looked up
    // below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(700, 400);
    dialog->show();
    // Compared as canonical paths, because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath()) << "the folder offered";

    auto* files = qobject_cast<QFileSystemModel*>(dialog->proxyModel()->sourceModel());
    ASSERT_TRUE(files);
    // QFileSystemModel gathers file details in another thread. Until they arrive the date is
    // invalid and the column has nothing to compare.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->lastModified(files->index(file)).isValid(); }, 10000));
    // Column 3 is the modification date. The index is mapped to the proxy because the date is
    // rewritten there; the source model would still answer in Qt's own way.
    const QModelIndex shown = dialog->proxyModel()->mapFromSource(files->index(file, 3));
    EXPECT_EQ(shown.data().toString(), QString::fromUtf8(c.written));
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model(), dialog->proxyModel()) << "the view shows what the proxy writes";
    QApplication::processEvents();
    test::saveScreenshot(dialog->grab().toImage(), dialog->size(), QStringLiteral("forms"),
                         QStringLiteral("file-dialog-dates-%1.png").arg(QString::fromUtf8(c.name)));
}

// One moment, 15 December 2026 at 13:05, in three settings. C and pt_BR must agree, and German
// shows a two-digit year, so a format fixed to Brazil's would fail.
INSTANTIATE_TEST_SUITE_P(Locales, FileDialogDates,
                         ::testing::Values(DatesCase{"c", QLocale::c(), "15/12/2026 13:05"},
                                           DatesCase{"pt_BR", QLocale(QLocale::Portuguese, QLocale::Brazil),
                                                     "15/12/2026 13:05"},
                                           DatesCase{"de_DE", QLocale(QLocale::German, QLocale::Germany),
                                                     "15.12.26 13:05"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The module's dialog (Qt's own) at its default size, in a folder with a
// subfolder, a report archive and a camera's raw photo.
class FileDialogShown : public ::testing::Test {
protected:
    // The order matters: the language comes first, then the folder's contents, then the dialog
    // that lists them. If an ASSERT fails here the test body is skipped but TearDown still runs,
    // with a dialog that may be null.
    void SetUp() override
    {
        forms::DialogTranslations::install(QLocale::c()); // Brazilian Portuguese
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("lotes")));
        // The length is given because the bytes include a zero, where a plain C string would end:
        // seven characters and three control bytes make 10.
        test::writeFile(folder.path(), QStringLiteral("dia-15.raf"), QByteArray("R101RAF\x1a\0\1", 10));
        test::writeFile(folder.path(), QStringLiteral("foto.raf"), "FUJIFILMCCD-RAW 0201FF383501");
        dialog = forms::FileDialog::saveDialog(nullptr, {QStringLiteral("Arquivar relatório"),
                                                         folder.filePath(QStringLiteral("novo.raf")),
                                                         QStringLiteral("Todos os arquivos (*)")});
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        files = qobject_cast<QFileSystemModel*>(dialog->proxyModel()->sourceModel());
        ASSERT_TRUE(files);
        // Three rows are the subfolder and the two files. The suggested novo.raf is just a name
        // and doesn't exist on disk.
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(files->index(folder.path())) == 3; }, 10000));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The dialog goes first, so that it isn't still open when its language is taken away.
        dialog.reset();
        forms::DialogTranslations::remove();
    }

    // Column 2 is the type, read through the proxy as the view shows it. The name must be that of
    // an entry in the test's folder.
    QString typeOf(const QString& name) const
    {
        return dialog->proxyModel()->mapFromSource(files->index(folder.filePath(name), 2)).data().toString();
    }

    QTemporaryDir folder;
    std::unique_ptr<QFileDialog> dialog;
    // Belongs to the dialog, so it dangles once the dialog is reset.
    QFileSystemModel* files = nullptr;
};

TEST_F(FileDialogShown, NamesFoldersAndReportArchivesInPortuguese)
{
    EXPECT_EQ(typeOf(QStringLiteral("lotes")), QStringLiteral("Pasta"));
    EXPECT_EQ(typeOf(QStringLiteral("dia-15.raf")), QStringLiteral("Arquivo de relatório"));
    // Both files end in .raf, so the type name must depend on the content and not on the
    // extension.
    EXPECT_NE(typeOf(QStringLiteral("foto.raf")), QStringLiteral("Arquivo de relatório")) << "a photo stays one";
    test::saveScreenshot(dialog->grab().toImage(), dialog->size(), QStringLiteral("forms"),
                         QStringLiteral("file-dialog-types.png"));
}

TEST_F(FileDialogShown, SizeTypeAndDateAreWholeAtTheDefaultSize)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    QHeaderView* header = view->header();
    const QAbstractItemView& items = *view; // where the rows' width hint is public
    // Size, type and date; the name in column 0 is left out, as it may be shortened. The width
    // must hold both the widest cell and the header's own text.
    for (int column = 1; column <= 3; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(header->sectionSize(column), items.sizeHintForColumn(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    // The header's length is the sum of its columns, so more than the viewport's width would mean
    // scrolling sideways. One pixel is allowed for rounding.
    EXPECT_LE(header->length(), view->viewport()->width() + 1) << "every column in view";
}

TEST(FileDialog, OpensInTheFolderLastChosen)
{
    QTemporaryDir chosenFolder;
    QTemporaryDir offeredFolder;
    QString secondDirectory;
    QString secondName;
    // Arranged before the question is asked, because getSaveFileName doesn't return until the
    // dialog closes. The second function picks out the QFileDialog, which is what makes the cast
    // valid.
    test::whenModalShown(
        [&](QWidget* modal) {
            auto* dialog = static_cast<QFileDialog*>(modal);
            // A full path moves the dialog to that path's folder, so the choice ends up outside
            // the folder offered.
            dialog->selectFile(QDir(chosenFolder.path()).filePath(QStringLiteral("escolhido.xlsx")));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, as its button does
        },
        [](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; });
    const QString first = forms::FileDialog::getSaveFileName(
        nullptr, QStringLiteral("Exportar planilha"), QDir(offeredFolder.path()).filePath(QStringLiteral("a.xlsx")),
        QStringLiteral("Planilha XLSX (*.xlsx)"));
    EXPECT_EQ(QDir(QFileInfo(first).absolutePath()).canonicalPath(), QDir(chosenFolder.path()).canonicalPath());
    test::whenModalShown(
        [&](QWidget* modal) {
            auto* dialog = static_cast<QFileDialog*>(modal);
            secondDirectory = dialog->directory().canonicalPath();
            secondName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        },
        [](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; });
    // The same folder is offered again, but the dialog must open in the one chosen before and keep
    // just the name b.raf from the suggestion. It is rejected, so the result is empty.
    const QString second = forms::FileDialog::getSaveFileName(
        nullptr, QStringLiteral("Arquivar relatório"), QDir(offeredFolder.path()).filePath(QStringLiteral("b.raf")),
        QStringLiteral("Arquivo de relatório (*.raf)"));
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(secondDirectory, QDir(chosenFolder.path()).canonicalPath());
    EXPECT_EQ(secondName, QStringLiteral("b.raf"));
    EXPECT_EQ(forms::FileDialog::lastQuestion().suggested, QDir(offeredFolder.path()).filePath(QStringLiteral("b.raf")))
        << "the question asked stays the caller's";
}

TEST(FileDialog, ATestsAnswerIsGivenWithoutADialogAndTheQuestionKept)
{
    // The answer ends in .csv although the filter asks for *.raf: it comes back as given, with no
    // extension added.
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
