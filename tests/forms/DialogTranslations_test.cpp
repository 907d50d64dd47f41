/*
 * Checks that a locale handed to the module's dialogs changes Qt's own texts and number format,
 * and that removing it puts the host's state back. The effects are process-wide, so they are read
 * from outside: a translation lookup, a default-constructed QLocale and a real print dialog. Each
 * test starts from an untranslated application and the fixture removes what it installed. One test
 * builds a translations folder file by file to find when loading succeeds.
 */
#include "forms/DialogTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using forms::DialogTranslations;

namespace {

// Looks the text up anew at each call, so the answer follows whatever translators are installed at
// that moment. With none that knows it, Qt returns the source text, "Print".
QString printCaption()
{
    return QCoreApplication::translate("QPrintDialog", "Print");
}

class DialogTranslationsTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so Portuguese texts don't leak into the next
    // test, which expects "Print" at its start.
    void TearDown() override { DialogTranslations::remove(); }
};

} // namespace

TEST_F(DialogTranslationsTest, TheModulesLocaleIsQtsDefaultWhileInstalled)
{
    // A default-constructed QLocale copies the default of this moment, so it must be taken before
    // the first install.
    const QLocale before;
    DialogTranslations::install(QLocale::c());
    EXPECT_EQ(QLocale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    // Installed over the Brazilian locale with no remove between: the one remove below must still
    // lead back to the host's default, not to Brazil's.
    DialogTranslations::install(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QLocale(), QLocale(QLocale::German, QLocale::Germany));
    DialogTranslations::remove();
    EXPECT_EQ(QLocale(), before) << "the host's default comes back";
}

TEST_F(DialogTranslationsTest, InstalledForTheModuleAndRemovedAfter)
{
    ASSERT_EQ(printCaption(), QStringLiteral("Print"));
    ASSERT_TRUE(DialogTranslations::install(QLocale::c()));
    EXPECT_EQ(printCaption(), QStringLiteral("Imprimir"));
    ASSERT_TRUE(DialogTranslations::install(QLocale(QLocale::Portuguese, QLocale::Portugal)));
    EXPECT_NE(printCaption(), QStringLiteral("Print"));
    DialogTranslations::remove();
    EXPECT_EQ(printCaption(), QStringLiteral("Print"));
    DialogTranslations::remove(); // twice is harmless
    // English has nothing to load: install reports false and the source texts stay.
    EXPECT_FALSE(DialogTranslations::install(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ(printCaption(), QStringLiteral("Print"));
}

// The Windows package loads them from its own folder, whatever Qt's own
// translations folder is: qt_pt_BR.qm names qtbase_pt_BR.qm and
// qtmultimedia_pt_BR.qm and loads only with both beside it.
TEST_F(DialogTranslationsTest, FromTheFolderGivenWithEveryFileTheCatalogueNames)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const auto copy = [&](const char* name) {
        return QFile::copy(qtFolder + u'/' + QLatin1String(name), folder.filePath(QLatin1String(name)));
    };
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_FALSE(DialogTranslations::install(brazil, folder.path())) << "an empty folder";
    ASSERT_TRUE(copy("qtbase_pt_BR.qm"));
    ASSERT_TRUE(copy("qt_pt_BR.qm"));
    // Two of the three files are there. A failed install must leave nothing half done, hence the
    // caption is still "Print" below.
    EXPECT_FALSE(DialogTranslations::install(brazil, folder.path())) << "qtmultimedia_pt_BR.qm missing";
    EXPECT_EQ(printCaption(), QStringLiteral("Print"));
    ASSERT_TRUE(copy("qtmultimedia_pt_BR.qm"));
    ASSERT_TRUE(DialogTranslations::install(brazil, folder.path()));
    EXPECT_EQ(printCaption(), QStringLiteral("Imprimir"));
}

TEST_F(DialogTranslationsTest, PrintDialogSpeaksPortuguese)
{
    ASSERT_TRUE(DialogTranslations::install(QLocale(QLocale::Portuguese, QLocale::Brazil)));
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Imprimir"));
    QStringList buttons;
    // The mnemonic's ampersand is dropped, as its place differs between translations and styles.
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons << button->text().remove(u'&');
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(u',').toStdString();

    const QImage shot = dialog.grab().toImage();
    EXPECT_GT(shot.width(), 300);
    EXPECT_GT(shot.height(), 150);
    // Every fourth pixel both ways is enough here: an unpainted picture would give a single
    // colour.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "not a blank picture";
    const QString dir = QStringLiteral(R101_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/print-dialog-pt_BR.png")));
    dialog.reject();
}
