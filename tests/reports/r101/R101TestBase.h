#pragma once

#include "R101Fixture.h"
#include "reports/r101/R101Relatorio.h"
#include "session/TGlobal_Library.h"
#include "support/Artifacts.h"
#include "support/FixtureDb.h"
#include "support/PdfReader.h"

#include <gtest/gtest.h>
#include <memory>

namespace r101test {

using test::PdfPage;
using test::PdfWord;
using test::readPdf;

// Where the R101 tests leave their PDFs and pictures.
inline QString artifactPath(const QString& fileName)
{
    return test::artifactPath(QStringLiteral("r101"), fileName);
}

// The dark stretches (outlines, text) of one pixel row of page 1, rendered
// at 1200 dpi, as [left, right) in millimetres from the paper's left edge.
QVector<QPair<double, double>> darkRuns(const QString& path, double yMm);

// A fixture database with the base tables and the worked day, reached through
// a Global_Library whose session runs as company 1.
class R101TestBase : public ::testing::Test {
protected:
    R101TestBase();
    ~R101TestBase() override;

    db::Connection& testConnection() { return library_.DBXConnection; }

    // A new report on the test's connection, printing numbers the Brazilian way;
    // its logo is the session company's unless the test gives another source.
    std::unique_ptr<r101::R101Relatorio> newReport(r101::R101Relatorio::LogoSource logoSource = {});
    // One request and its PDF, read back.
    QVector<PdfPage> generateReport(r101::R101Relatorio& relatorio, double line, const QDate& date, double company,
                                    const QString& fileName);

    test::FixtureDb db_;
    R101Fixture fixture_{db_};

private:
    session::TGlobal_Library library_;
};

// "1,5" as the count columns print it.
QString countText(double value);

// Millimetres from the paper's left edge of a component's left, given from the margin.
constexpr double marginMm = 6.35;

} // namespace r101test
