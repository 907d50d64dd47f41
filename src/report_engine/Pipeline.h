#pragma once

#include <QString>
#include <QVariant>

namespace report {

class RecordSource;

// Feeds a report with the records of a source: first to last in the source's
// order, fields by name. A missing or empty source has no records. The
// source's own current record follows the pipeline, so band events see the
// record being printed.
class Pipeline {
public:
    explicit Pipeline(RecordSource* source = nullptr);

    void setSource(RecordSource* source) { source_ = source; }
    RecordSource* source() const { return source_; }
    void setUserName(const QString& name) { userName_ = name; }
    QString userName() const { return userName_; }

    void first();
    void next();
    bool eof() const;
    bool hasRecords() const;

    // Value of the record being printed; after the last record the last one
    // stays readable. NULL when there is none. A missing field is the
    // source's error.
    QVariant value(const QString& fieldName) const;

private:
    int recordCount() const;

    RecordSource* source_;
    QString userName_;
    int row_ = -1;     // next record to print; == count at the end
    int lastRow_ = -1; // record whose values are read
};

} // namespace report
