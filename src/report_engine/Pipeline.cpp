#include "report_engine/Pipeline.h"

#include "db/DataSource.h"
#include "db/Dataset.h"

namespace report {

Pipeline::Pipeline(db::DataSource* dataSource) : dataSource_(dataSource)
{
}

db::Dataset* Pipeline::dataset() const
{
    db::Dataset* dataset = dataSource_ ? dataSource_->dataset() : nullptr;
    return dataset && dataset->active() ? dataset : nullptr;
}

bool Pipeline::hasRecords() const
{
    const db::Dataset* data = dataset();
    return data && !data->isEmpty();
}

void Pipeline::first()
{
    row_ = 0;
    lastRow_ = -1;
    if (!hasRecords())
        return;
    dataset()->first();
    lastRow_ = 0;
}

void Pipeline::next()
{
    if (eof())
        return;
    ++row_;
    if (eof())
        return;
    dataset()->next();
    lastRow_ = row_;
}

bool Pipeline::eof() const
{
    const db::Dataset* data = dataset();
    return !data || row_ >= data->recordCount();
}

QVariant Pipeline::value(const QString& fieldName) const
{
    db::Dataset* data = dataset();
    if (!data || lastRow_ < 0 || lastRow_ >= data->recordCount())
        return QVariant();
    const int index = data->fieldByName(fieldName).index();
    return data->records().value(lastRow_, index);
}

} // namespace report
