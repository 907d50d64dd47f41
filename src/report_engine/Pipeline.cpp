/*
 * Steps through a record source with two positions: row_ runs one past the end for eof(), while
 * lastRow_ stays on the last record for value(). Call first() before looping on eof(), as row_
 * starts at -1 and eof() is then false even without records.
 */
#include "report_engine/Pipeline.h"

#include "report_engine/RecordSource.h"

namespace report {

Pipeline::Pipeline(RecordSource* source) : source_(source)
{
}

int Pipeline::recordCount() const
{
    return source_ ? source_->recordCount() : 0;
}

bool Pipeline::hasRecords() const
{
    return recordCount() > 0;
}

void Pipeline::first()
{
    row_ = 0;
    lastRow_ = -1;
    if (!hasRecords())
        return;
    source_->first();
    lastRow_ = 0;
}

void Pipeline::next()
{
    if (eof())
        return;
    // With 3 records, the third call makes row_ 3 and leaves lastRow_ at 2.
    ++row_;
    if (eof())
        return;
    source_->next();
    lastRow_ = row_;
}

bool Pipeline::eof() const
{
    return row_ >= recordCount();
}

QVariant Pipeline::value(const QString& fieldName) const
{
    if (lastRow_ < 0 || lastRow_ >= recordCount())
        return QVariant();
    return source_->value(lastRow_, fieldName);
}

} // namespace report
