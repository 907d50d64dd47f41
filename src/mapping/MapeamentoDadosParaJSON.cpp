/*
 * Holds the tables that pair dataset columns with the service's JSON field names and kinds, and
 * controls how long they live. createFieldMapObjects passes each literal table through buildMap,
 * which turns it into a heap-allocated TListaMapeamento kept in one of the global pointers;
 * releaseFieldMapObjects hands those pointers to releaseMap, which frees and nulls them. The same
 * two calls create and destroy the shared _Boolean and Null objects. The maps can be read only
 * between the two calls, and a second creation needs a release before it, because the map pointers
 * are overwritten as they stand.
 */
#include "mapping/MapeamentoDadosParaJSON.h"

#include "mapping/Null.h"
#include "mapping/_Boolean.h"

#include <initializer_list>

namespace mapping {

// Null outside the create/release span, so a release that comes before any creation does nothing.
TListaMapeamento* MapeamentoEscalaAbate = nullptr;
TListaMapeamento* MapeamentoNotaFiscal = nullptr;
TListaMapeamento* MapeamentoClassificacao = nullptr;
TListaMapeamento* MapeamentoPesagemLote = nullptr;
TListaMapeamento* MapeamentoPesagem = nullptr;
TListaMapeamento* MapeamentoCarcacaLote = nullptr;
TListaMapeamento* MapeamentoFornecedorLote = nullptr;
TListaMapeamento* MapeamentoLadoCarcaca = nullptr;

namespace {

struct RowText {
    const char16_t* column;
    const char16_t* api;
    TJSONTipoCampo kind;
};

// The caller owns the returned map and frees it through releaseMap. Table order becomes the row
// index: in the first map below, index 0 is NUMERO_ORDEM_PRODUCAO and index 1 is DATA_ABATE.
TListaMapeamento* buildMap(std::initializer_list<RowText> rows)
{
    auto map = new TListaMapeamento;
    for (const RowText& row : rows) {
        const QString column = QString::fromUtf16(row.column);
        // The column name is stored twice, as the list's key and inside the row, and the two start
        // out equal.
        map->Add(column, std::make_unique<TDeDadosParaJSON>(column, QString::fromUtf16(row.api), row.kind));
    }
    return map;
}

// Takes the pointer by reference so that the global itself is cleared, and does so before anything
// is freed: from then on the global reads as null, never as a half-released map.
void releaseMap(TListaMapeamento*& map)
{
    TListaMapeamento* table = map;
    map = nullptr;
    if (!table)
        return;
    // ReleaseRow empties a slot without removing it, so Count() and the indices hold steady during
    // the loop. The loop also fixes the order first to last, which the vector's destructor does
    // not promise.
    for (int i = 0; i < table->Count(); ++i)
        table->ReleaseRow(i);
    delete table;
}

} // namespace

void createFieldMapObjects()
{
    // Five rows have the blank column, four tpString and one tpDate, so the key " " does not
    // identify a row; tell them apart by index or API name (index 6 is faz_num_lar_lau, index 10
    // faz_num_sisbov). SEQUENCIA here feeds nr_escala_abate as tpString, while in the weighing
    // maps the same column name feeds in_nr_sequencial as tpInteger.
    MapeamentoEscalaAbate = buildMap({
        {u"NUMERO_ORDEM_PRODUCAO", u"nr_op", tpString},
        {u"DATA_ABATE", u"dt_abate", tpDate},
        {u"CNPJ_FRIGORIFICO", u"cnpj_emp_destino", tpString},
        {u"PROPRIEDADE_RURAL", u"faz_nome", tpString},
        {u"NUMERO_CAR", u"faz_num_car", tpString},
        {u"INCRA", u"faz_num_incra", tpString},
        {u" ", u"faz_num_lar_lau", tpString},
        {u" ", u"faz_num_licenca_ambiental", tpString},
        {u" ", u"faz_num_licenca_operacao", tpString},
        {u"NIRF", u"faz_num_nirf", tpString},
        {u" ", u"faz_num_sisbov", tpString},
        {u"PROPRIEDADE_ENDERECO", u"faz_endereco", tpString},
        {u"PROPRIEDADE_CIDADE", u"faz_cidade", tpString},
        {u"PROPRIEDADE_ESTADO", u"faz_estado", tpString},
        {u"PROPRIEDADE_CEP", u"faz_cep", tpString},
        {u"ID_LOTE_ECOTRACE", u"nr_lote_abate", tpString},
        {u"SEQUENCIA", u"nr_escala_abate", tpString},
        {u"SEQUENCIA_INICIAL_LOTE", u"nr_seq_abate", tpString},
        {u"CURRAIS", u"nr_currais", tpString},
        {u"SIGLA", u"mercado", tpString},
        {u"QUANTIDADE", u"qtde", tpInteger},
        {u"ESPECIE", u"tipo_animal", tpString},
        {u"GTAS", u"gtas", tpString},
        {u"NOME_PRODUTOR", u"prod_nome_razaosocial", tpString},
        {u"CNPJ_PROPRIEDADE", u"prod_cpf_cnpj", tpString},
        {u"INSCRICAO_PRODUTOR", u"prod_num_ie", tpString},
        {u"NUMERO_RG", u"prod_rg", tpString},
        {u"RG_ORGAO_EMISSOR", u"prod_rg_orgaoemissor", tpString},
        {u"DATA_NASCIMENTO_FORNECEDOR", u"prod_dt_nascimento", tpDate},
        {u"ENDERECO", u"prod_endereco", tpString},
        {u"CIDADE", u"prod_cidade", tpString},
        {u"UF", u"prod_estado", tpString},
        {u"CEP", u"prod_cep", tpString},
        {u"E_MAIL", u"prod_email", tpString},
        {u" ", u"dt_alteracao_escala", tpDate},
        {u"NUMERO_MONITORAMENTO_TAC", u"id_monitoramento", tpString},
    });
    MapeamentoNotaFiscal = buildMap({
        {u"CHAVE_ACESSO", u"chave", tpString},
        {u"NUMERO_NOTA_FISCAL_PRODUTOR", u"numero", tpString},
        {u"SERIE", u"serie", tpString},
    });
    // Most API names are the column with "in_" in front, but they cannot be derived that way:
    // data_abate, id_contusao and id_escala_abate change their wording, and in_dif stays as it is.
    // Kinds do not follow the id_ prefix either: id_destino_mercado is tpNumeric and
    // id_empresa_abate tpString.
    MapeamentoClassificacao = buildMap({
        {u"id_acabamento", u"in_id_acabamento", tpInteger},
        {u"id_conformacao", u"in_id_conformacao", tpInteger},
        {u"id_contusao", u"in_flag_contusao", tpInteger},
        {u"data_abate", u"in_dt_abate", tpDate},
        {u"id_destino_abate", u"in_id_destino_abate", tpInteger},
        {u"id_destino_mercado", u"in_id_destino_mercado", tpNumeric},
        {u"st_genero_animal", u"in_st_genero_animal", tpString},
        {u"st_forn_cpf_cnpj", u"in_st_forn_cpf_cnpj", tpString},
        {u"id_escala_abate", u"in_nr_escala_abate", tpInteger},
        {u"id_empresa_abate", u"in_id_empresa_abate", tpString},
        {u"st_forn_ie", u"in_st_forn_ie", tpString},
        {u"id_status_integracao", u"in_id_status_integracao", tpInteger},
        {u"nr_banda", u"in_nr_banda", tpInteger},
        {u"id_maturidade", u"in_id_maturidade", tpInteger},
        {u"nr_lote_abate", u"in_nr_lote_abate", tpString},
        {u"id_raca", u"in_id_raca", tpInteger},
        {u"nr_sequencial", u"in_nr_sequencial", tpInteger},
        {u"nr_sequencial_final", u"in_nr_sequencial_final", tpInteger},
        {u"st_sisbov", u"in_st_sisbov", tpString},
        {u"st_chip", u"in_st_chip", tpString},
        {u"peso", u"in_peso", tpNumeric},
        {u"in_dif", u"in_dif", tpString},
        {u"cod_barra_ind", u"in_cod_barra_ind", tpString},
    });
    MapeamentoPesagemLote = buildMap({
        {u"DATA_ABATE", u"in_dt_abate", tpDate},
        {u"SEQUENCIA", u"in_nr_sequencial", tpInteger},
        {u"CARCACA", u"in_nr_banda", tpInteger},
        {u"PESO", u"in_peso", tpNumeric},
        {u"ID_LOTE_ECOTRACE", u"in_nr_lote_abate", tpString},
    });
    // Same rows as MapeamentoPesagemLote without the lot; a change to a shared row belongs in
    // both.
    MapeamentoPesagem = buildMap({
        {u"DATA_ABATE", u"in_dt_abate", tpDate},
        {u"SEQUENCIA", u"in_nr_sequencial", tpInteger},
        {u"CARCACA", u"in_nr_banda", tpInteger},
        {u"PESO", u"in_peso", tpNumeric},
    });
    // The lot variant again, this time without PESO.
    MapeamentoCarcacaLote = buildMap({
        {u"DATA_ABATE", u"in_dt_abate", tpDate},
        {u"SEQUENCIA", u"in_nr_sequencial", tpInteger},
        {u"CARCACA", u"in_nr_banda", tpInteger},
        {u"ID_LOTE_ECOTRACE", u"in_nr_lote_abate", tpString},
    });
    MapeamentoFornecedorLote = buildMap({
        {u"data_abate", u"v_dt_abate", tpDate},
        {u"st_forn_cpf_cnpj", u"v_forn_cpf_cnpj", tpString},
        {u"st_forn_ie", u"v_forn_ie", tpString},
        {u"forn_nfs", u"v_forn_nfes", tpString},
        {u"nr_lote_abate", u"v_nr_lote_abate", tpString},
        {u"nr_sequencial", u"v_nr_sequencial", tpInteger},
        {u"nr_sequencial_final", u"v_nr_sequencial_final", tpInteger},
        {u"id_escala_abate", u"v_nr_escala_abate", tpInteger},
    });
    // The date column is dt_abate here, not data_abate as in the classification and supplier maps.
    MapeamentoLadoCarcaca = buildMap({
        {u"dt_abate", u"in_dt_abate", tpDate},
        {u"nr_sequencial", u"in_nr_sequencial", tpInteger},
        {u"nr_lote_abate", u"in_nr_lote_abate", tpString},
        {u"nr_lado", u"in_nr_lado", tpInteger},
    });
    // Until these run, valueOf() and instance() return nullptr. Each call frees any earlier
    // objects first, so pointers obtained before it become invalid.
    _Boolean::createShared();
    Null::createShared();
}

// Row pointers and shared objects obtained earlier dangle after this call, so their users must be
// finished first.
void releaseFieldMapObjects()
{
    releaseMap(MapeamentoEscalaAbate);
    releaseMap(MapeamentoNotaFiscal);
    releaseMap(MapeamentoClassificacao);
    releaseMap(MapeamentoPesagemLote);
    releaseMap(MapeamentoPesagem);
    releaseMap(MapeamentoCarcacaLote);
    releaseMap(MapeamentoFornecedorLote);
    releaseMap(MapeamentoLadoCarcaca);
    _Boolean::releaseShared();
    Null::releaseShared();
}

} // namespace mapping
