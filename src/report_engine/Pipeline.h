#pragma once

#include <QString>
#include <QVariant>

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace report {

// Feeds a report with the records of a dataset reached through a data
// source: first to last in the dataset's order, fields by name. A missing,
// closed or empty dataset has no records. The dataset's own cursor follows
// the pipeline, so band events see the record being printed.
class Pipeline {
public:
    explicit Pipeline(db::DataSource* dataSource = nullptr);

    void setDataSource(db::DataSource* dataSource) { dataSource_ = dataSource; }
    db::DataSource* dataSource() const { return dataSource_; }
    void setUserName(const QString& name) { userName_ = name; }
    QString userName() const { return userName_; }

    void first();
    void next();
    bool eof() const;
    bool hasRecords() const;

    // Value of the record being printed; after the last record the last one
    // stays readable. NULL when there is none. A missing field throws DbError.
    QVariant value(const QString& fieldName) const;

private:
    db::Dataset* dataset() const;

    db::DataSource* dataSource_;
    QString userName_;
    int row_ = -1;     // next record to print; == count at the end
    int lastRow_ = -1; // record whose values are read
};

} // namespace report
