#pragma once

#include "reports/r101/R101Sql.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

namespace db {
class Connection;
}

namespace r101 {

// A header row of the count columns, as the count query is given it.
struct CountColumn {
    int position = 0; // n of COLUNAn
    QString caption;  // CABECALHO
    QString sigla;
    QString tipoGrupo;
    double condenacao = 0;
    double naoApreendidas = 0;
};

// A lot of the request, by its key and its printed number (two characters).
struct CountLot {
    double idLoteAbate = 0;
    QString lote;
};

// One carcass side a count adds, with what made it count.
struct CarcassSide {
    QString lote; // the whole lot number, "104"; "02" below 10
    QString caption; // the column's caption
    qint64 idRegistroAbate = 0;
    QString sequenciaAbate; // "" when the record has none
    QString banda;
    QString pontoControle;
    QString habilitacaoAnterior;
    QString habilitacaoAtual;
    QString motivo;     // "11 - Graxaria"; "" when the kind has no reason
    QDateTime dataHora; // of the anomaly; invalid when the kind has none
    double qtde = 0.5;
};

// The kind of the count query's branches that answer a header row: those
// whose parameter tests its values pass. Nothing for a row no branch answers
// (its count is always 0). A caller asking often passes the branches it read once.
std::optional<sql::CountKind> countKind(const CountColumn& column,
                                        const QList<sql::CountBranch>& branches = sql::countBranches());

// The sum the report prints for these sides.
double sumOf(const QVector<CarcassSide>& sides);

// The carcass sides behind the counts of R101: the detail statement of the
// column's kind, run with the count query's own parameters.
class R101CountSides {
public:
    explicit R101CountSides(db::Connection& connection);

    // The sides behind one lot's count, in slaughter order.
    QVector<CarcassSide> sides(const CountLot& lot, const CountColumn& column);
    // The sides behind a column's total: every lot's, lot by lot.
    QVector<CarcassSide> sides(const QVector<CountLot>& lots, const CountColumn& column);

    // The lot's whole number, two digits at least as the report pads it:
    // the report's column keeps two characters, so 104 and 108 both print
    // "10" there.
    QString wholeLot(const CountLot& lot);

private:
    db::Connection& connection_;
    QHash<double, QString> wholeLots_; // read once per lot
};

} // namespace r101
