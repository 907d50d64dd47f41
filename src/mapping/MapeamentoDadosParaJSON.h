#pragma once

#include "mapping/TListaMapeamento.h"

namespace mapping {

// The field maps from the suite's dataset columns to the traceability
// service's JSON fields, alive while the module is loaded.
extern TListaMapeamento* MapeamentoEscalaAbate;
extern TListaMapeamento* MapeamentoNotaFiscal;
extern TListaMapeamento* MapeamentoClassificacao;
extern TListaMapeamento* MapeamentoPesagemLote;
extern TListaMapeamento* MapeamentoPesagem;
extern TListaMapeamento* MapeamentoCarcacaLote;
extern TListaMapeamento* MapeamentoFornecedorLote;
extern TListaMapeamento* MapeamentoLadoCarcaca;

// Builds the eight maps, row by row in their fixed order, and the shared JSON
// true, false and null objects.
void createFieldMapObjects();
// Releases every row first to last, then each map (clearing its reference),
// then the shared JSON objects; a later call finds nothing left to release.
void releaseFieldMapObjects();

} // namespace mapping
