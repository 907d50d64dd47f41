#pragma once

namespace db {

class Dataset;

// Exposes a dataset to data-aware controls and report pipelines.
class DataSource {
public:
    explicit DataSource(Dataset* dataset = nullptr) : dataset_(dataset) {}
    void setDataset(Dataset* dataset) { dataset_ = dataset; }
    Dataset* dataset() const { return dataset_; }

private:
    Dataset* dataset_;
};

} // namespace db
