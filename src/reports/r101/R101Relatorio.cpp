/*
 * Ties the database side of R101 to its printed form. run() loads the lot and legend datasets for
 * one line and date within a snapshot; the write methods and the side listings then work from that
 * loaded state, so run() comes before them. cds_Relatorio is shared by the counts, the
 * spreadsheets and the side queries, and the methods here that walk it put its cursor back on the
 * first lot. The print events registered in the constructor settle what is decided at printing
 * time: formats, logo, emission date and the legend's first row.
 */
#include "reports/r101/R101Relatorio.h"

#include "db/Connection.h"
#include "report_engine/DBText.h"
#include "report_engine/Image.h"
#include "report_engine/Label.h"
#include "report_engine/PageArchive.h"
#include "report_engine/SystemVariable.h"
#include "reports/r101/R101Spreadsheet.h"
#include "reports/r101/R101Statements.h"
#include "session/LocaleFormats.h"

namespace r101 {

// Each chain passes addresses along, query to provider to client dataset to data source to
// pipeline. C++ initializes members in the order the header declares them, so both chains must
// stay declared ahead of layout, and layout ahead of colunas. The members take the `connection`
// parameter rather than connection_, which is declared after them and not yet bound at that point.
R101Relatorio::R101Relatorio(db::Connection& connection, LogoSource logoSource)
    : Q_Relatorio(&connection)
    , dsp_Relatorio(&Q_Relatorio)
    , cds_Relatorio(&dsp_Relatorio)
    , DS_Relatorio(&cds_Relatorio)
    , ppBDEPipeline1(&DS_Relatorio)
    , qLegendaHabilitacao(&connection)
    , dspLegendaHabilitacao(&qLegendaHabilitacao)
    , cdsLegendaHabilitacao(&dspLegendaHabilitacao)
    , dsLegendaHabilitacao(&cdsLegendaHabilitacao)
    , ppBDEPipeline3(&dsLegendaHabilitacao)
    , layout(ppRelatorio, ppBDEPipeline1, ppBDEPipeline3)
    , colunas(connection, ppRelatorio, layout, cds_Relatorio)
    , connection_(connection)
    , logoSource_(std::move(logoSource))
{
    const R101Statements& statements = connection.statements<R101Statements>();
    Q_Relatorio.setStatement(statements.relatorio);
    qLegendaHabilitacao.setStatement(statements.legendaHabilitacao);

    // The handlers capture `this`, so they stay valid only while the object keeps its address; a
    // copy would carry handlers that act on the source object.
    ppRelatorio.setBeforePrint([this] { ppRelatorioBeforePrint(); });
    layout.ppHeaderBand1->setBeforePrint([this] { ppHeaderBand1BeforePrint(); });
    layout.ppSummaryBand1->setBeforePrint([this] { ppSummaryBand1BeforePrint(); });
}

// Keeps the line and date first, because Titulo() and requestFileName() describe the last request
// from these two members. The snapshot is a local that lives to the end of the method, so the
// legend read at the bottom still falls inside it.
void R101Relatorio::run(double idLinhaProducao, const QDate& dataAbate, double codigoEmpresaDaLinha)
{
    idLinhaProducao_ = idLinhaProducao;
    dataAbate_ = dataAbate;

    // Slaughter goes on while the day is printed: every number of the
    // request comes from one committed state, or they would not add up.
    const db::ReadSnapshot snapshot(connection_);
    // Closed before the parameters change, so that open() loads the lots of this request and not
    // those of the one before.
    cds_Relatorio.close();
    Q_Relatorio.setParamFloat(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao);
    Q_Relatorio.setParamDate(QStringLiteral("DATA_ABATE"), dataAbate);
    cds_Relatorio.open();

    readEmissionParameter(codigoEmpresaDaLinha);
    colunas.MontaCabecalho(idLinhaProducao, dataAbate);
    colunas.CalculaTotais();

    // The legend prints at the end of the pages, read here with the counts.
    cdsLegendaHabilitacao.close();
    qLegendaHabilitacao.setParamFloat(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao_);
    qLegendaHabilitacao.setParamDate(QStringLiteral("DATA_ABATE"), dataAbate_);
    cdsLegendaHabilitacao.open();
}

// Uses a query of its own, so the lot and legend chains are left alone. The date prints only when
// DATA_EMISSAO_RELATORIO is exactly 1; a company without a row counts as 0, which leaves
// ImprimiDataEmissao false.
void R101Relatorio::readEmissionParameter(double codigoEmpresa)
{
    db::Query parametro(&connection_);
    parametro.setStatement(connection_.statements<R101Statements>().parametrosEmissao);
    parametro.setParamFloat(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    parametro.open();
    const double valor =
        parametro.isEmpty() ? 0.0 : parametro.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO")).asFloat();
    ImprimiDataEmissao = valor == 1.0;
}

QString R101Relatorio::Titulo() const
{
    return QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade - %1")
        .arg(dataAbate_.toString(QStringLiteral("dd/MM/yyyy")));
}

// The date goes year first, so names sort by day. The cast to qint64 keeps a large line id in
// plain digits: QString::number on the double 1000000 would give "1e+06". The three values are
// filled in by one arg() call, so a percent sign in `ending` is not taken for a placeholder.
QString R101Relatorio::requestFileName(const QString& ending) const
{
    return QStringLiteral("r101-%1-linha-%2%3")
        .arg(dataAbate_.toString(QStringLiteral("yyyy-MM-dd")), QString::number(qint64(idLinhaProducao_)), ending);
}

// Works on a copy of the caller's list and adds the connection's own database file, so an export
// whose path names that file is covered even when the caller protects nothing.
QList<report::ProtectedFile> R101Relatorio::untouchable(const QList<report::ProtectedFile>& protectedFiles) const
{
    QList<report::ProtectedFile> files = protectedFiles;
    files.append({connection_.localDatabaseFile(), QStringLiteral("o banco de dados")});
    return files;
}

// Device type, file name and protected files stay set on ppRelatorio after the call; a later print
// to another device has to set its own.
void R101Relatorio::writePdf(const QString& path, const QList<report::ProtectedFile>& protectedFiles)
{
    ppRelatorio.setDeviceType(report::DeviceType::PdfFile);
    ppRelatorio.setOutputFileName(path);
    ppRelatorio.setProtectedFiles(untouchable(protectedFiles));
    ppRelatorio.Print();
}

void R101Relatorio::writeArchive(const QString& path, const QList<report::ProtectedFile>& protectedFiles)
{
    report::PageArchive::writeFile(path, ppRelatorio.generate(), Titulo(), untouchable(protectedFiles));
}

void R101Relatorio::writeSpreadsheet(const QString& path, const QList<report::ProtectedFile>& protectedFiles)
{
    report::Spreadsheet::writeXlsx(path, R101Spreadsheet::sheets(*this), untouchable(protectedFiles));
}

// Takes the first sheet, the lots, since a CSV file holds one table; the legend is built as well
// but not written. The order of R101Spreadsheet::sheets matters here.
void R101Relatorio::writeCsv(const QString& path, const QList<report::ProtectedFile>& protectedFiles)
{
    report::Spreadsheet::writeCsv(path, R101Spreadsheet::sheets(*this).first(), untouchable(protectedFiles));
}

// Gives an empty list while no request has opened the dataset. Otherwise it walks the shared
// cursor to the end and rewinds it, so it must not be called from inside another loop over
// cds_Relatorio.
QVector<CountLot> R101Relatorio::countLots()
{
    QVector<CountLot> lots;
    if (!cds_Relatorio.active())
        return lots;
    for (cds_Relatorio.first(); !cds_Relatorio.eof(); cds_Relatorio.next())
        lots.append({cds_Relatorio.fieldByName(QStringLiteral("ID_LOTE_ABATE")).asFloat(),
                     cds_Relatorio.fieldByName(QStringLiteral("LOTE")).asString()});
    cds_Relatorio.first();
    return lots;
}

// The position is tested before it is used as an index: txtSigla has 19 entries, 0 to 18, and a
// column at position 19 would read past the end. Visibility is taken from the layout, so the
// result follows what the report shows.
QVector<CountColumn> R101Relatorio::shownCountColumns() const
{
    QVector<CountColumn> shown;
    for (const CountColumn& column : colunas.columns())
        if (column.position <= R101Layout::colunas && layout.txtSigla[column.position]->visible())
            shown.append(column);
    return shown;
}

// Needs an open cds_Relatorio, so run() comes first. The detail query is made only for a lot and
// column whose COLUNAn differs from zero: with columns 1 and 2 shown and a lot holding 0 and 3.5,
// only column 2 is asked for that lot.
QVector<CarcassSide> R101Relatorio::everySide()
{
    const QVector<CountColumn> columns = shownCountColumns();
    R101CountSides detail(connection_);
    QVector<CarcassSide> sides;
    for (cds_Relatorio.first(); !cds_Relatorio.eof(); cds_Relatorio.next()) {
        const CountLot lot{cds_Relatorio.fieldByName(QStringLiteral("ID_LOTE_ABATE")).asFloat(),
                           cds_Relatorio.fieldByName(QStringLiteral("LOTE")).asString()};
        for (const CountColumn& column : columns)
            if (cds_Relatorio.fieldByName(R101Layout::columnName("COLUNA", column.position)).asFloat() != 0)
                sides += detail.sides(lot, column);
    }
    cds_Relatorio.first();
    return sides;
}

void R101Relatorio::writeExplanation(const QString& path, const QVector<CarcassSide>& sides,
                                     const QList<report::ProtectedFile>& protectedFiles)
{
    report::Spreadsheet::writeCsv(path, R101Spreadsheet::sides(sides), untouchable(protectedFiles));
}

// The name's ending decides the format, whatever its case: "lista.CSV" becomes CSV, while
// "lista.xlsx" or a name with no ending becomes a workbook.
void R101Relatorio::writeSides(const QString& path, const QVector<CarcassSide>& sides)
{
    const report::SpreadsheetSheet sheet = R101Spreadsheet::sides(sides);
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        report::Spreadsheet::writeCsv(path, sheet, untouchable({}));
    else
        report::Spreadsheet::writeXlsx(path, {sheet}, untouchable({}));
}

void R101Relatorio::setProgress(report::RequestProgress* progress)
{
    colunas.setProgress(progress);
    ppRelatorio.setProgress(progress);
}

void R101Relatorio::ppRelatorioBeforePrint()
{
    // The module's formats as they are now, in the report's own locale.
    ppRelatorio.setFormats(session::LocaleFormats::reportFormats(ppRelatorio.locale()));

    report::Image& ppImage1 = *layout.ppImage1;
    if (!ppImage1.visible() || ppImage1.tag() != 0)
        return;
    // Read once per window; a missing or unreadable logo prints nothing.
    ppImage1.setTag(1);
    // The tag is already 1 here, so a source that fails or returns nothing is not asked again at
    // the next print. An invisible image leaves before that with its tag at 0, and can still load
    // its logo once it is shown. Exceptions end here because a logo must not stop the report.
    try {
        if (std::optional<QImage> logo = logoSource_ ? logoSource_() : std::nullopt)
            ppImage1.setPicture(*logo);
    } catch (...) {
    }
}

// The label and the date beside it switch together, so neither prints alone. Both follow the value
// the last run() read.
void R101Relatorio::ppHeaderBand1BeforePrint()
{
    layout.ppLabel3->setVisible(ImprimiDataEmissao);
    layout.ppSystemVariable1->setVisible(ImprimiDataEmissao);
}

// Rewinds the legend, so printing the same request a second time starts at its first row again.
// The spreadsheet's legend sheet calls this too.
void R101Relatorio::ppSummaryBand1BeforePrint()
{
    // Read by the request (run), from its own moment of the day.
    if (cdsLegendaHabilitacao.active())
        cdsLegendaHabilitacao.first();
}

} // namespace r101
