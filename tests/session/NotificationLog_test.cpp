/*
 * Checks the daily text log that NotificationLog keeps in a LogPDV folder below a given base
 * folder. The fixture supplies a temporary base folder and a clock the tests can move, so file
 * names and timestamps are known exactly. A call to save() picks the file from the prefix and the
 * clock's date, then appends the message in a layout chosen by the markers INICIO and FIM.
 * Failures fall into two groups: a folder that cannot be created is passed over silently, while a
 * file that cannot be opened or has too long a name raises InOutError.
 */
#include "session/InOutError.h"
#include "session/NotificationLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using session::NotificationLog;

// The marker text keeps a file that cannot be opened apart from an empty one, which would
// otherwise both read as no bytes.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A log in a temporary folder with a clock the test sets.
class NotificationLogTest : public ::testing::Test {
protected:
    // The clock reads the fixture's member at the time it is called, so assigning to now also
    // affects a log made earlier. Because it captures this, the log must not outlive the fixture.
    NotificationLog log(const QLocale& locale = QLocale::c()) const
    {
        return NotificationLog(
            dir.path(), [this] { return now; }, locale);
    }
    QString logFile(const QString& name) const { return dir.path() + QStringLiteral("/LogPDV/") + name; }

    QTemporaryDir dir;
    // Gives 241028 in file names and 28/10/2024 14:05:09 in lines. The single-digit minute and
    // second show that fields are padded with zeros.
    QDateTime now{QDate(2024, 10, 28), QTime(14, 5, 9)};
};

struct LineCase {
    const char* name;
    QString msg;
    // Raw bytes, so the encoding and the CR LF line ends are compared too.
    QByteArray written;
};

class NotificationLogLines : public NotificationLogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(NotificationLogLines, WritesTheLinesOfItsKind)
{
    log().save(GetParam().msg, QString());
    EXPECT_EQ(readFile(logFile(QStringLiteral("Notificacoes_241028.txt"))), GetParam().written);
}

// INICIO or FIM in the message drops the timestamp. FIM alone adds a blank line after the message,
// but INICIO takes precedence when both occur. The markers are matched as plain substrings in
// upper case: REINICIO counts, "inicio e fim" does not. The first literal is split after \xad
// because the following "da" are hexadecimal digits and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(Kinds, NotificationLogLines,
                         ::testing::Values(LineCase{"plain", QStringLiteral("Carga concluída"),
                                                    "28/10/2024 14:05:09 - Carga conclu\xc3\xad"
                                                    "da\r\n"},
                                           LineCase{"inicio", QStringLiteral("INICIO da carga"), "INICIO da carga\r\n"},
                                           LineCase{"fim", QStringLiteral("carga FIM"), "carga FIM\r\n\r\n"},
                                           LineCase{"both_markers", QStringLiteral("FIM e INICIO"), "FIM e INICIO\r\n"},
                                           LineCase{"lower_case_markers", QStringLiteral("inicio e fim"),
                                                    "28/10/2024 14:05:09 - inicio e fim\r\n"},
                                           LineCase{"marker_inside_word", QStringLiteral("REINICIO"), "REINICIO\r\n"},
                                           LineCase{"empty", QString(), "28/10/2024 14:05:09 - \r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty second argument selects the prefix "Notificacoes_". A given one is followed directly by
// the date, with no underscore added.
TEST_F(NotificationLogTest, NonEmptyNomeIsThePrefixUnchanged)
{
    log().save(QStringLiteral("x"), QStringLiteral("Integracao"));
    EXPECT_TRUE(QFile::exists(logFile(QStringLiteral("Integracao241028.txt"))));
    EXPECT_FALSE(QFile::exists(logFile(QStringLiteral("Notificacoes_241028.txt"))));
}

TEST_F(NotificationLogTest, FirstCallCreatesSecondAppendsExistingTextKept)
{
    QDir().mkpath(dir.path() + QStringLiteral("/LogPDV"));
    const QString path = logFile(QStringLiteral("Notificacoes_241028.txt"));
    {
        // The inner block closes this file, and so flushes it, before save() appends to it.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior\r\n");
    }
    log().save(QStringLiteral("INICIO"), QString());
    now = now.addSecs(1);
    log().save(QStringLiteral("passo"), QString());
    EXPECT_EQ(readFile(path), QByteArray("anterior\r\nINICIO\r\n28/10/2024 14:05:10 - passo\r\n"));
}

// The date is taken from the clock at the call, so two seconds across New Year part the lines into
// files 241231 and 250101.
TEST_F(NotificationLogTest, CallAfterMidnightWritesTheNewDaysFile)
{
    now = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    log().save(QStringLiteral("antes"), QString());
    now = QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1));
    log().save(QStringLiteral("depois"), QString());
    EXPECT_EQ(readFile(logFile(QStringLiteral("Notificacoes_241231.txt"))),
              QByteArray("31/12/2024 23:59:59 - antes\r\n"));
    EXPECT_EQ(readFile(logFile(QStringLiteral("Notificacoes_250101.txt"))),
              QByteArray("01/01/2025 00:00:01 - depois\r\n"));
}

TEST_F(NotificationLogTest, TimestampUsesTheLocaleSeparatorsAndA24HourClock)
{
    now = QDateTime(QDate(2024, 3, 5), QTime(21, 7, 3));
    log(QLocale(QLocale::German, QLocale::Germany)).save(QStringLiteral("m"), QString());
    EXPECT_EQ(readFile(logFile(QStringLiteral("Notificacoes_240305.txt"))), QByteArray("05.03.2024 21:07:03 - m\r\n"));
}

TEST_F(NotificationLogTest, FolderThatCannotBeCreatedWritesNothingSilently)
{
    // A file where the base folder should be: nothing can be created below it.
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Built by hand because log() uses the fixture's own folder, which can be written to.
    const NotificationLog log(
        blocked, [this] { return now; }, QLocale::c());
    EXPECT_NO_THROW(log.save(QStringLiteral("x"), QString()));
    // The obstructing file is left in place and not replaced by a folder.
    EXPECT_FALSE(QFileInfo(blocked).isDir());
}

TEST_F(NotificationLogTest, FileThatCannotBeOpenedRaisesInOutError)
{
    QDir().mkpath(logFile(QStringLiteral("Notificacoes_241028.txt"))); // a folder in the file's place
    EXPECT_THROW(log().save(QStringLiteral("x"), QString()), session::InOutError);
}

// The limit counts the full path, not just the file name. The suffix takes 10 characters, so with
// a folder of 40 including its slash the prefix may have 209: 40 + 209 + 10 = 259 passes and one
// more character raises the error.
TEST_F(NotificationLogTest, FullNameOver259CharactersRaisesInOutError)
{
    const QString folder = log().folder() + u'/';
    const QString suffix = QStringLiteral("241028.txt");
    const QString fits(259 - folder.size() - suffix.size(), u'a');
    // A very long temporary path would leave no room for a prefix and make the computed length
    // zero or negative.
    ASSERT_GT(fits.size(), 0);
    EXPECT_NO_THROW(log().save(QStringLiteral("x"), fits));
    EXPECT_THROW(log().save(QStringLiteral("x"), fits + u'a'), session::InOutError);
    // The length is refused before a file is created, not after.
    EXPECT_FALSE(QFile::exists(folder + fits + u'a' + suffix));
}

TEST(NotificationLogFolder, IsTheRunningExecutablesFolder)
{
    EXPECT_EQ(NotificationLog::executableFolder(), QCoreApplication::applicationDirPath());
}

} // namespace
