/*
 * Starts the host, report and SQL programs and two small guest hosts as child processes, and
 * judges them from outside by exit code, standard output, standard error lines and the files they
 * leave. A test seeds a fixture database or generates a demo one, writes the connection text and
 * configuration into a temporary folder, and passes the arguments to run(), which builds the
 * child's environment, waits, and returns an Outcome. Hooks and extra variables held by the
 * fixture alter the runs that follow until they are reset, so tests that change conditions midway
 * clear them. GuestModuleTest adds two companies and drives the module through ordered steps given
 * to a host.
 */
#include "report_engine/PageArchive.h"
#include "support/BrazilianLocale.h"
#include "support/DemoDatabase.h"
#include "support/FixtureDb.h"
#include "support/TestFiles.h"
#include "support/XlsxProbe.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test::FixtureDb;

// What one run left behind. An exitCode of -1 stands for a process that did not end normally, such
// as one killed by a signal; tests that kill the child or limit its memory rely on telling that
// apart from the program's own codes 0, 1 and 2. Blank lines are dropped from errLines, so its
// size counts the messages.
struct Outcome {
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

// The two programs: r101-host drives the module through its exports only;
// r101-report runs the session and the report in its own process.
const QString hostProgram = QStringLiteral(R101_HOST_PATH);
const QString reportProgram = QStringLiteral(R101_REPORT_PATH);

// A program as a separate process, with the sanitizers' leak check on.
class HostProgramTest : public ::testing::Test {
protected:
    // Writes r101.conf with the role password the programs need at log-on. The file name is fixed,
    // so a second call in the same test names the same path.
    QString config(const QString& rolePassword)
    {
        return test::writeFile(dir.path(), QStringLiteral("r101.conf"),
                               "[database]\nrolePassword=" + rolePassword.toUtf8() + "\n");
    }
    // Writes the connection text with CRLF line ends and company 12 as the default. serverKey is a
    // parameter so that a test can spell the first key differently. The three values go through
    // one arg() call, which replaces the markers in a single pass: a path or password that itself
    // contains something like %2 is kept as it is.
    QString connection(const QString& database, const QString& password,
                       const QString& serverKey = QStringLiteral("SERVER NAME"))
    {
        return test::writeFile(dir.path(), QStringLiteral("connection.txt"),
                               (serverKey
                                + QStringLiteral("=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=12\r\n")
                                      .arg(database, FixtureDb::user(), password))
                                   .toLocal8Bit());
    }

    // A line the R101 request finds, for --pdf on the fixture.
    void addLine()
    {
        // Company 12 is used throughout because connection() names it as DEFAULT COMPANY: the
        // session then opens on the company that owns this line, and a run without --line has
        // something to print.
        fixture.insert(QStringLiteral("EMPRESA"),
                       {{QStringLiteral("CODIGO_EMPRESA"), 12},
                        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Frigorífico Teste")}});
        fixture.insert(QStringLiteral("PARAMETROS"),
                       {{QStringLiteral("CODIGO_EMPRESA"), 12}, {QStringLiteral("DATA_EMISSAO_RELATORIO"), 0}});
        fixture.insert(QStringLiteral("LINHA_PRODUCAO"),
                       {{QStringLiteral("ID_LINHA_PRODUCAO"), 10},
                        {QStringLiteral("CODIGO_EMPRESA"), 12},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("Linha Bovinos")},
                        {QStringLiteral("ATIVA"), 1},
                        {QStringLiteral("TIPO_PROCESSO"), QStringLiteral("M")}});
        fixture.grant(12);
    }

    // Offscreen gives Qt a platform that needs no screen, so windows can open in a test. None
    // takes away the variables that name a display or a platform, to see what the programs do
    // without one.
    enum class Display { Offscreen, None };

    // Runs a program to its end and collects the result. The environment is built in a fixed
    // order: the system's, the display choice, the sanitizer options, then extraEnvironment, then
    // the locale removal. Later steps win, so a test can put back DISPLAY after Display::None
    // removed it, or replace ASAN_OPTIONS as a whole. With outputFile set, standard output goes
    // there and Outcome::out stays empty.
    Outcome run(const QString& program, const QStringList& arguments, Display display = Display::Offscreen,
                const QString& outputFile = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (display == Display::None) {
            // As in a cron job or an SSH session: nothing names a display or
            // Qt's platform, and no runtime folder is set.
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("suppressions=" R101_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0"));
        // A configuration path inherited from the developer's shell would hide a missing --config.
        // A test that wants this variable sets it through extraEnvironment, which is applied
        // further down.
        environment.remove(QStringLiteral("R101_CONFIG"));
        if (display == Display::Offscreen)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        else
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            environment.insert(it.key(), it.value());
        // Done after the extras, so that nothing they add can bring a locale back. keys() returns
        // a list of its own, so removing entries during the loop does not disturb the iteration.
        if (withoutLocale) {
            for (const QString& name : environment.keys())
                if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith("LC_"))
                    environment.remove(name);
        }
        process.setProcessEnvironment(environment);
        // Must be set before start(), like the child modifier below: both take effect only when
        // the process is created.
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        // The modifier runs in the child between fork and exec, so a resource limit set there
        // binds the tested program and not the test itself.
        if (childSetUp)
            process.setChildProcessModifier(childSetUp);
        process.start(program, arguments);
        // The hook needs a live process id, hence the wait for the start. If the program cannot be
        // started the hook is skipped, and the wait for the end below reports the failure.
        if (whileRunning && process.waitForStarted())
            whileRunning(process);
        // Two minutes at most. This is an EXPECT and not an ASSERT because run() returns a value,
        // and an ASSERT may only be used in a function returning void.
        EXPECT_TRUE(process.waitForFinished(120000));
        Outcome outcome;
        // exitCode() means something only after a normal exit; for a process ended by a signal it
        // is replaced by -1, which no normal exit can produce, since exit statuses run from 0 to
        // 255.
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        outcome.errLines = QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return outcome;
    }

    QHash<QString, QString> extraEnvironment; // for the next runs
    bool withoutLocale = false;               // LANG, LANGUAGE and every LC_* removed (after the extras)
    std::function<void()> childSetUp;         // in the child before the program starts
    // Called in the test process once the child has started, and before its end is awaited. It
    // blocks run() until it returns, so the time it takes is not part of the two-minute limit. It
    // stays set for later runs until it is assigned an empty function.
    std::function<void(QProcess&)> whileRunning;
    // Holds what the test itself writes: texts, configurations, demo databases and most outputs.
    // Tests that count what is left in a folder use a second temporary folder instead, because
    // this one is never empty by then.
    QTemporaryDir dir;
    QTemporaryDir runtimeDir; // private, as Qt wants it
    FixtureDb fixture;
};

// r101-host can only say that the module accepted the connection and the
// company; the module's own company is seen through its window in the Qt
// host (GuestModuleTest.ModuleCompanyOrdersTheReportWindowsLines).
// r101-report has a session of its own and shows that one's company.
TEST_F(HostProgramTest, CheckWithACompanyInBothPrograms)
{
    // The default company of the connection text is 12 while the arguments ask for 7. A report of
    // "Empresa: 7" can therefore come only from the option, not from the default.
    fixture.grant(12);
    const QStringList arguments{QStringLiteral("--connection"),
                                connection(fixture.path(), FixtureDb::password()),
                                QStringLiteral("--config"),
                                config(FixtureDb::rolePassword()),
                                QStringLiteral("--check"),
                                QStringLiteral("--company"),
                                QStringLiteral("7")};
    const Outcome host = run(hostProgram, arguments);
    EXPECT_EQ(host.exitCode, 0) << host.errLines.join(u'\n').toStdString();
    // A successful check must be silent on standard error: a warning or a leak report from the
    // sanitizer would show up here even if the exit code were 0.
    EXPECT_TRUE(host.errLines.isEmpty()) << host.errLines.join(u'\n').toStdString();
    EXPECT_EQ(host.out.trimmed(), QStringLiteral("Conexão e empresa aceitas pelo módulo.")) << host.out.toStdString();

    const Outcome report = run(reportProgram, arguments);
    EXPECT_EQ(report.exitCode, 0) << report.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(report.errLines.isEmpty()) << report.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(report.out.contains(QStringLiteral("Usuário: TESTE"))) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains(QStringLiteral("Empresa: 7"))) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST_F(HostProgramTest, WithoutCompanyTheSessionKeepsTheDefaultCompany)
{
    // The counterpart of the test above: without --company the number shown has to be the 12 that
    // connection() writes into the text.
    fixture.grant(12);
    const Outcome report =
        run(reportProgram, {QStringLiteral("--connection"), connection(fixture.path(), FixtureDb::password()),
                            QStringLiteral("--config"), config(FixtureDb::rolePassword()), QStringLiteral("--check")});
    EXPECT_EQ(report.exitCode, 0) << report.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(report.out.contains(QStringLiteral("Empresa: 12"))) << report.out.toStdString();
}

#ifdef R101_DEMO_DB_PATH
TEST_F(HostProgramTest, CheckOnTheDemoDatabase)
{
    // Receives the day the generator picked; its line, date and number of lots are what later
    // tests ask for and compare with.
    test::DemoDay demo;
    // The helper stops with its own fatal failure when it cannot make the database, but that only
    // leaves the helper. The macro turns it into an end of this test, so nothing below runs on
    // files that do not exist.
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(dir.path(), {}, demo));
    const QStringList arguments{QStringLiteral("--connection"), dir.filePath(QStringLiteral("connection.txt")),
                                QStringLiteral("--config"), dir.filePath(QStringLiteral("r101.conf")),
                                QStringLiteral("--check")};
    const Outcome host = run(hostProgram, arguments);
    EXPECT_EQ(host.exitCode, 0) << host.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(host.errLines.isEmpty()) << host.errLines.join(u'\n').toStdString();
    const Outcome report = run(reportProgram, arguments);
    EXPECT_EQ(report.exitCode, 0) << report.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(report.errLines.isEmpty()) << report.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(report.out.startsWith(QStringLiteral("Servidor: "))) << report.out.toStdString();
}

TEST_F(HostProgramTest, PdfOfTheBusiestDayWithoutAWindow)
{
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(dir.path(), {}, busiest));
    // The generator leaves its own connection.txt and r101.conf in the folder, so connection() and
    // config() are not used here: they would write their fixture texts under the same two names.
    const QStringList common{QStringLiteral("--connection"), dir.filePath(QStringLiteral("connection.txt")),
                             QStringLiteral("--config"), dir.filePath(QStringLiteral("r101.conf"))};

    const QString pdf = dir.filePath(QStringLiteral("r101.pdf"));
    const Outcome written = run(reportProgram, common
                                                   + QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--line"),
                                                                 busiest.line, QStringLiteral("--date"), busiest.date});
    ASSERT_EQ(written.exitCode, 0) << written.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(written.errLines.isEmpty()) << written.errLines.join(u'\n').toStdString();
    // The PDF is checked through its text, extracted by the pdftotext tool found on the PATH; the
    // "-" sends the text to standard output. Without that tool the wait fails and the test ends
    // here.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Resumo Desclassificações Rastreabilidade")));
    // The day is passed to the program in ISO form, as 2024-03-05, but printed day first, as
    // 05/03/2024, so it is converted before the search.
    EXPECT_TRUE(content.contains(QDate::fromString(busiest.date, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(content.contains(QStringLiteral("Legenda")));

    // A line number the demo does not have must fail before any output is created: one message, a
    // non-zero exit and no x.pdf, not an empty report.
    const Outcome unknownLine =
        run(reportProgram,
            common
                + QStringList{QStringLiteral("--pdf"), dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("--line"),
                              QStringLiteral("999999"), QStringLiteral("--date"), busiest.date});
    EXPECT_NE(unknownLine.exitCode, 0);
    EXPECT_EQ(unknownLine.errLines.size(), 1) << unknownLine.errLines.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
}
#endif

#ifdef R101_DEMO_DB_PATH
TEST_F(HostProgramTest, OneRequestToEveryFileAndTheArchiveViewedAsPdf)
{
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(dir.path(), {}, busiest));

    const QString pdf = dir.filePath(QStringLiteral("r101.pdf"));
    const QString archive = dir.filePath(QStringLiteral("r101.raf"));
    const QString xlsx = dir.filePath(QStringLiteral("r101.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("r101.csv"));
    // All four outputs come from one run, so they describe the same request and can be checked
    // against the same number of lots.
    const Outcome written =
        run(reportProgram,
            {QStringLiteral("--connection"), dir.filePath(QStringLiteral("connection.txt")), QStringLiteral("--config"),
             dir.filePath(QStringLiteral("r101.conf")), QStringLiteral("--pdf"), pdf, QStringLiteral("--archive"),
             archive, QStringLiteral("--xlsx"), xlsx, QStringLiteral("--csv"), csv, QStringLiteral("--line"),
             busiest.line, QStringLiteral("--date"), busiest.date});
    ASSERT_EQ(written.exitCode, 0) << written.errLines.join(u'\n').toStdString();

    // The archive, read back without any connection, prints what the report printed.
    const QString fromArchive = dir.filePath(QStringLiteral("from-archive.pdf"));
    // No connection or configuration is given here, so everything the PDF needs has to be in the
    // archive.
    const Outcome viewed =
        run(reportProgram, {QStringLiteral("--view"), archive, QStringLiteral("--pdf"), fromArchive});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.errLines.join(u'\n').toStdString();
    // Extracts the text of a PDF with its layout kept, and replaces clock times by a fixed word:
    // "14:05" and "14:05:33" both become "hh:mm". Otherwise two PDFs written in different minutes
    // would differ although their content is the same.
    const auto text = [](const QString& path) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        pdftotext.waitForFinished(60000);
        // The emission time is stamped by each generation.
        return QString::fromUtf8(pdftotext.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d(:\\d\\d)?")), QStringLiteral("hh:mm"));
    };
    const QString printed = text(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Legenda")));
    EXPECT_EQ(text(fromArchive), printed);

    const XlsxProbe workbook(xlsx);
    EXPECT_EQ(workbook.sheetNames(), (QStringList{QStringLiteral("Lotes"), QStringLiteral("Legenda")}));
    const auto cells = workbook.cells(1);
    EXPECT_EQ(cells.value(QStringLiteral("A1")).value, QStringLiteral("Lote"));
    // The sheet has its header in row 1, the lots from row 2 to row lots + 1, and the total below
    // them. With 3 lots, the lots fill rows 2 to 4 and TOTAL stands in A5, which is lots + 2.
    const int lots = busiest.lots;
    EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(lots + 2)).value, QStringLiteral("TOTAL"));

    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csvFile.readAll();
    // The file opens with the three bytes of the UTF-8 byte order mark, by which spreadsheet
    // programs recognise the encoding of accented headers. Fields are parted by semicolons, since
    // the comma is the Brazilian decimal mark.
    EXPECT_TRUE(csvBytes.startsWith("\xEF\xBB\xBFLote;Recebidos;Habilitação"));
    // One line end each for the header, every lot and the total: 3 lots give 5. The last line must
    // therefore end with a line break too, and no field may contain one.
    EXPECT_EQ(csvBytes.count('\n'), lots + 2);

    // Anything but an archive is one clear line, and nothing is written.
    const QString notWritten = dir.filePath(QStringLiteral("never.pdf"));
    // The CSV written above serves as a file that exists and can be read but is not an archive, so
    // the refusal is about its content and not about a missing file.
    const Outcome foreign = run(reportProgram, {QStringLiteral("--view"), csv, QStringLiteral("--pdf"), notWritten});
    EXPECT_EQ(foreign.exitCode, 1);
    ASSERT_EQ(foreign.errLines.size(), 1) << foreign.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(foreign.errLines.first().contains(QStringLiteral("não é um arquivo de relatório")))
        << foreign.errLines.first().toStdString();
    EXPECT_FALSE(QFile::exists(notWritten));
}
#endif

#ifdef R101_DEMO_DB_PATH
// As a scheduled job runs: no locale variable at all. The report is Brazilian
// then, as the windows are: "1.130,0", never "1,130.0".
TEST_F(HostProgramTest, PdfWithoutAnyLocaleVariableHasBrazilianMarks)
{
    test::DemoDay busiest;
    // Enough head that the received total is in the thousands.
    ASSERT_NO_FATAL_FAILURE(
        test::generateDemoDatabase(dir.path(), {QStringLiteral("--head-per-lot"), QStringLiteral("120")}, busiest));
    const QString pdf = dir.filePath(QStringLiteral("r101.pdf"));
    // Applies to the runs from here on. The generator above does not go through run(), so this
    // flag has no effect on it.
    withoutLocale = true;
    const Outcome written =
        run(reportProgram, {QStringLiteral("--connection"), dir.filePath(QStringLiteral("connection.txt")),
                            QStringLiteral("--config"), dir.filePath(QStringLiteral("r101.conf")),
                            QStringLiteral("--pdf"), pdf, QStringLiteral("--line"), busiest.line,
                            QStringLiteral("--date"), busiest.date});
    ASSERT_EQ(written.exitCode, 0) << written.errLines.join(u'\n').toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // A count with its decimal comma; a total grouped with a point.
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("(^|\\s)\\d+,\\d(\\s|$)")))) << printed.toStdString();
    // Asks for at least one number in thousands. "1.130,0" matches as 1, then .130, then ,0; a
    // lone "130,0" does not, because the group after a point is required. This is why the demo is
    // made with more head per lot.
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("(^|\\s)\\d{1,3}(\\.\\d{3})+(,\\d)?(\\s|$)"))))
        << printed.toStdString();
    // No English mark anywhere: "12.5" or "1,130".
    const QRegularExpression english(QStringLiteral("(^|\\s)\\d+\\.\\d(\\s|$)|(^|\\s)\\d{1,3}(,\\d{3})+(\\.\\d)?(\\s|$)"));
    // The first branch wants a single digit after the point, so "12.5" is caught while the
    // Brazilian "1.130", with three digits there, is not. The second catches comma grouping such
    // as "1,130" or "1,130.0". Surrounding blanks keep both from matching inside dates or longer
    // codes.
    EXPECT_FALSE(printed.contains(english)) << english.match(printed).captured().toStdString();
}

// Under a real pt_BR.UTF-8 (compiled, so that the C library's numbers use the
// decimal comma) the workbook holds the same numbers as under C.UTF-8: the
// halves and the exact totals, with a point in the sheet's XML.
TEST_F(HostProgramTest, WorkbookUnderABrazilianLocaleKeepsItsHalves)
{
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(dir.path(), {}, busiest));
    const test::BrazilianLocale locale;
    // Writes the same request under a given locale and returns the workbook's path. LOCPATH tells
    // the C library where the compiled locale lies, and LC_ALL outranks the other locale variables
    // of the developer's session. The file is named after the locale, so that the second run does
    // not overwrite the first.
    const auto workbookUnder = [&](const QString& lang) {
        extraEnvironment.insert(QStringLiteral("LOCPATH"), locale.path());
        extraEnvironment.insert(QStringLiteral("LANG"), lang);
        extraEnvironment.insert(QStringLiteral("LC_ALL"), lang);
        const QString xlsx = dir.filePath(lang + QStringLiteral(".xlsx"));
        const Outcome written =
            run(reportProgram, {QStringLiteral("--connection"), dir.filePath(QStringLiteral("connection.txt")),
                                QStringLiteral("--config"), dir.filePath(QStringLiteral("r101.conf")),
                                QStringLiteral("--xlsx"), xlsx, QStringLiteral("--line"), busiest.line,
                                QStringLiteral("--date"), busiest.date});
        EXPECT_EQ(written.exitCode, 0) << written.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(written.errLines.isEmpty()) << written.errLines.join(u'\n').toStdString();
        return xlsx;
    };
    const XlsxProbe brazilian(workbookUnder(QStringLiteral("pt_BR.UTF-8")));
    const XlsxProbe plain(workbookUnder(QStringLiteral("C.UTF-8")));

    const auto cells = brazilian.cells(1);
    ASSERT_FALSE(cells.isEmpty());
    // Compares value and kind of all the cells at once. The checks that follow then need to look
    // at only one of the two workbooks.
    EXPECT_EQ(cells, plain.cells(1));
    // Header in row 1 and lots from row 2 on, so the total stands in row lots + 2.
    const int totalRow = busiest.lots + 2;
    ASSERT_EQ(cells.value(QStringLiteral("A%1").arg(totalRow)).value, QStringLiteral("TOTAL"));
    int halves = 0;
    // Goes from column B to column Z at the latest and ends at the first column without a header.
    // Column A is left out, as it holds the lot names and the word TOTAL.
    for (int column = 1; column < 26; ++column) {
        const QString letter(QChar(u'A' + column));
        if (!cells.contains(letter + QStringLiteral("1")))
            break;
        double sum = 0;
        for (int row = 2; row < totalRow; ++row) {
            const XlsxProbe::Cell cell = cells.value(letter + QString::number(row));
            // Text and empty cells add nothing. A cell that is absent is returned as a default one
            // by value(), and takes the same way out if that is not a number.
            if (!cell.number)
                continue;
            bool ok = false;
            sum += cell.value.toDouble(&ok);
            EXPECT_TRUE(ok) << letter.toStdString() << row << " " << cell.value.toStdString();
            // Counts the cells ending in ".5", a true comparison adding 1. Without the count, the
            // test could pass on a day of whole numbers only, where a wrong decimal mark would
            // never appear.
            halves += cell.value.endsWith(QStringLiteral(".5"));
        }
        const XlsxProbe::Cell total = cells.value(letter + QString::number(totalRow));
        if (total.number) {
            // Exact comparison of doubles is meant: whole numbers and halves have exact binary
            // forms, so 12.5 + 7.5 is 20 with no rounding, and a total off by one half is a real
            // difference.
            EXPECT_EQ(total.value.toDouble(), sum) << letter.toStdString() << " " << total.value.toStdString();
        }
    }
    EXPECT_GT(halves, 0) << "the day has half sides";
    const QByteArray xml = brazilian.sheetXml(1);
    // Looks for a decimal comma in the attributes of the sheet's XML, for example a value written
    // as "12,5" in quotes. Such numbers are not cells, so the comparisons above do not cover them.
    EXPECT_FALSE(QString::fromUtf8(xml).contains(QRegularExpression(QStringLiteral("=\"\\d+,\\d+\""))));
}
#endif

// One way a log-on can go wrong. The flags are independent, and each case below sets exactly one,
// so that the message can be tied to a single cause. messagePart is a text the error line has to
// contain.
struct FailureCase {
    const char* name;
    bool wrongPassword;
    bool wrongRolePassword;
    bool missingDatabase;
    bool emptyText;
    bool blankBeforeEquals;
    const char* messagePart;
};

// Joins the process helpers with a parameter, so each failure is reported as a test of its own and
// gets a fresh folder and fixture database.
class HostProgramFailures : public HostProgramTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HostProgramFailures, EndWithOneClearLineAndNonZeroExit)
{
    const FailureCase& c = GetParam();
    // The missing database lies in a folder that does not exist either, so it can be neither
    // opened nor created by an attempt to open it.
    const QString database = c.missingDatabase ? dir.filePath(QStringLiteral("absent/kaldo.db")) : fixture.path();
    // With blankBeforeEquals the first line becomes "SERVER NAME =path". The blank belongs to the
    // key then, and the test expects the programs to refuse the text, not to trim the key and go
    // on.
    QString connectionFile =
        connection(database, c.wrongPassword ? QStringLiteral("errada") : FixtureDb::password(),
                   c.blankBeforeEquals ? QStringLiteral("SERVER NAME ") : QStringLiteral("SERVER NAME"));
    // Replaces the path, not the file: connection() has already written a complete text, which is
    // then simply not used.
    if (c.emptyText)
        connectionFile = test::writeFile(dir.path(), QStringLiteral("empty.txt"), QByteArray());
    const QStringList arguments{QStringLiteral("--connection"), connectionFile, QStringLiteral("--config"),
                                config(c.wrongRolePassword ? QStringLiteral("errada") : FixtureDb::rolePassword()),
                                QStringLiteral("--check")};
    // The same wrong input goes to both programs, each of which must begin its message with its
    // own name. The pairs hold copies, so the references bound here stay valid for the whole loop.
    for (const auto& [program, name] : {std::pair{hostProgram, QStringLiteral("r101-host: ")},
                                        std::pair{reportProgram, QStringLiteral("r101-report: ")}}) {
        SCOPED_TRACE(name.toStdString());
        const Outcome outcome = run(program, arguments);
        EXPECT_NE(outcome.exitCode, 0);
        // Has to be an ASSERT: the checks below take the first element, which an empty list does
        // not have. It also ends the test at once, so a failure in the host leaves the report
        // program untried.
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().startsWith(name));
        EXPECT_TRUE(outcome.errLines.first().contains(QString::fromUtf8(c.messagePart)))
            << outcome.errLines.first().toStdString();
        // "errada" is the wrong password used by two of the cases. Error text often ends up in
        // logs, so the message must not repeat what was typed as a password.
        EXPECT_FALSE(outcome.errLines.first().contains(QStringLiteral("errada")));
        // The failure belongs on standard error alone; a script that reads standard output must
        // not get half a result.
        EXPECT_TRUE(outcome.out.isEmpty());
    }
}

// The five flags stand in the order of the struct: password, role password, missing database,
// empty text, blank before the equals sign. The two ORA codes are those Oracle gives for a wrong
// log-on and for a wrong role password. The names become part of the test names, where only
// letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Cases, HostProgramFailures,
                         ::testing::Values(FailureCase{"wrong_password", true, false, false, false, false, "ORA-01017"},
                                           FailureCase{"wrong_role_password", false, true, false, false, false,
                                                       "ORA-01979"},
                                           FailureCase{"missing_database", false, false, true, false, false, ""},
                                           FailureCase{"empty_connection_text", false, false, false, true, false, ""},
                                           FailureCase{"blank_before_equals", false, false, false, false, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostProgramTest, MissingConfigurationNamesTheFile)
{
    // The connection text is valid in this test, so the configuration is the only thing wrong, and
    // its full path has to appear in the message for the user to know which file was looked for.
    const QString absent = dir.filePath(QStringLiteral("absent.conf"));
    for (const QString& program : {hostProgram, reportProgram}) {
        SCOPED_TRACE(program.toStdString());
        const Outcome outcome =
            run(program, {QStringLiteral("--connection"), connection(fixture.path(), FixtureDb::password()),
                          QStringLiteral("--config"), absent, QStringLiteral("--check")});
        EXPECT_NE(outcome.exitCode, 0);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().contains(absent));
    }
}

// A command line that has to be refused, with a part of the message that names the option at
// fault.
struct UsageCase {
    const char* name;
    bool report; // else the host program
    QStringList arguments;
    const char* messagePart;
};

// Exit code 2 is kept for a wrong command line, while a run that was understood and failed ends
// with 1. Scripts can tell the two apart, so a new usage error should keep to 2 and to one line.
TEST_F(HostProgramTest, UsageErrorsGiveExitTwoAndOneLine)
{
    const QString file = connection(fixture.path(), FixtureDb::password());
    // Where a connection is given it is the valid one above. The refusal can then come only from
    // the combination of options, and a case that slipped through would get as far as opening the
    // database.
    const UsageCase cases[] = {
        {"host_without_connection", false, {QStringLiteral("--check")}, "--connection"},
        {"report_without_connection", true, {QStringLiteral("--check")}, "--connection"},
        {"host_has_no_pdf",
         false,
         {QStringLiteral("--connection"), file, QStringLiteral("--pdf"), QStringLiteral("x.pdf")},
         "pdf"},
        {"report_needs_check_or_pdf", true, {QStringLiteral("--connection"), file}, "--check or --pdf"},
        {"report_check_and_pdf",
         true,
         {QStringLiteral("--connection"), file, QStringLiteral("--check"), QStringLiteral("--pdf"),
          QStringLiteral("x.pdf")},
         "--check or --pdf"},
        {"report_line_without_pdf",
         true,
         {QStringLiteral("--connection"), file, QStringLiteral("--check"), QStringLiteral("--line"),
          QStringLiteral("3")},
         "--line"},
        {"report_bad_date",
         true,
         {QStringLiteral("--connection"), file, QStringLiteral("--pdf"), QStringLiteral("x.pdf"),
          QStringLiteral("--date"), QStringLiteral("15/12/2026")},
         "--date"},
        {"report_view_without_file", true, {QStringLiteral("--view")}, "--view"},
        {"report_view_with_line",
         true,
         {QStringLiteral("--view"), QStringLiteral("a.raf"), QStringLiteral("--line"), QStringLiteral("3")},
         "--view FILE takes only --pdf"},
        {"report_view_with_xlsx",
         true,
         {QStringLiteral("--view"), QStringLiteral("a.raf"), QStringLiteral("--xlsx"), QStringLiteral("x.xlsx")},
         "--view FILE takes only --pdf"},
        {"report_line_without_output",
         true,
         {QStringLiteral("--connection"), file, QStringLiteral("--check"), QStringLiteral("--date"),
          QStringLiteral("2024-01-02")},
         "--archive"},
        {"host_bad_company",
         false,
         {QStringLiteral("--connection"), file, QStringLiteral("--company"), QStringLiteral("sete")},
         "--company"},
    };
    // Each case runs one program only, since the two accept different options: --pdf, for
    // instance, is an error for the host and the main use of the report program.
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.report ? reportProgram : hostProgram, c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().contains(QString::fromUtf8(c.messagePart)))
            << outcome.errLines.first().toStdString();
    }
    // The name is relative, so it is looked up in the working folder, which the children share
    // with the test. A refused command line must not have begun to write it.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x.pdf")));
}

TEST_F(HostProgramTest, HeadlessModesNeedNoDisplayAndWindowsSayTheyNeedOne)
{
    // The PDF case below gives no --line, so the fixture needs a company and a production line for
    // the request to succeed.
    addLine();
    const QStringList common{QStringLiteral("--connection"), connection(fixture.path(), FixtureDb::password()),
                             QStringLiteral("--config"), config(FixtureDb::rolePassword())};
    const QString pdf = dir.filePath(QStringLiteral("r101.pdf"));
    // Modes that open no window, each of which must work from a scheduled job. The common
    // arguments are joined in front, so the only differences lie in what comes after the log-on
    // data.
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
    } headless[] = {
        {"host_help", hostProgram, {QStringLiteral("--help")}},
        {"report_help", reportProgram, {QStringLiteral("--help")}},
        {"host_check", hostProgram, common + QStringList{QStringLiteral("--check")}},
        {"report_check", reportProgram, common + QStringList{QStringLiteral("--check")}},
        {"report_pdf", reportProgram, common + QStringList{QStringLiteral("--pdf"), pdf}},
    };
    for (const auto& c : headless) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.program, c.arguments, Display::None);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.isEmpty()) << outcome.errLines.join(u'\n').toStdString();
        // Both sides are truth values: help and check have to print something, while the PDF run
        // has to print nothing, as its result is the file.
        EXPECT_EQ(outcome.out.isEmpty(), c.arguments.contains(QStringLiteral("--pdf"))) << outcome.out.toStdString();
    }
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The first five bytes of any PDF. It shows that a document was written, not just an empty
    // file created.
    EXPECT_TRUE(written.read(5) == "%PDF-");

    // The same log-on without a mode asks the host for its window, which is the one thing here
    // that does need a display. It has to fail with a message of our own and exit 1, not with Qt's
    // abort.
    const Outcome window = run(hostProgram, common, Display::None);
    EXPECT_EQ(window.exitCode, 1);
    ASSERT_EQ(window.errLines.size(), 1) << window.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(window.errLines.first().contains(QStringLiteral("nenhuma tela")))
        << window.errLines.first().toStdString();
}

TEST_F(HostProgramTest, OutputThatCannotBeWrittenFailsWithOneLine)
{
    // The check has to succeed up to its last step, so that the only failure left is the writing
    // of its answer.
    fixture.grant(12);
    const QStringList check{QStringLiteral("--connection"), connection(fixture.path(), FixtureDb::password()),
                            QStringLiteral("--config"), config(FixtureDb::rolePassword()), QStringLiteral("--check")};
    for (const QString& program : {hostProgram, reportProgram}) {
        SCOPED_TRACE(program.toStdString());
        // /dev/full accepts being opened and fails each write with "no space left". The program
        // notices only if it checks the result of writing or flushing; otherwise it would end with
        // 0 although its answer was lost.
        const Outcome outcome = run(program, check, Display::Offscreen, QStringLiteral("/dev/full"));
        EXPECT_EQ(outcome.exitCode, 1);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().endsWith(QStringLiteral("disco cheio")))
            << outcome.errLines.first().toStdString();
    }
}

#ifdef R101_DEMO_DB_PATH
// A write stopped by a signal or a file-size limit leaves nothing beside its
// target; a name that is not UTF-8 is written under its own bytes.
TEST_F(HostProgramTest, StoppedOrLimitedWritesLeaveNothingBehind)
{
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(
        test::generateDemoDatabase(dir.path(), {QStringLiteral("--lots-per-day"), QStringLiteral("400")}, busiest));
    const QStringList common{QStringLiteral("--connection"), dir.filePath(QStringLiteral("connection.txt")),
                             QStringLiteral("--config"),     dir.filePath(QStringLiteral("r101.conf")),
                             QStringLiteral("--line"),       busiest.line,
                             QStringLiteral("--date"),       busiest.date};
    // A folder used for nothing else, so that after a failed run it must be completely empty. The
    // database and the texts stay in the other folder.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("r101.pdf"));
    // Hidden entries are listed too, since temporary files often have names that start with a dot.
    const auto leftInOut = [&] {
        return QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    // Files may grow to 16384 bytes, which the report of 400 lots is expected to pass. By default
    // the system kills a process that writes beyond this limit with SIGXFSZ, so the exit code 1
    // expected below also shows that the program turns the signal into an ordinary write error.
    childSetUp = [] {
        const rlimit limit{16384, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    // The workbook's library would print lines of its own on a failed write:
    // the room it needs is taken before it runs.
    for (const char* kind : {"pdf", "xlsx"}) {
        SCOPED_TRACE(kind);
        const Outcome limited =
            run(reportProgram, common
                                   + QStringList{QStringLiteral("--") + QString::fromLatin1(kind),
                                                 out.filePath(QStringLiteral("r101.") + QString::fromLatin1(kind))});
        EXPECT_EQ(limited.exitCode, 1);
        ASSERT_EQ(limited.errLines.size(), 1) << limited.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(limited.errLines.first().endsWith(QStringLiteral("arquivo maior que o limite permitido")))
            << limited.errLines.first().toStdString();
        EXPECT_EQ(leftInOut(), QStringList());
    }
    // Without this reset the runs below would hit the file-size limit before a signal could reach
    // them.
    childSetUp = {};

    // The three signals by which a run is usually stopped: a request to end, Ctrl+C in the
    // terminal, and the terminal being closed. Each gets a new run, and the folder is empty again
    // before the next.
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        bool stopped = false;
        whileRunning = [&](QProcess& process) {
            // Stopped while its temporary file is being written.
            for (int wait = 0; wait < 60000 && process.state() == QProcess::Running; ++wait) {
                // The temporary file is the sign that writing has begun. A signal sent earlier
                // would end the program before there was anything to clean up, and the test would
                // prove nothing.
                if (!leftInOut().filter(QStringLiteral(".tmp")).isEmpty()) {
                    stopped = ::kill(pid_t(process.processId()), stop) == 0;
                    return;
                }
                // Polls about every half millisecond, because the temporary file may exist only
                // briefly. The loop's 60000 rounds give up after roughly 30 seconds.
                QThread::usleep(500);
            }
        };
        const Outcome outcome = run(reportProgram, common + QStringList{QStringLiteral("--pdf"), pdf});
        // The hook holds references to variables of this loop round, so it must not outlive it.
        whileRunning = {};
        ASSERT_TRUE(stopped) << "the run ended before its temporary file was seen";
        // run() reports -1 only for a process that did not exit normally. The program therefore
        // has to remove its temporary file and still die by the signal, as a shell expects;
        // leaving with an exit code of its own would fail here.
        EXPECT_EQ(outcome.exitCode, -1) << "ended by the signal";
        EXPECT_EQ(leftInOut(), QStringList());
    }
}
#endif

#ifdef R101_DEMO_DB_PATH
// POSIX file names are bytes: one that is not UTF-8 (here Latin-1's á, byte
// 0xE1), typed in a shell, names exactly that file for every output, for
// --view, --connection and --config, and for r101-sql's files, never one
// made of U+FFFD.
TEST_F(HostProgramTest, NamesThatAreNotUtf8AreKeptByteForByte)
{
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(dir.path(), {}, busiest));
    // Paths are handled as bytes from here on, because a QString cannot hold a lone 0xE1: decoding
    // it as UTF-8 would turn it into U+FFFD.
    const QByteArray folder = QFile::encodeName(dir.path());
    // The files the runs read, also under names that are not UTF-8.
    const struct {
        const char* demoName;
        // In these literals a hex escape runs on as long as hex digits follow. "\xe3o" ends at the
        // o and "\xe1n1" at the n; a name with a letter from a to f right after the escape would
        // have to be split into two literals.
        QByteArray bytes;
    } inputs[] = {
        {"connection.txt", "conex\xe3o.txt"},
        {"r101.conf", "configura\xe7\xe3o.conf"},
        {"kaldo.db", "banco-\xe1.db"},
    };
    // Hard links give the demo's files a second name in the same folder without copying the
    // database. The old names remain, so texts that refer to them still work.
    for (const auto& input : inputs)
        ASSERT_EQ(::link(folder + '/' + input.demoName, folder + '/' + input.bytes), 0) << input.demoName;
    QTemporaryDir out;
    const QByteArray outFolder = QFile::encodeName(out.path());
    // The same name appears twice: as octal escapes for the shell's printf, which POSIX defines
    // where it leaves hex ones open, and as the bytes that must result. \341 in octal is 0xE1,
    // since 3 × 64 + 4 × 8 + 1 = 225.
    const struct {
        const char* option;
        const char* name; // as printf spells it
        QByteArray bytes;
    } outputs[] = {
        {"--pdf", "lat\\341n1.pdf", "lat\xe1n1.pdf"},
        {"--archive", "lat\\341n1.raf", "lat\xe1n1.raf"},
        {"--xlsx", "lat\\341n1.xlsx", "lat\xe1n1.xlsx"},
        {"--csv", "lat\\341n1.csv", "lat\xe1n1.csv"},
        {"--explain", "lat\\341n1-explain.csv", "lat\xe1n1-explain.csv"},
    };
    // Through the shell, as a user types the names.
    QString script = QStringLiteral("exec \"$0\" --connection \"$IN/$(printf 'conex\\343o.txt')\""
                                    " --config \"$IN/$(printf 'configura\\347\\343o.conf')\" --line %1 --date %2")
                         .arg(busiest.line, busiest.date);
    // Adds one option and one quoted name per output. The double quotes keep a folder name with
    // blanks in one piece, and the script stays pure ASCII: the odd bytes arise only when the
    // shell runs printf.
    for (const auto& output : outputs)
        script += QStringLiteral(" %1 \"$OUT/$(printf '%2')\"")
                      .arg(QString::fromLatin1(output.option), QString::fromLatin1(output.name));
    // The folders reach the script as variables, so their paths need no quoting or escaping inside
    // it.
    extraEnvironment.insert(QStringLiteral("IN"), dir.path());
    extraEnvironment.insert(QStringLiteral("OUT"), out.path());
    // After -c and the script, the next argument becomes $0, which the script executes. With exec
    // the program takes the shell's place, so the exit code read here is the program's own. Going
    // through QProcess directly would not do, as its arguments are QStrings.
    const Outcome written = run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, reportProgram});
    EXPECT_EQ(written.exitCode, 0) << written.errLines.join(u'\n').toStdString();
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.option);
        // access() takes the name as bytes, so it finds only the exact name asked for and not a
        // similar one made by a conversion.
        EXPECT_EQ(::access((outFolder + '/' + output.bytes).constData(), F_OK), 0);
    }
    // Qt's own listing cannot see these names: the folder's bytes are counted.
    const auto entries = [&] {
        // Counts what the folder holds without turning any name into a QString.
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(outFolder.toStdString()))
            ++count;
        return count;
    };
    // Equal to the number of outputs asked for: each exists under its exact name, as checked
    // above, so one file more would be a second copy under a converted name or a temporary file
    // left behind.
    EXPECT_EQ(entries(), std::size(outputs));

    // Reads the archive under its odd name and writes a PDF under another one, which checks --view
    // and its output together. The folder must then hold exactly one file more.
    const Outcome viewed =
        run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                        QStringLiteral("exec \"$0\" --view \"$OUT/$(printf 'lat\\341n1.raf')\" --pdf "
                                                       "\"$OUT/$(printf 'visualiza\\347\\343o.pdf')\""),
                                        reportProgram});
    extraEnvironment.clear();
    EXPECT_EQ(viewed.exitCode, 0) << viewed.errLines.join(u'\n').toStdString();
    EXPECT_EQ(::access((outFolder + "/visualiza\xe7\xe3o.pdf").constData(), F_OK), 0);
    EXPECT_EQ(entries(), std::size(outputs) + 1);

    // r101-sql reads the same files by the same names.
    const struct {
        // The last of these queries makes a folder whose own name is not UTF-8, enters it and uses
        // relative names. A relative configuration name has to be completed with the working
        // folder before it is handed on, and that folder's bytes must survive the step as well.
        const char* name;
        const char* command; // for the shell, up to the statement
    } queries[] = {
        {"connection_and_config", "exec \"$0\" --connection \"$IN/$(printf 'conex\\343o.txt')\""
                                  " --config \"$IN/$(printf 'configura\\347\\343o.conf')\""},
        {"database", "exec \"$0\" --database \"$IN/$(printf 'banco-\\341.db')\""},
        // The module is handed the configuration's whole name.
        {"relative_names_from_a_folder_not_utf8",
         "mkdir \"$IN/$(printf 'pasta-\\351')\" && cd \"$IN/$(printf 'pasta-\\351')\""
         " && ln \"../$(printf 'configura\\347\\343o.conf')\" . && exec \"$0\""
         " --connection \"../$(printf 'conex\\343o.txt')\" --config \"$(printf 'configura\\347\\343o.conf')\""},
    };
    extraEnvironment.insert(QStringLiteral("IN"), dir.path());
    // The statement counts the production line of the busiest day, so the answer 1 shows that the
    // right database was opened under the odd name, and not a new, empty one.
    for (const auto& query : queries) {
        SCOPED_TRACE(query.name);
        const Outcome read = run(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("%1 -e \"SELECT COUNT(*) N FROM KALDO_PCP.LINHA_PRODUCAO WHERE "
                                                 "ID_LINHA_PRODUCAO = %2\"")
                                      .arg(QString::fromLatin1(query.command), busiest.line),
                                  QStringLiteral(R101_SQL_PATH)});
        EXPECT_EQ(read.exitCode, 0) << read.errLines.join(u'\n').toStdString();
        // The whole output: the column's name, then its single value, each on its own line.
        EXPECT_EQ(read.out, QStringLiteral("N\n1\n"));
    }
    extraEnvironment.clear();
    // Nor remove them.
    std::filesystem::remove_all(outFolder.toStdString());
    std::filesystem::remove_all(folder.toStdString());
}
#endif

// An archive that fits its budget but not the memory left is reported as a
// lack of memory, never as damage. The sanitizer's shadow memory alone passes
// any address-space limit, so there its allocator fails each single
// allocation over 16 MiB instead: the whole file, or one decoded picture.
// Only that build has a cap this exact (an address-space limit depends on
// what the platform's libraries reserve), so only that build has the test.
#ifdef __SANITIZE_ADDRESS__
TEST_F(HostProgramTest, AnArchiveTooBigForTheMemoryLeftSaysSo)
{
    // Makes a picture of random pixels, which a lossless coding cannot shrink. Four of 1200 × 1200
    // at 24 bits come to 17,280,000 bytes, just over the cap of 16 MiB (16,777,216), while one
    // decoded at 4 bytes a pixel takes 5,760,000 and fits. Only the file as a whole is too big,
    // then. Fixed seeds make the pictures repeatable and different from each other.
    const auto noise = [](int side, quint32 seed) {
        QImage image(side, side, QImage::Format_RGB32);
        QRandomGenerator random(seed);
        // Filled row by row, since scanLine() is the supported way to reach a row of pixels for
        // writing. At 32 bits a pixel, a row holds exactly side values.
        for (int y = 0; y < side; ++y)
            random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), side);
        return image;
    };
    QImage plain(3000, 3000, QImage::Format_RGB32); // 27 MB decoded, a few KB stored
    plain.fill(QColor(30, 90, 160));
    const struct {
        const char* name;
        QList<QImage> pictures;
    } cases[] = {
        {"one_picture_too_big_to_decode", {plain}},
        {"a_file_too_big_to_read", {noise(1200, 1), noise(1200, 2), noise(1200, 3), noise(1200, 4)}},
    };
    // Extras replace the value set by run() as a whole, so the leak check has to be named again
    // here. A request above 16 MB is to return null, which gives the program the chance to report
    // it; by default the sanitizer would end the process.
    const QString capped = QStringLiteral("detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=16");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is encoded in the test's own process, which has no cap. Only the reading
        // program has to manage with little memory.
        report::PreparedPage page;
        page.paperMm = QSizeF(210, 297);
        page.pageNo = 1;
        for (const QImage& picture : c.pictures)
            page.items.append(report::ImageItem{QRectF(10, 10, 100, 100), picture});
        const QString archive = test::writeFile(dir.path(), QString::fromLatin1(c.name) + QStringLiteral(".raf"),
                                                report::PageArchive::encode({page}, QStringLiteral("R101")));
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        const QStringList arguments{QStringLiteral("--view"), archive, QStringLiteral("--pdf"), pdf};

        extraEnvironment.insert(QStringLiteral("ASAN_OPTIONS"), capped);
        const Outcome limited = run(reportProgram, arguments);
        // Lifts the cap for the second run in this round. This also drops other extras, of which
        // this test has none.
        extraEnvironment.clear();
        // The sanitizer's own note on the refused allocation is not the program's.
        QStringList lines = limited.errLines;
        // Drops only the lines with the sanitizer's own words, so that the count of one below
        // applies to what the program itself printed.
        lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("failed to allocate")); });
        EXPECT_EQ(limited.exitCode, 1);
        ASSERT_EQ(lines.size(), 1) << limited.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("Memória insuficiente para abrir o arquivo de relatório")))
            << lines.first().toStdString();
        EXPECT_FALSE(QFile::exists(pdf));

        // With the memory it needs, the same archive opens.
        const Outcome whole = run(reportProgram, arguments);
        EXPECT_EQ(whole.exitCode, 0) << whole.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
    }
}
#endif

// Where in the readable memory of process `pid` any of `needles` is: one
// "needle at address" each. Regions larger than 256 MiB (the sanitizer's
// shadow, reserved and mostly never touched) are not ours to search.
QStringList foundInMemory(qint64 pid, const QList<QByteArray>& needles)
{
    // The maps file lists the regions of the process's address space, and the mem file gives their
    // content at the same addresses. Both can be read while the process runs, so it should be
    // idle: memory that moves during the search could be missed.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    const int memory = ::open(QStringLiteral("/proc/%1/mem").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    EXPECT_GE(memory, 0) << std::strerror(errno);
    QStringList found;
    // The longest needle decides how much of one piece must be carried over into the next.
    qsizetype longest = 0;
    for (const QByteArray& needle : needles)
        longest = std::max(longest, needle.size());
    int searched = 0;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A line such as "7f10-7f20 r--p 0 08:01 42 /lib/x" splits into the range, the rights,
        // three numbers and, when the region has one, a name as the sixth field. simplified() is
        // needed because the name is padded with several blanks.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields.at(1).startsWith('r'))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        const quint64 start = range.at(0).toULongLong(nullptr, 16);
        const quint64 end = range.at(1).toULongLong(nullptr, 16);
        // Also leaves out [vvar], a region of kernel data that is marked readable but is not
        // ordinary memory of the program. Anonymous regions have no sixth field, hence the check
        // of the size before it is read.
        if (end - start > (quint64(256) << 20) || (fields.size() > 5 && fields.at(5) == "[vvar]"))
            continue;
        QByteArray chunk;
        for (quint64 at = start; at < end;) {
            // Reads at most 1 MiB at a time, so that a region of many megabytes needs no buffer of
            // its own size.
            const quint64 size = std::min<quint64>(end - at, 1 << 20);
            QByteArray bytes(qsizetype(size), Qt::Uninitialized);
            const ssize_t got = ::pread(memory, bytes.data(), size_t(size), off_t(at));
            // A region may vanish or refuse to be read after the list was taken. The search then
            // goes on with the next region; the count at the end makes sure that not all of them
            // were skipped.
            if (got <= 0)
                break;
            bytes.truncate(got);
            ++searched;
            // The tail of the previous piece: a needle may straddle the two.
            chunk = chunk.right(longest) + bytes;
            for (const QByteArray& needle : needles) {
                // Only the first hit of a needle in each piece is noted, and one lying in the
                // carried-over tail may be noted twice. That is enough for the callers, who ask
                // whether the list is empty.
                const qsizetype index = chunk.indexOf(needle);
                // The index counts from the start of the carried-over tail, so the tail's length
                // is taken off first. With at = 0x200000, a tail of 0x2a bytes and index 0x10, the
                // address is 0x200000 - 0x2a + 0x10 = 0x1fffe6. The needle is printed in hex
                // because its UTF-16 form contains zero bytes.
                if (index >= 0)
                    found.append(QStringLiteral("%1 at 0x%2")
                                     .arg(QString::fromLatin1(needle.toHex()))
                                     .arg(at - quint64(chunk.size() - bytes.size()) + quint64(index), 0, 16));
            }
            // Moves on by what was really read, so a short read leaves no gap.
            at += quint64(got);
        }
    }
    ::close(memory);
    // Finding nothing is the success the callers hope for, so a search that could read nothing
    // must not look like one.
    EXPECT_GT(searched, 0) << "nothing of the process's memory could be read";
    return found;
}

// Processor time the process has used so far, in clock ticks.
qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the name in parentheses: state, then utime and stime at 12 and 13.
    const QByteArray line = stat.readAll();
    // The program's name may itself contain blanks or parentheses, so the split starts after the
    // last closing one. In "42 (a b) S 1 7" the list begins with S. The 2 skips the parenthesis
    // and the blank.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // With the state at index 0, utime (field 14 of the whole line) is at index 11 and stime
    // (field 15) at 12. A line too short, like a file that cannot be opened, gives -1, which no
    // real sum can be.
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Waits until the process has used no processor time for a second: its
// start, log-on and first requests are over and it waits on its window.
bool waitForAPause(qint64 pid)
{
    // Starts at a value no valid reading can have, so the first sample never counts as quiet.
    qint64 last = -1;
    // 240 rounds of 250 ms give the process a minute to settle.
    for (int quiet = 0, wait = 0; wait < 240; ++wait) {
        QThread::msleep(250);
        const qint64 ticks = processorTicks(pid);
        // The process is gone or its file cannot be read, so waiting longer is of no use.
        if (ticks < 0)
            return false;
        // Any processor time used since the last sample starts the count anew. The four equal
        // samples in a row that are needed lie 250 ms apart, which makes the one second.
        quiet = ticks == last ? quiet + 1 : 0;
        last = ticks;
        if (quiet == 4)
            return true;
    }
    return false;
}

QByteArray utf16(const QString& text)
{
    // The bytes as they lie in memory, in the machine's own byte order and without a byte order
    // mark or final zero, so that they can also be found in the middle of a longer text. The
    // constructor copies them; the result does not depend on the argument.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Once the module has logged on and the window waits, the host's memory
// holds neither password, in UTF-8 or UTF-16 (nor, so, the connection text):
// every copy we made is wiped, Qt's copies we can reach too, and the
// connection keeps the user's password masked for logging on again.
TEST_F(HostProgramTest, NoPasswordStaysInMemoryAfterTheLogOn)
{
    addLine();
    const QString userPassword = QStringLiteral("Senha-do-Usuario-7Qx9");
    const QString rolePassword = QStringLiteral("Senha-do-Papel-4Kw2");
    // A user and passwords used by this test alone, long enough that finding one in the memory
    // cannot be chance. They reach the program through files; on the command line they would be in
    // its memory by the nature of things.
    fixture.schema().addUser(QStringLiteral("MEMORIA"), userPassword, 1000);
    fixture.schema().setRolePassword(rolePassword, 1000);
    fixture.schema().grantCompany(QStringLiteral("MEMORIA"), 12);
    const QString connectionFile =
        test::writeFile(dir.path(), QStringLiteral("memoria.txt"),
                        QStringLiteral("SERVER NAME=%1\r\nUSER NAME=MEMORIA\r\nPASSWORD=%2\r\nDEFAULT COMPANY=12\r\n")
                            .arg(fixture.path(), userPassword)
                            .toLocal8Bit());
    // Two forms of each password: as read from the files, and as held by a QString.
    QList<QByteArray> needles{userPassword.toUtf8(), utf16(userPassword), rolePassword.toUtf8(), utf16(rolePassword)};
    QStringList found;
    // Captures needles and found by reference. The same hook therefore serves the second program
    // below, once both have been filled or emptied anew.
    whileRunning = [&](QProcess& process) {
        // The modeless window stays open on the offscreen platform, waiting.
        EXPECT_TRUE(waitForAPause(process.processId())) << process.readAllStandardError().toStdString();
        found = foundInMemory(process.processId(), needles);
        // A window that waits would never end by itself, so it is killed once its memory has been
        // read. This gives the exit code -1 expected below; any other value means the program was
        // gone before the search.
        process.kill();
    };
    const Outcome host = run(hostProgram, {QStringLiteral("--connection"), connectionFile, QStringLiteral("--config"),
                                           config(rolePassword), QStringLiteral("--modeless")});
    EXPECT_TRUE(found.isEmpty()) << "r101-host: " << found.join(u'\n').toStdString();
    EXPECT_EQ(host.exitCode, -1) << "r101-host ended before it was read: " << host.errLines.join(u'\n').toStdString();

    // r101-report, its request made, waiting to write the rest of its PDF
    // into a pipe that holds 4 KiB and that nobody empties: the demo's
    // busiest day, whose PDF is far larger, with the demo's own passwords.
    const QString demo = dir.filePath(QStringLiteral("demo"));
    test::DemoDay busiest;
    ASSERT_NO_FATAL_FAILURE(test::generateDemoDatabase(demo, {}, busiest));
    QStringList demoPasswords;
    for (const QString& name : {QStringLiteral("connection.txt"), QStringLiteral("r101.conf")}) {
        QFile file(demo + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Takes the passwords from the generated files, so the test need not know them. The
            // text after the first equals sign is used, and trimmed() drops the carriage return of
            // a CRLF line end.
            if (line.startsWith("PASSWORD=") || line.startsWith("rolePassword="))
                demoPasswords.append(QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed()));
        }
    }
    // One password from each file. With fewer, the search would pass by not looking for one of
    // them.
    ASSERT_EQ(demoPasswords.size(), 2);
    needles.clear();
    for (const QString& password : demoPasswords)
        needles << password.toUtf8() << utf16(password);
    const QString pipe = dir.filePath(QStringLiteral("r101.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening without blocking succeeds although nobody writes yet. A reader must exist before the
    // program starts, or its opening of the pipe for writing would wait. It must also stay open
    // until the run is over, because a write to a pipe without readers fails at once and the
    // program would end instead of waiting.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    // The needles were replaced above, and the hook will assign its new result to found; clearing
    // it keeps hits of the first program from being blamed on the second if the hook never runs.
    found.clear();
    const Outcome report =
        run(reportProgram, {QStringLiteral("--connection"), demo + QStringLiteral("/connection.txt"),
                            QStringLiteral("--config"), demo + QStringLiteral("/r101.conf"), QStringLiteral("--pdf"),
                            pipe, QStringLiteral("--line"), busiest.line, QStringLiteral("--date"), busiest.date});
    // -1 shows that the program was still waiting on the full pipe when the hook killed it, so the
    // memory searched was that of a run with its log-on behind it.
    EXPECT_EQ(report.exitCode, -1) << "r101-report ended before it was read: "
                                   << report.errLines.join(u'\n').toStdString();
    ::close(reader);
    // The hook refers to local variables, so it is taken away before they go out of scope.
    whileRunning = {};
    EXPECT_TRUE(found.isEmpty()) << "r101-report: " << found.join(u'\n').toStdString();
}

// A runtime folder Qt cannot make (read-only, as in a locked-down session)
// is Qt's English note, not the run's result: a successful run says nothing
// on standard error. A connection text and configuration that others can
// read are used after one Portuguese warning each, as ssh does for a key.
TEST_F(HostProgramTest, QtsNotesStayOffAndOpenSecretsAreWarnedOf)
{
    addLine();
    const QString connectionFile = connection(fixture.path(), FixtureDb::password());
    const QString configFile = config(FixtureDb::rolePassword());
    QTemporaryDir outputs;
    const QStringList logOn{QStringLiteral("--connection"), connectionFile, QStringLiteral("--config"), configFile};
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
        // True for the programs that read the two files and so have to warn about them. The
        // generator takes neither and is checked only for silence.
        bool logsOn;
    } cases[] = {
        {"r101-report", reportProgram, logOn + QStringList{QStringLiteral("--check")}, true},
        {"r101-host", hostProgram, logOn + QStringList{QStringLiteral("--check")}, true},
        {"r101-sql", QStringLiteral(R101_SQL_PATH),
         logOn + QStringList{QStringLiteral("-e"), QStringLiteral("SELECT 1 A FROM DUAL")}, true},
#ifdef R101_DEMO_DB_PATH
        {"r101-demo-db",
         QStringLiteral(R101_DEMO_DB_PATH),
         {QStringLiteral("--out"), outputs.filePath(QStringLiteral("demo")), QStringLiteral("--days"),
          QStringLiteral("1")},
         false},
#endif
    };
    // No folder can be made under /proc, not even by root, so Qt's attempt fails on any machine.
    // Extras are applied after Display::None has removed the variable, which is why it reaches the
    // program.
    extraEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/proc/r101-no-runtime-folder"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, because the round before left both files readable by others.
        // Only with owner rights alone is complete silence expected.
        ASSERT_TRUE(QFile::setPermissions(connectionFile, ownerOnly));
        ASSERT_TRUE(QFile::setPermissions(configFile, ownerOnly));
        const Outcome quiet = run(c.program, c.arguments, Display::None);
        EXPECT_EQ(quiet.exitCode, 0) << quiet.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(quiet.errLines.isEmpty()) << quiet.errLines.join(u'\n').toStdString();
        if (!c.logsOn)
            continue;
        // The two files get different rights, 0644 and 0604, so the number in each warning must
        // come from the file it speaks of. In the second the group may not read but others may,
        // which has to be enough for a warning.
        ASSERT_TRUE(QFile::setPermissions(connectionFile, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        ASSERT_TRUE(QFile::setPermissions(configFile, ownerOnly | QFileDevice::ReadOther));
        const Outcome warned = run(c.program, c.arguments, Display::None);
        EXPECT_EQ(warned.exitCode, 0) << warned.errLines.join(u'\n').toStdString();
        // Compares the whole list, which fixes the order as well: the connection text first, then
        // the configuration. The exit code 0 above shows that a warning does not stop the run.
        EXPECT_EQ(
            warned.errLines,
            QStringList({QStringLiteral("%1: aviso: o texto de conexão %2 pode ser lido por outros usuários "
                                        "(permissões 0644); deixe o arquivo só para o dono (chmod 600)")
                             .arg(QLatin1String(c.name), connectionFile),
                         QStringLiteral("%1: aviso: o arquivo de configuração %2 pode ser lido por outros usuários "
                                        "(permissões 0604); deixe o arquivo só para o dono (chmod 600)")
                             .arg(QLatin1String(c.name), configFile)}));
    }
    extraEnvironment.clear();
}

// Under an address-space limit (ulimit -v) every program that starts ends
// with exit 0, or with 1 and one Portuguese line and no temporary file; a
// lack of memory never aborts. The sanitizer's shadow memory alone passes any
// such limit, and its allocator ends the program itself where new fails, so
// the test exists only in a build with R101_TESTS and without R101_SANITIZE
// (no script makes one yet: cmake -DR101_TESTS=ON, then test_host).
#ifndef __SANITIZE_ADDRESS__
TEST_F(HostProgramTest, ALackOfMemoryIsOneLineAtEveryLimit)
{
    addLine();
    const QString connectionFile = connection(fixture.path(), FixtureDb::password());
    const QString configFile = config(FixtureDb::rolePassword());
    // Apart from the demo generator's own folder, only the PDF and its temporary file can appear
    // here, so what a failed run leaves is easy to tell.
    QTemporaryDir outputs;
    const QString pdf = outputs.filePath(QStringLiteral("r101.pdf"));
    const QString demo = outputs.filePath(QStringLiteral("demo"));
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"r101-report",
         reportProgram,
         {QStringLiteral("--connection"), connectionFile, QStringLiteral("--config"), configFile,
          QStringLiteral("--pdf"), pdf, QStringLiteral("--date"), QStringLiteral("2024-03-05")}},
        {"r101-host",
         hostProgram,
         {QStringLiteral("--connection"), connectionFile, QStringLiteral("--config"), configFile,
          QStringLiteral("--check")}},
        {"r101-sql",
         QStringLiteral(R101_SQL_PATH),
         {QStringLiteral("--database"), fixture.path(), QStringLiteral("-e"),
          QStringLiteral("SELECT COUNT(*) N FROM KALDO_FIS.EMPRESA")}},
#ifdef R101_DEMO_DB_PATH
        {"r101-demo-db",
         QStringLiteral(R101_DEMO_DB_PATH),
         {QStringLiteral("--out"), demo, QStringLiteral("--force"), QStringLiteral("--days"), QStringLiteral("1")}},
#endif
    };
    for (const auto& c : cases) {
        int ended = 0;
        // Tries limits of 32, 56, 80 MiB and so on, so that memory runs out at a different point
        // of the run each time. It stops at the second success: if 200 MiB is the first that is
        // enough, 224 is tried too and then the next program begins.
        for (rlim_t mib = 32; mib <= 1024 && ended < 2; mib += 24) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(mib) + " MiB");
            childSetUp = [mib] {
                // Shifting by 20 turns MiB into bytes, 32 giving 33,554,432. The hard limit is set
                // along with the soft one, so the program cannot raise it again.
                const rlimit limit{mib << 20, mib << 20};
                setrlimit(RLIMIT_AS, &limit);
            };
            const Outcome outcome = run(c.program, c.arguments, Display::None);
            childSetUp = {};
            const QString lines = outcome.errLines.join(u'\n');
            // 127 together with this text comes from the dynamic loader, before the program's own
            // code runs. There is nothing to judge then, and only a higher limit can help.
            if (outcome.exitCode == 127 && lines.contains(QStringLiteral("error while loading shared libraries")))
                continue; // the limit does not let it start
            // An abort or a crash counts as -1. The test stops here, since this is the very thing
            // it is meant to rule out.
            ASSERT_NE(outcome.exitCode, -1) << "ended by a signal: " << lines.toStdString();
            if (outcome.exitCode == 0) {
                ++ended; // with the memory it needs; one more limit above to be sure
                continue;
            }
            EXPECT_EQ(outcome.exitCode, 1);
            ASSERT_EQ(outcome.errLines.size(), 1) << lines.toStdString();
            EXPECT_EQ(outcome.errLines.first(),
                      QStringLiteral("%1: memória insuficiente para concluir a operação").arg(QLatin1String(c.name)))
                << lines.toStdString();
            // Only plain files are listed, so the generator's folder is ignored. The finished PDF
            // under its own name is accepted, as the lack of memory may strike after it was
            // written; a temporary file beside it is not.
            const QStringList left = QDir(outputs.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("r101.pdf")})
                << left.join(u' ').toStdString();
        }
        // Without this, a program that failed at every limit, each time with the right message,
        // would pass.
        EXPECT_GT(ended, 0) << c.name << " never ended well under 1 GiB";
    }
}
#endif

TEST_F(HostProgramTest, PdfNeverReplacesTheFilesTheRunReads)
{
    // With a line in the database the request itself would succeed, so the refusal comes from the
    // choice of the target and from nothing else.
    addLine();
    const QString connectionFile = connection(fixture.path(), FixtureDb::password());
    const QString configFile = config(FixtureDb::rolePassword());
    const struct {
        const char* name;
        QString target;
        const char* role;
    } cases[] = {
        {"database", fixture.path(), "o banco de dados"},
        {"connection_text", connectionFile, "o texto de conexão"},
        {"configuration", configFile, "a configuração"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile target(c.target);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        // The whole content is kept and compared after the run. The fixture is small enough for
        // that, and it shows any change, even one that leaves the size the same.
        const QByteArray before = target.readAll();
        target.close();
        const Outcome outcome =
            run(reportProgram, {QStringLiteral("--connection"), connectionFile, QStringLiteral("--config"), configFile,
                                QStringLiteral("--pdf"), c.target});
        EXPECT_EQ(outcome.exitCode, 1);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        // Compared in full, so that the message names the path and also says what the file is used
        // for. role is that last part.
        EXPECT_EQ(
            outcome.errLines.first(),
            QStringLiteral("r101-report: Não foi possível gravar %1: é %2").arg(c.target, QString::fromUtf8(c.role)));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), before);
        target.close();
    }
}

TEST_F(HostProgramTest, HelpNamesEachProgramsOptions)
{
    const Outcome host = run(hostProgram, {QStringLiteral("--help")});
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_TRUE(host.out.contains(QStringLiteral("--check")));
    EXPECT_TRUE(host.out.contains(QStringLiteral("four exports")));
    // The options of one program must not be advertised by the other, as they would be refused as
    // a usage error.
    EXPECT_FALSE(host.out.contains(QStringLiteral("--pdf")));

    const Outcome report = run(reportProgram, {QStringLiteral("--help")});
    EXPECT_EQ(report.exitCode, 0);
    for (const char* option : {"--pdf", "--archive", "--xlsx", "--csv", "--view"})
        EXPECT_TRUE(report.out.contains(QString::fromLatin1(option))) << option;
    EXPECT_TRUE(report.out.contains(QStringLiteral("without loading libr101.so")));
    EXPECT_FALSE(report.out.contains(QStringLiteral("--modeless")));
}

// The module as a guest of small hosts of our own: one in C, one on Qt
// Widgets. Each leaves main without unloading unless its steps say so.
const QString cHost = QStringLiteral(R101_C_HOST_PATH);
// Both hosts take the module's path and then a list of steps, which they carry out in the order
// given.
const QString qtHost = QStringLiteral(R101_QT_HOST_PATH);

class GuestModuleTest : public HostProgramTest {
protected:
    // Gives each of the two companies one production line. The hosts have no --config option, so
    // the configuration reaches the module through R101_CONFIG; run() removes an inherited value
    // first and then sets this one. A guest test that cleared extraEnvironment would lose it.
    GuestModuleTest()
    {
        addCompanyLine(12, 10, QStringLiteral("Linha Doze"));
        addCompanyLine(7, 20, QStringLiteral("Linha Sete"));
        extraEnvironment.insert(QStringLiteral("R101_CONFIG"), config(FixtureDb::rolePassword()));
    }

    // The description is used for the company and for its line alike, so a line's text seen in a
    // window tells which company it belongs to. The grant is needed for the company to be open to
    // the fixture's user.
    void addCompanyLine(int company, int line, const QString& description)
    {
        fixture.insert(QStringLiteral("EMPRESA"),
                       {{QStringLiteral("CODIGO_EMPRESA"), company}, {QStringLiteral("RAZAO_SOCIAL"), description}});
        fixture.insert(QStringLiteral("PARAMETROS"),
                       {{QStringLiteral("CODIGO_EMPRESA"), company}, {QStringLiteral("DATA_EMISSAO_RELATORIO"), 0}});
        fixture.insert(QStringLiteral("LINHA_PRODUCAO"), {{QStringLiteral("ID_LINHA_PRODUCAO"), line},
                                                          {QStringLiteral("CODIGO_EMPRESA"), company},
                                                          {QStringLiteral("DESCRICAO"), description},
                                                          {QStringLiteral("ATIVA"), 1},
                                                          {QStringLiteral("TIPO_PROCESSO"), QStringLiteral("M")}});
        fixture.grant(company);
    }

    // The DBSyncXE step: the fixture's connection text, DEFAULT COMPANY 12.
    QString sync() { return QStringLiteral("sync=") + connection(fixture.path(), FixtureDb::password()); }

    // Puts the module's path in front, where the hosts expect it. The steps are order-dependent:
    // "load" has to come before the calls into the module, and "sync" before those that need the
    // database.
    Outcome runHost(const QString& host, const QStringList& steps, Display display = Display::Offscreen)
    {
        return run(host, QStringList{QStringLiteral(R101_MODULE_PATH)} + steps, display);
    }
};

TEST_F(GuestModuleTest, HostsLeavingMainWithoutUnloadingEndCleanly)
{
    const QString session = sync();
    const QString load = QStringLiteral("load");
    const QString report = QStringLiteral("report");
    const QString libExit = QStringLiteral("libexit");
    const QString unload = QStringLiteral("unload");
    // The cases go from a module merely loaded to a full cycle with unloading, for each host. The
    // ones in between are the hard ones: the process ends with a window open, or after libexit
    // with the library still loaded, and the clean-up at exit must not touch what is already gone.
    const struct {
        const char* name;
        QString host;
        QStringList steps;
    } cases[] = {
        {"c_load_only", cHost, {load}},
        {"c_libexit", cHost, {load, libExit}},
        {"c_open_window_without_libexit", cHost, {load, session, QStringLiteral("company=7"), report}},
        {"c_open_window_after_libexit", cHost, {load, session, report, libExit}},
        {"c_unload_as_designed", cHost, {load, session, report, libExit, unload}},
        {"qt_load_only", qtHost, {load}},
        {"qt_libexit", qtHost, {load, libExit}},
        {"qt_open_window_without_libexit", qtHost, {load, session, QStringLiteral("company=7"), report}},
        {"qt_open_window_after_libexit", qtHost, {load, session, report, libExit}},
        {"qt_unload_as_designed", qtHost, {load, session, report, libExit, unload}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runHost(c.host, c.steps);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
        // A host prints a module error and may still end with 0, so the exit code alone would not
        // show a failed step.
        EXPECT_FALSE(outcome.out.contains(QStringLiteral("erro:"))) << outcome.out.toStdString();
    }
}

TEST_F(GuestModuleTest, LoadingLeavesTheHostsCLocaleAsFound)
{
    const test::BrazilianLocale locale;
    // The locale is only made available here. Whether the host uses it depends on its own
    // "host-locale" step, which is what the two cases vary.
    extraEnvironment.insert(QStringLiteral("LOCPATH"), locale.path());
    extraEnvironment.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    extraEnvironment.insert(QStringLiteral("LC_ALL"), QString());
    const QString numbers = QStringLiteral("numbers");
    const struct {
        const char* name;
        QStringList hostLocale; // the host's own choice, before loading
        // Under the Brazilian locale printf writes 1.5 as "1,5", and strtod stops at the point of
        // "2.5", reads 2 and prints as "2,0". The wrong-looking second number is thus the proof
        // that the comma locale is in force, and it must stay so.
        QString printed;        // printf("%.1f") of 1.5 and strtod("2.5"), every time
    } cases[] = {
        {"host_keeps_the_c_locale", {}, QStringLiteral("1.5 2.5")},
        {"host_chose_the_brazilian_locale", {QStringLiteral("host-locale")}, QStringLiteral("1,5 2,0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            runHost(cHost, c.hostLocale
                               + QStringList{numbers, QStringLiteral("load"), numbers, sync(), numbers,
                                             QStringLiteral("libexit"), numbers, QStringLiteral("unload"), numbers});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
        const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
        // Five "numbers" steps: before loading, and after load, sync, libexit and unload. All five
        // lines must be equal, so a locale changed for a while and left that way by any one step
        // shows up.
        EXPECT_EQ(lines, QStringList(5, c.printed)) << outcome.out.toStdString();
    }
}

TEST_F(GuestModuleTest, WithoutAnyDisplayTheModuleLoadsAndOnlyTheWindowFails)
{
    const QString session = sync();
    // The order matters: the extra DISPLAY set for the second case is never removed, so the case
    // without any display has to come first.
    const struct {
        const char* name;
        QString display; // "" for none at all
    } cases[] = {
        {"no_display_named", QString()},
        {"display_named_but_unreachable", QStringLiteral(":987")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.display.isEmpty())
            extraEnvironment.insert(QStringLiteral("DISPLAY"), c.display);
        // Everything but the report has to work without a display, as a host may use the module on
        // a server and never ask for its window.
        const Outcome plain =
            runHost(cHost, {QStringLiteral("load"), session, QStringLiteral("company=7"), QStringLiteral("libexit")},
                    Display::None);
        EXPECT_EQ(plain.exitCode, 0) << plain.errLines.join(u'\n').toStdString();

        // The host makes no application object of its own, which leaves it to the module to have
        // one. The company is set after the failed report, and the single line expected shows that
        // the module still answers after that failure.
        const Outcome window =
            runHost(qtHost,
                    {QStringLiteral("no-application"), QStringLiteral("load"), session, QStringLiteral("report"),
                     QStringLiteral("company=7"), QStringLiteral("libexit")},
                    Display::None);
        EXPECT_EQ(window.exitCode, 0) << window.errLines.join(u'\n').toStdString();
        EXPECT_EQ(window.out.trimmed(),
                  QStringLiteral("erro: Nenhuma tela disponível: o relatório R101 precisa de uma tela para abrir a "
                                 "janela (DISPLAY e WAYLAND_DISPLAY vazios ou inacessíveis)."))
            << window.out.toStdString();
    }
}

TEST_F(GuestModuleTest, ModelessWindowUsedAfterLibExitSaysTheModuleIsFinished)
{
    // The window outlives libexit on purpose, and is then clicked twice. The second click makes
    // sure that the first left the window in a working state.
    const Outcome outcome =
        runHost(qtHost, {QStringLiteral("load"), sync(), QStringLiteral("report"), QStringLiteral("libexit"),
                         QStringLiteral("click"), QStringLiteral("click")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
    const QString finished = QStringLiteral(
        "mensagem: O módulo R101 já foi finalizado (LibExit). Esta janela não consulta mais o banco de dados.");
    const QString usable = QStringLiteral("janela: utilizável");
    // Each click gives two lines, the message and then the note that the window can still be used.
    // A crash, or a window left blocked, would break the sequence.
    EXPECT_EQ(outcome.out.split(u'\n', Qt::SkipEmptyParts), (QStringList{finished, usable, finished, usable}))
        << outcome.out.toStdString();
}

// The session's company orders the window's lines: its own lines first.
TEST_F(GuestModuleTest, ModuleCompanyOrdersTheReportWindowsLines)
{
    const struct {
        const char* name;
        QStringList company;
        const char* firstLine;
    } cases[] = {
        {"default_company_of_the_text", {}, "linha: Linha Doze"},
        {"company_set_by_the_host", {QStringLiteral("company=7")}, "linha: Linha Sete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            runHost(qtHost, QStringList{QStringLiteral("load"), sync()} + c.company
                                + QStringList{QStringLiteral("report"), QStringLiteral("first-line"),
                                              QStringLiteral("libexit"), QStringLiteral("unload")});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_EQ(outcome.out.trimmed(), QString::fromUtf8(c.firstLine)) << outcome.out.toStdString();
    }
}

} // namespace

// Hosts of every kind: in C, and on Qt with each kind of application object
// or none; the module loaded on the main thread or a second one; main left
// without unloading. Each ends with 0 and prints exactly the lines expected.
TEST_F(GuestModuleTest, EveryKindOfHostLoadsTheModuleAndExitsCleanly)
{
    // The text names company 12 by default. Cases without the company step therefore expect "Linha
    // Doze" where they print a first line.
    const QString session = sync();
    const QString load = QStringLiteral("load");
    const QString report = QStringLiteral("report");
    const QString company = QStringLiteral("company=7");
    const QString libExit = QStringLiteral("libexit");
    const QString onThread = QStringLiteral("on-thread");
    // Expected where the host has an application object without widgets. A process can have only
    // one such object, so the module cannot add a QApplication of its own and has to refuse; with
    // no object at all, the same report step succeeds.
    const QString noWindows = QStringLiteral(
        "erro: A aplicação que carregou o módulo R101 não é uma aplicação de janelas (QApplication): o relatório "
        "não pode abrir a janela.");
    // Expected for a call from a thread other than the loading one. In that case the same call is
    // then made from the right thread and prints nothing, so a refusal does not disable the
    // module.
    const QString refused =
        QStringLiteral("erro: Chamada recusada: o módulo R101 só atende a linha de execução (thread) que o carregou.");
    const struct {
        const char* name;
        QString host;
        // "on-thread" stands before "load" where it is used, so that loading and the steps after
        // it share the second thread. Cases that unload and load again repeat the session step,
        // because the connection data does not survive unloading.
        QStringList steps;
        QStringList printed;
    } cases[] = {
        {"c_loads_on_a_second_thread", cHost, {onThread, load, session, company}, {}},
        {"c_opens_the_window_on_a_second_thread", cHost, {onThread, load, session, report}, {}},
        {"qt_widgets", qtHost, {load, session, company, report, libExit}, {}},
        {"qt_gui", qtHost, {QStringLiteral("gui-application"), load, session, company, report}, {noWindows}},
        {"qt_gui_libexit", qtHost, {QStringLiteral("gui-application"), load, session, report, libExit}, {noWindows}},
        {"qt_core", qtHost, {QStringLiteral("core-application"), load, session, company, report}, {noWindows}},
        {"qt_none", qtHost, {QStringLiteral("no-application"), load, session, company, report}, {}},
        {"qt_none_on_a_second_thread",
         qtHost,
         {QStringLiteral("no-application"), onThread, load, session, report, company},
         {}},
        {"c_loads_again_after_unloading",
         cHost,
         {load, session, report, libExit, QStringLiteral("unload"), load, session, report, libExit,
          QStringLiteral("unload")},
         {}},
        {"qt_none_loads_again_after_unloading",
         qtHost,
         {QStringLiteral("no-application"), load, session, report, QStringLiteral("first-line"), libExit,
          QStringLiteral("unload"), load, session, report, QStringLiteral("first-line")},
         {QStringLiteral("linha: Linha Doze"), QStringLiteral("linha: Linha Doze")}},
        {"qt_call_from_another_thread_refused",
         qtHost,
         {QStringLiteral("no-application"), load, session, QStringLiteral("elsewhere-company=7"), company, libExit},
         {refused}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runHost(c.host, c.steps);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
        // The full list is compared: an unexpected extra message fails a case just as a missing
        // one does. Where a window is opened twice, its first line is expected twice.
        EXPECT_EQ(outcome.out.split(u'\n', Qt::SkipEmptyParts), c.printed) << outcome.out.toStdString();
    }
}

// An export before DBSyncXE, or DBSyncXE with an empty text, says so in Portuguese.
TEST_F(GuestModuleTest, ExportsWithoutConnectionDataSaySoInPortuguese)
{
    const QString empty = test::writeFile(dir.path(), QStringLiteral("empty.txt"), QByteArray());
    const QString noData = QStringLiteral("erro: Conexão 'OracleConnection': nenhum banco de dados informado (os dados "
                                          "de conexão ainda não foram recebidos ou estão vazios).");
    // Two different mistakes in one run: the company is set before any connection data came, and
    // then the data comes from an empty file. The same message is due for both, and the host goes
    // on to libexit after each.
    const Outcome outcome = runHost(qtHost, {QStringLiteral("load"), QStringLiteral("company=7"),
                                             QStringLiteral("sync=") + empty, QStringLiteral("libexit")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errLines.join(u'\n').toStdString();
    EXPECT_EQ(outcome.out.split(u'\n', Qt::SkipEmptyParts), (QStringList{noData, noData})) << outcome.out.toStdString();
}

// Our programs on a display that is named but cannot be reached: one line, exit 1.
TEST_F(HostProgramTest, AnUnreachableDisplayIsOneLineAndExitOne)
{
    extraEnvironment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));
    const QStringList common{QStringLiteral("--connection"), connection(fixture.path(), FixtureDb::password()),
                             QStringLiteral("--config"), config(FixtureDb::rolePassword())};
    // The file is no archive at all. If the program opened it before looking for a display, the
    // message would be about the file, so the text expected below also fixes that order.
    const QString archive = test::writeFile(dir.path(), QStringLiteral("day.raf"), QByteArray("not read"));
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"host_window", hostProgram, common},
        {"report_view", reportProgram, {QStringLiteral("--view"), archive}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Display::None removes whatever display the developer's session names, and the extra then
        // puts the unreachable one in its place. WAYLAND_DISPLAY stays unset, so there is no other
        // way to a screen.
        const Outcome outcome = run(c.program, c.arguments, Display::None);
        EXPECT_EQ(outcome.exitCode, 1);
        ASSERT_EQ(outcome.errLines.size(), 1) << outcome.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(outcome.errLines.first().contains(QStringLiteral("a tela não pôde ser aberta (DISPLAY=:987")))
            << outcome.errLines.first().toStdString();
    }
}
