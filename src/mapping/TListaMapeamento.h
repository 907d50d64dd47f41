#pragma once

#include "mapping/TDeDadosParaJSON.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace mapping {

// A field map: (key, row) pairs in the order they were added, the key being
// the row's dataset column. Keys repeat (several rows have the key " ").
class TListaMapeamento {
public:
    void Add(const QString& key, std::unique_ptr<TDeDadosParaJSON> row);
    int Count() const { return int(items_.size()); }
    QString Key(int index) const { return items_.at(size_t(index)).first; }
    // nullptr once released
    const TDeDadosParaJSON* Row(int index) const { return items_.at(size_t(index)).second.get(); }
    void ReleaseRow(int index);

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> items_;
};

} // namespace mapping
