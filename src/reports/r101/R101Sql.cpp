/*
 * Holds the Oracle statements of R101 as lists of SQL lines, and builds from the count statement a
 * second one that lists the carcass sides behind a single count. Most functions return fixed text
 * with named parameters, and nothing here runs a query. The built statement takes another path:
 * countBranches cuts a count text laid out like totais into its UNION ALL branches and checks
 * their kinds and order, then totaisSides puts new select lists around the bodies of the kind
 * asked for. Count and listing thus share their tables and conditions. The cutting compares whole
 * lines, so line breaks and spacing in totais matter as much as its SQL.
 */
#include "reports/r101/R101Sql.h"

#include <QRegularExpression>
#include <iterator>
#include <optional>
#include <stdexcept>

// The statements keep one line of SQL per line, as the database tests list them.
// clang-format off

namespace r101::sql {

// Active production lines of process type 'M' in the companies that PERMISSAO_EMPRESA grants to
// the session. It takes no parameters, because the current company comes from a database function.
QStringList linhaProducao()
{
    // CAMPO_ORDEM is 1 for lines of the company that Get_Empresa returns and 2 for the others, so
    // the user's own company heads the list and descriptions sort within each of the two groups.
    return {
        QStringLiteral("select /*PRG#8428*/ *"),
        QStringLiteral("from("),
        QStringLiteral("select l.id_linha_producao,"),
        QStringLiteral("l.codigo_empresa,"),
        QStringLiteral("l.descricao descricao,"),
        QStringLiteral("decode(l.codigo_empresa, KALDO.PKG_KALDO.Get_Empresa, 1, 2) campo_ordem"),
        QStringLiteral("from kaldo_pcp.linha_producao l,"),
        QStringLiteral("kaldo_fis.empresa e"),
        QStringLiteral("where l.codigo_empresa = e.codigo_empresa"),
        QStringLiteral("AND l.Ativa=1"),
        QStringLiteral("AND KALDO.PERMISSAO_EMPRESA( e.codigo_empresa) = 1"),
        QStringLiteral("AND l.tipo_processo = 'M'"),
        QStringLiteral(")order by campo_ordem, descricao")
    };
}

// One row per lot for a production line and slaughter date, with the quantity received. The 38
// zero columns, COLUNA1 to COLUNA19 and TOTAL1 to TOTAL19, only give the result its full set of
// fields; no count is made here, since those come from totais, lot by lot, through the
// ID_LOTE_ABATE this statement returns.
QStringList relatorio()
{
    // The received quantity is a scalar subquery over the lot's pens, so a lot without pen rows
    // still appears, with a NULL total. LOTE is padded text: sequence 7 becomes '07', which keeps
    // the text sort in number order up to 99. The SIF caption uses the line's own number and place
    // only when both are filled, otherwise the company's number with the line's place, or with
    // city and state if that is NULL too. :DATA_ABATE occurs twice, once echoed as a column and
    // once as the filter.
    return {
        QStringLiteral("SELECT TMP.SIF,"),
        QStringLiteral("TMP.LOTE,"),
        QStringLiteral("TMP.DESTINO,"),
        QStringLiteral("TMP.ID_LINHA_PRODUCAO,"),
        QStringLiteral("TMP.P_DATA_ABATE,"),
        QStringLiteral("TMP.LINHA_PRODUCAO,"),
        QStringLiteral("TMP.USUARIO ,"),
        QStringLiteral("TMP.ID_LOTE_ABATE ,"),
        QStringLiteral("SUM(TMP.QUANTIDADE) TOTAL_RECEBIDO   ,"),
        QStringLiteral("0 COLUNA1 ,"),
        QStringLiteral("0 COLUNA2 ,"),
        QStringLiteral("0 COLUNA3 ,"),
        QStringLiteral("0 COLUNA4 ,"),
        QStringLiteral("0 COLUNA5 ,"),
        QStringLiteral("0 COLUNA6 ,"),
        QStringLiteral("0 COLUNA7 ,"),
        QStringLiteral("0 COLUNA8 ,"),
        QStringLiteral("0 COLUNA9 ,"),
        QStringLiteral("0 COLUNA10 ,"),
        QStringLiteral("0 COLUNA11 ,"),
        QStringLiteral("0 COLUNA12 ,"),
        QStringLiteral("0 COLUNA13 ,"),
        QStringLiteral("0 COLUNA14 ,"),
        QStringLiteral("0 COLUNA15 ,"),
        QStringLiteral("0 COLUNA16 ,"),
        QStringLiteral("0 COLUNA17 ,"),
        QStringLiteral("0 COLUNA18 ,"),
        QStringLiteral("0 COLUNA19 ,"),
        QStringLiteral("0 TOTAL1 ,"),
        QStringLiteral("0 TOTAL2 ,"),
        QStringLiteral("0 TOTAL3 ,"),
        QStringLiteral("0 TOTAL4 ,"),
        QStringLiteral("0 TOTAL5 ,"),
        QStringLiteral("0 TOTAL6 ,"),
        QStringLiteral("0 TOTAL7 ,"),
        QStringLiteral("0 TOTAL8 ,"),
        QStringLiteral("0 TOTAL9 ,"),
        QStringLiteral("0 TOTAL10 ,"),
        QStringLiteral("0 TOTAL11 ,"),
        QStringLiteral("0 TOTAL12 ,"),
        QStringLiteral("0 TOTAL13 ,"),
        QStringLiteral("0 TOTAL14 ,"),
        QStringLiteral("0 TOTAL15 ,"),
        QStringLiteral("0 TOTAL16 ,"),
        QStringLiteral("0 TOTAL17 ,"),
        QStringLiteral("0 TOTAL18 ,"),
        QStringLiteral("0 TOTAL19"),
        QStringLiteral("FROM("),
        QStringLiteral("SELECT 'Serviço de Inspeção Federal - '||CASE WHEN (NOT (LP.SIF IS NULL)) AND (NOT (LP.LOCAL_PRODUCAO IS NULL)) THEN"),
        QStringLiteral("LP.SIF||' - '||LP.LOCAL_PRODUCAO"),
        QStringLiteral("ELSE (E.SIF||' - '|| NVL(LP.LOCAL_PRODUCAO,(E.CIDADE||'-'||E.UF))) END SIF,"),
        QStringLiteral("LPAD(L.sequencia, 2,'0' ) LOTE ,"),
        QStringLiteral("DA.SIGLA  DESTINO,"),
        QStringLiteral("LP.ID_LINHA_PRODUCAO,"),
        QStringLiteral(":DATA_ABATE P_DATA_ABATE,"),
        QStringLiteral("LP.ID_LINHA_PRODUCAO||' - '||LP.DESCRICAO LINHA_PRODUCAO,"),
        QStringLiteral("TRIM(USER) USUARIO ,"),
        QStringLiteral("L.ID_LOTE_ABATE ,"),
        QStringLiteral("(SELECT SUM(LC.QUANTIDADE)"),
        QStringLiteral("FROM KALDO_PEC.LOTE_ABATE_CURRAL LC"),
        QStringLiteral("WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE ) QUANTIDADE"),
        QStringLiteral("FROM KALDO_PCP.LINHA_PRODUCAO LP,"),
        QStringLiteral("KALDO_FIS.EMPRESA E,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE DA,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L,"),
        QStringLiteral("KALDO_PEC.ORDEM_COMPRA_GADO OC"),
        QStringLiteral("WHERE OC.CODIGO_EMPRESA          = LP.CODIGO_EMPRESA"),
        QStringLiteral("AND DA.ID_DESTINO_ABATE        = L.ID_DESTINO_ABATE"),
        QStringLiteral("AND L.ID_ORDEM_COMPRA_GADO     = OC.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("AND OC.ID_LINHA_PRODUCAO       = LP.ID_LINHA_PRODUCAO"),
        QStringLiteral("AND LP.ID_LINHA_PRODUCAO       = :ID_LINHA_PRODUCAO"),
        QStringLiteral("AND E.CODIGO_EMPRESA           = OC.CODIGO_EMPRESA"),
        QStringLiteral("AND L.DATA                     = :DATA_ABATE"),
        QStringLiteral(") TMP"),
        QStringLiteral("GROUP BY TMP.SIF,"),
        QStringLiteral("TMP.LOTE,"),
        QStringLiteral("TMP.DESTINO,"),
        QStringLiteral("TMP.ID_LINHA_PRODUCAO,"),
        QStringLiteral("TMP.P_DATA_ABATE,"),
        QStringLiteral("TMP.LINHA_PRODUCAO,"),
        QStringLiteral("TMP.USUARIO ,"),
        QStringLiteral("TMP.ID_LOTE_ABATE"),
        QStringLiteral("ORDER BY TMP.LOTE")
    };
}

// Reads the report issue date kept in the parameters of one company; the result is empty when the
// company has no parameter row.
QStringList parametrosEmissao()
{
    return {
        QStringLiteral("select data_emissao_relatorio"),
        QStringLiteral("  from kaldo_pec.parametros"),
        QStringLiteral("  where codigo_empresa = :codigo_empresa")
    };
}

// The count columns to show for a line and date: control points and the DIF columns as group 'M',
// then the habilitações found in the day's records and their TOTAL as group 'P'. Each row's SIGLA,
// TIPO_GRUPO, CONDENACAO and NAO_APREENDIDAS bear the names of the parameters that totais tests,
// so one row describes one count. The two flags are needed because several columns may share the
// sigla 'DIF'.
QStringList siglasCabecalho()
{
    // Group 'M' sorts before 'P'. Habilitações get 99 plus their priority and TOTAL gets 9999, so
    // TOTAL closes the list while priorities stay below 9900. At priority 4 the CONDENACAO key
    // puts 'Não Apreendidas' (0) before 'Condenações' (1). Oracle applies the ROWNUM test before
    // the analytic sums and the final sort, so both quantities cover only the rows kept, 22 at
    // most: with 5 'M' rows and 3 'P' rows, each row carries QTDE_MOTIVO 5 and QTDE_PROCEDENCIA 3.
    return {
        QStringLiteral("SELECT SUBSTR(TMP.cabecalho ,1,20)  cabecalho ,"),
        QStringLiteral("TMP.sigla sigla  ,"),
        QStringLiteral("TMP.TIPO_GRUPO ,"),
        QStringLiteral("TMP.CONDENACAO ,"),
        QStringLiteral("TMP.NAO_APREENDIDAS ,"),
        QStringLiteral("SUM(DECODE(TIPO_GRUPO , 'P', 1,0 )) OVER() QTDE_PROCEDENCIA ,"),
        QStringLiteral("SUM(DECODE(TIPO_GRUPO , 'P', 0,1 )) OVER() QTDE_MOTIVO"),
        QStringLiteral("FROM("),
        QStringLiteral("SELECT VPD.DESCRICAO CABECALHO,"),
        QStringLiteral("VPD.PONTO_CONTROLE SIGLA,"),
        QStringLiteral("'M' TIPO_GRUPO,"),
        QStringLiteral("(VPD.ORDEM) PRIORIDADE ,"),
        QStringLiteral("0 CONDENACAO ,"),
        QStringLiteral("0 NAO_APREENDIDAS"),
        QStringLiteral("FROM KALDO_PEC.V_DESCRICAO_PONTO_CONTROLE VPD"),
        QStringLiteral("WHERE VPD.PONTO_CONTROLE <> 'PH'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'Condenações' CABECALHO,"),
        QStringLiteral("'DIF' SIGLA,"),
        QStringLiteral("'M' TIPO_GRUPO,"),
        QStringLiteral("4 PRIORIDADE ,"),
        QStringLiteral("1 CONDENACAO   ,"),
        QStringLiteral("0 NAO_APREENDIDAS"),
        QStringLiteral("FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'Não Apreendidas' CABECALHO,"),
        QStringLiteral("'DIF' SIGLA,"),
        QStringLiteral("'M' TIPO_GRUPO,"),
        QStringLiteral("4 PRIORIDADE ,"),
        QStringLiteral("0 CONDENACAO ,"),
        QStringLiteral("1 NAO_APREENDIDAS"),
        QStringLiteral("FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT t.cabecalho ,"),
        QStringLiteral("t.sigla ,"),
        QStringLiteral("t.tipo_grupo ,"),
        QStringLiteral("t.prioridade ,"),
        QStringLiteral("0 CONDENACAO ,"),
        QStringLiteral("0 NAO_APREENDIDAS"),
        QStringLiteral("FROM("),
        QStringLiteral("SELECT tmp2.*"),
        QStringLiteral("FROM("),
        QStringLiteral("SELECT DISTINCT nvl(d.sigla, d2.sigla ) cabecalho ,"),
        QStringLiteral("nvl(d.sigla, d2.sigla ) sigla ,"),
        QStringLiteral("'P' TIPO_GRUPO ,"),
        QStringLiteral("99 + nvl(nvl(d.prioridade,d2.prioridade ),0)  prioridade"),
        QStringLiteral("FROM kaldo_pec.registro_abate r ,"),
        QStringLiteral("kaldo_pec.lote_abate l ,"),
        QStringLiteral("kaldo_pec.ordem_compra_gado oc ,"),
        QStringLiteral("kaldo_pec.destino_abate d  ,"),
        QStringLiteral("kaldo_pec.destino_abate d2"),
        QStringLiteral("WHERE l.id_lote_abate         = r.id_lote_abate"),
        QStringLiteral("AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado"),
        QStringLiteral("AND d.id_destino_abate(+)   = r.procedencia_camara"),
        QStringLiteral("AND r.data_abate            = :DATA_ABATE"),
        QStringLiteral("AND oc.id_linha_producao    = :ID_LINHA_PRODUCAO"),
        QStringLiteral("and d2.id_destino_abate     = l.id_destino_abate"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'TOTAL' cabecalho ,"),
        QStringLiteral("'TOTAL' sigla ,"),
        QStringLiteral("'P' TIPO_GRUPO ,"),
        QStringLiteral("9999 prioridade"),
        QStringLiteral("FROM dual"),
        QStringLiteral(") tmp2"),
        QStringLiteral("ORDER BY tmp2.prioridade"),
        QStringLiteral(") T"),
        QStringLiteral(") TMP"),
        QStringLiteral("where rownum <= 22"),
        QStringLiteral("ORDER BY TIPO_GRUPO , prioridade, TMP.CONDENACAO")
    };
}

// One count for one lot and one column. Each carcass side adds 0.5, so three sides give 1.5. The
// branches are joined by UNION ALL and switch themselves on or off by testing the parameters
// against constants; UNION would merge the equal 0.5 rows and lose sides. Because of the outer
// GROUP BY, a lot with nothing to count returns no row at all, not a row with 0.
QStringList totais()
{
    // Group 'M' with sigla 'DIF' goes to the graxaria branches for CONDENACAO 1, to the NE
    // branches for NAO_APREENDIDAS 1 and to the sequestro branches when both are 0; other siglas
    // use the control point branch, and group 'P' the last two. A condemnation counts only if no
    // control point of lower ORDEM had already changed the lot's destination. For 'P', the sigla
    // 'TOTAL' makes DECODE compare the sigla with itself, so it accepts each side that has one.
    // countBranches relies on the order and the line layout of these branches.
    return {
        QStringLiteral("select sum(qtde) qtde"),
        QStringLiteral(",tipo_grupo"),
        QStringLiteral("from ("),
        QStringLiteral("SELECT TMP.*"),
        QStringLiteral("FROM("),
        QStringLiteral("select sum(0.5) qtde"),
        QStringLiteral(",TIPO_GRUPO"),
        QStringLiteral("from ("),
        QStringLiteral("SELECT distinct h.id_registro_abate||h.banda id ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.HISTORICO_ANOMALIA H ,"),
        QStringLiteral("KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L,"),
        QStringLiteral("KALDO_PEC.V_DESCRICAO_PONTO_CONTROLE PP"),
        QStringLiteral("WHERE R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE"),
        QStringLiteral("AND R.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral("AND PP.ponto_controle = h.PONTO_CONTROLE"),
        QStringLiteral("AND L.ID_DESTINO_ABATE <> H.ID_HABILITACAO_ATUAL"),
        QStringLiteral("AND R.ID_LOTE_ABATE           = :ID_LOTE_ABATE"),
        QStringLiteral("AND H.PONTO_CONTROLE          = :SIGLA"),
        QStringLiteral("AND :SIGLA <> 'DIF'"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral("and h.id_habilitacao_anterior = l.id_destino_abate"),
        QStringLiteral(")group by TIPO_GRUPO"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("/*CONDENACAO GRAXARIA*/"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.TIPIFICACAO_GADO TF ,"),
        QStringLiteral("KALDO_PEC.PARAMETROS P"),
        QStringLiteral("WHERE R.ID_LOTE_ABATE   = L.ID_LOTE_ABATE"),
        QStringLiteral("AND P.CODIGO_EMPRESA  = R.CODIGO_EMPRESA"),
        QStringLiteral("AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_TIPIFICACAO  = TF.ID_TIPIFICACAO_GADO"),
        QStringLiteral("AND TF.GRAXARIA = 1"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 1"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral("and exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hh"),
        QStringLiteral(",kaldo_pec.registro_abate rr"),
        QStringLiteral(",kaldo_pec.lote_abate ll"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle pp"),
        QStringLiteral("where hh.id_registro_abate = rr.id_registro_abate"),
        QStringLiteral("AND PP.ponto_controle = hh.PONTO_CONTROLE"),
        QStringLiteral("and rr.id_lote_abate = ll.id_lote_abate"),
        QStringLiteral("and ((ll.id_destino_abate <> hh.id_habilitacao_atual) and (hh.ponto_controle = 'DIF'))"),
        QStringLiteral("and rr.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and hh.motivo_desclassificacao = tf.motivo_desclassificacao"),
        QStringLiteral("and not exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hhh"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle p"),
        QStringLiteral("where hhh.ponto_controle = p.PONTO_CONTROLE"),
        QStringLiteral("and hhh.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and ll.id_destino_abate <> hhh.id_habilitacao_atual"),
        QStringLiteral("and p.ORDEM <  pp.ORDEM))"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("/*CONDENACAO GRAXARIA*/"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.TIPIFICACAO_GADO TF"),
        QStringLiteral("WHERE R.ID_LOTE_ABATE   = L.ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_TIPIFICACAO_B  = TF.ID_TIPIFICACAO_GADO"),
        QStringLiteral("AND TF.GRAXARIA = 1"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 1"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral("and exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hh"),
        QStringLiteral(",kaldo_pec.registro_abate rr"),
        QStringLiteral(",kaldo_pec.lote_abate ll"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle pp"),
        QStringLiteral("where hh.id_registro_abate = rr.id_registro_abate"),
        QStringLiteral("AND PP.ponto_controle = hh.PONTO_CONTROLE"),
        QStringLiteral("and rr.id_lote_abate = ll.id_lote_abate"),
        QStringLiteral("and ((ll.id_destino_abate <> hh.id_habilitacao_atual) and (hh.ponto_controle = 'DIF'))"),
        QStringLiteral("and rr.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and hh.motivo_desclassificacao = tf.motivo_desclassificacao"),
        QStringLiteral("and not exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hhh"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle p"),
        QStringLiteral("where hhh.ponto_controle = p.PONTO_CONTROLE"),
        QStringLiteral("and hhh.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and ll.id_destino_abate <> hhh.id_habilitacao_atual"),
        QStringLiteral("and p.ORDEM <  pp.ORDEM))"),
        QStringLiteral("AND :SIGLA = 'DIF'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("/*CONDENACAO NE*/"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.TIPIFICACAO_GADO TF ,"),
        QStringLiteral("KALDO_PEC.PARAMETROS P"),
        QStringLiteral("WHERE R.ID_LOTE_ABATE   = L.ID_LOTE_ABATE"),
        QStringLiteral("AND P.CODIGO_EMPRESA  = R.CODIGO_EMPRESA"),
        QStringLiteral("AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_TIPIFICACAO  = TF.ID_TIPIFICACAO_GADO"),
        QStringLiteral("AND TF.GRAXARIA = 0"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 1"),
        QStringLiteral("AND TF.CONDENACAO = 1"),
        QStringLiteral("and exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hh"),
        QStringLiteral(",kaldo_pec.registro_abate rr"),
        QStringLiteral(",kaldo_pec.lote_abate ll"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle pp"),
        QStringLiteral("where hh.id_registro_abate = rr.id_registro_abate"),
        QStringLiteral("AND PP.ponto_controle = hh.PONTO_CONTROLE"),
        QStringLiteral("and rr.id_lote_abate = ll.id_lote_abate"),
        QStringLiteral("and ((ll.id_destino_abate <> hh.id_habilitacao_atual) and (hh.ponto_controle = 'DIF'))"),
        QStringLiteral("and rr.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and hh.motivo_desclassificacao = tf.motivo_desclassificacao"),
        QStringLiteral("and not exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hhh"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle p"),
        QStringLiteral("where hhh.ponto_controle = p.PONTO_CONTROLE"),
        QStringLiteral("and hhh.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and ll.id_destino_abate <> hhh.id_habilitacao_atual"),
        QStringLiteral("and p.ORDEM <  pp.ORDEM))"),
        QStringLiteral("AND :SIGLA = 'DIF'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("/*CONDENACAO NE*/"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.TIPIFICACAO_GADO TF"),
        QStringLiteral("WHERE R.ID_LOTE_ABATE   = L.ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_TIPIFICACAO_B  = TF.ID_TIPIFICACAO_GADO"),
        QStringLiteral("AND TF.GRAXARIA = 0"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 1"),
        QStringLiteral("AND TF.CONDENACAO = 1"),
        QStringLiteral("and exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hh"),
        QStringLiteral(",kaldo_pec.registro_abate rr"),
        QStringLiteral(",kaldo_pec.lote_abate ll"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle pp"),
        QStringLiteral("where hh.id_registro_abate = rr.id_registro_abate"),
        QStringLiteral("AND PP.ponto_controle = hh.PONTO_CONTROLE"),
        QStringLiteral("and rr.id_lote_abate = ll.id_lote_abate"),
        QStringLiteral("and ((ll.id_destino_abate <> hh.id_habilitacao_atual) and (hh.ponto_controle = 'DIF'))"),
        QStringLiteral("and rr.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and hh.motivo_desclassificacao = tf.motivo_desclassificacao"),
        QStringLiteral("and not exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hhh"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle p"),
        QStringLiteral("where hhh.ponto_controle = p.PONTO_CONTROLE"),
        QStringLiteral("and hhh.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and ll.id_destino_abate <> hhh.id_habilitacao_atual"),
        QStringLiteral("and p.ORDEM <  pp.ORDEM))"),
        QStringLiteral("AND :SIGLA = 'DIF'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("/*CONDENACAO SEQUESTRO*/"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.TIPIFICACAO_GADO TF ,"),
        QStringLiteral("KALDO_PEC.PARAMETROS P"),
        QStringLiteral("WHERE R.ID_LOTE_ABATE   = L.ID_LOTE_ABATE"),
        QStringLiteral("AND P.CODIGO_EMPRESA  = R.CODIGO_EMPRESA"),
        QStringLiteral("AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_TIPIFICACAO  = TF.ID_TIPIFICACAO_GADO"),
        QStringLiteral("AND TF.GRAXARIA IN (2,3)"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral("AND TF.CONDENACAO = 1"),
        QStringLiteral("AND :SIGLA = 'DIF'"),
        QStringLiteral("and exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hh"),
        QStringLiteral(",kaldo_pec.registro_abate rr"),
        QStringLiteral(",kaldo_pec.lote_abate ll"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle pp"),
        QStringLiteral("where hh.id_registro_abate = rr.id_registro_abate"),
        QStringLiteral("AND PP.ponto_controle = hh.PONTO_CONTROLE"),
        QStringLiteral("and rr.id_lote_abate = ll.id_lote_abate"),
        QStringLiteral("and ((ll.id_destino_abate <> hh.id_habilitacao_atual) and (hh.ponto_controle = 'DIF'))"),
        QStringLiteral("and rr.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and hh.motivo_desclassificacao = tf.motivo_desclassificacao"),
        QStringLiteral("and not exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hhh"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle p"),
        QStringLiteral("where hhh.ponto_controle = p.PONTO_CONTROLE"),
        QStringLiteral("and hhh.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and ll.id_destino_abate <> hhh.id_habilitacao_atual"),
        QStringLiteral("and p.ORDEM <  pp.ORDEM))"),
        QStringLiteral("AND :SIGLA = 'DIF'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("/*CONDENACAO SEQUESTRO*/"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'M' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.TIPIFICACAO_GADO TF"),
        QStringLiteral("WHERE R.ID_LOTE_ABATE   = L.ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE"),
        QStringLiteral("AND R.ID_TIPIFICACAO_B  = TF.ID_TIPIFICACAO_GADO"),
        QStringLiteral("AND TF.GRAXARIA in (2,3)"),
        QStringLiteral("AND :TIPO_GRUPO = 'M'"),
        QStringLiteral("AND :CONDENACAO = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral("AND TF.CONDENACAO = 1"),
        QStringLiteral("and exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hh"),
        QStringLiteral(",kaldo_pec.registro_abate rr"),
        QStringLiteral(",kaldo_pec.lote_abate ll"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle pp"),
        QStringLiteral("where hh.id_registro_abate = rr.id_registro_abate"),
        QStringLiteral("AND PP.ponto_controle = hh.PONTO_CONTROLE"),
        QStringLiteral("and rr.id_lote_abate = ll.id_lote_abate"),
        QStringLiteral("and ((ll.id_destino_abate<> hh.id_habilitacao_atual) and (hh.ponto_controle = 'DIF'))"),
        QStringLiteral("and rr.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and hh.motivo_desclassificacao = tf.motivo_desclassificacao"),
        QStringLiteral("and not exists (select 1"),
        QStringLiteral("from kaldo_pec.historico_anomalia hhh"),
        QStringLiteral(",kaldo_pec.v_descricao_ponto_controle p"),
        QStringLiteral("where hhh.ponto_controle = p.PONTO_CONTROLE"),
        QStringLiteral("and hhh.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("and ll.id_destino_abate <> hhh.id_habilitacao_atual"),
        QStringLiteral("and p.ORDEM <  pp.ORDEM))"),
        QStringLiteral("AND :SIGLA = 'DIF'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'P' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R ,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE D ,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE D2"),
        QStringLiteral("WHERE D.ID_DESTINO_ABATE (+)       = R.PROCEDENCIA_CAMARA"),
        QStringLiteral("AND R.ID_LOTE_ABATE           = L.ID_LOTE_ABATE"),
        QStringLiteral("AND L.ID_DESTINO_ABATE        = D2.ID_DESTINO_ABATE"),
        QStringLiteral("AND R.ID_LOTE_ABATE           = :ID_LOTE_ABATE"),
        QStringLiteral("AND NVL(D.SIGLA, D2.SIGLA)                   = decode(:SIGLA , 'TOTAL' ,NVL(D.SIGLA, D2.SIGLA) , :SIGLA )"),
        QStringLiteral("AND :TIPO_GRUPO               = 'P'"),
        QStringLiteral("AND :CONDENACAO               = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral("union all"),
        QStringLiteral("SELECT 0.5 QTDE ,"),
        QStringLiteral("'P' TIPO_GRUPO"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE R ,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE D ,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE L ,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE D2"),
        QStringLiteral("WHERE D.ID_DESTINO_ABATE (+)       = R.PROCEDENCIA_CAMARA_B"),
        QStringLiteral("AND R.ID_LOTE_ABATE           = L.ID_LOTE_ABATE"),
        QStringLiteral("AND L.ID_DESTINO_ABATE        = D2.ID_DESTINO_ABATE"),
        QStringLiteral("AND R.ID_LOTE_ABATE           = :ID_LOTE_ABATE"),
        QStringLiteral("AND NVL(D.SIGLA, D2.SIGLA)                   = decode(:SIGLA , 'TOTAL' ,NVL(D.SIGLA, D2.SIGLA) , :SIGLA )"),
        QStringLiteral("AND :TIPO_GRUPO               = 'P'"),
        QStringLiteral("AND :CONDENACAO               = 0"),
        QStringLiteral("AND :NAO_APREENDIDAS          = 0"),
        QStringLiteral(") TMP"),
        QStringLiteral("WHERE TMP.TIPO_GRUPO =  :TIPO_GRUPO"),
        QStringLiteral("AND TMP.QTDE > 0"),
        QStringLiteral(") group by tipo_grupo")
    };
}

namespace {

// Ends the parsing with a std::logic_error, since a count text of unexpected form is a programming
// mistake and not a database failure. Being noreturn, it lets kindOf finish without a return value
// after its loops.
[[noreturn]] void shapeChanged(const QString& what)
{
    // The detail is placed in a fixed Portuguese sentence and converted to UTF-8, as
    // std::logic_error takes a std::string.
    throw std::logic_error(
        QStringLiteral("O texto da contagem do R101 mudou de forma: %1.").arg(what).toStdString());
}

// "AND :CONDENACAO = 1", "AND :SIGLA <> 'DIF'": a parameter against a constant.
std::optional<CountBranch::ParameterTest> parameterTest(const QString& line)
{
    // The pattern is anchored at both ends and wants the parameter on the left and a single
    // constant on the right. Lines such as "AND R.ID_LOTE_ABATE   = :ID_LOTE_ABATE" or the DECODE
    // over :SIGLA therefore do not match and remain plain SQL conditions. The expression is
    // static, so it is compiled once.
    static const QRegularExpression test(
        QStringLiteral(R"(^AND\s+:(\w+)\s*(=|<>)\s*(?:'([^']*)'|(-?\d+))$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = test.match(line);
    // No match is the normal case for most lines of a body, not an error.
    if (!match.hasMatch())
        return std::nullopt;
    CountBranch::ParameterTest result;
    // Names are kept in upper case because QVariantHash looks keys up by exact case; the hash
    // given to admits must use upper-case names as well.
    result.parameter = match.captured(1).toUpper();
    result.equal = match.captured(2) == QLatin1String("=");
    // Quoted constants stay text and bare numbers become double, and admits picks its comparison
    // by that type. hasCaptured tells a quoted constant from a number even when the quotes enclose
    // nothing, where looking at the captured text alone could not.
    result.value = match.hasCaptured(3) ? QVariant(match.captured(3)) : QVariant(match.captured(4).toDouble());
    return result;
}

// A branch's name: its comment, or the group its select line gives.
CountKind kindOf(const QStringList& head)
{
    // The names are compared with whole lines, so a changed space in one of these comments or in
    // "'M' TIPO_GRUPO" leaves the branch without a kind. Condemnation branches contain both their
    // comment and the 'M' line; the lines are walked in the outer loop, so the earlier one, the
    // comment, decides. Only the control point branch has no comment and falls to its 'M' line.
    static const QList<std::pair<QLatin1String, CountKind>> names{
        {QLatin1String("/*CONDENACAO GRAXARIA*/"), CountKind::Condenacoes},
        {QLatin1String("/*CONDENACAO NE*/"), CountKind::NaoApreendidas},
        {QLatin1String("/*CONDENACAO SEQUESTRO*/"), CountKind::Sequestro},
        {QLatin1String("'M' TIPO_GRUPO"), CountKind::ControlPoint},
        {QLatin1String("'P' TIPO_GRUPO"), CountKind::Habilitacao},
    };
    // The comment comes first, the group line after it.
    for (const QString& line : head)
        for (const auto& [name, kind] : names)
            if (line == name)
                return kind;
    // A new kind of branch in the count needs an entry in the table above, otherwise parsing stops
    // here with the head's lines in the message.
    shapeChanged(QStringLiteral("um ramo sem nome (%1)").arg(head.join(u' ')));
}

} // namespace

// Tells without the database whether a branch can add rows for a set of parameters, by evaluating
// its constant tests the way Oracle would. True does not mean that rows exist, since conditions on
// the tables are not looked at. For SIGLA 'DIF', TIPO_GRUPO 'M', CONDENACAO 0 and NAO_APREENDIDAS
// 0, the sequestro branches pass, while the control point branch fails on :SIGLA <> 'DIF'.
bool CountBranch::admits(const QVariantHash& parameters) const
{
    // The tests are joined by AND, so the first one that fails settles the answer. A branch with
    // no tests would be admitted for any parameters, which is why countBranches refuses such
    // branches.
    for (const ParameterTest& test : tests) {
        const QVariant value = parameters.value(test.parameter);
        // In Oracle a comparison with NULL is never true, neither = nor <>, and an empty string is
        // NULL. A missing, null or empty parameter must therefore fail the test before test.equal
        // is considered; otherwise an empty sigla would pass :SIGLA <> 'DIF'. The string check
        // stands apart because a QVariant holding an empty QString does not count as null.
        if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            return false;
        // The type of the constant decides, not that of the parameter: a flag given as the integer
        // 1 or as the text "1" equals the constant 1 alike. Text is compared with regard to case.
        const bool same = test.value.typeId() == QMetaType::Double
                              ? value.toDouble() == test.value.toDouble()
                              : value.toString() == test.value.toString();
        // One line covers both operators: for = the values must agree, for <> they must differ.
        // 'DIF' against :SIGLA <> 'DIF' gives same true and equal false, so the branch is refused.
        if (same != test.equal)
            return false;
    }
    return true;
}

// Cuts the count into a head and a body per branch, then derives kind, side and parameter tests
// from them. A body begins at the branch's first FROM and holds all its tables and conditions, so
// another select list can be set before it. Any departure from the expected form throws
// std::logic_error, so a caller never receives a partial or reordered list.
QList<CountBranch> countBranches(const QStringList& statement)
{
    // The branches lie between the wrapper's "FROM(" and ") TMP", joined by
    // UNION ALL; each one's own rows start at its first table. The first
    // branch's inner select ends with its group by, which is not a condition.
    const qsizetype begin = statement.indexOf(QStringLiteral("FROM(")) + 1;
    // Both markers are matched as whole lines and by case, so the lower-case "from (" lines of the
    // wrapper do not count. A missing "FROM(" makes begin 0 and a missing ") TMP" makes end -1;
    // the next test catches both.
    const qsizetype end = statement.indexOf(QStringLiteral(") TMP"));
    if (begin <= 0 || end < begin)
        shapeChanged(QStringLiteral("o invólucro dos ramos"));
    // Both lists start with one empty entry, because no UNION ALL precedes the first branch. They
    // grow together, so the same index always means the same branch.
    QList<QStringList> heads{QStringList()};
    QList<QStringList> bodies{QStringList()};
    for (const QString& line : statement.mid(begin, end - begin)) {
        // The comparison ignores case because the count joins its last two branches with a
        // lower-case "union all". Such a line is taken as a boundary wherever it stands, so a
        // branch must not contain a UNION ALL in a subquery of its own.
        if (line.compare(QLatin1String("UNION ALL"), Qt::CaseInsensitive) == 0) {
            heads.append(QStringList());
            // The new empty body also resets the state of the loop: until a FROM KALDO_PEC line
            // fills it, the following lines belong to the head.
            bodies.append(QStringList());
        } else if (!bodies.last().isEmpty() || line.startsWith(QLatin1String("FROM KALDO_PEC."), Qt::CaseInsensitive)) {
            // This line closes the inner "from (" that was opened in the first branch's head. The
            // head is not reused, so keeping the line would leave an unmatched parenthesis in the
            // body. Once a body has begun, all other lines go into it, including the FROM lines of
            // its EXISTS subqueries.
            if (line != QLatin1String(")group by TIPO_GRUPO"))
                bodies.last().append(line);
        } else {
            heads.last().append(line);
        }
    }

    // Second-side branches are known by a column of R ending in _B: R.ID_TIPIFICACAO_B and
    // R.PROCEDENCIA_CAMARA_B match, R.ID_TIPIFICACAO does not. The match is by case and needs the
    // alias R, so renaming the alias or writing it in lower case would turn a second side into a
    // first side, which the order check below then reports.
    static const QRegularExpression secondSideColumn(QStringLiteral(R"(\bR\.\w+_B\b)"));
    QList<CountBranch> branches;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        CountBranch branch;
        // kindOf throws when the head holds none of the known names, so no branch goes on without
        // a kind.
        branch.kind = kindOf(heads.at(i));
        branch.body = bodies.at(i);
        branch.secondSide = branch.body.join(u'\n').contains(secondSideColumn);
        for (const QString& line : branch.body)
            if (const std::optional<CountBranch::ParameterTest> test = parameterTest(line))
                branch.tests.append(*test);
        // A body stays empty when no line begins with FROM KALDO_PEC, and the tests stay empty
        // when the parameter lines are written in another form. Either would give unusable SQL or
        // a branch that admits everything. The message numbers branches from 1.
        if (branch.body.isEmpty() || branch.tests.isEmpty())
            shapeChanged(QStringLiteral("o ramo %1 sem tabelas ou sem testes dos parâmetros").arg(i + 1));
        branches.append(branch);
    }

    // The counting rules: the control point once, every other kind by side.
    const std::pair<CountKind, bool> expected[] = {
        {CountKind::ControlPoint, false},  {CountKind::Condenacoes, false},    {CountKind::Condenacoes, true},
        {CountKind::NaoApreendidas, false}, {CountKind::NaoApreendidas, true}, {CountKind::Sequestro, false},
        {CountKind::Sequestro, true},       {CountKind::Habilitacao, false},   {CountKind::Habilitacao, true},
    };
    // The number is checked first, so the loop that follows can index both lists without running
    // past the end of expected.
    if (branches.size() != qsizetype(std::size(expected)))
        shapeChanged(QStringLiteral("%1 ramos em vez de %2").arg(branches.size()).arg(std::size(expected)));
    // Position, kind and side must all agree. This gives totaisSides its guarantee that each kind
    // has exactly one first-side body and, except for the control point, exactly one second-side
    // body. A branch added to the count needs its entry in expected at the same position.
    for (qsizetype i = 0; i < branches.size(); ++i)
        if (branches.at(i).kind != expected[i].first || branches.at(i).secondSide != expected[i].second)
            shapeChanged(QStringLiteral("o ramo %1 fora da ordem dos tipos e lados").arg(i + 1));
    return branches;
}

namespace {

// A select column that looks up the sigla of a destination id. As a scalar subquery it yields NULL
// for an unknown or NULL id, where a plain join would drop the side from the list. The alias is
// passed with its trailing comma when more columns follow.
QString siglaOf(const QString& idDestino, const QString& alias)
{
    // The two-argument form of arg fills both places in one pass, so a percent sign within an
    // argument is not taken for a place marker.
    return QStringLiteral("(SELECT D.SIGLA FROM KALDO_PEC.DESTINO_ABATE D WHERE D.ID_DESTINO_ABATE = %1) %2")
        .arg(idDestino, alias);
}

// Control point: one row per distinct record and side the count adds once;
// the side's first qualifying history row tells when and why.
QStringList controlPointSides(const QStringList& branch)
{
    // The partition uses the same expression, h.id_registro_abate||h.banda, that the count makes
    // distinct. Two history rows for side A of one record get the numbers 1 and 2, and only the
    // first is kept, so the side is listed once with 0.5 just as it is counted once. Reason and
    // habilitação come after the date in the ORDER BY to settle rows with equal times.
    QStringList sql{
        QStringLiteral("SELECT X.ID_REGISTRO_ABATE ,"),
        QStringLiteral("X.SEQUENCIA_ABATE ,"),
        QStringLiteral("X.BANDA ,"),
        QStringLiteral("X.PONTO_CONTROLE ,"),
        siglaOf(QStringLiteral("X.ID_HABILITACAO_ANTERIOR"), QStringLiteral("HABILITACAO_ANTERIOR ,")),
        siglaOf(QStringLiteral("X.ID_HABILITACAO_ATUAL"), QStringLiteral("HABILITACAO_ATUAL ,")),
        QStringLiteral("X.MOTIVO ,"),
        QStringLiteral("X.DATA_HORA ,"),
        QStringLiteral("0.5 QTDE ,"),
        QStringLiteral("X.TIPO_GRUPO"),
        QStringLiteral("FROM("),
        QStringLiteral("SELECT R.ID_REGISTRO_ABATE ,"),
        QStringLiteral("R.SEQUENCIA_ABATE ,"),
        QStringLiteral("H.BANDA ,"),
        QStringLiteral("H.PONTO_CONTROLE ,"),
        QStringLiteral("H.ID_HABILITACAO_ANTERIOR ,"),
        QStringLiteral("H.ID_HABILITACAO_ATUAL ,"),
        QStringLiteral("H.MOTIVO_DESCLASSIFICACAO MOTIVO ,"),
        QStringLiteral("H.DATA_HORA ,"),
        QStringLiteral("'M' TIPO_GRUPO ,"),
        QStringLiteral("ROW_NUMBER() OVER (PARTITION BY h.id_registro_abate||h.banda"),
        QStringLiteral("ORDER BY H.DATA_HORA, H.ID_HABILITACAO_ATUAL, H.MOTIVO_DESCLASSIFICACAO) PRIMEIRA"),
    };
    // The body begins with its own FROM and must define the aliases R and H that the select list
    // above uses.
    sql << branch;
    // The row number can only be filtered one level further out, since Oracle does not allow an
    // analytic function in the WHERE of the select that computes it.
    sql << QStringLiteral(") X") << QStringLiteral("WHERE X.PRIMEIRA = 1");
    return sql;
}

// Condemnations: every row the branches add, first side and second side; the
// record's first DIF row that passes the DIF test for the typification's
// reason tells the habilitação it went to and when.
QStringList condemnedSides(const QStringList& first, const QStringList& second)
{
    // Select list for one side, to be followed directly by a branch body, which has to supply the
    // aliases R, L and TF. The side letter is a constant because these branches tell the sides
    // apart by the column they join, not by a stored value. The lot's destination stands as the
    // habilitação before the condemnation.
    const auto side = [](const QString& banda) {
        return QStringList{
            QStringLiteral("SELECT R.ID_REGISTRO_ABATE ,"),
            QStringLiteral("R.SEQUENCIA_ABATE ,"),
            QStringLiteral("'%1' BANDA ,").arg(banda),
            QStringLiteral("L.ID_DESTINO_ABATE ,"),
            QStringLiteral("TF.MOTIVO_DESCLASSIFICACAO MOTIVO ,"),
            QStringLiteral("0.5 QTDE ,"),
            QStringLiteral("'M' TIPO_GRUPO"),
        };
    };
    QStringList sql{
        QStringLiteral("SELECT C.ID_REGISTRO_ABATE ,"),
        QStringLiteral("C.SEQUENCIA_ABATE ,"),
        QStringLiteral("C.BANDA ,"),
        QStringLiteral("'DIF' PONTO_CONTROLE ,"),
        siglaOf(QStringLiteral("C.ID_DESTINO_ABATE"), QStringLiteral("HABILITACAO_ANTERIOR ,")),
        siglaOf(QStringLiteral("F.ID_HABILITACAO_ATUAL"), QStringLiteral("HABILITACAO_ATUAL ,")),
        QStringLiteral("C.MOTIVO ,"),
        QStringLiteral("F.DATA_HORA ,"),
        QStringLiteral("C.QTDE ,"),
        QStringLiteral("C.TIPO_GRUPO"),
        QStringLiteral("FROM("),
    };
    // UNION ALL keeps every row of both sides, and a record condemned on both gives two rows of
    // 0.5, marked A and B. Both select lists come from the same lambda, so their columns agree in
    // number, order and type.
    sql << side(QStringLiteral("A")) << first << QStringLiteral("UNION ALL") << side(QStringLiteral("B")) << second;
    // F holds at most one history row per record and reason, the earliest, so joining it cannot
    // multiply the 0.5 rows: two DIF rows for the same reason still leave a single listed side.
    // The (+) marks keep a condemned side even when F has no row for it; its new habilitação and
    // time are then NULL. Both (+) are needed, as one without it would turn the outer join into an
    // inner one.
    sql << QStringList{
        QStringLiteral(") C ,"),
        QStringLiteral("(SELECT Y.*"),
        QStringLiteral("FROM(SELECT HH.ID_REGISTRO_ABATE ,"),
        QStringLiteral("HH.MOTIVO_DESCLASSIFICACAO ,"),
        QStringLiteral("HH.ID_HABILITACAO_ATUAL ,"),
        QStringLiteral("HH.DATA_HORA ,"),
        QStringLiteral("ROW_NUMBER() OVER (PARTITION BY HH.ID_REGISTRO_ABATE, HH.MOTIVO_DESCLASSIFICACAO"),
        QStringLiteral("ORDER BY HH.DATA_HORA, HH.ID_HABILITACAO_ATUAL) PRIMEIRA"),
        QStringLiteral("FROM KALDO_PEC.HISTORICO_ANOMALIA HH ,"),
        QStringLiteral("KALDO_PEC.REGISTRO_ABATE RR ,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE LL ,"),
        QStringLiteral("KALDO_PEC.V_DESCRICAO_PONTO_CONTROLE PP"),
        QStringLiteral("WHERE HH.ID_REGISTRO_ABATE = RR.ID_REGISTRO_ABATE"),
        QStringLiteral("AND PP.PONTO_CONTROLE = HH.PONTO_CONTROLE"),
        QStringLiteral("AND RR.ID_LOTE_ABATE = LL.ID_LOTE_ABATE"),
        QStringLiteral("AND LL.ID_DESTINO_ABATE <> HH.ID_HABILITACAO_ATUAL"),
        QStringLiteral("AND HH.PONTO_CONTROLE = 'DIF'"),
        QStringLiteral("AND RR.ID_LOTE_ABATE = :ID_LOTE_ABATE"),
        QStringLiteral(") Y"),
        QStringLiteral("WHERE Y.PRIMEIRA = 1) F"),
        QStringLiteral("WHERE F.ID_REGISTRO_ABATE (+) = C.ID_REGISTRO_ABATE"),
        QStringLiteral("AND F.MOTIVO_DESCLASSIFICACAO (+) = C.MOTIVO"),
    };
    return sql;
}

// Habilitação: each side under the sigla of its chamber, or of the lot's destination.
QStringList habilitacaoSides(const QStringList& first, const QStringList& second)
{
    // The bodies must supply R, D and D2: D is the chamber's destination, outer joined, and D2 the
    // lot's. The NVL repeats the one in the count's condition, so a side is shown under the sigla
    // it was counted under. Control point, reason and time are NULL but stay in place, because
    // totaisSides reads the same columns from every kind.
    const auto side = [](const QString& banda) {
        return QStringList{
            QStringLiteral("SELECT R.ID_REGISTRO_ABATE ,"),
            QStringLiteral("R.SEQUENCIA_ABATE ,"),
            QStringLiteral("'%1' BANDA ,").arg(banda),
            QStringLiteral("NULL PONTO_CONTROLE ,"),
            QStringLiteral("D2.SIGLA HABILITACAO_ANTERIOR ,"),
            QStringLiteral("NVL(D.SIGLA, D2.SIGLA) HABILITACAO_ATUAL ,"),
            QStringLiteral("NULL MOTIVO ,"),
            QStringLiteral("NULL DATA_HORA ,"),
            QStringLiteral("0.5 QTDE ,"),
            QStringLiteral("'P' TIPO_GRUPO"),
        };
    };
    // The first body joins on PROCEDENCIA_CAMARA and the second on PROCEDENCIA_CAMARA_B, which is
    // what makes the constants A and B right; swapping the arguments would mislabel the sides
    // without any SQL error.
    return side(QStringLiteral("A")) + first + QStringList{QStringLiteral("UNION ALL")} + side(QStringLiteral("B"))
           + second;
}

} // namespace

// Builds the statement that lists the sides behind one count of the given kind. The bodies keep
// the conditions of the count, so it takes the same parameters, and the listed QTDE adds up to the
// count: 2.5 shows as five rows. Parameters that belong to another kind fail the tests in the
// bodies and give an empty list.
QStringList totaisSides(CountKind kind)
{
    // The count is cut again on each call, and a changed layout throws from here before any SQL is
    // put together.
    const QList<CountBranch> branches = countBranches();
    const auto side = [&branches, kind](bool second) {
        for (const CountBranch& branch : branches)
            if (branch.kind == kind && branch.secondSide == second)
                return branch.body;
        // Not reached for the combinations asked for below, since countBranches has checked that
        // they exist. The control point has no second-side branch, because its single branch
        // covers both sides through H.BANDA, so only side(false) is requested for it.
        return QStringList();
    };
    QStringList sides;
    // The three condemnation kinds share one builder, as their bodies offer the same aliases and
    // differ only in conditions. The switch has no default: a new CountKind without a case would
    // leave sides empty and the FROM( below without a select.
    switch (kind) {
    case CountKind::ControlPoint:
        sides = controlPointSides(side(false));
        break;
    case CountKind::Condenacoes:
    case CountKind::NaoApreendidas:
    case CountKind::Sequestro:
        sides = condemnedSides(side(false), side(true));
        break;
    case CountKind::Habilitacao:
        sides = habilitacaoSides(side(false), side(true));
        break;
    }
    // The count's own wrapper keeps the requested group's rows above 0.
    QStringList sql{
        QStringLiteral("SELECT S.ID_REGISTRO_ABATE ,"),
        QStringLiteral("S.SEQUENCIA_ABATE ,"),
        QStringLiteral("S.BANDA ,"),
        QStringLiteral("S.PONTO_CONTROLE ,"),
        QStringLiteral("S.HABILITACAO_ANTERIOR ,"),
        QStringLiteral("S.HABILITACAO_ATUAL ,"),
        QStringLiteral("S.MOTIVO ,"),
        QStringLiteral("(SELECT M.DESCRICAO FROM KALDO_PEC.MOTIVO_DESCLASSIFICACAO M"),
        QStringLiteral("WHERE M.ID_MOTIVO_DESCLASSIFICACAO = S.MOTIVO) DESCRICAO_MOTIVO ,"),
        QStringLiteral("S.DATA_HORA ,"),
        QStringLiteral("S.QTDE"),
        QStringLiteral("FROM("),
    };
    // Whatever the kind, the inner select must deliver all the columns named above and TIPO_GRUPO
    // for the filter. The reason's description is looked up only here, by a scalar subquery, so
    // sides without a reason stay in the list with a NULL description.
    sql << sides;
    // Sorting by sequence, then record, then side keeps the two sides of a carcass next to each
    // other, A before B.
    sql << QStringLiteral(") S") << QStringLiteral("WHERE S.TIPO_GRUPO = :TIPO_GRUPO") << QStringLiteral("AND S.QTDE > 0")
        << QStringLiteral("ORDER BY S.SEQUENCIA_ABATE, S.ID_REGISTRO_ABATE, S.BANDA");
    return sql;
}

// The lot's sequence as stored, by lot id, in contrast to LOTE in relatorio, which is text padded
// to two characters.
QStringList sequenciaLote()
{
    return {
        QStringLiteral("SELECT L.SEQUENCIA"),
        QStringLiteral("FROM KALDO_PEC.LOTE_ABATE L"),
        QStringLiteral("WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE")
    };
}

// Sigla and description of the habilitações found on a line and date, by priority. It uses the
// same joins and filters as the habilitação part of siglasCabecalho, so the legend explains the
// siglas of those columns; a change to one should be made in the other.
QStringList legendaHabilitacao()
{
    // The chamber's destination is outer joined, and where it is missing the lot's own destination
    // fills in. DISTINCT works on all three columns, so a sigla with two descriptions takes two
    // rows. A missing priority counts as 0 and comes before the positive ones.
    return {
        QStringLiteral("SELECT TMP.*"),
        QStringLiteral("FROM (SELECT DISTINCT NVL(D.SIGLA, D2.SIGLA) SIGLA,"),
        QStringLiteral("NVL(D.DESCRICAO, D2.DESCRICAO) DESCRICAO,"),
        QStringLiteral("NVL(NVL(D.PRIORIDADE, D2.PRIORIDADE), 0) PRIORIDADE"),
        QStringLiteral("FROM KALDO_PEC.REGISTRO_ABATE    R,"),
        QStringLiteral("KALDO_PEC.LOTE_ABATE        L,"),
        QStringLiteral("KALDO_PEC.ORDEM_COMPRA_GADO OC,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE     D,"),
        QStringLiteral("KALDO_PEC.DESTINO_ABATE     D2"),
        QStringLiteral("WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"),
        QStringLiteral("AND OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("AND D.ID_DESTINO_ABATE(+) = R.PROCEDENCIA_CAMARA"),
        QStringLiteral("AND R.DATA_ABATE = :DATA_ABATE"),
        QStringLiteral("AND OC.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("AND D2.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE) TMP"),
        QStringLiteral("ORDER BY TMP.PRIORIDADE")
    };
}

} // namespace r101::sql
