/*
 * Checks the dataset's cursor, field lookup, editing and value conversion on rows that each test
 * supplies itself, so no database is involved until the last test. A small subclass hands its
 * stored names and rows to load() when opened; after that the tests work through the inherited
 * interface, moving the cursor and reading fields that follow the current record. Values can be
 * set between edit() and post() or cancel(), and moving the cursor posts what is pending. The last
 * test repeats an edit on a real query and reopens it, showing that posted changes live in the
 * loaded rows and not in the database.
 */
#include "SessionFixture.h"

#include "db/Dataset.h"
#include "db/DbError.h"

#include <QBuffer>
#include <QImage>

using db::Dataset;
using db::DbError;
using db::Record;
using test::errorOf;

namespace {

// A dataset over rows given by the test.
class MemoryDataset : public Dataset {
public:
    MemoryDataset(QStringList names, QVector<Record> rows) : names_(std::move(names)), rows_(std::move(rows)) {}
    // Passes the kept names and rows to load() on each open, which lets a test close the dataset
    // and open it again.
    void open() override { load(names_, rows_); }

private:
    QStringList names_;
    QVector<Record> rows_;
};

MemoryDataset threeLots()
{
    // The lot numbers 1, 2, 3 tell a test which row it is on; the last row holds a null in the
    // second column.
    return MemoryDataset({"LOTE", "COLUNA1"}, {{1, 0.5}, {2, 1.0}, {3, QVariant()}});
}

QByteArray pngBytes()
{
    // Width and height differ so that the later size check would notice swapped sides.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(DatasetNavigation, EofOnlyAfterSteppingPastTheLastRecord)
{
    MemoryDataset lots = threeLots();
    EXPECT_FALSE(lots.active());
    lots.open();
    ASSERT_TRUE(lots.active());
    QList<int> seen;
    while (!lots.eof()) {
        // The column is declared as LOTE, so this lookup in lower case also relies on names
        // ignoring case.
        seen << lots.fieldByName(QStringLiteral("lote")).asInteger();
        lots.next();
    }
    EXPECT_EQ(seen, QList<int>({1, 2, 3}));
    // Past the end the last record stays current.
    EXPECT_EQ(lots.recNo(), 2);
    // Three rows take three next() calls to reach the end; the third leaves the cursor on row 2,
    // counted from zero, and just raises eof.
    EXPECT_EQ(lots.field(0).asInteger(), 3);
    lots.first();
    EXPECT_FALSE(lots.eof());
    EXPECT_EQ(lots.recNo(), 0);
}

TEST(DatasetNavigation, EmptySetIsAtEof)
{
    MemoryDataset empty({"A"}, {});
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    // -1 means no current record, as 0 would be the first row. The columns exist all the same, and
    // reading one gives null instead of an error.
    EXPECT_EQ(empty.recNo(), -1);
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_TRUE(empty.field(0).isNull());
    EXPECT_EQ(empty.fieldCount(), 1);
}

TEST(DatasetNavigation, BookmarksReturnToTheRecord)
{
    MemoryDataset lots = threeLots();
    lots.open();
    lots.next();
    // Taken on lot 2. The two steps that follow go to lot 3 and then past the end, so returning
    // has to clear eof as well as move the cursor.
    const db::Bookmark mark = lots.bookmark();
    lots.next();
    lots.next();
    ASSERT_TRUE(lots.eof());
    lots.gotoBookmark(mark);
    EXPECT_FALSE(lots.eof());
    EXPECT_EQ(lots.field(0).asInteger(), 2);
    lots.freeBookmark(mark);
    // A mark the dataset does not hold raises an error; the one taken above has been freed by now.
    EXPECT_THROW(lots.gotoBookmark(7), DbError);
}

TEST(DatasetFields, ByNameIgnoringCaseAndMissingNameIsAnError)
{
    MemoryDataset lots = threeLots();
    lots.open();
    // Compares addresses: looking up by name and by index must give the same Field object, not two
    // equal ones.
    EXPECT_EQ(&lots.fieldByName(QStringLiteral("coluna1")), &lots.field(1));
    // Two ways to ask for a column: findField() answers null when it is missing, fieldByName()
    // throws and names it.
    EXPECT_EQ(lots.findField(QStringLiteral("COLUNA20")), nullptr);
    EXPECT_EQ(errorOf([&] { lots.fieldByName(QStringLiteral("COLUNA20")); }),
              QStringLiteral("Field 'COLUNA20' not found"));
    EXPECT_EQ(lots.fieldNames(), QStringList({"LOTE", "COLUNA1"}));
    EXPECT_EQ(lots.fieldName(1), QStringLiteral("COLUNA1"));
    EXPECT_THROW(lots.field(2), DbError);
}

TEST(DatasetFields, FieldsSurviveAReopenOfTheSameColumns)
{
    MemoryDataset lots = threeLots();
    lots.open();
    // The pointer is kept across close() and open(), so the field object itself has to survive,
    // together with settings made on it such as required.
    db::Field* field = &lots.fieldByName(QStringLiteral("COLUNA1"));
    field->required = true;
    lots.close();
    lots.open();
    EXPECT_EQ(&lots.fieldByName(QStringLiteral("COLUNA1")), field);
    EXPECT_TRUE(field->required);
}

TEST(DatasetEdit, PostKeepsAndCancelDrops)
{
    MemoryDataset lots = threeLots();
    lots.open();
    // Taken once and used throughout: the field reads whatever the current record holds, so it
    // shows each edit, post and cancel below.
    db::Field& column = lots.fieldByName(QStringLiteral("COLUNA1"));
    EXPECT_EQ(errorOf([&] { column.setAsFloat(9); }), QStringLiteral("Dataset not in edit or insert mode"));

    lots.edit();
    column.setAsFloat(4.5);
    EXPECT_EQ(column.asFloat(), 4.5);
    lots.post();
    EXPECT_FALSE(lots.editing());
    EXPECT_EQ(column.asFloat(), 4.5);

    lots.edit();
    // Cancelling goes back to the last posted value, 4.5, and not to the 0.5 the row was loaded
    // with.
    column.setAsInteger(8);
    lots.cancel();
    EXPECT_EQ(column.asFloat(), 4.5);

    // Moving on posts a pending edit.
    lots.edit();
    column.setAsInteger(6);
    lots.next();
    lots.first();
    EXPECT_EQ(column.asInteger(), 6);
    // Reads the stored row by its index, not through the cursor, to show that the value landed in
    // row 0.
    EXPECT_EQ(lots.recordAt(0).at(1), QVariant(qint32(6)));
}

TEST(DatasetEdit, EditNeedsAnOpenRecord)
{
    MemoryDataset empty({"A"}, {});
    // Refused twice for different reasons: first the dataset is closed, then it is open but has no
    // record to edit.
    EXPECT_THROW(empty.edit(), DbError);
    empty.open();
    EXPECT_THROW(empty.edit(), DbError);
}

TEST(FieldValues, Conversions)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(18, 0));
    MemoryDataset row({"I", "F", "S", "N", "D", "TXT", "NUMTXT"}, {{qint32(7), 2.5, QStringLiteral("abc"), QVariant(),
                                                                    when, QStringLiteral("x1"), QStringLiteral("12")}});
    row.open();
    EXPECT_EQ(row.fieldByName("I").asString(), QStringLiteral("7"));
    EXPECT_EQ(row.fieldByName("I").asFloat(), 7.0);
    EXPECT_EQ(row.fieldByName("F").asString(), QStringLiteral("2.5"));
    EXPECT_EQ(row.fieldByName("F").asInteger(), 2); // half to even
    // A null converts to an empty text, zero or an invalid date without an error, so isNull() is
    // what tells it from a real zero.
    EXPECT_EQ(row.fieldByName("N").asString(), QString());
    EXPECT_EQ(row.fieldByName("N").asFloat(), 0.0);
    EXPECT_EQ(row.fieldByName("N").asInteger(), 0);
    EXPECT_FALSE(row.fieldByName("N").asDateTime().isValid());
    EXPECT_TRUE(row.fieldByName("N").isNull());
    EXPECT_FALSE(row.fieldByName("S").isNull());
    EXPECT_EQ(row.fieldByName("D").asDateTime(), when);
    EXPECT_EQ(row.fieldByName("D").asString(), QStringLiteral("05/03/2024 18:00:00"));
    // Day numbers: 5 March 2024 is day 45356; six in the evening is 0.75.
    EXPECT_DOUBLE_EQ(row.fieldByName("D").asFloat(), 45356.75);
    EXPECT_EQ(row.fieldByName("NUMTXT").asInteger(), 12);
    // Unlike a null, text that is no number raises an error instead of counting as zero.
    EXPECT_THROW(row.fieldByName("TXT").asFloat(), DbError);
    EXPECT_THROW(row.fieldByName("TXT").asInteger(), DbError);
}

TEST(FieldValues, TextReadAsNumberUsesTheLocaleDecimalSeparatorOnly)
{
    // Holds the current default locale. The default belongs to the whole process, so it is put
    // back at the end for the tests that run later.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Under the Brazilian locale "1,5" reads as 1.5 and "2.25" is still taken with its point, but
    // "1.234,5", with a thousands separator, is refused.
    MemoryDataset row({"V"}, {{QStringLiteral("1,5")}, {QStringLiteral("2.25")}, {QStringLiteral("1.234,5")}});
    row.open();
    EXPECT_EQ(row.field(0).asFloat(), 1.5);
    row.next();
    EXPECT_EQ(row.field(0).asFloat(), 2.25);
    row.next();
    EXPECT_THROW(row.field(0).asFloat(), DbError);
    QLocale::setDefault(saved);
}

TEST(FieldValues, LoadImageFromBlob)
{
    MemoryDataset row({"GOOD", "BAD", "NONE"}, {{pngBytes(), QByteArray("nao e imagem"), QVariant()}});
    row.open();
    const QImage image = row.fieldByName("GOOD").loadImage();
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    // Bytes that are no image and a null both raise an error; no empty image is returned.
    EXPECT_THROW(row.fieldByName("BAD").loadImage(), DbError);
    EXPECT_THROW(row.fieldByName("NONE").loadImage(), DbError);
}

using DatasetOnSuite = test::SessionFixture;

TEST_F(DatasetOnSuite, EditsNeverReachTheFile)
{
    enableRoleAfterConnect();
    db.insert(QStringLiteral("EMPRESA"),
              {{QStringLiteral("CODIGO_EMPRESA"), 1}, {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Um")}});
    db::Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA"));
    query.open();
    query.edit();
    query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(QStringLiteral("Mudou"));
    // The key column is changed as well, so the reopen below would show it if either value had
    // been saved.
    query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(99);
    query.post();
    EXPECT_EQ(query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Mudou"));

    // Opening again runs the SELECT anew, so the values now come from the database: "Um" and 1, as
    // inserted.
    query.close();
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Um"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
}
