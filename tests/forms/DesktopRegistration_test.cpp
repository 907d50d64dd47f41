#include "LotReport.h"

#include "report_engine/PageArchive.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr char kArchiveType[] = "application/x-r101-report-archive";
constexpr char kRawPhotoType[] = "image/x-fuji-raf";

// The program of an Exec key with one quoted argument, as a desktop reads it:
// the string value's escapes, then the quoting, then %% for %.
QString programOfExec(const QString& exec)
{
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size())
            ++i;
        value += exec[i];
    }
    if (!value.startsWith(u'"'))
        return {};
    QString program;
    qsizetype i = 1;
    for (; i < value.size() && value[i] != u'"'; ++i) {
        if (value[i] == u'\\' && i + 1 < value.size())
            ++i;
        program += value[i];
    }
    if (value.mid(i) != QStringLiteral("\" --view %f"))
        return {};
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// The desktop data folder of the test; Qt's MIME database looks at it again
// a few seconds after it last looked.
class DesktopRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    }
    void TearDown() override
    {
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
    }

    // Runs scripts/install-desktop.sh for `viewer` with a home and
    // configuration of the test's own.
    void install(const QString& viewer)
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral("bash"), {QStringLiteral(R101_SOURCE_DIR "/scripts/install-desktop.sh"), viewer});
        ASSERT_TRUE(script.waitForFinished(60000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    }

    QString typeOf(const QString& path) const { return QMimeDatabase().mimeTypeForFile(path).name(); }

    QByteArray saved;
    QTemporaryDir data;
    QTemporaryDir home;
};

TEST_F(DesktopRegistration, TheArchiveIsOursByItsMagicAndARawPhotoStaysAPhoto)
{
    LotReport lots(3);
    const QByteArray archive = report::PageArchive::encode(lots.report.generate(), QStringLiteral("R101"));
    const QString named = test::writeFile(home.path(), QStringLiteral("dia.raf"), archive);
    const QString unnamed = test::writeFile(home.path(), QStringLiteral("dia.bin"), archive);
    const QString photo =
        test::writeFile(home.path(), QStringLiteral("foto.raf"), QByteArray("FUJIFILMCCD-RAW 0201FF383501", 28));
    // The fault: by its extension, the desktop takes our archive for a camera's photo.
    EXPECT_EQ(typeOf(named), QString::fromLatin1(kRawPhotoType));

    const QString viewer = QDir(home.path()).filePath(QStringLiteral("bin/r101-report"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(viewer).path()));
    test::writeFile(QFileInfo(viewer).path(), QStringLiteral("r101-report"), QByteArray());
    install(viewer);

    EXPECT_TRUE(QTest::qWaitFor([&] { return typeOf(named) == QLatin1String(kArchiveType); }, 20000))
        << typeOf(named).toStdString();
    EXPECT_EQ(typeOf(unnamed), QString::fromLatin1(kArchiveType)) << "the magic alone";
    // Qt lets the user's glob hide the system's: the photo must still be sniffed.
    EXPECT_EQ(typeOf(photo), QString::fromLatin1(kRawPhotoType));
    EXPECT_TRUE(QMimeDatabase().mimeTypeForFile(photo).inherits(QStringLiteral("image/x-dcraw")));
    EXPECT_FALSE(QMimeDatabase().mimeTypeForName(QString::fromLatin1(kArchiveType)).comment().isEmpty());
}

// The viewer's path goes into the desktop entry quoted as the desktop reads
// it back, whatever characters a folder name holds; the entry is written whole.
TEST_F(DesktopRegistration, TheDesktopEntryOpensTheArchiveInTheViewerGiven)
{
    const QString folder = QDir(home.path()).filePath(QStringLiteral("dir with \"q\" $HOME & 100% `x` \\b|"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString viewer = test::writeFile(folder, QStringLiteral("r101-report"), QByteArray());
    install(viewer);

    const QDir applications(data.filePath(QStringLiteral("applications")));
    EXPECT_EQ(applications.entryList({QStringLiteral("r101-viewer.desktop*")}, QDir::Files),
              QStringList{QStringLiteral("r101-viewer.desktop")})
        << "no partial entry left";
    QFile entry(applications.filePath(QStringLiteral("r101-viewer.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QHash<QString, QString> keys;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    EXPECT_EQ(programOfExec(keys.value(QStringLiteral("Exec"))), viewer) << keys.value("Exec").toStdString();
    EXPECT_EQ(keys.value(QStringLiteral("MimeType")), QStringLiteral("application/x-r101-report-archive;"));
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
}

} // namespace
