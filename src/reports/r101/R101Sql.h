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
// qLegendaHabilitacao: the habilitacoes of the day and line; parameters :DATA_ABATE, :ID_LINHA_PRODUCAO.
QStringList legendaHabilitacao();

} // namespace r101::sql
