#pragma once

#include "support/FixtureDb.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace r101test {

// The companies, lines, habilitações, control points and typifications every
// R101 test starts from, and the slaughter day whose counts were worked out by
// hand from the counting rules (see R101Fixture.cpp for the derivation).
//
// Company 1 (current, no emission date) owns line 10 "Linha Bovinos";
// company 2 (emission date on) owns line 20 "Abate Norte". Control points
// P1, P2, P3 (before DIF), DIF, P5, P6, and PH (never a column).
struct R101Fixture {
    static constexpr int line = 10;
    static constexpr int otherCompanysLine = 20;
    static constexpr int company = 1;
    static constexpr int otherCompany = 2;
    static QDate day() { return QDate(2024, 3, 5); }

    explicit R101Fixture(test::FixtureDb& db);

    // The slaughter sequence of each record: apart from its key, so a listing
    // that mixes the two shows.
    static int slaughterSequence(int recordId) { return 1000 + recordId; }

    // The base tables (no lots).
    void base();
    // The worked day: lots "01", "02", "12" (sequence 123) and "31" on line 10,
    // lot "05" on line 20, and a lot on line 10 the day after.
    void workedDay();
    // A week after the worked day (hardDay()), on line 10: the rows
    // a count is easy to get wrong on: sides counted through the second
    // side's typification only, a record slaughtered the next day in a lot of
    // the day, several qualifying history rows of one side, a lot without
    // records (see R101Fixture.cpp).
    static QDate hardDay() { return day().addDays(7); }
    void hardCases();
    // PARAMETROS as the suite's table allows it, without a key: company 1
    // gets a second row, so its first sides count once per row.
    void repeatedParameters();
    // `count` lots of one carcass each on `line` and `date`, sequences 1..count.
    void simpleLots(int line, const QDate& date, int count, int firstId);
    // Adds `count` new habilitações, each met by one carcass slaughtered on
    // `date` (which decides the header) of a new lot dated `lotDate` (which
    // decides the lots) on `line`.
    void extraHabilitacoes(int line, const QDate& date, const QDate& lotDate, int count);

    test::FixtureDb& db;

private:
    void lot(int id, int oc, int destination, const QDate& date, int sequence);
    void record(int id, int lot, int tip, int tipB, QVariant chamber, QVariant chamberB, const QDate& date = day());
    void history(int record, const char* side, const char* point, int before, int after, QVariant reason = {},
                 QVariant dateTime = {});
    int nextHistory_ = 1;
    int extras_ = 0;
};

// What the worked day shows, by hand.
struct ExpectedLot {
    QString lot;
    QString destination;
    QString received;        // as printed ("" when the lot has no pens)
    QVector<double> columns; // positions 1..12
};

QStringList expectedCaptions();      // captions of positions 1..12
QVector<ExpectedLot> expectedLots(); // in report order
QVector<double> expectedTotals();    // positions 1..12
QString expectedReceivedTotal();

} // namespace r101test
