#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <functional>

namespace db {
class Dataset;
}

namespace lookup {

// A grid's view of a dataset. Each grid column is a slot bound to a field by
// name (or to nothing); by default every field has its own column. The
// vertical header marks the dataset's current row. One slot may be the
// editable check box of a 0/1 field.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetTableModel(db::Dataset& dataset, QObject* parent = nullptr);

    // Runs a change that reopens or closes the dataset; views reset around it.
    void reload(const std::function<void()>& change);

    // Columns follow the dataset's fields (the default).
    void bindAllFields();
    // A fixed number of slots, each unbound until bound by name.
    void setSlots(int count);
    void bindSlot(int slot, const QString& fieldName);
    void clearBindings();
    QString slotField(int slot) const;
    void setSlotCaption(int slot, const QString& caption); // overrides the field name
    void setCheckSlot(int slot);                           // -1: none

    // The text a cell shows; "" for an unbound slot or a null value.
    QString displayText(int row, int column) const;
    static QString displayText(const QVariant& value);

    // Tells views that the dataset's current row or a record changed.
    void currentRowChanged();
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int fieldIndex(int column) const; // -1 when unbound or missing

    db::Dataset& dataset_;
    bool followFields_ = true;
    QStringList slotFields_;
    QStringList slotCaptions_;
    QVector<bool> captionSet_;
    int checkSlot_ = -1;
};

} // namespace lookup
