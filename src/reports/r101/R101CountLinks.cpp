/*
 * Gives each printed count box a key and turns that key back into a lot, a column and a value when
 * the preview asks. The constructor maps the boxes to column numbers and hands keyOf to the
 * report, which calls it while generating. keyOf records the lots and values that the other
 * methods answer from, so a lot has an answer here once its row has printed. Totals are not stored
 * but added up on demand from the recorded cells, and the sides are queried again at each click.
 */
#include "reports/r101/R101CountLinks.h"

#include "forms/ErrorDisplay.h"
#include "report_engine/Label.h"
#include "report_engine/Shape.h"
#include "reports/r101/R101Relatorio.h"
#include "reports/r101/R101SidesWindow.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace r101 {

namespace {

// Format 'f' with no decimals writes the id in full: lot 1234567, column 3 gives "lote:1234567:3".
// The default format keeps six digits, so large ids could share a key.
QString lotKey(double idLoteAbate, int position)
{
    return QStringLiteral("lote:%1:%2").arg(idLoteAbate, 0, 'f', 0).arg(position);
}

// cell() cuts this prefix off by its length of six, so both must change together.
QString totalKey(int position)
{
    return QStringLiteral("total:%1").arg(position);
}

} // namespace

R101CountLinks::R101CountLinks(R101Relatorio& relatorio) : relatorio_(relatorio)
{
    // Columns count from 1 because a QHash lookup of an unknown component returns 0, which keyOf
    // takes as "not a count box".
    for (int n = 1; n <= R101Layout::colunas; ++n) {
        detailBoxes_.insert(relatorio_.layout.rtTxt[n], n);
        totalBoxes_.insert(relatorio_.layout.ppTot[n], n);
    }
    relatorio_.ppRelatorio.setLinkKey([this](const report::Component& component) { return keyOf(component); });
}

R101CountLinks::~R101CountLinks()
{
    // The callback holds this object's address and must not outlive it.
    relatorio_.ppRelatorio.setLinkKey({});
}

QString R101CountLinks::keyOf(const report::Component& component)
{
    if (const int n = totalBoxes_.value(&component); n > 0)
        return totalKey(n);
    const int n = detailBoxes_.value(&component);
    if (n == 0)
        return QString();
    // The detail band prints the lot dataset's current record.
    db::ClientDataset& cds = relatorio_.cds_Relatorio;
    const CountLot lot{cds.fieldByName(QStringLiteral("ID_LOTE_ABATE")).asFloat(),
                       cds.fieldByName(QStringLiteral("LOTE")).asString()};
    // The boxes of one row come one after another, so comparing with the last lot spares the full
    // search for the rest of the row.
    if (lots_.isEmpty() || lots_.last().idLoteAbate != lot.idLoteAbate) {
        const bool seen = std::any_of(lots_.begin(), lots_.end(),
                                      [&lot](const CountLot& known) { return known.idLoteAbate == lot.idLoteAbate; });
        // A lot listed twice would have its sides listed twice under a total.
        if (!seen)
            lots_.append(lot);
    }
    const QString key = lotKey(lot.idLoteAbate, n);
    // Inserting an existing key replaces its value, so a cell printed again is not added twice to
    // the total.
    lotCells_.insert(key, {n, lot, cds.fieldByName(R101Layout::columnName("COLUNA", n)).asFloat()});
    return key;
}

std::optional<CountCell> R101CountLinks::cell(const QString& key) const
{
    if (const auto found = lotCells_.constFind(key); found != lotCells_.constEnd())
        return *found;
    if (!key.startsWith(QLatin1String("total:")))
        return std::nullopt;
    bool ok = false;
    // "total:7" leaves "7", which is column 7.
    const int position = key.mid(6).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Lots with 1.5 and 2 in this column give 3.5; without any recorded cell the total is 0.
    CountCell total{position, std::nullopt, 0};
    for (const CountCell& lotCell : lotCells_)
        if (lotCell.position == position)
            total.value += lotCell.value;
    return total;
}

std::optional<CountColumn> R101CountLinks::column(int position) const
{
    for (const CountColumn& column : relatorio_.colunas.columns())
        if (column.position == position)
            return column;
    return std::nullopt;
}

QString R101CountLinks::title(const CountCell& cell) const
{
    // The position indexes the labels unchecked, so it must lie between 1 and colunas.
    const QString caption = relatorio_.layout.lblMtv[cell.position]->caption();
    if (!cell.lot)
        return QStringLiteral("Carcaças — todos os lotes — %1").arg(caption);
    R101CountSides detail(relatorio_.connection());
    return QStringLiteral("Carcaças — lote %1 — %2").arg(detail.wholeLot(*cell.lot), caption);
}

QVector<CarcassSide> R101CountLinks::sides(const CountCell& cell) const
{
    // A column the last header did not contain has no parameters to query with, hence no sides.
    const std::optional<CountColumn> header = column(cell.position);
    if (!header)
        return {};
    R101CountSides detail(relatorio_.connection());
    return cell.lot ? detail.sides(*cell.lot, *header) : detail.sides(lots_, *header);
}

QString R101CountLinks::hint(const QString& key) const
{
    const std::optional<CountCell> found = cell(key);
    if (!found)
        return QString();
    return found->value != 0 ? QStringLiteral("Clique para ver as carcaças")
                             : QStringLiteral("Nenhuma carcaça nesta contagem");
}

bool R101CountLinks::opens(const QString& key) const
{
    const std::optional<CountCell> found = cell(key);
    return found && found->value != 0;
}

void R101CountLinks::open(const QString& key, QWidget* viewer)
{
    const std::optional<CountCell> found = cell(key);
    if (!found)
        return;
    // title and sides both query the database, so they run inside the guard too.
    forms::ErrorDisplay::guard(viewer->window(), [&] {
        R101SidesWindow window(relatorio_, title(*found), sides(*found), viewer->window());
        // Read at this click: on a rollback journal the request's moment
        // was not kept while the preview is open (it would hold back every
        // writer), and the day may have changed since.
        if (window.sum() != found->value)
            window.summary->setText(window.summary->text()
                                    + QStringLiteral(" — o dia mudou depois que o relatório foi gerado"));
        window.exec();
    });
}

} // namespace r101
