/*
 * Joins each report text with line feeds into one shared statement while the set is constructed.
 * The per-kind side statements go into an array indexed by the enumerator's numeric value, and
 * totaisSides() reads them back by the same index.
 */
#include "reports/r101/R101Statements.h"

namespace r101 {

namespace {

std::shared_ptr<db::Statement> made(const QStringList& lines)
{
    return std::make_shared<db::Statement>(lines.join(u'\n'));
}

constexpr std::array countKinds{sql::CountKind::ControlPoint, sql::CountKind::Condenacoes,
                                sql::CountKind::NaoApreendidas, sql::CountKind::Sequestro, sql::CountKind::Habilitacao};

} // namespace

R101Statements::R101Statements()
    : linhaProducao(made(sql::linhaProducao()))
    , relatorio(made(sql::relatorio()))
    , parametrosEmissao(made(sql::parametrosEmissao()))
    , siglasCabecalho(made(sql::siglasCabecalho()))
    , totais(made(sql::totais()))
    , legendaHabilitacao(made(sql::legendaHabilitacao()))
    , sequenciaLote(made(sql::sequenciaLote()))
    , countBranches(sql::countBranches())
{
    // Compares the list with the array only: a sixth enumerator added to neither still compiles,
    // and at() then throws std::out_of_range.
    static_assert(countKinds.size() == std::tuple_size_v<decltype(totaisSides_)>);
    for (sql::CountKind kind : countKinds)
        totaisSides_.at(std::size_t(kind)) = made(sql::totaisSides(kind));
}

const std::shared_ptr<db::Statement>& R101Statements::totaisSides(sql::CountKind kind) const
{
    return totaisSides_.at(std::size_t(kind));
}

} // namespace r101
