/*
 * Prepares the setting every R101 test runs in and turns a report request into something a test
 * can check. The constructor fills the database before it opens the session parameters and
 * publishes the library through a global pointer. Tests take a report from newReport, run it to a
 * PDF with generateReport and compare the words read back, or measure its outlines with darkRuns.
 */
#include "R101TestBase.h"

#include "forms/DialogTranslations.h"
#include "report_engine/DisplayFormat.h"

namespace r101test {

R101TestBase::R101TestBase()
{
    // As the module does when it loads: its locale (Brazilian under the C
    // locale the tests run in) and Qt's texts in its language.
    forms::DialogTranslations::install();
    fixture_.base();
    fixture_.workedDay();
    library_.setRolePasswordSource([] { return test::FixtureDb::rolePassword(); });
    db_.fillParams(library_.DBXConnection, QStringLiteral("1"));
    session::Global_Library = &library_;
}

R101TestBase::~R101TestBase()
{
    // library_ is a member, destroyed after this body, so the global must let go of it first.
    session::Global_Library = nullptr;
    forms::DialogTranslations::remove();
}

std::unique_ptr<r101::R101Relatorio> R101TestBase::newReport(r101::R101Relatorio::LogoSource logoSource)
{
    // The default source captures this, so such a report must not outlive the test.
    if (!logoSource)
        logoSource = [this] { return library_.LogotipoEmpresa(); };
    auto relatorio = std::make_unique<r101::R101Relatorio>(testConnection(), std::move(logoSource));
    relatorio->ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return relatorio;
}

QVector<PdfPage> R101TestBase::generateReport(r101::R101Relatorio& relatorio, double line, const QDate& date,
                                              double company, const QString& fileName)
{
    relatorio.run(line, date, company);
    const QString path = artifactPath(fileName);
    relatorio.writePdf(path);
    return readPdf(path);
}

QString countText(double value)
{
    QString text = QString::number(value, 'f', 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QVector<QPair<double, double>> darkRuns(const QString& path, double yMm)
{
    constexpr int dpi = 1200;
    const double pxPerMm = dpi / 25.4;
    const QImage row = test::renderPdfPage(path, 1, dpi, QRect(0, qRound(yMm * pxPerMm), qRound(297 * pxPerMm), 1));
    QVector<QPair<double, double>> runs;
    int start = -1;
    // One step past the last pixel closes a stretch that touches the right edge.
    for (int x = 0; x <= row.width(); ++x) {
        const bool dark = x < row.width() && qGray(row.pixel(x, 0)) < 100;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            runs.append({start / pxPerMm, x / pxPerMm});
            start = -1;
        }
    }
    return runs;
}

} // namespace r101test
