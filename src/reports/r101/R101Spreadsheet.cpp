/*
 * Turns the loaded request into sheets of cells that the callers write as XLSX or CSV. The lot
 * sheet copies the report's visible columns, captions and number formats from the layout and adds
 * up its own totals row; the legend sheet lists the legend dataset. Both read the datasets of
 * R101Relatorio, so a request must have run, and they move those shared cursors. The sides sheet
 * depends on nothing but the list it is given, and its header also labels the table of the sides
 * window.
 */
#include "reports/r101/R101Spreadsheet.h"

#include "report_engine/DBCalc.h"
#include "report_engine/DBText.h"
#include "report_engine/Label.h"
#include "reports/r101/R101Relatorio.h"

namespace r101 {

namespace {

using report::SpreadsheetCell;

// A side's quantity as the count columns print it.
const QString sideFormat = QStringLiteral("#,0.0;-#,0.0");

QString dateTimeText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

// Zero is not NULL: it becomes a number cell and is shown as the format says.
SpreadsheetCell numberOrEmpty(const db::Field& field, const QString& format)
{
    // A NULL prints nothing on paper, so the cell stays empty.
    return field.isNull() ? SpreadsheetCell::empty() : SpreadsheetCell::ofNumber(field.asFloat(), format);
}

report::SpreadsheetSheet lots(R101Relatorio& relatorio)
{
    const R101Layout& layout = relatorio.layout;
    // The format is taken from the printed field, found by its component name, so sheet and paper
    // agree. When no such text component is found, the format string is left empty.
    const auto* recebidos =
        dynamic_cast<const report::DBText*>(relatorio.ppRelatorio.findComponent(QStringLiteral("ppDBText2")));
    const QString formatoRecebidos = recebidos ? recebidos->displayFormat() : QString();

    // Holds column positions, not a running count. With only columns 2 and 5 visible, i = 1 means
    // position 5: the value comes from COLUNA5, the caption from lblMtv[5] and the sum goes to
    // totais[1].
    QVector<int> shown;
    for (int n = 1; n <= R101Layout::colunas; ++n)
        if (layout.txtSigla[n]->visible())
            shown.append(n);

    report::SpreadsheetSheet sheet;
    sheet.name = QStringLiteral("Lotes");
    sheet.header = {QStringLiteral("Lote"), QStringLiteral("Recebidos"), QStringLiteral("Habilitação")};
    for (int n : shown)
        sheet.header.append(layout.lblMtv[n]->caption());

    db::ClientDataset& cds = relatorio.cds_Relatorio;
    double totalRecebidos = 0;
    QVector<double> totais(shown.size(), 0.0);
    for (cds.first(); !cds.eof(); cds.next()) {
        const db::Field& recebido = cds.fieldByName(QStringLiteral("TOTAL_RECEBIDO"));
        QVector<SpreadsheetCell> row = {SpreadsheetCell::ofText(cds.fieldByName(QStringLiteral("LOTE")).asString()),
                                        numberOrEmpty(recebido, formatoRecebidos),
                                        SpreadsheetCell::ofText(cds.fieldByName(QStringLiteral("DESTINO")).asString())};
        totalRecebidos += recebido.asFloat();
        for (int i = 0; i < shown.size(); ++i) {
            const db::Field& coluna = cds.fieldByName(QStringLiteral("COLUNA%1").arg(shown[i]));
            row.append(numberOrEmpty(coluna, layout.txtSigla[shown[i]]->displayFormat()));
            totais[i] += coluna.asFloat();
        }
        sheet.rows.append(row);
    }
    // Back to the first lot, because the report and the other exports share this cursor.
    cds.first();

    // Three leading cells to match Lote, Recebidos and Habilitação, so the count totals land under
    // their own columns. The sums are those built in the loop; txtTot supplies only the format.
    QVector<SpreadsheetCell> total = {SpreadsheetCell::ofText(QStringLiteral("TOTAL")),
                                      SpreadsheetCell::ofNumber(totalRecebidos, formatoRecebidos),
                                      SpreadsheetCell::empty()};
    for (int i = 0; i < shown.size(); ++i)
        total.append(SpreadsheetCell::ofNumber(totais[i], layout.txtTot[shown[i]]->displayFormat()));
    sheet.rows.append(total);
    // Marks the last row as totals, so it has to be set together with the append above.
    sheet.totalsRow = true;
    return sheet;
}

report::SpreadsheetSheet legend(R101Relatorio& relatorio)
{
    relatorio.ppSummaryBand1BeforePrint();
    report::SpreadsheetSheet sheet;
    sheet.name = QStringLiteral("Legenda");
    sheet.header = {QStringLiteral("Sigla"), QStringLiteral("Descrição")};
    db::ClientDataset& cds = relatorio.cdsLegendaHabilitacao;
    for (cds.first(); !cds.eof(); cds.next())
        sheet.rows.append({SpreadsheetCell::ofText(cds.fieldByName(QStringLiteral("SIGLA")).asString()),
                           SpreadsheetCell::ofText(cds.fieldByName(QStringLiteral("DESCRICAO")).asString())});
    return sheet;
}

} // namespace

// The lots come first: writeCsv exports the first sheet alone. The braces also fix the evaluation
// order, lots before legend.
QVector<report::SpreadsheetSheet> R101Spreadsheet::sheets(R101Relatorio& relatorio)
{
    return {lots(relatorio), legend(relatorio)};
}

// Header and cells are matched by position alone, so a change in one needs the same change in the
// other and in R101SidesWindow::fill(), which also hides column 1, Coluna. An empty list gives the
// header without rows, which is how the window gets its captions.
report::SpreadsheetSheet R101Spreadsheet::sides(const QVector<CarcassSide>& sides)
{
    report::SpreadsheetSheet sheet;
    sheet.name = QStringLiteral("Carcaças");
    sheet.header = {QStringLiteral("Lote"),
                    QStringLiteral("Coluna"),
                    QStringLiteral("Registro"),
                    QStringLiteral("Sequência"),
                    QStringLiteral("Banda"),
                    QStringLiteral("Ponto de controle"),
                    QStringLiteral("Habilitação anterior"),
                    QStringLiteral("Habilitação atual"),
                    QStringLiteral("Motivo"),
                    QStringLiteral("Data/hora"),
                    QStringLiteral("Quantidade")};
    // The record id is written as a number without grouping; a double holds whole numbers exactly
    // up to 2^53. The sequence stays text, so leading zeros or letters survive.
    for (const CarcassSide& side : sides)
        sheet.rows.append(
            {SpreadsheetCell::ofText(side.lote), SpreadsheetCell::ofText(side.caption),
             SpreadsheetCell::ofNumber(double(side.idRegistroAbate), QStringLiteral("0")),
             SpreadsheetCell::ofText(side.sequenciaAbate), SpreadsheetCell::ofText(side.banda),
             SpreadsheetCell::ofText(side.pontoControle), SpreadsheetCell::ofText(side.habilitacaoAnterior),
             SpreadsheetCell::ofText(side.habilitacaoAtual), SpreadsheetCell::ofText(side.motivo),
             SpreadsheetCell::ofText(dateTimeText(side.dataHora)), SpreadsheetCell::ofNumber(side.qtde, sideFormat)});
    return sheet;
}

} // namespace r101
