#include "StatementsFixture.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlBackend.h"
#include "db/dialect/OracleDialect.h"
#include "db/dialect/SqlNode.h"
#include "db/dialect/SqlTokenizer.h"
#include "reports/r101/R101Sql.h"
#include "session/SessionSql.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>

using db::OracleDialect;
using db::TranslatedStatement;

namespace {

using Row = QVariantList;
using Params = QVariantHash;

// The statement tests' plant, with more lines, companies, lots and carcasses,
// read through the module's own connection: role on, company 2.
class OracleDialectTest : public StatementsTest {
protected:
    OracleDialectTest()
    {
        fixture_.insert(QStringLiteral("EMPRESA"), {{"CODIGO_EMPRESA", 3},
                                                    {"RAZAO_SOCIAL", QStringLiteral("D'Ávila Alimentos")},
                                                    {"SIF", QStringLiteral("303")},
                                                    {"CIDADE", QStringLiteral("Bagé")},
                                                    {"UF", QStringLiteral("RS")}});
        fixture_.insert(QStringLiteral("PARAMETROS"), {{"CODIGO_EMPRESA", 3}, {"DATA_EMISSAO_RELATORIO", 0}});
        // Line 10 (company 1, "Abate 1") has its own SIF; line 11 takes its company's.
        addLine(11, 1, QStringLiteral("Linha A"), {}, {});
        addLine(20, 2, QStringLiteral("Abate 2"), {}, {});
        addLine(21, 2, QStringLiteral("Inativa"), {}, {}, 0);
        addLine(22, 2, QStringLiteral("Desossa"), {}, {}, 1, QStringLiteral("D"));
        addLine(30, 3, QStringLiteral("Outra"), {}, {});
        addOrder(110, 1, 11);
        addLot(1000, UE, 5);
        addLot(1001, MI, 123);
        addLot(1002, UE, 7, day().addDays(1));
        addLot(1003, CHN, 1, day(), 110);
        addPen(1000, 10);
        addPen(1000, 7);
        addPen(1003, 4);
        // Carcass 1: first side to CHN, second side unset; carcass 2: first side unset, second side to HK.
        addCarcass({.lot = 1000, .camara = CHN});
        addCarcass({.lot = 1000, .camaraB = HK});
        addCarcass({.lot = 1001});
        openSession(2);
    }

    static QString text(const QStringList& lines) { return lines.join(u'\n'); }

    QVector<Row> run(const QString& oracleSql, const Params& params = {}, QStringList* columns = nullptr)
    {
        const db::ResultSet result = connection_.backend().select(oracleSql, params);
        if (columns)
            *columns = result.columnNames;
        return result.rows.toVector();
    }

    // A value as text: "NULL" for null, dates in the stored form.
    static QString valueText(const QVariant& value)
    {
        if (value.isNull())
            return QStringLiteral("NULL");
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value.toString();
    }

    // Column `c` of every row, as text ("NULL" for null).
    static QStringList column(const QVector<Row>& rows, int c)
    {
        QStringList values;
        for (const Row& row : rows)
            values.append(valueText(row.value(c)));
        return values;
    }

    void addHabilitacoes(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int id = 50 + i;
            fixture_.exec(
                QStringLiteral(
                    "INSERT INTO DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, PRIORIDADE) VALUES (?, ?, ?, ?)"),
                {id, QStringLiteral("H%1").arg(10 + i), QStringLiteral("Habilitação %1").arg(i), 10 + i});
            fixture_.exec(
                QStringLiteral(
                    "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE,"
                    " PROCEDENCIA_CAMARA) VALUES (?, 1000, 1, '2024-03-05 00:00:00', ?)"),
                {100 + i, id});
        }
    }
};

} // namespace

TEST_F(OracleDialectTest, EveryModuleStatementTranslatesAndPrepares)
{
    const QList<QStringList> lists = moduleQueries();
    for (const QStringList& lines : lists) {
        const TranslatedStatement& translated = OracleDialect::translate(text(lines));
        ASSERT_EQ(translated.kind, TranslatedStatement::Kind::Sql) << lines.first().toStdString();
        // Every "?" of the text is one name of parameterOrder, and the text runs.
        qsizetype placeholders = 0;
        for (const db::SqlToken& token : db::SqlTokenizer::tokenize(translated.sql))
            placeholders += token.kind == db::SqlToken::Kind::Other && token.text == u"?";
        EXPECT_EQ(placeholders, translated.parameterOrder.size());
        Params nulls;
        for (const QString& name : translated.parameterOrder)
            nulls.insert(name, QVariant());
        EXPECT_NO_THROW(run(text(lines), nulls)) << lines.first().toStdString();
    }
    const QStringList order = OracleDialect::translate(text(r101::sql::relatorio())).parameterOrder;
    EXPECT_EQ(order, (QStringList{"DATA_ABATE", "ID_LINHA_PRODUCAO", "DATA_ABATE"}));
    for (const QString& name : OracleDialect::translate(text(r101::sql::totais())).parameterOrder)
        EXPECT_TRUE(
            (QStringList{"ID_LOTE_ABATE", "SIGLA", "TIPO_GRUPO", "CONDENACAO", "NAO_APREENDIDAS"}).contains(name));
    EXPECT_EQ(OracleDialect::translate(text(r101::sql::parametrosEmissao())).parameterOrder,
              QStringList{"CODIGO_EMPRESA"});
}

TEST_F(OracleDialectTest, LinhaProducaoListsPermittedCompaniesCurrentFirst)
{
    QStringList columns;
    const QVector<Row> rows = run(text(r101::sql::linhaProducao()), {}, &columns);
    EXPECT_EQ(columns.join(u',').toUpper(), QStringLiteral("ID_LINHA_PRODUCAO,CODIGO_EMPRESA,DESCRICAO,CAMPO_ORDEM"));
    EXPECT_EQ(column(rows, 0), (QStringList{"20", "10", "11"}));
    EXPECT_EQ(column(rows, 3), (QStringList{"1", "2", "2"}));

    fixture_.grant(3); // companies are read at log-on
    connection_.close();
    openSession(1);
    EXPECT_EQ(column(run(text(r101::sql::linhaProducao())), 0), (QStringList{"10", "11", "20", "30"}));
}

TEST_F(OracleDialectTest, RelatorioBuildsOneRowPerLot)
{
    QStringList columns;
    const QVector<Row> rows =
        run(text(r101::sql::relatorio()), {{"DATA_ABATE", day()}, {"ID_LINHA_PRODUCAO", 10.0}}, &columns);
    ASSERT_EQ(rows.size(), 2);
    const QStringList names = columns.join(u',').toUpper().split(u',');
    const auto field = [&](int row, const char* name) {
        return rows[row].value(names.indexOf(QString::fromLatin1(name)));
    };
    // Sequence 123 is cut to "12", and lots sort as two-character texts.
    EXPECT_EQ(field(0, "LOTE").toString(), QStringLiteral("05"));
    EXPECT_EQ(field(1, "LOTE").toString(), QStringLiteral("12"));
    EXPECT_EQ(field(0, "SIF").toString(), QStringLiteral("Serviço de Inspeção Federal - 3333 - Unidade Norte"));
    EXPECT_EQ(field(0, "DESTINO").toString(), QStringLiteral("UE"));
    EXPECT_EQ(field(1, "DESTINO").toString(), QStringLiteral("MI"));
    EXPECT_EQ(valueText(field(0, "P_DATA_ABATE")), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(field(0, "LINHA_PRODUCAO").toString(), QStringLiteral("10 - Abate 1"));
    EXPECT_EQ(field(0, "USUARIO").toString(), QStringLiteral("TESTE"));
    EXPECT_EQ(field(0, "TOTAL_RECEBIDO").toInt(), 17);
    EXPECT_TRUE(field(1, "TOTAL_RECEBIDO").isNull());
    EXPECT_EQ(field(1, "COLUNA19").toInt(), 0);

    const QVector<Row> other = run(text(r101::sql::relatorio()), {{"DATA_ABATE", day()}, {"ID_LINHA_PRODUCAO", 11.0}});
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other[0].value(names.indexOf("SIF")).toString(),
              QStringLiteral("Serviço de Inspeção Federal - 1111 - Cuiabá-MT"));
}

TEST_F(OracleDialectTest, ParametrosEmissaoReadsTheCompanyRow)
{
    const QString sql = text(r101::sql::parametrosEmissao());
    EXPECT_EQ(column(run(sql, {{"CODIGO_EMPRESA", 1.0}}), 0), QStringList{"1"});
    EXPECT_EQ(column(run(sql, {{"CODIGO_EMPRESA", 3.0}}), 0), QStringList{"0"});
    EXPECT_EQ(run(sql, {{"CODIGO_EMPRESA", 2.0}}).size(), 0);
}

TEST_F(OracleDialectTest, OuterJoinKeepsRowsWithoutAMatch)
{
    const QString base = QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, D.SIGLA FROM KALDO_PEC.REGISTRO_ABATE R, KALDO_PEC.DESTINO_ABATE D\n"
        "WHERE D.ID_DESTINO_ABATE (+)       = R.PROCEDENCIA_CAMARA_B\n%1\nORDER BY R.ID_REGISTRO_ABATE");
    EXPECT_EQ(column(run(base.arg(QString())), 1), (QStringList{"NULL", "HK", "NULL"}));
    // A marked condition on a constant joins; an unmarked one filters, as on Oracle.
    const QString onPrimeiraBanda = QStringLiteral(
        "SELECT r.id_registro_abate, d.sigla FROM kaldo_pec.registro_abate r, kaldo_pec.destino_abate d\n"
        "where d.id_destino_abate(+)   = r.procedencia_camara %1 order by 1");
    EXPECT_EQ(column(run(onPrimeiraBanda.arg("AND d.sigla(+) = 'UE'")), 1), (QStringList{"NULL", "NULL", "NULL"}));
    EXPECT_EQ(column(run(onPrimeiraBanda.arg("AND d.sigla(+) = 'CHN'")), 1), (QStringList{"CHN", "NULL", "NULL"}));
    EXPECT_EQ(column(run(onPrimeiraBanda.arg("AND d.sigla = 'CHN'")), 0), (QStringList{"1"}));
}

TEST_F(OracleDialectTest, LegendaFallsBackToTheLotDestination)
{
    const QVector<Row> rows =
        run(text(r101::sql::legendaHabilitacao()), {{"DATA_ABATE", day()}, {"ID_LINHA_PRODUCAO", 10.0}});
    EXPECT_EQ(column(rows, 0), (QStringList{"UE", "CHN", "MI"}));
    EXPECT_EQ(column(rows, 1), (QStringList{"União Europeia", "China", "Mercado Interno"}));
    EXPECT_EQ(column(rows, 2), (QStringList{"1", "2", "9"}));
}

TEST_F(OracleDialectTest, TotaisCountsSidesPerHabilitacao)
{
    struct Case {
        const char* sigla;
        QString count; // empty: no row
    };
    const Case cases[] = {{"TOTAL", "2"}, {"UE", "1"}, {"CHN", "0.5"}, {"HK", "0.5"}, {"MI", ""}};
    for (const Case& c : cases) {
        const QVector<Row> rows = run(text(r101::sql::totais()), {{"ID_LOTE_ABATE", 1000.0},
                                                                  {"SIGLA", c.sigla},
                                                                  {"TIPO_GRUPO", "P"},
                                                                  {"CONDENACAO", 0.0},
                                                                  {"NAO_APREENDIDAS", 0.0}});
        EXPECT_EQ(column(rows, 0), c.count.isEmpty() ? QStringList() : QStringList{c.count}) << c.sigla;
    }
}

TEST_F(OracleDialectTest, SiglasCabecalhoListsReasonsThenHabilitacoesThenTotal)
{
    const Params params{{"DATA_ABATE", day()}, {"ID_LINHA_PRODUCAO", 10.0}};
    const QVector<Row> rows = run(text(r101::sql::siglasCabecalho()), params);
    ASSERT_EQ(rows.size(), 12);
    // Of the priority-4 rows, Condenações (CONDENACAO 1) comes after the other two.
    EXPECT_EQ(column(rows, 0).mid(0, 3),
              (QStringList{"Linhas de Inspeção O", "Toalete", "Serra de Carcaça"})); // cut to 20 characters
    EXPECT_EQ(QSet<QString>({rows[3][0].toString(), rows[4][0].toString()}),
              QSet<QString>({"Inspeção Final", "Não Apreendidas"}));
    EXPECT_EQ(column(rows, 0).mid(5),
              (QStringList{"Condenações", "Câmara Fria", "Desossa", "UE", "CHN", "MI", "TOTAL"}));
    EXPECT_EQ(column(rows, 2), QStringList(8, "M") + QStringList(4, "P"));
    EXPECT_EQ(column(rows, 5), QStringList(12, "4"));
    EXPECT_EQ(column(rows, 6), QStringList(12, "8"));
}

TEST_F(OracleDialectTest, SiglasCabecalhoCutsTheLastRowsInUnionOrder)
{
    addHabilitacoes(12); // 8 reasons + 15 habilitações + TOTAL = 24 rows before the cut
    const QVector<Row> rows =
        run(text(r101::sql::siglasCabecalho()), {{"DATA_ABATE", day()}, {"ID_LINHA_PRODUCAO", 10.0}});
    ASSERT_EQ(rows.size(), 22);
    const QStringList siglas = column(rows, 1);
    EXPECT_FALSE(siglas.contains("TOTAL"));
    EXPECT_FALSE(siglas.contains("H21")); // the highest priority goes first
    EXPECT_EQ(siglas.last(), QStringLiteral("H20"));
    EXPECT_EQ(siglas.mid(8, 3), (QStringList{"UE", "CHN", "MI"}));
    // The analytic counts see only the rows left after the cut.
    EXPECT_EQ(column(rows, 5), QStringList(22, "14"));
}

TEST_F(OracleDialectTest, RownumCutsBeforeTheBlockOrder)
{
    const QString unionOfThree = QStringLiteral(
        "SELECT X FROM (SELECT 3 X FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL) T\n"
        "WHERE %1\nORDER BY X");
    EXPECT_EQ(column(run(unionOfThree.arg("rownum <= 2")), 0), (QStringList{"1", "3"}));
    EXPECT_EQ(column(run(unionOfThree.arg("ROWNUM < 2")), 0), (QStringList{"3"}));
    EXPECT_EQ(column(run(unionOfThree.arg("X < 3 AND ROWNUM <= 1")), 0), (QStringList{"1"}));
    EXPECT_EQ(column(run(unionOfThree.arg("ROWNUM <= 0")), 0), QStringList());
    // A bare table keeps answering to its name once wrapped.
    EXPECT_EQ(column(run("SELECT DESTINO_ABATE.SIGLA FROM KALDO_PEC.DESTINO_ABATE WHERE ROWNUM <= 2"
                         " ORDER BY DESTINO_ABATE.SIGLA DESC"),
                     0),
              (QStringList{"UE", "CHN"}));
    // Several sources, nothing to sort: the limit goes at the end.
    EXPECT_EQ(run("SELECT D.SIGLA FROM KALDO_PEC.DESTINO_ABATE D, DUAL WHERE ROWNUM < 3 AND DUMMY = 'X'").size(), 2);
}

TEST_F(OracleDialectTest, NullsSortAsOnOracle)
{
    const QString sql = QStringLiteral(
        "SELECT X, ROW_NUMBER() OVER (ORDER BY X%1) R FROM (SELECT 2 X FROM DUAL UNION ALL SELECT NULL FROM DUAL\n"
        "UNION ALL SELECT 1 FROM DUAL) T ORDER BY T.X%1");
    struct Case {
        const char* direction;
        QStringList values;
    };
    const Case cases[] = {{"", {"1", "2", "NULL"}},
                          {" ASC", {"1", "2", "NULL"}},
                          {" DESC", {"NULL", "2", "1"}},
                          {" ASC NULLS FIRST", {"NULL", "1", "2"}},
                          {" desc nulls last", {"2", "1", "NULL"}}};
    for (const Case& c : cases) {
        const QVector<Row> rows = run(sql.arg(c.direction));
        EXPECT_EQ(column(rows, 0), c.values) << c.direction;
        EXPECT_EQ(column(rows, 1), (QStringList{"1", "2", "3"})) << c.direction;
    }
    // A sort on two keys: each key gets its own placement.
    EXPECT_EQ(column(run("SELECT X FROM (SELECT 1 X, NULL Y FROM DUAL UNION ALL SELECT 1, 5 FROM DUAL UNION ALL"
                         " SELECT NULL, 1 FROM DUAL) ORDER BY X DESC, Y"),
                     0),
              (QStringList{"NULL", "1", "1"}));
}

TEST_F(OracleDialectTest, ExpressionsGiveOracleResults)
{
    struct Case {
        const char* expression;
        const char* expected; // nullptr: NULL
    };
    const Case cases[] = {
        {"'a' || NULL || 'b'", "ab"},
        {"NULL || ''", nullptr},
        {"1 + 2 || 3", "33"},
        {"2 * 3 || 'x'", "6x"},
        {"'x' || 2 * 3", "x6"},
        {"'[' || -1 || ']'", "[-1]"},
        {"'<' || 0.5 || '>'", "<.5>"},
        {"5 - 2 || '' || 1 + 1", "32"},
        {"CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END", "nulo"},
        {"'a'||CASE WHEN 1 = 1 THEN 'b'||NULL END||'c'", "abc"},
        {"NVL(NULL, ('x' || 'y'))", "xy"},
        {"NVL('', 'v')", "v"},
        {"Nvl(NVL(NULL, NULL), 0)", "0"},
        {"DECODE(NULL, NULL, 'n', 'd')", "n"},
        {"decode(2, 1, 'a', 2, 'b', 2, 'c')", "b"},
        {"DECODE(3, 1, 'a')", nullptr},
        {"LPAD(123, 2,'0' )", "12"},
        {"LPAD(7, 2, '0')", "07"},
        {"SUBSTR('abcdef', 0, 2)", "ab"},
        {"SUBSTR('abcdef', -2)", "ef"},
        {"SUBSTR('abc', 4)", nullptr},
        {"TRIM('  x  ')", "x"},
        {"TRIM('   ')", nullptr},
        {"UPPER('são') || LOWER('X')", "SÃOx"},
        {"(SELECT 'q' || DUMMY FROM DUAL) || '!'", "qX!"},
        {"'it''s' || 'x'", "it'sx"},
        {"USER", "TESTE"},
        {"TRIM(USER)", "TESTE"},
        {"kaldo.pkg_kaldo.get_empresa", "2"},
        {"KALDO.PKG_KALDO.Get_Empresa()", "2"},
        {"Kaldo.Permissao_Empresa( 2)", "1"},
        {"KALDO.PERMISSAO_EMPRESA(3)", "0"},
        {"SUM(1) OVER ()", "1"},
        {"SUM(2) OVER () || 'x'", "2x"},
        {"-1 || 'a'", "-1a"},
        {"'1' || 2 - 1", "11"},
        {"CASE WHEN 'a' || NULL = 'a' THEN 'igual' END", "igual"},
        {"CASE WHEN NULL || NULL IS NULL THEN 'nulo' END", "nulo"},
        {"'/* x */' || '-- y'", "/* x */-- y"},
    };
    for (const Case& c : cases) {
        const QString sql = QStringLiteral("SELECT %1 X FROM DUAL").arg(QString::fromUtf8(c.expression));
        QVector<Row> rows;
        try {
            rows = run(sql);
        } catch (const db::DbError& e) {
            ADD_FAILURE() << c.expression << ": " << e.message().toStdString();
            continue;
        }
        ASSERT_EQ(rows.size(), 1) << c.expression;
        if (!c.expected)
            EXPECT_TRUE(rows[0][0].isNull()) << c.expression << " gave " << rows[0][0].toString().toStdString();
        else
            EXPECT_EQ(valueText(rows[0][0]), QString::fromUtf8(c.expected)) << c.expression;
    }
}

TEST_F(OracleDialectTest, BoundParametersCompareAsOracleDoes)
{
    const QString sql = QStringLiteral(
        "SELECT 1 X FROM DUAL WHERE :CONDENACAO = 0 AND :sigla <> 'DIF' AND :Tipo = 'M' AND :condenacao < 1");
    EXPECT_EQ(OracleDialect::translate(sql).parameterOrder, (QStringList{"CONDENACAO", "SIGLA", "TIPO", "CONDENACAO"}));
    EXPECT_EQ(run(sql, {{"CONDENACAO", 0.0}, {"SIGLA", "P1"}, {"TIPO", "M"}}).size(), 1);
    EXPECT_EQ(run(sql, {{"CONDENACAO", 1.0}, {"SIGLA", "P1"}, {"TIPO", "M"}}).size(), 0);
    EXPECT_EQ(run(sql, {{"CONDENACAO", 0.0}, {"SIGLA", "P1"}, {"TIPO", "m"}}).size(), 0);
    EXPECT_EQ(run(sql, {{"CONDENACAO", 0.0}, {"SIGLA", "DIF"}, {"TIPO", "M"}}).size(), 0);
}

TEST_F(OracleDialectTest, ServerClockAndLogo)
{
    const TranslatedStatement& translated = OracleDialect::translate(text(session::sql::dataHoraServidor()));
    EXPECT_TRUE(translated.quotedAliases.contains("Data"));
    QStringList columns;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QVector<Row> rows = run(text(session::sql::dataHoraServidor()), {}, &columns);
    EXPECT_EQ(columns, QStringList{"Data"});
    ASSERT_EQ(rows.size(), 1);
    const QDateTime value = rows[0][0].toDateTime();
    EXPECT_GE(value, before);
    EXPECT_LE(value, QDateTime::currentDateTime());

    fixture_.exec(QStringLiteral("UPDATE EMPRESA SET LOGOTIPO = X'424D' WHERE CODIGO_EMPRESA = 2"));
    EXPECT_EQ(run(text(session::sql::logotipoEmpresa())).size(), 1);
    openSession(9);
    EXPECT_EQ(run(text(session::sql::logotipoEmpresa())).size(), 0);
}

TEST_F(OracleDialectTest, LookupStatementsFilterAndSort)
{
    const auto lookup = [](const QString& where, const QString& orderBy) {
        return QStringList{"SELECT * FROM (",
                           "SELECT ROWID, CODIGO_EMPRESA, RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA",
                           ")",
                           "/* Clausula WHERE */",
                           where,
                           "/* Clausula ORDER BY */",
                           orderBy}
            .join(u'\n');
    };
    struct Case {
        QString where;
        QStringList codes;
    };
    const Case cases[] = {
        {"WHERE Upper(\"RAZAO_SOCIAL\") LIKE 'F%' ", {"1", "2"}},
        {"WHERE Upper(\"RAZAO_SOCIAL\") LIKE 'FRIGORíFICO%' ", {}},
        {"WHERE Upper(\"RAZAO_SOCIAL\") LIKE 'FRIGORÍFICO%' ", {"1", "2"}},
        {"WHERE Upper(\"RAZAO_SOCIAL\") LIKE '%D''ÁVILA%' ", {"3"}},
        {"WHERE \"RAZAO_SOCIAL\" LIKE 'f%' ", {}},
        {"WHERE Lower(\"RAZAO_SOCIAL\") LIKE '%alimentos' ", {"3"}},
        {"WHERE Upper(\"CODIGO_EMPRESA\") = '2' ", {"2"}},
        {"WHERE \"CODIGO_EMPRESA\" >= '2' ", {"2", "3"}},
        {"", {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        QStringList columns;
        const QVector<Row> rows = run(lookup(c.where, "ORDER BY \"CODIGO_EMPRESA\""), {}, &columns);
        EXPECT_EQ(column(rows, 1), c.codes) << c.where.toStdString();
        EXPECT_EQ(column(rows, 0), c.codes) << "ROWID"; // INTEGER PRIMARY KEY is the rowid
        EXPECT_EQ(columns.first().toUpper(), QStringLiteral("ROWID"));
    }
    EXPECT_EQ(column(run(lookup("", "ORDER BY \"RAZAO_SOCIAL\"")), 2),
              (QStringList{"D'Ávila Alimentos", "Frigorífico Dois S.A.", "Frigorífico Um Ltda"}));
    EXPECT_THROW(run(lookup("WHERE Upper(\"NAO_EXISTE\") LIKE '%' ", "")), db::DbError);

    const QString multiSelect =
        QStringList{"SELECT T.*  FROM (",
                    "SELECT 0 SEL, ID_LINHA_PRODUCAO, DESCRICAO, ATIVA ATIVO FROM KALDO_PCP.LINHA_PRODUCAO",
                    ") T ",
                    "/* Clausula WHERE */",
                    "WHERE Upper(\"DESCRICAO\") LIKE '%%' ",
                    "/* Clausula ORDER BY */",
                    "%1"}
            .join(u'\n');
    EXPECT_EQ(run(multiSelect.arg(" AND ATIVO = 1 ")).size(), 5);
    EXPECT_EQ(column(run(multiSelect.arg(" AND ATIVO = 0 ")), 1), QStringList{"21"});
    EXPECT_EQ(run(multiSelect.arg("")).size(), 6);
}

TEST(OracleDialect, RecognisesTheSessionStatements)
{
    const TranslatedStatement& nls = OracleDialect::translate(session::sql::setNlsParameters());
    EXPECT_EQ(nls.kind, TranslatedStatement::Kind::SetNlsParameters);
    EXPECT_EQ(OracleDialect::translate("begin  kaldo.set_nls_parameters ;\nend;").kind,
              TranslatedStatement::Kind::SetNlsParameters);

    const TranslatedStatement& empresa = OracleDialect::translate(session::sql::setEmpresa());
    EXPECT_EQ(empresa.kind, TranslatedStatement::Kind::SetEmpresa);
    EXPECT_EQ(empresa.empresaParameter, QStringLiteral("EMPRESA"));
    EXPECT_EQ(empresa.parameterOrder, QStringList{"EMPRESA"});

    struct RoleCase {
        QString password; // as configured
        QString expected; // as the backend must check it
    };
    const RoleCase roles[] = {{"papel-teste", "papel-teste"}, {"Pa ss'w;rd", "Pa ss'w;rd"}, {"\"Quoted\"", "Quoted"}};
    for (const RoleCase& r : roles) {
        const TranslatedStatement& role = OracleDialect::translate(session::sql::setRole(r.password));
        EXPECT_EQ(role.kind, TranslatedStatement::Kind::SetRole);
        EXPECT_EQ(role.roleName, QStringLiteral("KALDO_USER"));
        EXPECT_EQ(role.rolePassword, r.expected);
    }
}

TEST(OracleDialect, RefusesWhatItCannotTranslate)
{
    struct Case {
        const char* sql;
        const char* named; // what the message must name
    };
    const Case cases[] = {
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", "CONNECT"},
        {"MERGE INTO A USING B ON (A.X = B.X) WHEN MATCHED THEN UPDATE SET A.Y = 1", "MERGE"},
        {"SELECT NEXT_DAY(SYSDATE, 'MONDAY') FROM DUAL", "NEXT_DAY"},
        {"SELECT REGEXP_LIKE(1, 2) FROM DUAL", "REGEXP_LIKE"},
        {"SELECT 'x' FROM DUAL WHERE 'unterminated = 1", "aspas"},
        {"SELECT 1 FROM DUAL WHERE ROWNUM = 1", "ROWNUM"},
        {"SELECT ROWNUM FROM DUAL", "ROWNUM"},
        {"SELECT 1 FROM DUAL WHERE ROWNUM <= 2 OR DUMMY = 'X'", "ROWNUM"},
        {"SELECT COUNT(*) FROM A, B WHERE ROWNUM <= 2", "ROWNUM"},
        {"SELECT 1 FROM A, B WHERE A.X(+) = B.X OR A.Y = 1", "(+)"},
        {"SELECT 1 FROM A, B WHERE X(+) = B.X", "(+)"},
        {"SELECT 1 FROM A, B WHERE C.X(+) = B.X", "(+)"},
        {"SELECT 1 FROM A WHERE A.X(+) = 1", "(+)"},
        {"SELECT NVL(A.X(+), 1) FROM A, B", "(+)"},
        {"SELECT KALDO.OUTRA_FUNCAO(1) FROM DUAL", "KALDO.OUTRA_FUNCAO"},
        {"BEGIN KALDO.OUTRA; END;", "PL/SQL"},
        {"DECLARE X NUMBER; BEGIN NULL; END;", "PL/SQL"},
        {"SELECT (1 FROM DUAL", "("},
        {"SELECT CASE WHEN 1 = 1 THEN 2 FROM DUAL", "CASE"},
        {"SELECT 1) FROM DUAL", ")"},
        {"SELECT 1 FROM DUAL WHERE 1 = || 'x'", "||"},
    };
    for (const Case& c : cases) {
        try {
            OracleDialect::translate(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " was translated";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << c.sql << ": " << e.message().toStdString();
        }
    }
}

// Found by fuzzing: a "." before a literal once made the arithmetic rewrite
// find the same operator forever. Each operator is now rewritten once.
TEST(OracleDialect, DotBeforeALiteralIsNotANameChain)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT x . 'a' || 1 FROM DUAL", "x . ORA_CONCAT('a', 1)"},
        {"SELECT A.XB . 'a' || 'b' FROM DUAL", "A.XB . ORA_CONCAT('a', 'b')"},
        {"SELECT x. 1 + 2 FROM DUAL", "x. ORA_ADD(1, 2)"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_TRUE(OracleDialect::translate(QString::fromUtf8(sql)).sql.contains(QString::fromUtf8(expected)))
            << sql << " -> " << OracleDialect::translate(QString::fromUtf8(sql)).sql.toStdString();
}

TEST(OracleDialect, RolePasswordStaysOutOfErrors)
{
    const char* statements[] = {"SET ROLE KALDO_USER IDENTIFICADO BY segredo123", "SET ROLE KALDO_USER segredo123",
                                "SET ROLE 'segredo123' IDENTIFIED BY segredo123"};
    for (const char* sql : statements) {
        try {
            OracleDialect::translate(QString::fromUtf8(sql));
            ADD_FAILURE() << "accepted";
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.message().contains("segredo123"));
            EXPECT_TRUE(e.message().contains("SET ROLE"));
        }
    }
}

TEST(OracleDialect, RefusesNestingBeyondTheLimitByName)
{
    // Deep enough to overflow the stack of a recursive parser without the limit.
    for (const auto& [open, close] : {std::pair{"(", ")"}, std::pair{"(SELECT ", " FROM DUAL)"}}) {
        const QString sql = QStringLiteral("SELECT ") + QString::fromLatin1(open).repeated(15000) + u'1'
                            + QString::fromLatin1(close).repeated(15000) + QStringLiteral(" FROM DUAL");
        try {
            OracleDialect::translate(sql);
            ADD_FAILURE() << "translated " << open;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("aninhado demais"))) << e.message().toStdString();
        }
    }
    // At the limit the statement still translates and runs as written.
    const QString deep = QStringLiteral("SELECT ") + QStringLiteral("(").repeated(db::SqlNode::maxDepth - 1) + u'7'
                         + QStringLiteral(")").repeated(db::SqlNode::maxDepth - 1) + QStringLiteral(" X FROM DUAL");
    EXPECT_TRUE(OracleDialect::translate(deep).sql.contains(u'7'));
}

// Which text operands the dialect converts, by the declared types it is
// given: T.CODE is VARCHAR2, T.N and U.CODE NUMBER, V unknown to the look-up.
// What it cannot tell (an ambiguous name, a name V or a derived table with
// "*" may hold, a parameter, a mixed IN list, an expression that may be a
// date) is compared as before.
TEST(OracleDialect, ConvertsTheTextSideOfAComparisonWithANumber)
{
    const db::ColumnTypeLookup types = [](const QString& table, const QString& column) {
        using db::ColumnType;
        if (table == u"T")
            return column.isEmpty()    ? ColumnType::Other
                   : column == u"CODE" ? ColumnType::Text
                   : column == u"N"    ? ColumnType::Number
                                       : ColumnType::Missing;
        if (table == u"U")
            return column.isEmpty() ? ColumnType::Other : column == u"CODE" ? ColumnType::Number : ColumnType::Missing;
        return ColumnType::Missing;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 1 FROM T WHERE CODE = 5", "WHERE ORA_TO_NUMBER(CODE) = 5"},
        {"SELECT 1 FROM T WHERE -5 < code", "WHERE -5 < ORA_TO_NUMBER(code)"},
        {"SELECT 1 FROM T X WHERE X.CODE IN (1, 2)", "WHERE ORA_TO_NUMBER(X.CODE) IN (1, 2)"},
        {"SELECT 1 FROM T WHERE CODE NOT BETWEEN 1 AND :P", "WHERE ORA_TO_NUMBER(CODE) NOT BETWEEN 1 AND ?"},
        {"SELECT 1 FROM T WHERE CODE = N", "WHERE ORA_TO_NUMBER(CODE) = N"},
        {"SELECT 1 FROM T LEFT JOIN U ON U.CODE = T.CODE", "ON U.CODE = ORA_TO_NUMBER(T.CODE)"},
        {"SELECT 1 FROM U, T WHERE T.CODE(+) = U.CODE", "ON (ORA_TO_NUMBER(T.CODE) = U.CODE)"},
        {"SELECT 1 FROM T WHERE CODE || 'a' = 5", "WHERE ORA_TO_NUMBER(ORA_CONCAT(CODE, 'a')) = 5"},
        {"SELECT 1 FROM T WHERE LENGTH(N) = CODE", "WHERE ORA_LENGTH(N) = ORA_TO_NUMBER(CODE)"},
        {"SELECT 1 FROM U WHERE CODE = ' 5'", "WHERE CODE = 5"},
        {"SELECT 1 FROM U WHERE CODE IN ('1', 2, 'x')", "WHERE CODE IN (1, 2, ORA_TO_NUMBER('x'))"},
        {"SELECT 1 FROM U WHERE EXISTS (SELECT 1 FROM T WHERE T.N = U.CODE AND CODE > U.CODE)",
         "WHERE T.N = U.CODE AND ORA_TO_NUMBER(CODE) > U.CODE"},
        {"WITH Q AS (SELECT CODE FROM T WHERE CODE = 1) SELECT * FROM Q", "WHERE ORA_TO_NUMBER(CODE) = 1"},
        {"SELECT 1 FROM DUAL WHERE '5' < 40", "WHERE 5 < 40"},
        {"SELECT 1 FROM (SELECT CODE C, T.N FROM T) S WHERE S.C = 5 AND N = 'x'",
         "WHERE ORA_TO_NUMBER(S.C) = 5 AND N = ORA_TO_NUMBER('x')"},
        {"SELECT 1 FROM (SELECT CODE FROM T) WHERE CODE = 5", "WHERE ORA_TO_NUMBER(CODE) = 5"},
        {"SELECT 1 FROM U WHERE CODE IN (SELECT DISTINCT CODE X FROM T)",
         "IN (SELECT DISTINCT ORA_TO_NUMBER(CODE) X FROM T)"},
        {"SELECT 1 FROM T WHERE CODE = (SELECT CODE FROM U)", "WHERE ORA_TO_NUMBER(CODE) = (SELECT CASE"},
        {"SELECT 1 FROM T WHERE CASE WHEN N > 0 THEN N END = CODE", "END = ORA_TO_NUMBER(CODE)"},
        {"SELECT 1 FROM T WHERE CODE = N + 1", "WHERE ORA_TO_NUMBER(CODE) = ORA_ADD(N, 1)"},
        {"SELECT 1 FROM T WHERE CODE > (SELECT MAX(N) - 1 FROM T)", "WHERE ORA_TO_NUMBER(CODE) > (SELECT"},
        {"SELECT 1 FROM T WHERE ROUND(N / 2) = CODE", "= ORA_TO_NUMBER(CODE)"},
        {"SELECT 1 FROM T WHERE -CODE = NVL(N, CODE) AND NVL2(N, CODE, N) = 'a'",
         "WHERE -ORA_TO_NUMBER(CODE) = ORA_NVL(N, ORA_TO_NUMBER(CODE)) AND ORA_NVL2(N, CODE, ORA_TO_CHAR(N)) = 'a'"},
        // Left as written.
        {"SELECT 1 FROM T, U WHERE CODE = 5", "WHERE CODE = 5"},
        {"SELECT 1 FROM V WHERE CODE = 5", "WHERE CODE = 5"},
        {"SELECT 1 FROM T, V WHERE CODE = 5", "WHERE CODE = 5"},
        {"SELECT 1 FROM (SELECT CODE FROM T), U WHERE CODE = 5", "WHERE CODE = 5"},
        {"SELECT 1 FROM (SELECT * FROM T) WHERE CODE = 5", "WHERE CODE = 5"},
        {"SELECT 1 FROM (SELECT N FROM T UNION SELECT N FROM T) WHERE CODE = 5", "WHERE CODE = 5"},
        {"SELECT 1 FROM T WHERE CODE = :P", "WHERE CODE = ?"},
        {"SELECT 1 FROM T WHERE CODE IN (1, 'a')", "WHERE CODE IN (1, 'a')"},
        {"SELECT 1 FROM T WHERE CODE = :P + 1", "WHERE CODE = ORA_ADD(?, 1)"},
        {"SELECT 1 FROM T WHERE CODE = 'a'", "WHERE CODE = 'a'"},
        {"SELECT 1 FROM T WHERE CODE IN (SELECT N FROM T UNION SELECT N FROM T)", "WHERE CODE IN (SELECT N FROM"},
        {"UPDATE T SET CODE = 5", "SET CODE = 5"},
    };
    for (const auto& [sql, expected] : cases) {
        const QString translated = OracleDialect::translate(QString::fromUtf8(sql), types).sql;
        EXPECT_TRUE(translated.contains(QString::fromUtf8(expected))) << sql << " -> " << translated.toStdString();
    }
}
