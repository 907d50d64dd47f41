#pragma once

#include "report_engine/Spreadsheet.h"
#include "reports/r101/R101CountSides.h"

#include <QVector>

namespace r101 {

class R101Relatorio;

// The lot table of R101 as it prints after a request: lot, received,
// habilitação and every shown count column under its caption, one row per
// lot and the totals row; and the legend of the habilitações on a sheet of
// its own. Numbers keep the report's display formats.
class R101Spreadsheet {
public:
    // Opens the legend of the last request, as the summary band does.
    static QVector<report::SpreadsheetSheet> sheets(R101Relatorio& relatorio);
    // Carcass sides, one row each: lot, column, record, sequence, side,
    // control point, habilitação before and after, reason, date and time of
    // the anomaly, quantity.
    static report::SpreadsheetSheet sides(const QVector<CarcassSide>& sides);
};

} // namespace r101
