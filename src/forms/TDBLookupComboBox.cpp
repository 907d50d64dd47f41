/*
 * Copies the key and text columns of a dataset into a combo box and lets the choice move the
 * dataset. refreshList adds one item per record in record order, so an item's index is also its
 * record's position, and followChoice relies on that.
 */
#include "forms/TDBLookupComboBox.h"

#include "db/DataSource.h"
#include "db/Dataset.h"
#include "db/Field.h"

#include <QSignalBlocker>

namespace forms {

namespace {

// Keys arrive as integers or doubles depending on the column: compare numbers by value.
bool sameKey(const QVariant& a, const QVariant& b)
{
    bool numberA = false;
    bool numberB = false;
    const double x = a.toDouble(&numberA);
    const double y = b.toDouble(&numberB);
    return numberA && numberB ? x == y : a == b;
}

} // namespace

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // The signal also comes from setKeyValue, so a change of choice by key moves the dataset too.
    connect(this, &QComboBox::currentIndexChanged, this, &TDBLookupComboBox::followChoice);
}

db::Dataset* TDBLookupComboBox::dataset() const
{
    return listSource_ ? listSource_->dataset() : nullptr;
}

void TDBLookupComboBox::refreshList()
{
    // The first item added to an empty combo box becomes current; unblocked, that would move the
    // dataset.
    const QSignalBlocker blocker(this);
    clear();
    db::Dataset* data = dataset();
    if (!data || !data->active())
        return;
    const int key = data->fieldByName(keyField_).index();
    const int text = data->fieldByName(listField_).index();
    for (int row = 0; row < data->recordCount(); ++row) {
        const db::Record& record = data->recordAt(row);
        addItem(record.at(text).toString(), record.at(key));
    }
    setCurrentIndex(-1);
}

QVariant TDBLookupComboBox::KeyValue() const
{
    return currentIndex() < 0 ? QVariant(0) : currentData();
}

void TDBLookupComboBox::setKeyValue(const QVariant& key)
{
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        // A null key matches nothing, so found stays -1 and the choice is cleared.
        if (!key.isNull() && sameKey(itemData(i), key))
            found = i;
    }
    setCurrentIndex(found);
}

void TDBLookupComboBox::followChoice(int index)
{
    db::Dataset* data = dataset();
    // If the dataset has shrunk to 3 records since the list was read, choosing index 4 moves
    // nothing.
    if (index >= 0 && data && data->active() && index < data->recordCount())
        data->gotoBookmark(index);
}

} // namespace forms
