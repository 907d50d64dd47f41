/*
 * Checks that a store of records gives back each value as it was put in, with its type and its
 * kind of null. Rows of different lengths are read at the width of the widest, and equal texts
 * down a column share one buffer. A copied store can be changed without touching the one it came
 * from. Values are read both by whole record and by single cell, and the two ways must agree.
 */
#include "db/RecordStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using db::Record;
using db::RecordStore;

namespace {

// The same value: type, null-ness, value, and what == leaves out (a null
// text against an empty one, a date's time spec).
void expectSame(const QVariant& read, const QVariant& stored, const char* what)
{
    SCOPED_TRACE(what);
    // The type is compared on its own because QVariant's == converts between numbers: an int 12
    // equals a double 12.0.
    EXPECT_EQ(read.metaType(), stored.metaType());
    EXPECT_EQ(read.isNull(), stored.isNull());
    EXPECT_EQ(read, stored);
    // A QVariant holding a null QString does not itself report null, so the text inside has to be
    // asked; byte arrays are treated alike.
    if (stored.metaType() == QMetaType::fromType<QString>()) {
        EXPECT_EQ(read.toString().isNull(), stored.toString().isNull());
    } else if (stored.metaType() == QMetaType::fromType<QByteArray>()) {
        EXPECT_EQ(read.toByteArray().isNull(), stored.toByteArray().isNull());
    } else if (stored.metaType() == QMetaType::fromType<QDateTime>()) {
        // Two QDateTime values are equal when they name the same instant, so 18:00 UTC equals
        // 15:00 at three hours behind. The spec and the offset tell them apart.
        EXPECT_EQ(read.toDateTime().timeSpec(), stored.toDateTime().timeSpec());
        EXPECT_EQ(read.toDateTime().offsetFromUtc(), stored.toDateTime().offsetFromUtc());
    }
}

} // namespace

TEST(RecordStore, EveryValueReadsBackAsStored)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(18, 0), Qt::UTC);
    // Each entry becomes one column, so a single record mixes all the types. The byte array states
    // its length of 5 because its last byte is zero, where a plain C string would end.
    const struct {
        const char* what;
        QVariant value;
    } cases[] = {
        {"invalid", QVariant()},
        {"null double", QVariant(QMetaType::fromType<double>())},
        {"null text", QVariant(QMetaType::fromType<QString>())},
        {"null date", QVariant(QMetaType::fromType<QDateTime>())},
        {"double", 2.5},
        {"negative zero", -0.0},
        {"int32", qint32(-7)},
        {"int16", qint16(300)},
        {"int8", qint8(-3)},
        {"int64", qint64(1) << 53},
        {"bool", true},
        {"text", QStringLiteral("Serviço de Inspeção Federal")},
        {"empty text", QString(QLatin1String(""))},
        {"text holding a null QString", QString()},
        {"bytes", QByteArray("\x89PNG\0", 5)},
        {"empty bytes", QByteArray("")},
        {"date", QDate(2024, 3, 5)},
        {"UTC date and time", utc},
        {"the same instant in local time", utc.toLocalTime()},
        {"date and time at an offset", QDateTime(QDate(2024, 3, 5), QTime(15, 0), QTimeZone(-3 * 3600))},
    };
    Record record;
    for (const auto& c : cases)
        record.append(c.value);
    RecordStore store;
    store.append(record);
    store.append(record); // the second row next to an equal one above it
    ASSERT_EQ(store.size(), 2);
    ASSERT_EQ(store.width(), int(std::size(cases)));
    for (int row = 0; row < store.size(); ++row) {
        const Record read = store.record(row);
        for (int column = 0; column < store.width(); ++column) {
            // Whole records and single cells are separate ways of reading, so each is held against
            // the original record.
            expectSame(read.at(column), record.at(column), cases[column].what);
            expectSame(store.value(row, column), record.at(column), cases[column].what);
        }
    }
}

TEST(RecordStore, EqualTextsDownAColumnShareOneCopyButNullAndEmptyStayApart)
{
    const QString sif = QStringLiteral("Serviço de Inspeção Federal - 1234 - Cidade-UF");
    // The middle text is built from characters and a length, which gives it a buffer of its own;
    // it can share the first one's buffer only if the store brings them together. The second
    // column goes null, empty, null, so that neither kind may be taken for its neighbour.
    const RecordStore store(QVector<Record>{
        {sif, QString()}, {QString(sif.constData(), sif.size()), QString(QLatin1String(""))}, {sif, QString()}});
    const QString first = store.value(0, 0).toString();
    // Equal pointers prove one shared buffer, which comparing the texts could not.
    EXPECT_EQ(store.value(1, 0).toString().constData(), first.constData());
    EXPECT_EQ(store.value(2, 0).toString().constData(), first.constData());
    EXPECT_TRUE(store.value(0, 1).toString().isNull());
    EXPECT_FALSE(store.value(1, 1).toString().isNull());
    EXPECT_TRUE(store.value(1, 1).toString().isEmpty());
    EXPECT_TRUE(store.value(2, 1).toString().isNull());
}

TEST(RecordStore, ShortRecordsReadAsNullPastTheirEndAndALongerOneWidensTheRest)
{
    RecordStore store;
    // The rows have one, three and no values, so the width becomes 3 and the missing places read
    // as invalid QVariants.
    store.append({1.5});
    store.append({2.5, QStringLiteral("b"), qint32(3)});
    store.append({});
    ASSERT_EQ(store.width(), 3);
    EXPECT_EQ(store.record(0), (Record{1.5, QVariant(), QVariant()}));
    EXPECT_EQ(store.record(1), (Record{2.5, QStringLiteral("b"), qint32(3)}));
    EXPECT_EQ(store.record(2), (Record{QVariant(), QVariant(), QVariant()}));
    // Columns run from 0 to 2; a column outside them gives an invalid value instead of an error.
    EXPECT_FALSE(store.value(1, 3).isValid());
    EXPECT_FALSE(store.value(1, -1).isValid());
}

TEST(RecordStore, SetValueChangesOneValueOfOneCopyOnly)
{
    const QVector<Record> records{{qint32(0), QStringLiteral("01"), QStringLiteral("A")},
                                  {qint32(0), QStringLiteral("02"), QStringLiteral("A")}};
    const RecordStore original(records);
    RecordStore copy = original;
    copy.setValue(0, 0, 12.0);                       // an integer column takes a double
    copy.setValue(1, 2, QStringLiteral("B"));        // a shared text replaced in one row
    copy.setValue(1, 1, QStringLiteral("02"));       // the same text again
    // Column 4 of a store three wide makes it five wide, and the skipped column 3 reads as invalid
    // in both rows.
    copy.setValue(0, 4, QStringLiteral("past end")); // widens every row
    // Checked after all the writes, so it covers the replaced type, the shared text and the
    // widening together.
    EXPECT_EQ(original.toVector(), records);
    EXPECT_EQ(original.width(), 3);
    EXPECT_EQ(copy.record(0),
              (Record{12.0, QStringLiteral("01"), QStringLiteral("A"), QVariant(), QStringLiteral("past end")}));
    EXPECT_EQ(copy.record(1), (Record{qint32(0), QStringLiteral("02"), QStringLiteral("B"), QVariant(), QVariant()}));
    // The record comparison above would also accept an integer 12, so the type is checked here.
    EXPECT_EQ(copy.value(0, 0).metaType(), QMetaType::fromType<double>());
    // Clearing resets the width along with the rows, and the original keeps its two.
    copy.clear();
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.width(), 0);
    EXPECT_EQ(original.size(), 2);
}
