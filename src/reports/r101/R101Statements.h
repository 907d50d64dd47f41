#pragma once

#include "db/Connection.h"
#include "db/Statement.h"
#include "reports/r101/R101Sql.h"

#include <array>
#include <memory>

namespace r101 {

// R101's statements, made from their texts once per connection
// (connection.statements<R101Statements>()) and shared by every window,
// export and count on it: the long count statement is read once, not once
// per window or per lot.
class R101Statements : public db::StatementSet {
public:
    R101Statements();

    const std::shared_ptr<db::Statement> linhaProducao;
    const std::shared_ptr<db::Statement> relatorio;
    const std::shared_ptr<db::Statement> parametrosEmissao;
    const std::shared_ptr<db::Statement> siglasCabecalho;
    const std::shared_ptr<db::Statement> totais;
    const std::shared_ptr<db::Statement> legendaHabilitacao;
    const std::shared_ptr<db::Statement> sequenciaLote;
    // The branches of totais(), read once: every count asks which answers it.
    const QList<sql::CountBranch> countBranches;

    // sql::totaisSides(kind).
    const std::shared_ptr<db::Statement>& totaisSides(sql::CountKind kind) const;

private:
    std::array<std::shared_ptr<db::Statement>, 5> totaisSides_;
};

} // namespace r101
