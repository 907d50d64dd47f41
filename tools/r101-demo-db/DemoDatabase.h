#pragma once

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QVariant>
#include <QVector>

namespace db {
class SuiteSchema;
}

// Fills a new suite database with a beef plant's slaughter days: two
// companies, their production lines, habilitações, control points,
// typifications, and per day lots with pens, carcasses, anomaly histories,
// chamber-of-origin changes and condemnations. The same options give the
// same rows.
class DemoDatabase {
public:
    struct Options {
        quint32 seed = 101;
        int days = 5;
        int lotsPerDay = 12; // lots of the main line on the busiest day
        int headPerLot = 20; // head of each lot of the busiest day
        QDate lastDay;       // the busiest day; the others come before it
    };

    struct DayLine {
        QDate day;
        int line = 0;
        int lots = 0;
        int head = 0;
    };

    DemoDatabase(db::SuiteSchema& schema, const Options& options);

    // Writes every row in one transaction; returns what each day and line got.
    QVector<DayLine> generate();

    static constexpr int mainCompany = 1;

private:
    struct Line {
        int id;
        int company;
        QVector<int> destinations; // ids of the habilitações its lots take
        double share;              // lots relative to the main line
    };

    void writeReferenceData();
    DayLine writeDay(const QDate& day, const Line& line, bool busiest);
    void writeLot(const QDate& day, const Line& line, int sequence, int head, int destination);
    void writeCarcass(const QDate& day, const Line& line, int lotId, int destination, int sequence);
    struct History {
        QString side;
        QString point;
        int before;
        int after;
        QVariant reason;
        QDateTime at;
    };
    void writeHistory(int recordId, const History& row);
    int lowerDestination(int destination);
    int pick(const QVector<int>& values);
    bool chance(double probability);

    db::SuiteSchema& schema_;
    Options options_;
    QRandomGenerator random_;
    QVector<Line> lines_;
    int nextOrder_ = 1;
    int nextLot_ = 1;
    int nextPen_ = 1;
    int nextRecord_ = 1;
    int nextHistory_ = 1;
};
