/*
 * Fits the report's columns to the header rows of one production line and date, then fills in each
 * lot's quantity per column. MontaCabecalho must run before CalculaTotais: it opens
 * Q_SiglasCabecalho and leaves it open, and the totals walk the same rows again. The two are tied
 * by position alone, the nth header row being the nth column on the page and the nth COLUNA field,
 * so both have to read the rows in the same order.
 */
#include "reports/r101/R101Columns.h"

#include "db/Dataset.h"
#include "report_engine/DBCalc.h"
#include "report_engine/DBText.h"
#include "report_engine/Label.h"
#include "report_engine/Report.h"
#include "report_engine/RequestProgress.h"
#include "report_engine/Shape.h"
#include "reports/r101/R101Layout.h"
#include "reports/r101/R101Statements.h"

namespace r101 {

namespace {

// Positions 1 to 9 are always shown; 10 to 18 only when the header has them.
constexpr int lastAlwaysShown = 9;

} // namespace

R101Columns::R101Columns(db::Connection& connection, report::Report& ppRelatorio, R101Layout& layout,
                         db::Dataset& cds_Relatorio)
    : Q_SiglasCabecalho(&connection)
    , Q_Totais(&connection)
    , ppRelatorio_(ppRelatorio)
    , layout_(layout)
    , cds_Relatorio_(cds_Relatorio)
{
    const R101Statements& statements = connection.statements<R101Statements>();
    Q_SiglasCabecalho.setStatement(statements.siglasCabecalho);
    Q_Totais.setStatement(statements.totais);
}

// A name without a shape is passed over, so callers may use positions that lack one of the boxes;
// shapeWidth gives 0 for these.
void R101Columns::setShapeWidth(const QString& name, double width)
{
    if (auto* shape = dynamic_cast<report::Shape*>(ppRelatorio_.findComponent(name)))
        shape->setWidth(width);
}

double R101Columns::shapeWidth(const QString& name) const
{
    auto* shape = dynamic_cast<report::Shape*>(ppRelatorio_.findComponent(name));
    return shape ? shape->width() : 0.0;
}

// Takes n from 1 to R101Layout::colunas. rtlbl may be null for a position; the other parts are
// used unchecked and must exist.
void R101Columns::showColumn(int n, bool visible)
{
    layout_.lblMtv[n]->setVisible(visible);
    if (layout_.rtlbl[n])
        layout_.rtlbl[n]->setVisible(visible);
    layout_.rtTxt[n]->setVisible(visible);
    layout_.txtSigla[n]->setVisible(visible);
    layout_.ppTot[n]->setVisible(visible);
    layout_.txtTot[n]->setVisible(visible);
}

void R101Columns::resetVisibility()
{
    for (int n = 1; n <= R101Layout::colunas; ++n)
        showColumn(n, n <= lastAlwaysShown);
}

void R101Columns::MontaCabecalho(double idLinhaProducao, const QDate& dataAbate)
{
    // An earlier call may have left one of these columns at the width of TOTAL.
    for (int n = lastAlwaysShown + 1; n <= R101Layout::colunas; ++n) {
        setShapeWidth(R101Layout::columnName("rtTxt", n), larguraColuna);
        setShapeWidth(R101Layout::columnName("rtlbl", n), larguraColuna);
        setShapeWidth(R101Layout::columnName("ppTot", n), larguraColuna);
    }

    Q_SiglasCabecalho.close();
    Q_SiglasCabecalho.setParamFloat(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao);
    Q_SiglasCabecalho.setParamDate(QStringLiteral("DATA_ABATE"), dataAbate);
    Q_SiglasCabecalho.open();
    Q_SiglasCabecalho.first();

    double W = 0;
    // Hides columns 10 and up left from an earlier header; the loop shows again those that have a
    // row.
    resetVisibility();
    columns_.clear();

    int p = 1;
    for (; !Q_SiglasCabecalho.eof(); Q_SiglasCabecalho.next(), ++p) {
        const QString cabecalho = Q_SiglasCabecalho.fieldByName(QStringLiteral("CABECALHO")).asString();
        // Any type other than M counts, an empty one included.
        const bool habilitacao =
            Q_SiglasCabecalho.fieldByName(QStringLiteral("TIPO_GRUPO")).asString() != QLatin1String("M");
        // Every row is recorded, even one past the last column of the layout.
        columns_.append({p, cabecalho, Q_SiglasCabecalho.fieldByName(QStringLiteral("SIGLA")).asString(),
                         Q_SiglasCabecalho.fieldByName(QStringLiteral("TIPO_GRUPO")).asString(),
                         Q_SiglasCabecalho.fieldByName(QStringLiteral("CONDENACAO")).asFloat(),
                         Q_SiglasCabecalho.fieldByName(QStringLiteral("NAO_APREENDIDAS")).asFloat()});
        if (p <= 7) {
            layout_.lblMtv[p]->setCaption(cabecalho);
        } else if (p <= lastAlwaysShown) {
            layout_.lblMtv[p]->setCaption(cabecalho);
            if (habilitacao)
                W = layout_.rtlbl[p]->width(); // the first habilitação column starts the sum
        } else if (p <= R101Layout::colunas) {
            showColumn(p, true);
            layout_.lblMtv[p]->setCaption(cabecalho);
            if (habilitacao)
                W += layout_.rtlbl[p]->width();
        }

        // The TOTAL column has its own width. For a box already counted in W, the old width has to
        // be taken out before the box is resized and the new one added after, or the title above
        // would not match the columns.
        if (cabecalho == QLatin1String("TOTAL")) {
            setShapeWidth(R101Layout::columnName("rtTxt", p), larguraTotal);
            const QString caixa = R101Layout::columnName("rtlbl", p);
            W -= shapeWidth(caixa);
            setShapeWidth(caixa, larguraTotal);
            W += shapeWidth(caixa);
            setShapeWidth(R101Layout::columnName("ppTot", p), larguraTotal);
        }
    }

    // The titles get 1.5 percent less than the summed boxes: 400 becomes 394. The label is then
    // centred on the title: left 100, width 394 and a label of 94 give 100 + 197 - 47 = 250.
    const double largura = W - W * 1.5 / 100;
    layout_.ppTitProc->setWidth(largura);
    layout_.ppTipoCondenacoes->setWidth(largura);
    layout_.ppLblProcedencia->setLeft(layout_.ppTitProc->left() + layout_.ppTitProc->width() / 2
                                      - layout_.ppLblProcedencia->width() / 2);
}

// Runs Q_Totais once for each pair of lot and header row, so 50 lots under 12 headers make 600
// queries. The report dataset must be open, with its COLUNA fields ready to be edited.
void R101Columns::CalculaTotais()
{
    db::Field& idLote = cds_Relatorio_.fieldByName(QStringLiteral("ID_LOTE_ABATE"));
    const int lotes = cds_Relatorio_.recordCount();
    int lote = 1;
    for (cds_Relatorio_.first(); !cds_Relatorio_.eof(); cds_Relatorio_.next(), ++lote) {
        if (progress_)
            progress_->countingLot(lote, lotes);
        // The previous lot left the header rows at their end; without going back, later lots would
        // get no quantities.
        Q_SiglasCabecalho.first();
        for (int p = 1; !Q_SiglasCabecalho.eof(); Q_SiglasCabecalho.next(), ++p) {
            // Closed before its parameters change, so that the next open runs with the new values.
            Q_Totais.close();
            Q_Totais.setParamString(QStringLiteral("SIGLA"),
                                    Q_SiglasCabecalho.fieldByName(QStringLiteral("SIGLA")).asString());
            Q_Totais.setParamString(QStringLiteral("TIPO_GRUPO"),
                                    Q_SiglasCabecalho.fieldByName(QStringLiteral("TIPO_GRUPO")).asString());
            Q_Totais.setParamFloat(QStringLiteral("ID_LOTE_ABATE"), idLote.asFloat());
            Q_Totais.setParamFloat(QStringLiteral("CONDENACAO"),
                                   Q_SiglasCabecalho.fieldByName(QStringLiteral("CONDENACAO")).asFloat());
            Q_Totais.setParamFloat(QStringLiteral("NAO_APREENDIDAS"),
                                   Q_SiglasCabecalho.fieldByName(QStringLiteral("NAO_APREENDIDAS")).asFloat());
            Q_Totais.open();
            // A lot with nothing under this header gets 0, not an empty field.
            const double qtde = Q_Totais.isEmpty() ? 0.0 : Q_Totais.fieldByName(QStringLiteral("QTDE")).asFloat();
            // Positions past 19 have no field: the lookup fails before the record is touched.
            db::Field& coluna = cds_Relatorio_.fieldByName(R101Layout::columnName("COLUNA", p));
            // Each column is posted by itself, so those already done stay written if a later
            // lookup fails.
            cds_Relatorio_.edit();
            coluna.setAsFloat(qtde);
            cds_Relatorio_.post();
        }
    }
    // Leaves the dataset on the first lot for its next reader, not at the end.
    cds_Relatorio_.first();
}

} // namespace r101
