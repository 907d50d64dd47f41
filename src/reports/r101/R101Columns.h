#pragma once

#include "db/Query.h"
#include "reports/r101/R101CountSides.h"

#include <QDate>

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace report {
class Report;
class RequestProgress;
} // namespace report

namespace r101 {

class R101Layout;

// The count columns of R101: MontaCabecalho reads the column list and sets
// the captions, visibility and widths of the count columns and of the
// habilitação title; CalculaTotais runs the count query for every lot and
// column and stores the results in the lots' COLUNAn fields.
class R101Columns {
public:
    // Widths in the report's unit (inches).
    static constexpr double larguraColuna = 0.4479;
    static constexpr double larguraTotal = 0.5429;

    R101Columns(db::Connection& connection, report::Report& ppRelatorio, R101Layout& layout,
                db::Dataset& cds_Relatorio);

    db::Query Q_SiglasCabecalho;
    db::Query Q_Totais;

    void MontaCabecalho(double idLinhaProducao, const QDate& dataAbate);
    void CalculaTotais();

    // The header rows the last MontaCabecalho read, by position.
    const QVector<CountColumn>& columns() const { return columns_; }

    // Told of each lot counted; a stop asked there ends the counts.
    void setProgress(report::RequestProgress* progress) { progress_ = progress; }

private:
    // Shapes are looked up by name; anything else of that name is passed over.
    void setShapeWidth(const QString& name, double width);
    double shapeWidth(const QString& name) const;
    void resetVisibility();
    void showColumn(int n, bool visible);

    report::Report& ppRelatorio_;
    R101Layout& layout_;
    db::Dataset& cds_Relatorio_;
    report::RequestProgress* progress_ = nullptr;
    QVector<CountColumn> columns_;
};

} // namespace r101
