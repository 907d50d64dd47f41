/*
 * Lists the carcass sides behind a count by running a detail query with the parameters of the
 * count itself. countKind first finds which branch of the count query answers the column, and that
 * kind selects the detail statement. The version of sides for many lots calls the one for a single
 * lot in turn, and both rely on wholeLot, which remembers each number it has read.
 */
#include "reports/r101/R101CountSides.h"

#include "db/Query.h"
#include "reports/r101/R101Statements.h"

namespace r101 {

std::optional<sql::CountKind> countKind(const CountColumn& column, const QList<sql::CountBranch>& branches)
{
    // The values the count query binds for this row, apart from the lot.
    const QVariantHash parameters{{QStringLiteral("SIGLA"), column.sigla},
                                  {QStringLiteral("TIPO_GRUPO"), column.tipoGrupo},
                                  {QStringLiteral("CONDENACAO"), column.condenacao},
                                  {QStringLiteral("NAO_APREENDIDAS"), column.naoApreendidas}};
    // The first branch that admits the values decides, so the order of the list matters if more
    // than one would.
    for (const sql::CountBranch& branch : branches)
        if (branch.admits(parameters))
            return branch.kind;
    return std::nullopt;
}

// Three sides of 0.5 give 1.5; an empty list gives 0.
double sumOf(const QVector<CarcassSide>& sides)
{
    double sum = 0;
    for (const CarcassSide& side : sides)
        sum += side.qtde;
    return sum;
}

R101CountSides::R101CountSides(db::Connection& connection) : connection_(connection)
{
}

QVector<CarcassSide> R101CountSides::sides(const CountLot& lot, const CountColumn& column)
{
    const R101Statements& statements = connection_.statements<R101Statements>();
    const std::optional<sql::CountKind> kind = countKind(column, statements.countBranches);
    // No branch answers this column, so its count is 0 and an empty list agrees with it.
    if (!kind)
        return {};
    db::Query query(&connection_);
    // The kind picks the statement; the five parameters below carry the lot and the column's own
    // values.
    query.setStatement(statements.totaisSides(*kind));
    query.setParamString(QStringLiteral("SIGLA"), column.sigla);
    query.setParamString(QStringLiteral("TIPO_GRUPO"), column.tipoGrupo);
    query.setParamFloat(QStringLiteral("ID_LOTE_ABATE"), lot.idLoteAbate);
    query.setParamFloat(QStringLiteral("CONDENACAO"), column.condenacao);
    query.setParamFloat(QStringLiteral("NAO_APREENDIDAS"), column.naoApreendidas);
    query.open();

    QVector<CarcassSide> result;
    const auto text = [&query](const char* name) { return query.fieldByName(QLatin1String(name)).asString(); };
    for (query.first(); !query.eof(); query.next()) {
        CarcassSide side;
        // Called for each row, but only the first call for a lot reaches the database.
        side.lote = wholeLot(lot);
        side.caption = column.caption;
        side.idRegistroAbate = qint64(query.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat());
        side.sequenciaAbate = text("SEQUENCIA_ABATE");
        side.banda = text("BANDA");
        side.pontoControle = text("PONTO_CONTROLE");
        side.habilitacaoAnterior = text("HABILITACAO_ANTERIOR");
        side.habilitacaoAtual = text("HABILITACAO_ATUAL");
        const QString motivo = text("MOTIVO");
        const QString descricao = text("DESCRICAO_MOTIVO");
        // "11" with "Graxaria" becomes "11 - Graxaria"; without a description the code stands
        // alone, with no trailing dash.
        side.motivo = descricao.isEmpty() ? motivo : QStringLiteral("%1 - %2").arg(motivo, descricao);
        side.dataHora = query.fieldByName(QStringLiteral("DATA_HORA")).asDateTime();
        side.qtde = query.fieldByName(QStringLiteral("QTDE")).asFloat();
        result.append(side);
    }
    return result;
}

// Pads to two characters without ever cutting: "2" becomes "02" and "104" stays whole. The answer
// is kept as long as this object lives, including the printed number used when the lot is not
// found.
QString R101CountSides::wholeLot(const CountLot& lot)
{
    if (const auto known = wholeLots_.constFind(lot.idLoteAbate); known != wholeLots_.constEnd())
        return *known;
    db::Query query(&connection_);
    query.setStatement(connection_.statements<R101Statements>().sequenciaLote);
    query.setParamFloat(QStringLiteral("ID_LOTE_ABATE"), lot.idLoteAbate);
    query.open();
    // A lot gone since the report was made keeps its printed number.
    const QString whole = query.isEmpty() ? lot.lote
                                          : QStringLiteral("%1").arg(query.fieldByName(QStringLiteral("SEQUENCIA")).asString(),
                                                                     2, QLatin1Char('0'));
    wholeLots_.insert(lot.idLoteAbate, whole);
    return whole;
}

// Keeps the order of the given lots and does not remove duplicates: a lot given twice yields its
// sides twice.
QVector<CarcassSide> R101CountSides::sides(const QVector<CountLot>& lots, const CountColumn& column)
{
    QVector<CarcassSide> result;
    for (const CountLot& lot : lots)
        result += sides(lot, column);
    return result;
}

} // namespace r101
