#pragma once

#include <QList>
#include <QVariant>
#include <QVector>
#include <initializer_list>

namespace db {

using Record = QVector<QVariant>;

// The rows of a result, held compactly: every value takes one 16-byte cell
// instead of a QVariant and its share of a row's own list. Numbers and
// booleans sit in their cell; texts, dates and blobs go to a side list, where a
// text equal to the one above it in the same column shares its entry (a
// report's rows repeat their header texts on every lot). A record read back is
// the record stored, value for value and type for type, NULL typed as it came.
//
// Copies share everything until one of them changes (as Qt's containers do),
// so handing a query's rows to a client dataset copies nothing.
class RecordStore {
public:
    RecordStore() = default;
    // Whole records, as tests and in-memory datasets give them.
    RecordStore(const QVector<Record>& records);
    RecordStore(std::initializer_list<Record> records);

    void append(const Record& record);
    void clear();

    int size() const { return rows_; }
    bool isEmpty() const { return rows_ == 0; }
    // The widest record stored; shorter ones read as NULL past their end.
    int width() const { return width_; }

    Record record(int row) const;
    QVariant value(int row, int column) const; // invalid QVariant past the width
    // Replaces one value. A text or blob set anew takes a new entry while the
    // store lives; numbers are written in place.
    void setValue(int row, int column, const QVariant& value);

    QVector<Record> toVector() const;

    // Walks the records by value, for range-for loops.
    class ConstIterator {
    public:
        ConstIterator(const RecordStore* store, int row) : store_(store), row_(row) {}
        Record operator*() const { return store_->record(row_); }
        ConstIterator& operator++()
        {
            ++row_;
            return *this;
        }
        bool operator==(const ConstIterator& other) const = default;

    private:
        const RecordStore* store_;
        int row_;
    };
    ConstIterator begin() const { return {this, 0}; }
    ConstIterator end() const { return {this, rows_}; }

private:
    enum class Kind : quint8 { Null, Inline, Pooled };
    struct Cell {
        quint64 bits = 0; // the value itself (Inline) or its index in pooled_ (Pooled)
        int typeId = 0;   // the value's QMetaType id; 0 for an invalid QVariant
        Kind kind = Kind::Null;
    };
    static_assert(sizeof(Cell) == 16);

    // `neighbour` is the cell of the same column one row up, or the cell being
    // replaced: an equal text reuses its entry.
    Cell encode(const QVariant& value, const Cell& neighbour);
    QVariant decode(const Cell& cell) const;
    void widen(int width);

    QList<Cell> cells_; // rows_ x width_, row after row
    QList<QVariant> pooled_;
    int rows_ = 0;
    int width_ = 0;
};

} // namespace db
