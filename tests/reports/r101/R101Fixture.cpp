#include "R101Fixture.h"

#include "db/SuiteSchema.h"

#include <QDateTime>

// The worked day on line 10 (destinations: 1 UE, 2 CHN, 3 MI, 4 HL), counted
// by hand. Columns: 1 P1, 2 P2, 3 P3, 4 DIF (typification GRAXARIA 2/3),
// 5 "Não Apreendidas" (GRAXARIA 0), 6 "Condenações" (GRAXARIA 1), 7 P5, 8 P6,
// 9 UE, 10 CHN, 11 MI (habilitações met through PROCEDENCIA_CAMARA or the
// lot's destination), 12 TOTAL. Every side counts 0.5.
//
// Lot 101 "01" (UE), pens 3 + 2:
//   R1 normal, no chamber: P1 side A twice (counted once) and P5 side A
//      -> P1 0.5, P5 0.5; UE 1.0
//   R2 side A GRAXARIA 1, chamber A = CHN; DIF row, reason 11, no earlier loss
//      -> Condenações 0.5 (one PARAMETROS row); CHN 0.5, UE 0.5
//   R3 both sides GRAXARIA 2; DIF row reason 13; a P2 row keeping UE (no loss)
//      -> DIF 1.0; side A UE 0.5, side B HL (no column of its own, only TOTAL)
//   R4 both sides GRAXARIA 0 condemned, chambers MI; DIF row reason 12, but
//      side B lost UE at P1 (ORDEM 1 < DIF) -> no condemnation; P1 0.5; MI 1.0
//   R5 both sides GRAXARIA 0 condemned; DIF row reason 12 -> Não Apreendidas 1.0; UE 1.0
//   TOTAL 5.0 (ten sides, all with a sigla)
// Lot 102 "02" (CHN), pen 4:
//   R6 normal: P2 side A and side B lost CHN -> P2 1.0; a P3 row whose previous
//      habilitação is not the lot's and a P6 row keeping CHN count nothing; CHN 1.0
//   R7 both sides GRAXARIA 1, chambers UE; DIF row reason 11 -> Condenações 1.0; UE 1.0
//   TOTAL 2.0
// Lot 103 "12" (sequence 123, MI), pen 7: R8 two P3 rows on side A -> P3 0.5; MI 1.0; TOTAL 1.0
// Lot 104 "31" (MI), no pens, no carcasses: all 0, received empty.
// Lot 105 is the next day; lot 201 belongs to line 20 (company 2).
namespace r101test {

namespace {
QVariant noValue()
{
    return QVariant();
}
} // namespace

R101Fixture::R101Fixture(test::FixtureDb& database) : db(database)
{
}

void R101Fixture::base()
{
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 1},
                          {"RAZAO_SOCIAL", "Frigorífico Modelo Ltda"},
                          {"SIF", "1234"},
                          {"CIDADE", "Campo Grande"},
                          {"UF", "MS"}});
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 2},
                          {"RAZAO_SOCIAL", "Frigorífico Norte S.A."},
                          {"SIF", "5678"},
                          {"CIDADE", "Marabá"},
                          {"UF", "PA"}});
    db.insert("PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"DATA_EMISSAO_RELATORIO", 0}});
    db.insert("PARAMETROS", {{"CODIGO_EMPRESA", 2}, {"DATA_EMISSAO_RELATORIO", 1}});
    db.grant(1);
    db.grant(2);

    db.insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 10},
                                 {"CODIGO_EMPRESA", 1},
                                 {"DESCRICAO", "Linha Bovinos"},
                                 {"ATIVA", 1},
                                 {"TIPO_PROCESSO", "M"}});
    db.insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 20},
                                 {"CODIGO_EMPRESA", 2},
                                 {"DESCRICAO", "Abate Norte"},
                                 {"ATIVA", 1},
                                 {"TIPO_PROCESSO", "M"},
                                 {"SIF", "999"},
                                 {"LOCAL_PRODUCAO", "Unidade Sul"}});
    db.insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 30},
                                 {"CODIGO_EMPRESA", 1},
                                 {"DESCRICAO", "Linha Antiga"},
                                 {"ATIVA", 0},
                                 {"TIPO_PROCESSO", "M"}});
    db.insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 40},
                                 {"CODIGO_EMPRESA", 1},
                                 {"DESCRICAO", "Desossa"},
                                 {"ATIVA", 1},
                                 {"TIPO_PROCESSO", "D"}});

    db.insert("DESTINO_ABATE",
              {{"ID_DESTINO_ABATE", 1}, {"SIGLA", "UE"}, {"DESCRICAO", "União Europeia"}, {"PRIORIDADE", 1}});
    db.insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 2}, {"SIGLA", "CHN"}, {"DESCRICAO", "China"}, {"PRIORIDADE", 2}});
    db.insert("DESTINO_ABATE",
              {{"ID_DESTINO_ABATE", 3}, {"SIGLA", "MI"}, {"DESCRICAO", "Mercado Interno"}, {"PRIORIDADE", 3}});
    db.insert("DESTINO_ABATE",
              {{"ID_DESTINO_ABATE", 4}, {"SIGLA", "HL"}, {"DESCRICAO", "Cota Hilton"}, {"PRIORIDADE", 4}});

    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "PH"}, {"DESCRICAO", "Pré Higienização"}, {"ORDEM", 0}});
    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "P1"}, {"DESCRICAO", "Recepção"}, {"ORDEM", 1}});
    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "P2"}, {"DESCRICAO", "Linha de Inspeção"}, {"ORDEM", 2}});
    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "P3"}, {"DESCRICAO", "Miúdos"}, {"ORDEM", 3}});
    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "DIF"}, {"DESCRICAO", "Inspeção Final"}, {"ORDEM", 4}});
    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "P5"}, {"DESCRICAO", "Câmara Fria"}, {"ORDEM", 5}});
    db.insert("PONTO_CONTROLE",
              {{"PONTO_CONTROLE", "P6"}, {"DESCRICAO", "Expedição de Carcaças Resfriadas"}, {"ORDEM", 6}});

    db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 11}, {"DESCRICAO", "Graxaria"}});
    db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 12}, {"DESCRICAO", "Não apreendida"}});
    db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 13}, {"DESCRICAO", "Sequestro"}});
    db.insert("TIPIFICACAO_GADO",
              {{"ID_TIPIFICACAO_GADO", 1}, {"DESCRICAO", "Normal"}, {"GRAXARIA", 0}, {"CONDENACAO", 0}});
    db.insert("TIPIFICACAO_GADO", {{"ID_TIPIFICACAO_GADO", 2},
                                   {"DESCRICAO", "Graxaria"},
                                   {"GRAXARIA", 1},
                                   {"CONDENACAO", 1},
                                   {"MOTIVO_DESCLASSIFICACAO", 11}});
    db.insert("TIPIFICACAO_GADO", {{"ID_TIPIFICACAO_GADO", 3},
                                   {"DESCRICAO", "Condenada"},
                                   {"GRAXARIA", 0},
                                   {"CONDENACAO", 1},
                                   {"MOTIVO_DESCLASSIFICACAO", 12}});
    db.insert("TIPIFICACAO_GADO", {{"ID_TIPIFICACAO_GADO", 4},
                                   {"DESCRICAO", "Sequestro"},
                                   {"GRAXARIA", 2},
                                   {"CONDENACAO", 1},
                                   {"MOTIVO_DESCLASSIFICACAO", 13}});

    db.insert("ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"ID_LINHA_PRODUCAO", 10}});
    db.insert("ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 2}, {"CODIGO_EMPRESA", 2}, {"ID_LINHA_PRODUCAO", 20}});
}

void R101Fixture::lot(int id, int oc, int destination, const QDate& date, int sequence)
{
    db.insert("LOTE_ABATE", {{"ID_LOTE_ABATE", id},
                             {"ID_ORDEM_COMPRA_GADO", oc},
                             {"ID_DESTINO_ABATE", destination},
                             {"DATA", date},
                             {"SEQUENCIA", sequence}});
}

void R101Fixture::record(int id, int lotId, int tip, int tipB, QVariant chamber, QVariant chamberB, const QDate& date)
{
    const int lotsCompany = lotId >= 200 && lotId < 300 ? 2 : 1;
    db.insert("REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", id},
                                 {"ID_LOTE_ABATE", lotId},
                                 {"CODIGO_EMPRESA", lotsCompany},
                                 {"DATA_ABATE", date},
                                 {"SEQUENCIA_ABATE", slaughterSequence(id)},
                                 {"ID_TIPIFICACAO", tip},
                                 {"ID_TIPIFICACAO_B", tipB},
                                 {"PROCEDENCIA_CAMARA", chamber},
                                 {"PROCEDENCIA_CAMARA_B", chamberB}});
}

void R101Fixture::history(int recordId, const char* side, const char* point, int before, int after, QVariant reason,
                          QVariant dateTime)
{
    db.insert("HISTORICO_ANOMALIA", {{"ID_HISTORICO_ANOMALIA", nextHistory_++},
                                     {"ID_REGISTRO_ABATE", recordId},
                                     {"BANDA", side},
                                     {"PONTO_CONTROLE", point},
                                     {"ID_HABILITACAO_ANTERIOR", before},
                                     {"ID_HABILITACAO_ATUAL", after},
                                     {"MOTIVO_DESCLASSIFICACAO", reason},
                                     {"DATA_HORA", dateTime}});
}

void R101Fixture::workedDay()
{
    const QDate d = day();
    lot(101, 1, 1, d, 1);
    lot(102, 1, 2, d, 2);
    lot(103, 1, 3, d, 123);
    lot(104, 1, 3, d, 31);
    lot(105, 1, 1, d.addDays(1), 1);
    lot(201, 2, 3, d, 5);
    int curral = 1;
    for (auto [lotId, head] : {std::pair{101, 3}, {101, 2}, {102, 4}, {103, 7}, {105, 9}, {201, 3}})
        db.insert("LOTE_ABATE_CURRAL", {{"ID_LOTE_ABATE_CURRAL", curral++},
                                        {"ID_LOTE_ABATE", lotId},
                                        {"CURRAL", QString("C%1").arg(curral)},
                                        {"QUANTIDADE", head}});

    record(1, 101, 1, 1, noValue(), noValue());
    history(1, "A", "P1", 1, 2);
    history(1, "A", "P1", 1, 3);
    history(1, "A", "P5", 1, 3);
    record(2, 101, 2, 1, 2, noValue());
    history(2, "A", "DIF", 1, 2, 11);
    record(3, 101, 4, 4, noValue(), 4);
    history(3, "A", "DIF", 1, 3, 13);
    history(3, "B", "P2", 1, 1);
    record(4, 101, 3, 3, 3, 3);
    history(4, "A", "DIF", 1, 2, 12);
    history(4, "B", "P1", 1, 3);
    record(5, 101, 3, 3, noValue(), noValue());
    history(5, "B", "DIF", 1, 3, 12);

    record(6, 102, 1, 1, noValue(), noValue());
    history(6, "A", "P2", 2, 1);
    history(6, "B", "P2", 2, 3);
    history(6, "A", "P3", 1, 3);
    history(6, "A", "P6", 2, 2);
    record(7, 102, 2, 2, 1, 1);
    history(7, "A", "DIF", 2, 1, 11);

    record(8, 103, 1, 1, noValue(), noValue());
    history(8, "A", "P3", 3, 1);
    history(8, "A", "P3", 3, 2);

    record(10, 105, 1, 1, 2, 2, d.addDays(1));
    history(10, "A", "P1", 1, 2);

    record(9, 201, 1, 1, noValue(), noValue());
    history(9, "A", "P5", 3, 1);
}

// The hard day, line 10 (the sides tests check these by hand):
// Lot 301 "01" (UE), pen 6:
//   R31 side A normal, side B GRAXARIA 0 condemned; DIF row on B, reason 12
//      -> Não Apreendidas 0.5, through the second side's typification only
//   R32 side A normal, side B GRAXARIA 1; DIF row on A, reason 11
//      -> Condenações 0.5 (side B)
//   R33 side A GRAXARIA 2, side B normal; DIF row reason 13 -> the DIF
//      column 0.5 per PARAMETROS row of company 1
//   R34 slaughtered the next day, chamber B = HL: UE 0.5, TOTAL 1.0; HL gets
//      no column (the header reads the day's records only)
//   R35 both sides GRAXARIA 1; DIF rows reason 11 at 10:00 (-> CHN) and
//      09:00 (-> MI) -> Condenações 1.0 (0.5 more per extra PARAMETROS row),
//      listed with the 09:00 row
//   R36 normal; two P2 rows of side A (-> MI at 08:10, -> CHN at 08:00)
//      -> P2 0.5, listed with the 08:00 row
//   UE 5.5, TOTAL 6.0
// Lot 302 "02" (CHN), no pens, no records: all 0.
void R101Fixture::hardCases()
{
    const QDate d = hardDay();
    lot(301, 1, 1, d, 1);
    lot(302, 1, 2, d, 2);
    db.insert("LOTE_ABATE_CURRAL",
              {{"ID_LOTE_ABATE_CURRAL", 301}, {"ID_LOTE_ABATE", 301}, {"CURRAL", "C31"}, {"QUANTIDADE", 6}});
    const auto at = [&d](int hour, int minute) { return QDateTime(d, QTime(hour, minute)); };

    record(31, 301, 1, 3, noValue(), noValue(), d);
    history(31, "B", "DIF", 1, 3, 12, at(9, 30));
    record(32, 301, 1, 2, noValue(), noValue(), d);
    history(32, "A", "DIF", 1, 3, 11, at(9, 40));
    record(33, 301, 4, 1, noValue(), noValue(), d);
    history(33, "A", "DIF", 1, 3, 13, at(9, 50));
    record(34, 301, 1, 1, noValue(), 4, d.addDays(1));
    record(35, 301, 2, 2, noValue(), noValue(), d);
    history(35, "A", "DIF", 1, 2, 11, at(10, 0));
    history(35, "B", "DIF", 1, 3, 11, at(9, 0));
    record(36, 301, 1, 1, noValue(), noValue(), d);
    history(36, "A", "P2", 1, 3, noValue(), at(8, 10));
    history(36, "A", "P2", 1, 2, noValue(), at(8, 0));
}

void R101Fixture::repeatedParameters()
{
    db.exec("DROP TABLE PARAMETROS");
    db.exec("CREATE TABLE PARAMETROS (CODIGO_EMPRESA INTEGER, DATA_EMISSAO_RELATORIO INTEGER)");
    db.exec("INSERT INTO PARAMETROS VALUES (1, 0), (1, 0), (2, 1)");
}

void R101Fixture::simpleLots(int line, const QDate& date, int count, int firstId)
{
    const int oc = line == otherCompanysLine ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        lot(firstId + i, oc, 1, date, i + 1);
        record(firstId + i, firstId + i, 1, 1, noValue(), noValue(), date);
    }
}

void R101Fixture::extraHabilitacoes(int line, const QDate& date, const QDate& lotDate, int count)
{
    const int oc = line == otherCompanysLine ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        const int i = extras_++;
        const int destination = 50 + i;
        db.insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", destination},
                                    {"SIGLA", QString("H%1").arg(i + 10)},
                                    {"DESCRICAO", QString("Habilitação %1").arg(i + 10)},
                                    {"PRIORIDADE", 10 + i}});
        lot(500 + i, oc, destination, lotDate, 60 + i);
        record(500 + i, 500 + i, 1, 1, noValue(), noValue(), date);
    }
}

QStringList expectedCaptions()
{
    return {"Recepção",
            "Linha de Inspeção",
            "Miúdos",
            "Inspeção Final",
            "Não Apreendidas",
            "Condenações",
            "Câmara Fria",
            "Expedição de Carcaça",
            "UE",
            "CHN",
            "MI",
            "TOTAL"};
}

QVector<ExpectedLot> expectedLots()
{
    return {
        {"01", "UE", "5", {1.0, 0, 0, 1.0, 1.0, 0.5, 0.5, 0, 3.0, 0.5, 1.0, 5.0}},
        {"02", "CHN", "4", {0, 1.0, 0, 0, 0, 1.0, 0, 0, 1.0, 1.0, 0, 2.0}},
        {"12", "MI", "7", {0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0, 1.0, 1.0}},
        {"31", "MI", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
}

QVector<double> expectedTotals()
{
    return {1.0, 1.0, 0.5, 1.0, 1.0, 1.5, 0.5, 0, 4.0, 1.5, 2.0, 8.0};
}

QString expectedReceivedTotal()
{
    return QStringLiteral("16");
}

} // namespace r101test
