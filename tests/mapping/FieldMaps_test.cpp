/*
 * Compares the field maps that createFieldMapObjects builds with a handwritten table, row by row
 * and in order. The maps are reached through global pointers, which create fills and
 * releaseFieldMapObjects sets back to null; the table keeps the addresses of those pointers, so it
 * stays valid over repeated create and release rounds. Further tests cover repeated keys, the
 * setters of a single row, and the shared true, false and null objects, which are released
 * together with the maps.
 */
#include "mapping/MapeamentoDadosParaJSON.h"
#include "mapping/NotImplmentedFeature.h"
#include "mapping/Null.h"
#include "mapping/_Boolean.h"

#include <gtest/gtest.h>

// The expected maps keep one field per line, as the tables list them.
// clang-format off

using namespace mapping;

namespace {

// Holds the texts as plain UTF-16 literals; the test turns them into QString when it compares.
struct ExpectedRow {
    const char16_t* column;
    const char16_t* api;
    TJSONTipoCampo kind;
};

struct ExpectedMap {
    const char* name;
    // The address of the global pointer, not its value: the maps are created anew for each fixture
    // test, and a copied pointer would dangle after the first release. The inner const keeps the
    // table from reassigning the global.
    TListaMapeamento* const* map;
    std::vector<ExpectedRow> rows;
};

// Every row of every map, in order, as the traceability service defines them.
const std::vector<ExpectedMap>& expectedMaps()
{
    // Built once, on the first call, and needs no map to exist at that time. Row order and letter
    // case both count in the comparison. A kind belongs to its row, not to a name: nr_escala_abate
    // is tpString in MapeamentoEscalaAbate, while in_nr_escala_abate is tpInteger in
    // MapeamentoClassificacao. A column of one blank may repeat, each time with a different API
    // name, so such rows must not be merged.
    static const std::vector<ExpectedMap> maps = {
        {"MapeamentoEscalaAbate", &MapeamentoEscalaAbate, {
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
        }},
        {"MapeamentoNotaFiscal", &MapeamentoNotaFiscal, {
            {u"CHAVE_ACESSO", u"chave", tpString},
            {u"NUMERO_NOTA_FISCAL_PRODUTOR", u"numero", tpString},
            {u"SERIE", u"serie", tpString},
        }},
        {"MapeamentoClassificacao", &MapeamentoClassificacao, {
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
        }},
        {"MapeamentoPesagemLote", &MapeamentoPesagemLote, {
            {u"DATA_ABATE", u"in_dt_abate", tpDate},
            {u"SEQUENCIA", u"in_nr_sequencial", tpInteger},
            {u"CARCACA", u"in_nr_banda", tpInteger},
            {u"PESO", u"in_peso", tpNumeric},
            {u"ID_LOTE_ECOTRACE", u"in_nr_lote_abate", tpString},
        }},
        {"MapeamentoPesagem", &MapeamentoPesagem, {
            {u"DATA_ABATE", u"in_dt_abate", tpDate},
            {u"SEQUENCIA", u"in_nr_sequencial", tpInteger},
            {u"CARCACA", u"in_nr_banda", tpInteger},
            {u"PESO", u"in_peso", tpNumeric},
        }},
        {"MapeamentoCarcacaLote", &MapeamentoCarcacaLote, {
            {u"DATA_ABATE", u"in_dt_abate", tpDate},
            {u"SEQUENCIA", u"in_nr_sequencial", tpInteger},
            {u"CARCACA", u"in_nr_banda", tpInteger},
            {u"ID_LOTE_ECOTRACE", u"in_nr_lote_abate", tpString},
        }},
        {"MapeamentoFornecedorLote", &MapeamentoFornecedorLote, {
            {u"data_abate", u"v_dt_abate", tpDate},
            {u"st_forn_cpf_cnpj", u"v_forn_cpf_cnpj", tpString},
            {u"st_forn_ie", u"v_forn_ie", tpString},
            {u"forn_nfs", u"v_forn_nfes", tpString},
            {u"nr_lote_abate", u"v_nr_lote_abate", tpString},
            {u"nr_sequencial", u"v_nr_sequencial", tpInteger},
            {u"nr_sequencial_final", u"v_nr_sequencial_final", tpInteger},
            {u"id_escala_abate", u"v_nr_escala_abate", tpInteger},
        }},
        {"MapeamentoLadoCarcaca", &MapeamentoLadoCarcaca, {
            {u"dt_abate", u"in_dt_abate", tpDate},
            {u"nr_sequencial", u"in_nr_sequencial", tpInteger},
            {u"nr_lote_abate", u"in_nr_lote_abate", tpString},
            {u"nr_lado", u"in_nr_lado", tpInteger},
        }},
    };
    return maps;
}

// The maps as the module builds them at load, released after each test.
class FieldMapsTest : public ::testing::Test {
protected:
    // Pairs with the release in TearDown, which GoogleTest also runs after a failed ASSERT has
    // left the test body, so the next test starts from cleared globals.
    void SetUp() override { mapping::createFieldMapObjects(); }
    void TearDown() override { mapping::releaseFieldMapObjects(); }
};

// A failed EXPECT lets the loops go on, but a failed ASSERT ends the whole test, and the maps
// listed after that one go unchecked.
TEST_F(FieldMapsTest, EveryRowOfEveryMapInOrder)
{
    for (const ExpectedMap& expected : expectedMaps()) {
        SCOPED_TRACE(expected.name);
        // Dereferenced only here, after SetUp has filled the global.
        const TListaMapeamento* map = *expected.map;
        ASSERT_NE(map, nullptr);
        // The counts must agree before the loop starts, because i also indexes expected.rows; a
        // longer map would read past the end of that vector.
        ASSERT_EQ(map->Count(), int(expected.rows.size()));
        for (int i = 0; i < map->Count(); ++i) {
            // Failure messages number the rows from 1, while i starts at 0.
            SCOPED_TRACE(i + 1);
            const ExpectedRow& row = expected.rows[size_t(i)];
            const QString column = QString::fromUtf16(row.column);
            // The list's key and the dataset column held by the row are read through separate
            // calls, and both must equal the expected column.
            EXPECT_EQ(map->Key(i), column);
            ASSERT_NE(map->Row(i), nullptr);
            EXPECT_EQ(map->Row(i)->NomeColunaDataSet(), column);
            EXPECT_EQ(map->Row(i)->NomeColunaAPI(), QString::fromUtf16(row.api));
            EXPECT_EQ(map->Row(i)->TipoDoCampoJSON(), row.kind);
        }
    }
}
// Looks up the first row whose key is column.
const TDeDadosParaJSON* firstRow(const TListaMapeamento* map, const QString& column)
{
    // Scanning upward from 0 makes the earliest of several equal keys win: for " " in
    // MapeamentoEscalaAbate that is index 6, faz_num_lar_lau. The comparison is exact, including
    // case.
    for (int i = 0; i < map->Count(); ++i) {
        if (map->Key(i) == column)
            return map->Row(i);
    }
    // Null means that no row has this key.
    return nullptr;
}

// The list must keep rows with equal keys apart. If the five blank keys were merged into one, the
// count would drop from 36 to 32 and four API fields would be lost.
TEST_F(FieldMapsTest, BlankKeysRepeatAndKeepTheirOrder)
{
    EXPECT_EQ(MapeamentoEscalaAbate->Count(), 36);
    const TDeDadosParaJSON* firstBlank = firstRow(MapeamentoEscalaAbate, QStringLiteral(" "));
    ASSERT_NE(firstBlank, nullptr);
    EXPECT_EQ(firstBlank->NomeColunaAPI(), QStringLiteral("faz_num_lar_lau"));
    int blanks = 0;
    // The comparison binds tighter than += and adds 1 or 0. It is true at indexes 6, 7, 8, 10 and
    // 34.
    for (int i = 0; i < MapeamentoEscalaAbate->Count(); ++i)
        blanks += MapeamentoEscalaAbate->Key(i) == QStringLiteral(" ");
    EXPECT_EQ(blanks, 5);
}

// The same dataset column may go out under different API names, so a lookup has to use the map of
// the right table: DATA_ABATE is dt_abate in MapeamentoEscalaAbate but in_dt_abate in the three
// maps of the loop below.
TEST_F(FieldMapsTest, SameColumnMapsPerTable)
{
    const QString dataAbate = QStringLiteral("DATA_ABATE");
    EXPECT_EQ(firstRow(MapeamentoEscalaAbate, dataAbate)->NomeColunaAPI(), QStringLiteral("dt_abate"));
    EXPECT_EQ(firstRow(MapeamentoEscalaAbate, dataAbate)->TipoDoCampoJSON(), tpDate);
    for (const TListaMapeamento* map : {MapeamentoPesagemLote, MapeamentoPesagem, MapeamentoCarcacaLote})
        EXPECT_EQ(firstRow(map, dataAbate)->NomeColunaAPI(), QStringLiteral("in_dt_abate"));
    // The one row of MapeamentoClassificacao whose dataset column already carries the in_ prefix,
    // so both names are equal.
    const TDeDadosParaJSON* inDif = firstRow(MapeamentoClassificacao, QStringLiteral("in_dif"));
    ASSERT_NE(inDif, nullptr);
    EXPECT_EQ(inDif->NomeColunaAPI(), inDif->NomeColunaDataSet());
}

// The module's teardown may reach the release more than once (LibExit,
// unload, the process's exit): every later release finds nothing to free.
TEST(FieldMaps, ReleaseClearsEveryReferenceAndMayRunAgain)
{
    mapping::createFieldMapObjects();
    // Round 0 releases live objects. Round 1 meets only null references and must leave them null.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mapping::releaseFieldMapObjects();
        for (const ExpectedMap& expected : expectedMaps())
            EXPECT_EQ(*expected.map, nullptr) << expected.name;
        // After the release these accessors return null and don't build a new object on demand, so
        // callers can use the shared objects only between create and release.
        EXPECT_EQ(_Boolean::_TRUE(), nullptr);
        EXPECT_EQ(_Boolean::_FALSE(), nullptr);
        EXPECT_EQ(Null::instance(), nullptr);
    }
}

// Works on a row of its own on the stack, so no map has to be created. Each setter gets a value
// that differs from the constructor's, which shows that the getters return what was written last.
TEST(TDeDadosParaJSON, PropertiesWriteThroughTheirSetters)
{
    TDeDadosParaJSON row(QStringLiteral("PESO"), QStringLiteral("in_peso"), tpNumeric);
    row.SetNomeColunaDataSet(QStringLiteral("PESO_LIQ"));
    row.SetNomeColunaAPI(QStringLiteral("peso"));
    row.SetTipoDoCampoJSON(tpMoney);
    EXPECT_EQ(row.NomeColunaDataSet(), QStringLiteral("PESO_LIQ"));
    EXPECT_EQ(row.NomeColunaAPI(), QStringLiteral("peso"));
    EXPECT_EQ(row.TipoDoCampoJSON(), tpMoney);
    // Pins the numeric values at 0 and 6: a kind inserted between these two would shift tpMoney
    // and fail here.
    EXPECT_EQ(int(tpString), 0);
    EXPECT_EQ(int(tpMoney), 6);
}

// valueOf must hand out the shared objects themselves, so its result is compared by pointer and
// not by value.
TEST_F(FieldMapsTest, SharedJsonObjects)
{
    ASSERT_NE(_Boolean::_FALSE(), nullptr);
    ASSERT_NE(Null::instance(), nullptr);
    EXPECT_EQ(_Boolean::valueOf(true), _Boolean::_TRUE());
    EXPECT_EQ(_Boolean::valueOf(false), _Boolean::_FALSE());
    EXPECT_EQ(_Boolean::_TRUE()->toString(), QStringLiteral("true"));
    EXPECT_EQ(_Boolean::_FALSE()->toString(), QStringLiteral("false"));
    EXPECT_EQ(Null::instance()->toString(), QStringLiteral("null"));
    EXPECT_TRUE(_Boolean::_TRUE()->equals(_Boolean::_TRUE()));
    // Holds the same value as the shared object but is another instance. equals() still answers
    // false, so it compares identity.
    _Boolean otherTrue(true);
    EXPECT_FALSE(_Boolean::_TRUE()->equals(&otherTrue));
    try {
        Null::instance()->Clone();
        // Reached only if Clone returns, which must count as a failure. An exception of another
        // type passes this catch, and GoogleTest reports it as a failure too.
        ADD_FAILURE() << "Clone returned";
    } catch (const NotImplmentedFeature& error) {
        // Compares byte by byte, so the accented letter matches only if the module's text and this
        // literal end up in the same encoding.
        EXPECT_STREQ(error.what(), "Rotina Não Implementada");
    }
}

} // namespace
