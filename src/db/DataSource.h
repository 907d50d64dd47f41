#pragma once

#include "report_engine/RecordSource.h"

namespace db {

class Dataset;

// Exposes a dataset to data-aware controls and, as their record source, to
// report pipelines: the records of an open dataset, whose cursor moves with
// the pipeline.
class DataSource : public report::RecordSource {
public:
    explicit DataSource(Dataset* dataset = nullptr) : dataset_(dataset) {}
    void setDataset(Dataset* dataset) { dataset_ = dataset; }
    Dataset* dataset() const { return dataset_; }

    int recordCount() const override;
    void first() override;
    void next() override;
    // A field the dataset does not have throws DbError.
    QVariant value(int row, const QString& fieldName) const override;

private:
    Dataset* dataset_;
};

} // namespace db
