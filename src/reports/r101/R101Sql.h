#pragma once

#include <QStringList>

// Statement texts of report R101, line by line, exactly as the server gets them.
namespace r101::sql {

// Q_LinhaProducao: active lines of type M the user may see, current company first.
QStringList linhaProducao();
// Q_Relatorio: one row per lot of the line and date; parameters :DATA_ABATE, :ID_LINHA_PRODUCAO.
QStringList relatorio();
// Whether the company of the chosen line prints the emission date; parameter :codigo_empresa.
QStringList parametrosEmissao();
// Q_SiglasCabecalho: the count columns; parameters :DATA_ABATE, :ID_LINHA_PRODUCAO.
QStringList siglasCabecalho();
// Q_Totais: one lot's count for one column; parameters :ID_LOTE_ABATE, :SIGLA, :TIPO_GRUPO, :CONDENACAO, :NAO_APREENDIDAS.
QStringList totais();
// The kinds of header row the count statement tells apart by its parameters;
// each kind is answered by its own branches of totais().
enum class CountKind {
    ControlPoint,   // TIPO_GRUPO "M", a control point other than DIF
    Condenacoes,    // "M", DIF, CONDENACAO 1: typification GRAXARIA 1
    NaoApreendidas, // "M", DIF, NAO_APREENDIDAS 1: GRAXARIA 0, condemned
    Sequestro,      // "M", DIF, neither: GRAXARIA 2 or 3, condemned
    Habilitacao,    // "P", a habilitação sigla or TOTAL
};
// The carcass sides behind one count of totais() for a header row of `kind`:
// that kind's branches of totais() with their own tables, joins, conditions
// and parameters, one row of 0.5 per side where the count adds 0.5.
// Columns: ID_REGISTRO_ABATE, SEQUENCIA_ABATE, BANDA, PONTO_CONTROLE,
// HABILITACAO_ANTERIOR and HABILITACAO_ATUAL (siglas), MOTIVO,
// DESCRICAO_MOTIVO, DATA_HORA (of the anomaly, when the kind has one), QTDE.
QStringList totaisSides(CountKind kind);
// The nine branches of totais(), each from its FROM line to its last
// condition, in the order of the text.
QList<QStringList> totaisBranches();
// qLegendaHabilitacao: the habilitacoes of the day and line; parameters :DATA_ABATE, :ID_LINHA_PRODUCAO.
QStringList legendaHabilitacao();

} // namespace r101::sql
