#pragma once

#include "db/Dataset.h"

namespace db {

class Query;

// Hands a query's rows to a client dataset.
class DataSetProvider {
public:
    explicit DataSetProvider(Query* dataSet = nullptr) : dataSet_(dataSet) {}
    void setDataSet(Query* dataSet) { dataSet_ = dataSet; }
    Query* dataSet() const { return dataSet_; }

private:
    Query* dataSet_;
};

// In-memory copy of a query's rows, fed through a provider: opening it opens
// the query with its current parameter values and copies every row. Edits
// and posts change only this copy; nothing is ever written back.
class ClientDataset : public Dataset {
public:
    explicit ClientDataset(DataSetProvider* provider = nullptr) : provider_(provider) {}
    void setProvider(DataSetProvider* provider) { provider_ = provider; }
    DataSetProvider* provider() const { return provider_; }

    void open() override;

private:
    DataSetProvider* provider_;
};

} // namespace db
