#pragma once

#include "db/ClientDataset.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"
#include "reports/r101/R101Columns.h"
#include "reports/r101/R101Layout.h"

#include <QDate>
#include <QImage>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace r101 {

// Report R101 with its data: the lot chain, the legend chain, the report
// ppRelatorio with its layout and band events, and the request that fills it
// (lot dataset, emission-date parameter, columns and counts). The parameter
// window and the headless PDF run both drive this one object.
class R101Relatorio {
public:
    using LogoSource = std::function<std::optional<QImage>()>;

    // Every query runs on `connection`; the header's logo comes from `logoSource`,
    // read at most once.
    R101Relatorio(db::Connection& connection, LogoSource logoSource);
    R101Relatorio(const R101Relatorio&) = delete;
    R101Relatorio& operator=(const R101Relatorio&) = delete;

    db::Query Q_Relatorio;
    db::DataSetProvider dsp_Relatorio;
    db::ClientDataset cds_Relatorio;
    db::DataSource DS_Relatorio;
    report::Pipeline ppBDEPipeline1;

    db::Query qLegendaHabilitacao;
    db::DataSetProvider dspLegendaHabilitacao;
    db::ClientDataset cdsLegendaHabilitacao;
    db::DataSource dsLegendaHabilitacao;
    report::Pipeline ppBDEPipeline3;

    report::Report ppRelatorio;
    R101Layout layout;
    R101Columns colunas;

    bool ImprimiDataEmissao = false;

    // One request: reopens the lots of the line and date, reads whether the
    // company that owns the line prints the emission date, sets up the
    // columns, fills the counts and reads the legend, all in one snapshot of
    // the database (db::ReadSnapshot). Database errors leave as db::DbError.
    void run(double idLinhaProducao, const QDate& dataAbate, double codigoEmpresaDaLinha);

    // "R101 - Resumo Desclassificações Rastreabilidade - <data do abate>":
    // the e-mail subject and the title an archive of the last request keeps.
    QString Titulo() const;
    // A file name that tells the last request's exports apart:
    // "r101-2024-03-05-linha-10" followed by `ending`.
    QString requestFileName(const QString& ending) const;

    // Renders the last request straight to a PDF file, whole or not at all;
    // the connection's database file and protectedFiles are never replaced.
    void writePdf(const QString& path, const QList<report::ProtectedFile>& protectedFiles = {});
    // The same for a report archive (the generated pages), the lot table as
    // XLSX (with the legend sheet) and as CSV.
    void writeArchive(const QString& path, const QList<report::ProtectedFile>& protectedFiles = {});
    void writeSpreadsheet(const QString& path, const QList<report::ProtectedFile>& protectedFiles = {});
    void writeCsv(const QString& path, const QList<report::ProtectedFile>& protectedFiles = {});

    // The lots of the last request, in report order.
    QVector<CountLot> countLots();
    // The header rows of the count columns the report shows.
    QVector<CountColumn> shownCountColumns() const;
    // Every carcass side behind every count the last request printed above
    // zero: lot by lot, column by column. They add up to the counts when read
    // in the request's snapshot (db::ReadSnapshot around run and this).
    QVector<CarcassSide> everySide();
    // Those sides as CSV, like the lot table's (writeCsv).
    void writeExplanation(const QString& path, const QVector<CarcassSide>& sides,
                          const QList<report::ProtectedFile>& protectedFiles = {});
    // Some sides as a workbook, or as CSV for a .csv name, like the lot table.
    void writeSides(const QString& path, const QVector<CarcassSide>& sides);

    db::Connection& connection() const { return connection_; }

    // Told of each lot counted and each page made; the user may stop there.
    void setProgress(report::RequestProgress* progress);

    void ppRelatorioBeforePrint();
    void ppHeaderBand1BeforePrint();
    void ppSummaryBand1BeforePrint();

private:
    void readEmissionParameter(double codigoEmpresa);
    QList<report::ProtectedFile> untouchable(const QList<report::ProtectedFile>& protectedFiles) const;

    db::Connection& connection_;
    LogoSource logoSource_;
    double idLinhaProducao_ = 0;
    QDate dataAbate_;
};

} // namespace r101
