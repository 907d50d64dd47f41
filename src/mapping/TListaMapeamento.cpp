/*
 * Keeps rows at their insertion index; a released row leaves an empty slot behind.
 */
#include "mapping/TListaMapeamento.h"

namespace mapping {

void TListaMapeamento::Add(const QString& key, std::unique_ptr<TDeDadosParaJSON> row)
{
    items_.emplace_back(key, std::move(row));
}

// A bad index, negative ones included, makes at() throw std::out_of_range.
void TListaMapeamento::ReleaseRow(int index)
{
    items_.at(size_t(index)).second.reset();
}

} // namespace mapping
