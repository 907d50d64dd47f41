#pragma once

#include "report_engine/Viewer.h"
#include "reports/r101/R101CountSides.h"

#include <QHash>
#include <QMap>
#include <optional>

namespace report {
class Component;
}

namespace r101 {

class R101Relatorio;

// A count cell of the printed report: one lot's count or a column's total.
struct CountCell {
    int position = 0;
    std::optional<CountLot> lot; // none: the totals row
    double value = 0;
};

// The count cells of R101 as links of its preview: while the report
// generates, every count box of the detail and totals rows gets a key on its
// page; a cell above zero opens the list of its carcass sides.
class R101CountLinks : public report::ViewerLinks {
public:
    // From now on `relatorio`'s generations mark their count cells.
    explicit R101CountLinks(R101Relatorio& relatorio);
    ~R101CountLinks() override;
    R101CountLinks(const R101CountLinks&) = delete;
    R101CountLinks& operator=(const R101CountLinks&) = delete;

    std::optional<CountCell> cell(const QString& key) const;
    // "Carcaças — lote 02 — Inspeção de Vísceras".
    QString title(const CountCell& cell) const;
    QVector<CarcassSide> sides(const CountCell& cell) const;

    QString hint(const QString& key) const override;
    bool opens(const QString& key) const override;
    void open(const QString& key, QWidget* viewer) override;

private:
    QString keyOf(const report::Component& component);
    std::optional<CountColumn> column(int position) const;

    R101Relatorio& relatorio_;
    QHash<const report::Component*, int> detailBoxes_; // rtTxtn -> n
    QHash<const report::Component*, int> totalBoxes_;  // ppTotn -> n
    QMap<QString, CountCell> lotCells_;                // by key, as the pages print them
    QVector<CountLot> lots_;                           // in report order
};

} // namespace r101
