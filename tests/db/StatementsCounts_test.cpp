// The per-lot count query, branch by branch, run verbatim. Every expected
// value below is counted by hand from the rows the test writes.
#include "StatementsFixture.h"

#include "reports/r101/R101Sql.h"

using namespace Qt::StringLiterals;

namespace {

struct CountCase {
    QString sigla;
    QString tipoGrupo;
    double condenacao;
    double naoApreendidas;
    bool hasRow;
    double qtde;
};

void PrintTo(const CountCase& c, std::ostream* out)
{
    *out << c.tipoGrupo.toStdString() << '/' << c.sigla.toStdString() << '/' << c.condenacao << '/' << c.naoApreendidas;
}

} // namespace

class CountsTest : public StatementsTest {
protected:
    void expectCounts(int lot, std::initializer_list<CountCase> cases)
    {
        for (const CountCase& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c));
            bool hasRow = false;
            EXPECT_EQ(total(lot, c.sigla, c.tipoGrupo, c.condenacao, c.naoApreendidas, &hasRow), c.qtde);
            EXPECT_EQ(hasRow, c.hasRow);
        }
    }

    static constexpr int lot = 1;
    static constexpr int otherLot = 2;

    void SetUp() override
    {
        addLot(lot, UE, 1);
        addLot(otherLot, UE, 2);
    }
};

TEST_F(CountsTest, ControlPointCountsDistinctSidesThatLostTheLotsHabilitacao)
{
    const int a1 = addCarcass({.lot = lot});
    addHistory(a1, u"A"_s, u"P2"_s, UE, MI);
    addHistory(a1, u"A"_s, u"P2"_s, UE, MI);  // same side again: once
    addHistory(a1, u"B"_s, u"P2"_s, UE, CHN); // the other side: 0.5 more
    addHistory(a1, u"A"_s, u"P5"_s, UE, MI);  // the same side counts at another point too
    const int a2 = addCarcass({.lot = lot});
    addHistory(a2, u"A"_s, u"P2"_s, CHN, MI); // had already lost the lot's habilitação
    const int a3 = addCarcass({.lot = lot});
    addHistory(a3, u"A"_s, u"P2"_s, UE, UE); // kept it
    const int a4 = addCarcass({.lot = lot});
    addHistory(a4, u"B"_s, u"P5"_s, UE, MI);
    const int a5 = addCarcass({.lot = lot});
    addHistory(a5, u"A"_s, u"XX"_s, UE, MI); // not a point of the view
    addHistory(a5, u"A"_s, u"PH"_s, UE, MI);
    const int other = addCarcass({.lot = otherLot});
    addHistory(other, u"A"_s, u"P2"_s, UE, MI);
    openSession();

    expectCounts(lot, {
                          {u"P2"_s, u"M"_s, 0, 0, true, 1.0},
                          {u"P5"_s, u"M"_s, 0, 0, true, 1.0},
                          {u"PH"_s, u"M"_s, 0, 0, true, 0.5},
                          {u"P1"_s, u"M"_s, 0, 0, false, 0},
                          {u"XX"_s, u"M"_s, 0, 0, false, 0},
                          // Asked in the other group, a control point finds nothing.
                          {u"P2"_s, u"P"_s, 0, 0, false, 0},
                      });
    expectCounts(otherLot, {{u"P2"_s, u"M"_s, 0, 0, true, 0.5}});
}

TEST_F(CountsTest, CondemnationColumnsFollowGraxariaAndTheDifTest)
{
    // "Condenações": GRAXARIA 1, CONDENACAO not looked at.
    const int c1 = addCarcass({.lot = lot, .typ = G1C1, .typB = G1C1});
    addHistory(c1, u"A"_s, u"DIF"_s, UE, MI, 1); // one DIF row qualifies the whole carcass: 1.0
    const int c2 = addCarcass({.lot = lot, .typ = G1C0, .typB = Normal});
    addHistory(c2, u"B"_s, u"DIF"_s, UE, MI, 1); // first side only: 0.5
    const int c3 = addCarcass({.lot = lot, .typ = G1C1, .typB = G1C1});
    addHistory(c3, u"A"_s, u"DIF"_s, UE, MI, 2); // reason differs from the typification's
    const int c4 = addCarcass({.lot = lot, .typ = G1C1, .typB = G1C1});
    addHistory(c4, u"A"_s, u"DIF"_s, UE, UE, 1); // kept the lot's habilitação at DIF
    const int c5 = addCarcass({.lot = lot, .typ = G1C1, .typB = G1C1});
    addHistory(c5, u"A"_s, u"DIF"_s, UE, MI, 1);
    addHistory(c5, u"A"_s, u"P2"_s, UE, CHN, 1); // lost it before DIF: never a condemnation
    const int c6 = addCarcass({.lot = lot, .typ = G1C1, .typB = G1C1});
    addHistory(c6, u"A"_s, u"DIF"_s, UE, MI, 1);
    addHistory(c6, u"B"_s, u"P5"_s, UE, CHN, 1); // after DIF: no matter
    addHistory(c6, u"A"_s, u"P3"_s, CHN, UE, 1); // before DIF but back on the lot's: no matter
    const int c7 = addCarcass({.lot = lot, .typ = G1C1, .typB = G1C1, .company = 2});
    addHistory(c7, u"A"_s, u"DIF"_s, UE, MI, 1); // no PARAMETROS row: second side only, 0.5

    // "Não Apreendidas": GRAXARIA 0 with CONDENACAO 1.
    const int n1 = addCarcass({.lot = lot, .typ = G0C1, .typB = G0C0});
    addHistory(n1, u"A"_s, u"DIF"_s, UE, MI, 2); // 0.5
    const int n2 = addCarcass({.lot = lot, .typ = G0C1, .typB = G0C1});
    addHistory(n2, u"B"_s, u"DIF"_s, UE, MI, 2); // 1.0
    const int n3 = addCarcass({.lot = lot});
    addHistory(n3, u"A"_s, u"DIF"_s, UE, MI, QVariant()); // normal carcass, no reason: 0

    // The DIF point's own column: GRAXARIA 2 or 3 with CONDENACAO 1.
    const int s1 = addCarcass({.lot = lot, .typ = G2C1, .typB = G3C1});
    addHistory(s1, u"A"_s, u"DIF"_s, UE, MI, 3); // 1.0
    const int s2 = addCarcass({.lot = lot, .typ = G3C0, .typB = G2C1});
    addHistory(s2, u"A"_s, u"DIF"_s, UE, MI, 3); // 0.5
    const int s3 = addCarcass({.lot = lot, .typ = G2C1, .typB = G2C1});
    addHistory(s3, u"A"_s, u"P5"_s, UE, MI, 3); // no DIF row: 0

    const int other = addCarcass({.lot = otherLot, .typ = G1C1, .typB = G2C1});
    addHistory(other, u"A"_s, u"DIF"_s, UE, MI, 1);
    openSession();

    expectCounts(lot, {
                          {u"DIF"_s, u"M"_s, 1, 0, true, 3.0},
                          {u"DIF"_s, u"M"_s, 0, 1, true, 1.5},
                          {u"DIF"_s, u"M"_s, 0, 0, true, 1.5},
                          // Control points in the same lot, for contrast.
                          {u"P2"_s, u"M"_s, 0, 0, true, 0.5},
                          {u"P5"_s, u"M"_s, 0, 0, true, 1.0},
                      });
    expectCounts(otherLot, {
                               {u"DIF"_s, u"M"_s, 1, 0, true, 0.5},
                               {u"DIF"_s, u"M"_s, 0, 1, false, 0},
                               {u"DIF"_s, u"M"_s, 0, 0, false, 0},
                           });
}

TEST_F(CountsTest, HabilitacaoCountsEachSideByItsChamberOrTheLots)
{
    addCarcass({.lot = lot});                              // UE, UE
    addCarcass({.lot = lot, .camara = CHN});               // CHN, UE
    addCarcass({.lot = lot, .camaraB = MI});               // UE, MI
    addCarcass({.lot = lot, .camara = MI, .camaraB = MI}); // MI, MI
    addCarcass({.lot = otherLot, .camara = HK});
    openSession();

    expectCounts(lot, {
                          {u"UE"_s, u"P"_s, 0, 0, true, 2.0},
                          {u"CHN"_s, u"P"_s, 0, 0, true, 0.5},
                          {u"MI"_s, u"P"_s, 0, 0, true, 1.5},
                          {u"TOTAL"_s, u"P"_s, 0, 0, true, 4.0},
                          {u"HK"_s, u"P"_s, 0, 0, false, 0},
                          // The habilitação branches answer only the "P" group.
                          {u"UE"_s, u"M"_s, 0, 0, false, 0},
                      });
    expectCounts(otherLot, {
                               {u"HK"_s, u"P"_s, 0, 0, true, 0.5},
                               {u"UE"_s, u"P"_s, 0, 0, true, 0.5},
                               {u"TOTAL"_s, u"P"_s, 0, 0, true, 1.0},
                           });
}

TEST_F(CountsTest, HabilitacaoOnlyOnSecondSidesHasNoColumnButCountsUnderTotal)
{
    addCarcass({.lot = lot});
    addCarcass({.lot = lot, .camara = CHN});
    addCarcass({.lot = lot, .camaraB = MI});
    openSession();

    EXPECT_EQ(habilitacaoColumns(), QStringList({u"UE"_s, u"CHN"_s, u"TOTAL"_s}));
    expectCounts(lot, {
                          {u"TOTAL"_s, u"P"_s, 0, 0, true, 3.0},
                          {u"MI"_s, u"P"_s, 0, 0, true, 0.5},
                      });
}

TEST_F(CountsTest, LotWithoutRecordsHasNoCounts)
{
    const int carcass = addCarcass({.lot = otherLot, .typ = G1C1, .typB = G1C1, .camara = MI});
    addHistory(carcass, u"A"_s, u"DIF"_s, UE, MI, 1);
    addHistory(carcass, u"A"_s, u"P2"_s, UE, MI, 1);
    openSession();

    expectCounts(lot, {
                          {u"P2"_s, u"M"_s, 0, 0, false, 0},
                          {u"DIF"_s, u"M"_s, 1, 0, false, 0},
                          {u"DIF"_s, u"M"_s, 0, 1, false, 0},
                          {u"DIF"_s, u"M"_s, 0, 0, false, 0},
                          {u"MI"_s, u"P"_s, 0, 0, false, 0},
                          {u"TOTAL"_s, u"P"_s, 0, 0, false, 0},
                      });
}
