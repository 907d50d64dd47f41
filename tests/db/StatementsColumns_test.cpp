// The column list and the legend of habilitações, run verbatim.
#include "StatementsFixture.h"

#include "reports/r101/R101Sql.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QStringList headerFields = {u"CABECALHO"_s, u"SIGLA"_s, u"TIPO_GRUPO"_s, u"CONDENACAO"_s, u"NAO_APREENDIDAS"_s};

QStringList header(const QString& caption, const QString& sigla, const QString& group = u"P"_s, int condenacao = 0,
                   int naoApreendidas = 0)
{
    return {caption, sigla, group, QString::number(condenacao), QString::number(naoApreendidas)};
}

} // namespace

TEST_F(StatementsTest, SiglasCabecalhoListsReasonsThenHabilitacoesOfTheDay)
{
    addLot(1, UE, 1);
    addCarcass({.lot = 1});
    addCarcass({.lot = 1, .camara = CHN});
    addCarcass({.lot = 1, .camaraB = MI});                          // second side only: no column
    addCarcass({.lot = 1, .camara = MI, .date = day().addDays(1)}); // the record's own date counts
    addLot(2, HK, 2);                                               // no priority: 99
    addCarcass({.lot = 2});
    addLine(11, 1, u"Abate 2"_s, {}, {});
    addOrder(110, 1, 11);
    addLot(3, MI, 1, day(), 110);
    addCarcass({.lot = 3, .camara = MI});
    openSession();

    auto cabecalho = openForDay(r101::sql::siglasCabecalho());
    const QList<QStringList> got = rows(*cabecalho, headerFields);
    ASSERT_EQ(got.size(), 12);
    EXPECT_EQ(got[0], header(u"Linhas de Inspeção O"_s, u"P1"_s, u"M"_s)); // cut to 20 characters
    EXPECT_EQ(got[1], header(u"Toalete"_s, u"P2"_s, u"M"_s));
    EXPECT_EQ(got[2], header(u"Serra de Carcaça"_s, u"P3"_s, u"M"_s));
    // Priority 4 ties: the two rows with CONDENACAO 0 in either order, then "Condenações".
    EXPECT_EQ(QSet<QStringList>({got[3], got[4]}),
              QSet<QStringList>({header(u"Inspeção Final"_s, u"DIF"_s, u"M"_s),
                                 header(u"Não Apreendidas"_s, u"DIF"_s, u"M"_s, 0, 1)}));
    EXPECT_EQ(got[5], header(u"Condenações"_s, u"DIF"_s, u"M"_s, 1, 0));
    EXPECT_EQ(got[6], header(u"Câmara Fria"_s, u"P5"_s, u"M"_s));
    EXPECT_EQ(got[7], header(u"Desossa"_s, u"P6"_s, u"M"_s));
    EXPECT_EQ(got[8], header(u"HK"_s, u"HK"_s));
    EXPECT_EQ(got[9], header(u"UE"_s, u"UE"_s));
    EXPECT_EQ(got[10], header(u"CHN"_s, u"CHN"_s));
    EXPECT_EQ(got[11], header(u"TOTAL"_s, u"TOTAL"_s));

    for (cabecalho->first(); !cabecalho->eof(); cabecalho->next()) {
        EXPECT_EQ(cabecalho->fieldByName(u"QTDE_PROCEDENCIA"_s).asFloat(), 4);
        EXPECT_EQ(cabecalho->fieldByName(u"QTDE_MOTIVO"_s).asFloat(), 8);
    }
}

TEST_F(StatementsTest, SiglasCabecalhoWithoutRecordsStillHasReasonsAndTotal)
{
    openSession();
    auto cabecalho = openForDay(r101::sql::siglasCabecalho());
    const QList<QStringList> got = rows(*cabecalho, {u"SIGLA"_s, u"TIPO_GRUPO"_s});
    ASSERT_EQ(got.size(), 9);
    EXPECT_EQ(got.last(), QStringList({u"TOTAL"_s, u"P"_s}));
    for (const QStringList& row : got)
        EXPECT_NE(row[0], u"PH"_s);
}

TEST_F(StatementsTest, SiglasCabecalhoCutDropsTheLastHabilitacoesTotalFirst)
{
    // 8 reason rows + 15 habilitações + "TOTAL" = 24 rows: the last two go.
    addLot(1, UE, 1);
    for (int i = 1; i <= 15; ++i) {
        const int id = 100 + i;
        addDestination(id, u"D%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"Destino %1"_s.arg(i), 10 + i);
        addCarcass({.lot = 1, .camara = id});
    }
    openSession();

    auto cabecalho = openForDay(r101::sql::siglasCabecalho());
    const QList<QStringList> got = rows(*cabecalho, {u"SIGLA"_s, u"TIPO_GRUPO"_s});
    ASSERT_EQ(got.size(), 22);
    EXPECT_EQ(got[8], QStringList({u"D01"_s, u"P"_s}));
    EXPECT_EQ(got.last(), QStringList({u"D14"_s, u"P"_s}));
    cabecalho->first();
    EXPECT_EQ(cabecalho->fieldByName(u"QTDE_PROCEDENCIA"_s).asFloat(), 14);
    EXPECT_EQ(cabecalho->fieldByName(u"QTDE_MOTIVO"_s).asFloat(), 8);
}

TEST_F(StatementsTest, SiglasCabecalhoCutComesBeforeTheFinalOrder)
{
    // 22 control points besides "PH": the union lists them before the two
    // condemnation rows, so the cut keeps only control points although the
    // condemnation rows would sort among the first.
    for (int ordem = 10; ordem < 26; ++ordem)
        addControlPoint(u"X%1"_s.arg(ordem), u"Ponto %1"_s.arg(ordem), ordem);
    addLot(1, UE, 1);
    addCarcass({.lot = 1});
    openSession();

    auto cabecalho = openForDay(r101::sql::siglasCabecalho());
    ASSERT_EQ(cabecalho->recordCount(), 22);
    for (cabecalho->first(); !cabecalho->eof(); cabecalho->next()) {
        EXPECT_EQ(cabecalho->fieldByName(u"TIPO_GRUPO"_s).asString(), u"M"_s);
        EXPECT_EQ(cabecalho->fieldByName(u"CONDENACAO"_s).asFloat(), 0);
        EXPECT_EQ(cabecalho->fieldByName(u"NAO_APREENDIDAS"_s).asFloat(), 0);
        // Counted over the rows the cut leaves.
        EXPECT_EQ(cabecalho->fieldByName(u"QTDE_PROCEDENCIA"_s).asFloat(), 0);
        EXPECT_EQ(cabecalho->fieldByName(u"QTDE_MOTIVO"_s).asFloat(), 22);
    }
}

TEST_F(StatementsTest, SiglasCabecalhoPriorityFallsBackToTheLotsDestination)
{
    // HK names no priority: as the chamber of a CHN lot it takes CHN's (99 + 2),
    // after UE (99 + 1); MI as a chamber keeps its own (99 + 9).
    addLot(1, CHN, 1);
    addCarcass({.lot = 1, .camara = HK});
    addCarcass({.lot = 1, .camara = MI});
    addLot(2, UE, 2);
    addCarcass({.lot = 2});
    openSession();

    EXPECT_EQ(habilitacaoColumns(), QStringList({u"UE"_s, u"HK"_s, u"MI"_s, u"TOTAL"_s}));
}

TEST_F(StatementsTest, LegendaListsTheHabilitacoesOfTheDayByPriority)
{
    addLot(1, UE, 1);
    addCarcass({.lot = 1});
    addCarcass({.lot = 1, .camara = CHN});
    addCarcass({.lot = 1, .camaraB = MI});                          // second sides are not looked at
    addCarcass({.lot = 1, .camara = MI, .date = day().addDays(1)}); // another day
    addLot(2, HK, 2);                                               // missing priority reads 0
    addCarcass({.lot = 2});
    addLine(11, 1, u"Abate 2"_s, {}, {});
    addOrder(110, 1, 11);
    addLot(3, UE, 1, day(), 110);
    addCarcass({.lot = 3, .camara = MI}); // another line
    openSession();

    auto legenda = openForDay(r101::sql::legendaHabilitacao());
    const QList<QStringList> expected = {
        {u"HK"_s, u"Hong Kong"_s, u"0"_s}, {u"UE"_s, u"União Europeia"_s, u"1"_s}, {u"CHN"_s, u"China"_s, u"2"_s}};
    EXPECT_EQ(rows(*legenda, {u"SIGLA"_s, u"DESCRICAO"_s, u"PRIORIDADE"_s}), expected);
}

TEST_F(StatementsTest, LegendaOfOneDestinationWithoutChambersHasOneRow)
{
    addLot(1, CHN, 1);
    addLot(2, CHN, 2);
    for (int i = 0; i < 3; ++i) {
        addCarcass({.lot = 1});
        addCarcass({.lot = 2});
    }
    openSession();

    auto legenda = openForDay(r101::sql::legendaHabilitacao());
    const QList<QStringList> expected = {{u"CHN"_s, u"China"_s, u"2"_s}};
    EXPECT_EQ(rows(*legenda, {u"SIGLA"_s, u"DESCRICAO"_s, u"PRIORIDADE"_s}), expected);
}
