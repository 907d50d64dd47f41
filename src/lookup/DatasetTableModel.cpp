/*
 * Presents a db::Dataset to Qt views by reading it on demand. No cell values are kept here, so a
 * change to the dataset has to run inside reload() or be announced through rowChanged() and
 * currentRowChanged(); otherwise views go on showing old cells. Columns either follow the
 * dataset's fields or are slots bound by name, and fieldIndex() turns both kinds into a field
 * position. A closed dataset gives no rows, while slots keep their columns.
 */
#include "lookup/DatasetTableModel.h"

#include "db/Dataset.h"
#include "db/Field.h"
#include "session/LocaleFormats.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace lookup {

// Only a reference is held: the dataset must outlive the model.
DatasetTableModel::DatasetTableModel(db::Dataset& dataset, QObject* parent)
    : QAbstractTableModel(parent)
    , dataset_(dataset)
{
}

void DatasetTableModel::reload(const std::function<void()>& change)
{
    beginResetModel();
    try {
        change();
    } catch (...) {
        // A begun reset has to be ended on failure too, or attached views would stay in the middle
        // of it; the caller still gets the exception.
        endResetModel();
        throw;
    }
    endResetModel();
}

void DatasetTableModel::bindAllFields()
{
    beginResetModel();
    followFields_ = true;
    slotFields_.clear();
    slotCaptions_.clear();
    captionSet_.clear();
    endResetModel();
}

// Drops earlier bindings and captions, so bindSlot and setSlotCaption come after it, with slots
// from 0 to count - 1.
void DatasetTableModel::setSlots(int count)
{
    beginResetModel();
    followFields_ = false;
    slotFields_ = QStringList(count);
    slotCaptions_ = QStringList(count);
    captionSet_ = QVector<bool>(count, false);
    endResetModel();
}

void DatasetTableModel::bindSlot(int slot, const QString& fieldName)
{
    slotFields_[slot] = fieldName;
    emit headerDataChanged(Qt::Horizontal, slot, slot);
    if (rowCount() > 0)
        emit dataChanged(index(0, slot), index(rowCount() - 1, slot));
}

void DatasetTableModel::clearBindings()
{
    for (int slot = 0; slot < slotFields_.size(); ++slot) {
        slotFields_[slot].clear();
        captionSet_[slot] = false;
    }
    if (!slotFields_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(slotFields_.size()) - 1);
}

QString DatasetTableModel::slotField(int slot) const
{
    if (followFields_)
        return slot < dataset_.fieldCount() ? dataset_.fieldName(slot) : QString();
    return slotFields_.value(slot);
}

// The flag is kept apart from the text so that an empty caption can also hide the field name.
void DatasetTableModel::setSlotCaption(int slot, const QString& caption)
{
    slotCaptions_[slot] = caption;
    captionSet_[slot] = true;
    emit headerDataChanged(Qt::Horizontal, slot, slot);
}

void DatasetTableModel::setCheckSlot(int slot)
{
    checkSlot_ = slot;
}

int DatasetTableModel::fieldIndex(int column) const
{
    if (!dataset_.active())
        return -1;
    if (followFields_)
        return column < dataset_.fieldCount() ? column : -1;
    // Resolved by name at each call, so a reopen that moves a field from position 2 to 5 needs no
    // new binding.
    const QString name = slotFields_.value(column);
    if (name.isEmpty())
        return -1;
    const db::Field* field = dataset_.findField(name);
    return field ? field->index() : -1;
}

QString DatasetTableModel::displayText(int row, int column) const
{
    const int field = fieldIndex(column);
    if (field < 0 || row < 0 || row >= rowCount())
        return {};
    return displayText(dataset_.records().value(row, field));
}

QString DatasetTableModel::displayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        const QString date = session::LocaleFormats::formatDate(stamp.date());
        // A time of exactly midnight counts as a plain date; 14:30 adds " 14:30:00".
        return stamp.time() == QTime(0, 0) ? date : date + stamp.time().toString(QStringLiteral(" hh:mm:ss"));
    }
    case QMetaType::QDate:
        return session::LocaleFormats::formatDate(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3, with the locale's
        // decimal separator. From 1e15 on, the exponent form appears.
        return QString::number(value.toDouble(), 'g', 15)
            .replace(QLatin1Char('.'), session::LocaleFormats::decimalSeparator(QLocale()));
    default:
        return value.toString();
    }
}

// The row that was current before is not known here, so the whole vertical header is announced to
// move the marker.
void DatasetTableModel::currentRowChanged()
{
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void DatasetTableModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dataset_.active())
        return 0;
    return dataset_.recordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (followFields_)
        return dataset_.active() ? dataset_.fieldCount() : 0;
    return int(slotFields_.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const bool check = index.column() == checkSlot_;
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::CheckStateRole:
        if (!check)
            return {};
        // Null, 0 and any text other than "1" leave the box unticked.
        return displayText(index.row(), index.column()) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int field = fieldIndex(index.column());
    if (role != Qt::CheckStateRole || index.column() != checkSlot_ || field < 0)
        return false;
    // Editing acts on the dataset's current record, so the move to the ticked row comes first.
    // That move also shifts the marker, hence currentRowChanged() after the cell's own signal.
    dataset_.gotoBookmark(index.row());
    dataset_.edit();
    dataset_.field(field).setAsInteger(value.toInt() == Qt::Checked ? 1 : 0);
    dataset_.post();
    rowChanged(index.row());
    currentRowChanged();
    return true;
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == checkSlot_)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section == dataset_.recNo() ? QStringLiteral("\u25B6") : QString();
    if (!followFields_ && captionSet_.value(section))
        return slotCaptions_.value(section);
    return slotField(section);
}

} // namespace lookup
