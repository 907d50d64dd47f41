#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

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
// One of the nine branches of totais(): the rows it adds for one kind of
// header row, on one carcass side (the control point's branch reads both).
struct CountBranch {
    // One of the branch's tests of a parameter against a constant, such as
    // "AND :CONDENACAO = 1"; the branch adds rows only when all of them hold.
    struct ParameterTest {
        QString parameter;
        bool equal = true; // "=", or "<>"
        QVariant value;    // a text, or a number as double
    };

    CountKind kind = CountKind::ControlPoint;
    bool secondSide = false;          // reads the record's columns ending in _B
    QStringList body;                 // from its FROM line to its last condition
    QList<ParameterTest> tests;

    // Whether the tests hold for these parameter values, compared as the
    // database does: an empty text is no value, and no value passes no test.
    bool admits(const QVariantHash& parameters) const;
};
// The branches of `statement`, in the order of the text, each named by its
// comment ("/*CONDENACAO NE*/") or, without one, by the group it selects.
// Throws std::logic_error when the text no longer has that shape: nine
// branches, kinds and sides in the order the counting rules give them.
QList<CountBranch> countBranches(const QStringList& statement = totais());
// The carcass sides behind one count of totais() for a header row of `kind`:
// that kind's branches of totais() with their own tables, joins, conditions
// and parameters, one row of 0.5 per side where the count adds 0.5.
// Columns: ID_REGISTRO_ABATE, SEQUENCIA_ABATE, BANDA, PONTO_CONTROLE,
// HABILITACAO_ANTERIOR and HABILITACAO_ATUAL (siglas), MOTIVO,
// DESCRICAO_MOTIVO, DATA_HORA (of the anomaly, when the kind has one), QTDE.
QStringList totaisSides(CountKind kind);
// A lot's whole number, of which the report prints two characters
// (LPAD(L.sequencia, 2,'0')): lots 104 and 108 both print "10".
QStringList sequenciaLote();
// qLegendaHabilitacao: the habilitacoes of the day and line; parameters :DATA_ABATE, :ID_LINHA_PRODUCAO.
QStringList legendaHabilitacao();

} // namespace r101::sql
