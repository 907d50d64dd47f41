#pragma once

#include <QString>
#include <QVariant>

namespace report {

// What a pipeline reads: records in their order, fields by name. The source
// moves its own current record with the pipeline, so whatever else reads the
// source (a band event) sees the record being printed.
class RecordSource {
public:
    virtual ~RecordSource() = default;

    // Records to print; 0 when the source has none or is not open.
    virtual int recordCount() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    // The value of a field of record `row` (from 0); a field the source does
    // not have is an error of the source's own kind.
    virtual QVariant value(int row, const QString& fieldName) const = 0;
};

} // namespace report
