// r101-demo-db: writes a demo suite database and the files the host and the
// module read to reach it.
//
//   r101-demo-db --out DIR [--force] [--seed N] [--days N] [--lots-per-day N] [--head-per-lot N]
//
// DIR/kaldo.db, DIR/connection.txt (the host's connection data) and
// DIR/r101.conf (the role password), all mode 0600; existing ones are
// replaced only with --force. The passwords are new random ones for every
// database and are never printed.

#include "CommandLine.h"
#include "DemoDatabase.h"
#include "PrivateOutput.h"
#include "ProcessGuard.h"
#include "db/PasswordHash.h"
#include "db/SuiteSchema.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

namespace {

const QString demoUser = QStringLiteral("R101_DEMO");

// Draws 24 characters from the system's random source, about 140 bits in all.
QString randomPassword()
{
    // These 57 characters leave out I, O, l, 0 and 1, which are easily misread. None is a line
    // break or an equals sign, so a password fits into both text files without escaping.
    const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 24; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return password;
}

// An absent option gives the fallback unchecked. A present one must be a whole number from 1 up to
// the largest int: 0, "x" and 3000000000 all throw.
int positiveOption(const QCommandLineParser& parser, const QString& name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 1)
        throw std::runtime_error(QStringLiteral("--%1 needs a whole number of at least 1").arg(name).toStdString());
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    // The logo is drawn with fonts, which need a GUI application but no screen.
    useHeadlessPlatform();
    // Called before any password exists in memory. The platform choice above likewise has to come
    // before QGuiApplication is constructed.
    disableCoreDumps();
    // A stopped run leaves no staging folder behind.
    cleanUpOnStop(&PrivateOutput::removeStagingOnSignal);
    return runProgram("r101-demo-db", [&] {
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("r101-demo-db"));

        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("Writes a demo database of the slaughter suite."));
        parser.addHelpOption();
        parser.addOptions({
            {QStringLiteral("out"),
             QStringLiteral("Folder for kaldo.db, connection.txt and r101.conf (made 0700 when missing)."),
             QStringLiteral("DIR")},
            {QStringLiteral("force"), QStringLiteral("Replace kaldo.db, connection.txt and r101.conf when present.")},
            {QStringLiteral("seed"), QStringLiteral("Seed of the data (default 101)."), QStringLiteral("N")},
            {QStringLiteral("days"), QStringLiteral("Slaughter days (default 5)."), QStringLiteral("N")},
            {QStringLiteral("lots-per-day"), QStringLiteral("Lots of the main line on the busiest day (default 12)."),
             QStringLiteral("N")},
            {QStringLiteral("head-per-lot"), QStringLiteral("Head per lot on the busiest day (default 20)."),
             QStringLiteral("N")},
            {QStringLiteral("last-day"),
             QStringLiteral("The busiest day, YYYY-MM-DD (default today); the others come before it."),
             QStringLiteral("DATE")},
        });
        // On --help or an unknown option this call prints its text and ends the process itself.
        // Nothing has been created yet, so there is nothing to clean up.
        parser.process(app);

        if (!parser.isSet(QStringLiteral("out")))
            throw std::runtime_error("--out DIR is required");
        // The folder's name goes into the connection text, one field a line.
        for (const QChar c : parser.value(QStringLiteral("out"))) {
            // A folder named "a", line break, "PASSWORD=x" would otherwise add a field of its own
            // to connection.txt. The category covers carriage return, line feed and tab alike.
            if (c.category() == QChar::Other_Control)
                throw std::runtime_error("--out: o nome da pasta não pode ter quebra de linha nem outro caractere "
                                         "de controle");
        }
        DemoDatabase::Options options;
        if (parser.isSet(QStringLiteral("seed"))) {
            bool ok = false;
            // Unlike the counts below, a seed of 0 is accepted; -1 and anything above 4294967295
            // are refused.
            options.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
            if (!ok)
                throw std::runtime_error("--seed needs a whole number");
        }
        // The current value serves as the fallback, so the defaults stay in DemoDatabase::Options.
        // The numbers quoted in the help texts above are separate copies and must be changed along
        // with them.
        options.days = positiveOption(parser, QStringLiteral("days"), options.days);
        options.lotsPerDay = positiveOption(parser, QStringLiteral("lots-per-day"), options.lotsPerDay);
        options.headPerLot = positiveOption(parser, QStringLiteral("head-per-lot"), options.headPerLot);
        options.lastDay = QDate::currentDate();
        if (parser.isSet(QStringLiteral("last-day"))) {
            // A date that does not exist, such as 30 February, parses to an invalid QDate and is
            // refused below.
            options.lastDay = QDate::fromString(parser.value(QStringLiteral("last-day")), Qt::ISODate);
            if (!options.lastDay.isValid())
                throw std::runtime_error("--last-day needs a date YYYY-MM-DD");
        }

        const QString database = QStringLiteral("kaldo.db");
        const QString connectionText = QStringLiteral("connection.txt");
        const QString config = QStringLiteral("r101.conf");
        // Made only after every option has been checked, so a bad command line creates no folder.
        // When this scope is left, by return or exception, the destructor removes whatever was not
        // placed.
        PrivateOutput out(parser.value(QStringLiteral("out")), {database, connectionText, config},
                          parser.isSet(QStringLiteral("force")));
        // The schema creates the database file itself, so it gets the staging path instead of
        // going through write(); place() sets the mode afterwards.
        const QString buildPath = out.stagingPath(database);

        const QString userPassword = randomPassword();
        const QString rolePassword = randomPassword();
        QVector<DemoDatabase::DayLine> written;
        {
            // The block destroys `demo` and then `schema`, which it refers to, before place()
            // moves the database file away from this path.
            db::SuiteSchema schema(buildPath);
            DemoDatabase demo(schema, options);
            written = demo.generate();
            // The user, the role password and the grants for companies 1 and 2 go in between one
            // begin and commit, after the generated data.
            schema.begin();
            schema.addUser(demoUser, userPassword, db::PasswordHash::defaultIterations);
            schema.setRolePassword(rolePassword, db::PasswordHash::defaultIterations);
            schema.grantCompany(demoUser, 1);
            schema.grantCompany(demoUser, 2);
            schema.commit();
        }
        // Names the final path, not the staging one, because the database will have moved by the
        // time a host reads this. Each field takes one line ending in CR LF.
        const QString connection = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n"
                                                  "DEFAULT COMPANY=%4\r\n")
                                       .arg(out.finalPath(database), demoUser, userPassword)
                                       .arg(DemoDatabase::mainCompany);
        // The local 8-bit encoding matches HeadlessPdf, which decodes connection data with
        // fromLocal8Bit.
        out.write(connectionText, connection.toLocal8Bit());
        // Both texts are complete in staging before the first file is placed, so a failed write
        // leaves existing output untouched. The database is placed first, so a new connection.txt
        // never appears ahead of the database it names.
        out.write(config, QStringLiteral("[database]\nrolePassword=%1\n").arg(rolePassword).toUtf8());
        // Each swapped in whole, so a reader never sees a half-written file.
        for (const QString& name : {database, connectionText, config})
            out.place(name);

        // Reached only once all three files are in place, so these lines also tell a script that
        // the run succeeded.
        QTextStream output(stdout);
        for (const DemoDatabase::DayLine& entry : std::as_const(written))
            output << QStringLiteral("day %1 line %2 lots %3\n")
                          .arg(entry.day.toString(Qt::ISODate))
                          .arg(entry.line)
                          .arg(entry.lots);
        return 0;
    });
}
