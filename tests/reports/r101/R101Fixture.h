#pragma once

#include "support/FixtureDb.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace r101test {

// The companies, lines, habilitações, control points and typifications every
// R101 test starts from, and the slaughter day whose counts were worked out by
// hand from the counting rules (see R101Fixture.cpp for the derivation).
//
// Company 1 (current, no emission date) owns line 10 "Linha Bovinos";
// company 2 (emission date on) owns line 20 "Abate Norte". Control points
// P1, P2, P3 (before DIF), DIF, P5, P6, and PH (never a column).
struct R101Fixture {
    static constexpr int linha = 10;
    static constexpr int linhaOutraEmpresa = 20;
    static constexpr int empresa = 1;
    static constexpr int outraEmpresa = 2;
    static QDate dia() { return QDate(2024, 3, 5); }

    explicit R101Fixture(test::FixtureDb& db);

    // The slaughter sequence of each record: apart from its key, so a listing
    // that mixes the two shows.
    static int sequenciaAbate(int idRegistroAbate) { return 1000 + idRegistroAbate; }

    // The base tables (no lots).
    void base();
    // The worked day: lots "01", "02", "12" (sequence 123) and "31" on line 10,
    // lot "05" on line 20, and a lot on line 10 the day after.
    void diaExemplo();
    // A week after the worked day (diaDificil()), on line 10: the rows
    // a count is easy to get wrong on: sides counted through the second
    // side's typification only, a record slaughtered the next day in a lot of
    // the day, several qualifying history rows of one side, a lot without
    // records (see R101Fixture.cpp).
    static QDate diaDificil() { return dia().addDays(7); }
    void casosDificeis();
    // PARAMETROS as the suite's table allows it, without a key: company 1
    // gets a second row, so its first sides count once per row.
    void parametrosRepetidos();
    // `count` lots of one carcass each on `line` and `date`, sequences 1..count.
    void lotesSimples(int line, const QDate& date, int count, int firstId);
    // Adds `count` new habilitações, each met by one carcass slaughtered on
    // `date` (which decides the header) of a new lot dated `lotDate` (which
    // decides the lots) on `line`.
    void habilitacoesExtras(int line, const QDate& date, const QDate& lotDate, int count);

    test::FixtureDb& db;

private:
    void lote(int id, int oc, int destino, const QDate& date, int sequencia);
    void registro(int id, int lote, int tip, int tipB, QVariant camara, QVariant camaraB, const QDate& date = dia());
    void historico(int registro, const char* banda, const char* ponto, int anterior, int atual, QVariant motivo = {},
                   QVariant dataHora = {});
    int nextHistorico_ = 1;
    int extras_ = 0;
};

// What the worked day shows, by hand.
struct LoteEsperado {
    QString lote;
    QString destino;
    QString recebidos;       // as printed ("" when the lot has no pens)
    QVector<double> colunas; // positions 1..12
};

QStringList cabecalhosEsperados();      // captions of positions 1..12
QVector<LoteEsperado> lotesEsperados(); // in report order
QVector<double> totaisEsperados();      // positions 1..12
QString totalRecebidosEsperado();

} // namespace r101test
