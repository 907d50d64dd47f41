#include "db/DbError.h"
#include "db/Query.h"
#include "session/TGlobal_Library.h"
#include "support/FixtureDb.h"
#include "support/OciStandin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::FixtureDb;

const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);

// The buffer writes straight into bytes, giving the encoded form that the LOGOTIPO column stores.
// PNG is lossless, so pixel colours can be compared exactly after loading.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Global_Library on a fixture database, with the fixture's role password
// as its configuration.
class GlobalLibraryTest : public ::testing::Test {
protected:
    // Both settings replace surroundings that vary by machine: the configuration file and the
    // system's number format. They are made before any test opens the connection.
    GlobalLibraryTest()
    {
        library.setRolePasswordSource([] { return FixtureDb::rolePassword(); });
        library.setNumberLocale(QLocale::c());
    }

    // The parameters must be filled first because open() uses them, including the default company
    // applied by the session set-up. Without an argument the company text is empty and the session
    // starts with 0.
    void connect(const QString& defaultCompany = {})
    {
        fixture.fillParams(library.DBXConnection, defaultCompany);
        library.DBXConnection.open();
    }

    // Asks the database's package for the company, so a test sees what reached the session and not
    // a value remembered by the module.
    double sessionCompany()
    {
        db::Query query(&library.DBXConnection);
        query.setSqlText(QStringLiteral("SELECT KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL"));
        query.open();
        return query.field(0).asFloat();
    }

    void addCompany(int code, const QVariant& logo)
    {
        fixture.insert(QStringLiteral("EMPRESA"), {{QStringLiteral("CODIGO_EMPRESA"), code},
                                                   {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Frigorífico")},
                                                   {QStringLiteral("LOGOTIPO"), logo}});
        fixture.grant(code);
    }

    // Declared before library and therefore destroyed after it: the module can close its
    // connection while the fixture still exists.
    FixtureDb fixture;
    session::TGlobal_Library library;
};

TEST_F(GlobalLibraryTest, MainConnectionIsOracleConnectionAndTheSecondStaysClosed)
{
    EXPECT_EQ(library.DBXConnection.connectionName(), QStringLiteral("OracleConnection"));
    EXPECT_EQ(library.DBXConnection.param(QStringLiteral("DriverID")), QStringLiteral("Ora"));
    EXPECT_FALSE(library.DBXConnection.isOpen());
    EXPECT_FALSE(library.SQLconectionThreads.isOpen());
    // Opening the main connection must not open the second one along with it.
    connect(QStringLiteral("12"));
    EXPECT_FALSE(library.SQLconectionThreads.isOpen());
}

// A window bound to DBXConnection may outlive the module object: the
// connection's object stays, closed, and no longer runs the released
// object's session set-up.
TEST(GlobalLibraryLifetime, MainConnectionOutlivesTheModuleClosedAndWithoutItsSetUp)
{
    FixtureDb fixture;
    // Owned by the test, while the module gets a plain pointer and uses the object without taking
    // ownership. Declared outside the inner block, it is still there after the module's
    // destruction.
    const std::unique_ptr<db::Connection> kept = session::TGlobal_Library::createMainConnection();
    {
        session::TGlobal_Library library(nullptr, kept.get());
        library.setRolePasswordSource([] { return FixtureDb::rolePassword(); });
        EXPECT_EQ(&library.DBXConnection, kept.get());
        EXPECT_EQ(kept->connectionName(), QStringLiteral("OracleConnection"));
        fixture.fillParams(library.DBXConnection, QStringLiteral("12"));
        library.DBXConnection.open();
    }
    // The module's destructor has closed the connection and cleared its afterConnect callback. A
    // callback left behind would refer to a destroyed module at the next open().
    EXPECT_FALSE(kept->isOpen());
    EXPECT_FALSE(kept->afterConnect);
    kept->open(); // the fixture's data is still there; only the set-up is gone
    db::Query query(kept.get());
    query.setSqlText(QStringLiteral("SELECT KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL"));
    query.open();
    // The parameters still say company 12, so 0 can only mean that no set-up ran during this
    // opening.
    EXPECT_EQ(query.field(0).asFloat(), 0) << "the set-up of the released module ran";
}

struct DefaultCompanyCase {
    const char* name;
    QString text;
    QLocale locale;
    double company;
};

class GlobalLibraryDefaultCompany : public GlobalLibraryTest,
                                    public ::testing::WithParamInterface<DefaultCompanyCase> {};

TEST_P(GlobalLibraryDefaultCompany, SessionStartsWithIt)
{
    // Has to come before connect(), as the default company's text is turned into a number while
    // the session is being opened.
    library.setNumberLocale(GetParam().locale);
    connect(GetParam().text);
    EXPECT_DOUBLE_EQ(sessionCompany(), GetParam().company);
}

// Text that is absent or not a number does not stop the opening; the session starts with company
// 0. "1,5" shows that the module's number locale decides: 1.5 with the Brazilian one, 0 with the C
// locale.
INSTANTIATE_TEST_SUITE_P(
    Texts, GlobalLibraryDefaultCompany,
    ::testing::Values(DefaultCompanyCase{"twelve", QStringLiteral("12"), QLocale::c(), 12},
                      DefaultCompanyCase{"absent", QString(), QLocale::c(), 0},
                      DefaultCompanyCase{"not_a_number", QStringLiteral("X1"), QLocale::c(), 0},
                      DefaultCompanyCase{"decimal_comma_locale", QStringLiteral("1,5"), brazil, 1.5},
                      DefaultCompanyCase{"decimal_point_locale", QStringLiteral("1,5"), QLocale::c(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The fraction shows that the argument is not rounded to a whole company number; 2.25 has an exact
// binary form, so storing it as a double loses nothing.
TEST_F(GlobalLibraryTest, SetEmpresaPassesTheArgumentUnchanged)
{
    connect(QStringLiteral("12"));
    library.SetEmpresa(7.0);
    EXPECT_DOUBLE_EQ(sessionCompany(), 7);
    library.SetEmpresa(2.25);
    EXPECT_DOUBLE_EQ(sessionCompany(), 2.25);
}

// A company chosen with SetEmpresa belongs to the session and ends with it. The new session runs
// the set-up again, so the value goes from 12 to 7 and back to 12.
TEST_F(GlobalLibraryTest, ReopenedSessionStartsAgainWithDefaultCompany)
{
    connect(QStringLiteral("12"));
    library.SetEmpresa(7);
    library.DBXConnection.close();
    library.DBXConnection.open();
    EXPECT_DOUBLE_EQ(sessionCompany(), 12);
}

TEST_F(GlobalLibraryTest, DataHoraServidorReadsTheServerClockOpeningTheConnection)
{
    // Parameters are filled but the connection is left closed, so DataHoraServidor has to open it
    // itself.
    fixture.fillParams(library.DBXConnection, QStringLiteral("12"));
    // One second of slack on either side keeps the comparison valid for a server time cut to whole
    // seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime server = library.DataHoraServidor();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_TRUE(library.DBXConnection.isOpen());
    EXPECT_GE(server, before);
    EXPECT_LE(server, after);
}

// The parameters were never filled. Both calls try to open the connection on their own, pass the
// DbError on and leave the connection closed.
TEST_F(GlobalLibraryTest, WithoutConnectionDataTheDriversErrorReachesTheCaller)
{
    EXPECT_THROW(library.DataHoraServidor(), db::DbError);
    EXPECT_THROW(library.SetEmpresa(1), db::DbError);
    EXPECT_FALSE(library.DBXConnection.isOpen());
}

TEST_F(GlobalLibraryTest, WrongRolePasswordFailsTheOpeningAndLeavesItClosed)
{
    // Replaces the source set in the fixture's constructor. The password is asked for during
    // opening, so the wrong one shows up there as an exception and no half-prepared session stays
    // open.
    library.setRolePasswordSource([] { return QStringLiteral("errada"); });
    EXPECT_THROW(connect(QStringLiteral("12")), db::DbError);
    EXPECT_FALSE(library.DBXConnection.isOpen());
}

TEST_F(GlobalLibraryTest, MissingConfigurationFailsTheOpeningNamingTheFile)
{
    const QByteArray saved = qgetenv("R101_CONFIG");
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("absent.conf"));
    qputenv("R101_CONFIG", QFile::encodeName(missing));
    // No password source is set on this module, so opening falls back to the file named by the
    // environment variable.
    session::TGlobal_Library configured; // reads its configuration file, as in production
    fixture.fillParams(configured.DBXConnection);
    try {
        configured.DBXConnection.open();
        // Records the failure without leaving the test, so the variable is still restored below.
        ADD_FAILURE() << "opened without a role password";
    } catch (const db::DbError& error) {
        EXPECT_TRUE(error.message().contains(missing)) << error.message().toStdString();
    }
    EXPECT_FALSE(configured.DBXConnection.isOpen());
    if (saved.isEmpty())
        qunsetenv("R101_CONFIG");
    else
        qputenv("R101_CONFIG", saved);
}

TEST_F(GlobalLibraryTest, ConfiguredRolePasswordOpensTheSession)
{
    const QByteArray saved = qgetenv("R101_CONFIG");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r101.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[database]\nrolePassword=" + FixtureDb::rolePassword().toUtf8() + "\n");
    // Closing flushes the text to disk before the module reads the file.
    file.close();
    qputenv("R101_CONFIG", QFile::encodeName(path));
    session::TGlobal_Library configured;
    fixture.fillParams(configured.DBXConnection, QStringLiteral("3"));
    // Catches an exception here, so a failed opening is reported and the environment variable is
    // still put back afterwards.
    EXPECT_NO_THROW(configured.DBXConnection.open());
    EXPECT_TRUE(configured.DBXConnection.isOpen());
    if (saved.isEmpty())
        qunsetenv("R101_CONFIG");
    else
        qputenv("R101_CONFIG", saved);
}

TEST_F(GlobalLibraryTest, LogotipoEmpresaLoadsTheCurrentCompanysLogo)
{
    // Width and height differ so that swapped dimensions would be noticed.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    addCompany(12, pngOf(logo));
    // The logo is looked up by the session's current company, so the default company must be the
    // 12 added above.
    connect(QStringLiteral("12"));
    const std::optional<QImage> loaded = library.LogotipoEmpresa();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->size(), QSize(8, 4));
    EXPECT_EQ(loaded->pixelColor(3, 2), QColor(Qt::red));
}

// The causes are tried in turn on one connection, and the caller gets an empty optional for a null
// column, undecodable bytes, a company without a row and a database error alike.
TEST_F(GlobalLibraryTest, LogotipoEmpresaGivesNothingInsteadOfAnError)
{
    addCompany(12, QVariant(QMetaType(QMetaType::QByteArray))); // null logo
    addCompany(13, QByteArray("not an image"));
    connect(QStringLiteral("12"));
    EXPECT_FALSE(library.LogotipoEmpresa().has_value()) << "null LOGOTIPO";
    library.SetEmpresa(13);
    EXPECT_FALSE(library.LogotipoEmpresa().has_value()) << "unreadable image";
    library.SetEmpresa(99);
    EXPECT_FALSE(library.LogotipoEmpresa().has_value()) << "no row";
    // Emptying this parameter provokes the database error. Unlike DataHoraServidor,
    // LogotipoEmpresa does not let it reach the caller.
    library.DBXConnection.setParam(QStringLiteral("Database"), QString());
    EXPECT_FALSE(library.LogotipoEmpresa().has_value()) << "database error";
}

// Through Qt's real OCI driver: the logo's BLOB read as a LOB, and a LOB that
// cannot be read (the query's error) gives no logo.
TEST_F(GlobalLibraryTest, LogotipoEmpresaThroughTheRealOciDriverGivesNothingWhenTheLobCannotBeRead)
{
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    addCompany(12, pngOf(logo));
    test::OciStandin standin(fixture.path());
    fixture.fillParams(library.DBXConnection, QStringLiteral("12"));
    library.DBXConnection.setParam(QStringLiteral("Database"), test::OciStandin::serverName());
    library.DBXConnection.open();
    const std::optional<QImage> loaded = library.LogotipoEmpresa();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->pixelColor(3, 2), QColor(Qt::red));
    // One LOB read shows that the image came through the driver's LOB path and was fetched in a
    // single round trip.
    EXPECT_EQ(standin.roundTrips(QStringLiteral("LOB_READ")), 1);

    // The next LogotipoEmpresa call finds the connection closed and has to open it again before it
    // reaches the failing LOB read.
    library.DBXConnection.close();
    standin.failStep(QStringLiteral("LOB_READ:22275"));
    EXPECT_FALSE(library.LogotipoEmpresa().has_value());
    // Proves that the empty result came from the injected LOB error. Without this check, a failed
    // opening would look just the same to the caller.
    EXPECT_EQ(standin.logLines().filter(QStringLiteral("error=ORA-22275")).size(), 1);
}

TEST_F(GlobalLibraryTest, SaveLogWritesBesideTheExecutable)
{
    // A prefix of its own keeps this test's file apart from real logs in the same folder.
    const QString prefix = QStringLiteral("GlobalLibraryTest_");
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/LogPDV/") + prefix
                         + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt");
    // The log appends, so lines left by an interrupted run would spoil the exact comparison below.
    QFile::remove(path);
    // A message with INICIO is written without a timestamp, which makes the expected bytes
    // independent of the time of day.
    library.SaveLog(QStringLiteral("INICIO teste"), prefix);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("INICIO teste\r\n"));
    file.remove();
}

} // namespace
