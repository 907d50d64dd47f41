#pragma once

#include "db/Dataset.h"

// A dataset whose rows are given by the test.
class MemoryDataset : public db::Dataset {
public:
    MemoryDataset(QStringList names, QVector<db::Record> rows) : names_(std::move(names)), rows_(std::move(rows)) {}

    void open() override { load(names_, rows_); }

private:
    QStringList names_;
    QVector<db::Record> rows_;
};
