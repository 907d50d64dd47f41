/*
 * Packs records into one flat list of cells, row after row, and rebuilds the QVariants when they
 * are read. append() and setValue() send each value through encode(), which writes it into the
 * cell or into pooled_; record() and value() go back through decode(). cells_ must hold exactly
 * rows_ * width_ cells, so widen() lays the list out anew before a wider record or a column past
 * the width is stored. Entries of pooled_ are not removed one by one, which keeps the indexes in
 * the cells valid.
 */
#include "db/RecordStore.h"

#include <cstring>

namespace db {

namespace {

// Plain values of at most eight bytes, copied bit for bit into their cell.
bool fitsInCell(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Equal texts (or byte strings), null only when both are: sharing one entry
// must not turn a null text into an empty one.
template <typename Text>
bool sameText(const QVariant& a, const QVariant& b)
{
    // The casts hold only when both variants contain a Text, which shareable() checks before
    // calling.
    const auto& x = *static_cast<const Text*>(a.constData());
    const auto& y = *static_cast<const Text*>(b.constData());
    return x.isNull() == y.isNull() && x == y;
}

bool shareable(const QVariant& stored, const QVariant& value)
{
    if (stored.metaType() != value.metaType())
        return false;
    if (value.metaType() == QMetaType::fromType<QString>())
        return sameText<QString>(stored, value);
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return sameText<QByteArray>(stored, value);
    // Other pooled types, dates among them, take an entry of their own even when equal.
    return false;
}

} // namespace

RecordStore::RecordStore(const QVector<Record>& records)
{
    for (const Record& record : records)
        append(record);
}

RecordStore::RecordStore(std::initializer_list<Record> records)
{
    for (const Record& record : records)
        append(record);
}

RecordStore::Cell RecordStore::encode(const QVariant& value, const Cell& neighbour)
{
    Cell cell;
    cell.typeId = value.metaType().id();
    // A NULL keeps its type id and the default Kind::Null, which is all decode() needs to give it
    // back typed.
    if (value.isNull())
        return cell;
    if (fitsInCell(value.metaType())) {
        cell.kind = Kind::Inline;
        // An Int fills four of the eight bytes. decode() reads from the same address, so the byte
        // order of the machine does not matter.
        std::memcpy(&cell.bits, value.constData(), size_t(value.metaType().sizeOf()));
        return cell;
    }
    cell.kind = Kind::Pooled;
    // The kind is tested first, because the bits of an Inline cell are a value and no index into
    // pooled_.
    if (neighbour.kind == Kind::Pooled && shareable(pooled_.at(qsizetype(neighbour.bits)), value)) {
        cell.bits = neighbour.bits;
        return cell;
    }
    // The size before the append is the index of the new entry: with three entries stored, the
    // value goes to index 3.
    cell.bits = quint64(pooled_.size());
    pooled_.append(value);
    return cell;
}

QVariant RecordStore::decode(const Cell& cell) const
{
    switch (cell.kind) {
    case Kind::Inline:
        return QVariant(QMetaType(cell.typeId), &cell.bits);
    case Kind::Pooled:
        return pooled_.at(qsizetype(cell.bits));
    case Kind::Null:
        break;
    }
    // A typed NULL: the type without a value.
    return cell.typeId ? QVariant(QMetaType(cell.typeId)) : QVariant();
}

void RecordStore::widen(int width)
{
    if (rows_ > 0) {
        QList<Cell> wider;
        wider.reserve(qsizetype(rows_) * width);
        for (int row = 0; row < rows_; ++row) {
            // Widening two rows from 2 to 3 columns moves row 1's first cell from index 2 to 3;
            // the new third column gets empty cells. width_ must keep the old width until this
            // loop is done.
            for (int column = 0; column < width; ++column)
                wider.append(column < width_ ? cells_.at(qsizetype(row) * width_ + column) : Cell{});
        }
        cells_ = std::move(wider);
    }
    width_ = width;
}

void RecordStore::append(const Record& record)
{
    if (record.size() > width_)
        widen(int(record.size()));
    // With two rows of width 3, start is 6, and the cell above column 1 is at 6 - 3 + 1 = 4. A
    // record shorter than the width yields invalid QVariants for the rest, stored as untyped
    // NULLs.
    const qsizetype start = qsizetype(rows_) * width_;
    for (int column = 0; column < width_; ++column) {
        const Cell above = rows_ > 0 ? cells_.at(start - width_ + column) : Cell{};
        cells_.append(encode(record.value(column), above));
    }
    ++rows_;
}

void RecordStore::clear()
{
    // Not QList::clear(): on rows another copy still shares, that allocates an
    // empty list of the same capacity.
    *this = RecordStore();
}

Record RecordStore::record(int row) const
{
    Q_ASSERT(row >= 0 && row < rows_);
    Record values;
    values.reserve(width_);
    for (int column = 0; column < width_; ++column)
        values.append(decode(cells_.at(qsizetype(row) * width_ + column)));
    return values;
}

QVariant RecordStore::value(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < rows_);
    if (column < 0 || column >= width_)
        return {};
    return decode(cells_.at(qsizetype(row) * width_ + column));
}

void RecordStore::setValue(int row, int column, const QVariant& value)
{
    Q_ASSERT(row >= 0 && row < rows_ && column >= 0);
    if (column >= width_)
        widen(column + 1);
    const qsizetype index = qsizetype(row) * width_ + column;
    // The old cell acts as the neighbour, so setting an equal text again reuses its entry. A
    // differing text leaves the old entry in place, since cells of other rows may still point to
    // it.
    cells_[index] = encode(value, cells_.at(index));
}

QVector<Record> RecordStore::toVector() const
{
    QVector<Record> records;
    records.reserve(rows_);
    for (const Record& record : *this)
        records.append(record);
    return records;
}

} // namespace db
