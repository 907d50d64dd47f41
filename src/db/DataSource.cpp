/*
 * Serves a report pipeline from the dataset's stored rows: value reads a given row without moving
 * the cursor, and only recordCount accepts a null dataset.
 */
#include "db/DataSource.h"

#include "db/Dataset.h"

namespace db {

int DataSource::recordCount() const
{
    return dataset_ && dataset_->active() ? dataset_->recordCount() : 0;
}

void DataSource::first()
{
    dataset_->first();
}

void DataSource::next()
{
    dataset_->next();
}

QVariant DataSource::value(int row, const QString& fieldName) const
{
    return dataset_->records().value(row, dataset_->fieldByName(fieldName).index());
}

} // namespace db
