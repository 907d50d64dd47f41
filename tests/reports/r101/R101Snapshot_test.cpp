#include "DayWriter.h"
#include "R101TestBase.h"

#include "db/Connection.h"
#include "report_engine/RequestProgress.h"
#include "reports/r101/R101FileExport.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace r101test;

namespace {

// Writes while the request counts: told of every lot counted.
class WritingSink : public report::ProgressSink {
public:
    explicit WritingSink(DayWriter& writer) : writer_(writer) {}
    void showProgress(const QString&, int, int) override
    {
        if (writer_.addAnomaly(1, "B", "P1", 1, 2))
            ++committed;
        else
            ++refused;
    }
    void hideProgress() override {}

    int committed = 0;
    int refused = 0;

private:
    DayWriter& writer_;
};

// The rows of a CSV of ours: byte-order mark, ";" between fields.
QList<QStringList> csvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts))
        rows.append(line.split(u';'));
    return rows;
}

double number(QString text)
{
    return text.remove(u'.').replace(u',', u'.').toDouble();
}

// The worked day (R101TestBase) in either journal mode.
class R101SnapshotTest : public R101TestBase, public ::testing::WithParamInterface<const char*> {};

// Slaughter goes on while the day is printed: a writer commits a new anomaly
// of lot "01" at every lot the request counts. The lot table and the sides
// behind its counts still agree cell by cell: on a rollback journal the
// writes wait (here: are refused at once) until the request has read, in WAL
// mode they go in and the request does not see them.
TEST_P(R101SnapshotTest, ARequestReadsOneMomentOfADayThatChanges)
{
    const bool wal = QString::fromLatin1(GetParam()) == QLatin1String("wal");
    DayWriter writer(db_.path());
    if (wal) {
        testConnection().close(); // opened again on the file now in WAL mode
        writer.exec("PRAGMA journal_mode=WAL");
    }
    WritingSink sink(writer);
    qint64 now = 0;
    // Every step shown: the clock moves a second at each look.
    report::RequestProgress progress(&sink, [&now] { return now += 1000; });
    report::RequestScope request(progress);

    QTemporaryDir out;
    r101::R101Outputs outputs;
    outputs.csv = out.filePath(QStringLiteral("lotes.csv"));
    outputs.explain = out.filePath(QStringLiteral("carcacas.csv"));
    r101::R101FileExport::write(testConnection(), {}, outputs, R101Fixture::line, R101Fixture::day(), {}, &progress);

    ASSERT_GE(sink.committed + sink.refused, 2) << "the writer was never called while the lots were counted";
    if (wal)
        EXPECT_EQ(sink.refused, 0) << "a WAL reader held a writer back";
    else
        EXPECT_EQ(sink.committed, 0) << "a write went in while the request was reading";

    const QList<QStringList> lots = csvRows(outputs.csv);
    const QList<QStringList> sides = csvRows(outputs.explain);
    ASSERT_GE(lots.size(), 3);
    ASSERT_GE(sides.size(), 2);
    QHash<QString, double> sideSums; // "lot|caption"
    // A side names the whole lot; the lot table prints its first two characters.
    for (const QStringList& side : sides.mid(1))
        sideSums[side.at(0).left(2) + u'|' + side.at(1)] += number(side.last());
    const QStringList header = lots.first();
    double counted = 0;
    for (const QStringList& row : lots.mid(1, lots.size() - 2)) { // the lots, not the totals row
        for (int column = 3; column < header.size(); ++column) {
            const QString cell = row.at(0) + u'|' + header.at(column);
            SCOPED_TRACE(cell.toStdString());
            const double value = row.at(column).isEmpty() ? 0.0 : number(row.at(column));
            EXPECT_EQ(sideSums.take(cell), value);
            counted += value;
        }
    }
    EXPECT_TRUE(sideSums.isEmpty()) << "sides of no cell: " << sideSums.keys().join(u", ").toStdString();
    EXPECT_GT(counted, 0);

    // The request over, the writer goes on, and the next request sees it.
    EXPECT_TRUE(writer.addAnomaly(1, "B", "P1", 1, 2));
}

INSTANTIATE_TEST_SUITE_P(JournalModes, R101SnapshotTest, ::testing::Values("rollback_journal", "wal"));

} // namespace
