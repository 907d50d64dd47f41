/*
 * Builds the small plant the statement tests run against and gives them the means to fill and
 * query it. The constructor writes the master rows; tests then add lots, carcasses and histories
 * through the add helpers, which write through fixture_, while the queries read through
 * connection_. openSession sits between the two: the tests finish writing their rows, open the
 * session for a company, and only then run statements through query, openForDay,
 * habilitacaoColumns or total. Row ids are the caller's choice except for carcasses, whose ids
 * come from nextRecord_ and link the histories to them.
 */
#include "StatementsFixture.h"

#include "reports/r101/R101Sql.h"
#include "session/SessionSql.h"

// The list is kept by hand, so a query function added to either namespace is not in it until it is
// entered here. totaisSides takes a CountKind and has one entry for each kind the plan test
// checks. The session's setup statements (role, language settings, company) are single strings run
// by openSession and are not listed.
QList<QStringList> moduleQueries()
{
    return {
        r101::sql::linhaProducao(),
        r101::sql::relatorio(),
        r101::sql::parametrosEmissao(),
        r101::sql::siglasCabecalho(),
        r101::sql::totais(),
        r101::sql::totaisSides(r101::sql::CountKind::ControlPoint),
        r101::sql::totaisSides(r101::sql::CountKind::Condenacoes),
        r101::sql::totaisSides(r101::sql::CountKind::NaoApreendidas),
        r101::sql::totaisSides(r101::sql::CountKind::Sequestro),
        r101::sql::totaisSides(r101::sql::CountKind::Habilitacao),
        r101::sql::legendaHabilitacao(),
        session::sql::dataHoraServidor(),
        session::sql::logotipoEmpresa(),
    };
}

// Master rows go in with the referenced ones first: companies before the line, the line before its
// order. No lot, carcass or history is written here, so the counts a test expects come from its
// own rows alone.
StatementsTest::StatementsTest()
{
    fixture_.insert(QStringLiteral("EMPRESA"), {{"CODIGO_EMPRESA", 1},
                                                {"RAZAO_SOCIAL", QStringLiteral("Frigorífico Um Ltda")},
                                                {"SIF", QStringLiteral("1111")},
                                                {"CIDADE", QStringLiteral("Cuiabá")},
                                                {"UF", QStringLiteral("MT")}});
    fixture_.insert(QStringLiteral("EMPRESA"), {{"CODIGO_EMPRESA", 2},
                                                {"RAZAO_SOCIAL", QStringLiteral("Frigorífico Dois S.A.")},
                                                {"SIF", QStringLiteral("2222")},
                                                {"CIDADE", QStringLiteral("Goiânia")},
                                                {"UF", QStringLiteral("GO")}});
    // Company 2 has no parameter row.
    fixture_.insert(QStringLiteral("PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"DATA_EMISSAO_RELATORIO", 1}});
    // Only companies 1 and 2 are granted. A test that inserts company 3 without a grant gets a
    // company whose lines linhaProducao leaves out.
    fixture_.grant(1);
    fixture_.grant(2);

    addDestination(UE, QStringLiteral("UE"), QStringLiteral("União Europeia"), 1);
    addDestination(CHN, QStringLiteral("CHN"), QStringLiteral("China"), 2);
    addDestination(MI, QStringLiteral("MI"), QStringLiteral("Mercado Interno"), 9);
    addDestination(HK, QStringLiteral("HK"), QStringLiteral("Hong Kong"), QVariant());

    // ORDEM puts DIF at 4, with P1, P2 and P3 before it and P5, P6 and PH after. The condemnation
    // tests depend on points on both sides: a loss at P2 comes before DIF, one at P5 after it.
    addControlPoint(QStringLiteral("P1"), QStringLiteral("Linhas de Inspeção Oficial"), 1);
    addControlPoint(QStringLiteral("P2"), QStringLiteral("Toalete"), 2);
    addControlPoint(QStringLiteral("P3"), QStringLiteral("Serra de Carcaça"), 3);
    addControlPoint(QStringLiteral("DIF"), QStringLiteral("Inspeção Final"), 4);
    addControlPoint(QStringLiteral("P5"), QStringLiteral("Câmara Fria"), 5);
    addControlPoint(QStringLiteral("P6"), QStringLiteral("Desossa"), 6);
    addControlPoint(QStringLiteral("PH"), QStringLiteral("Medição de pH"), 7);

    // Reasons 1 to 3 are the ones the typifications below refer to, and addHistory uses 1 when no
    // reason is given.
    for (int reason = 1; reason <= 3; ++reason)
        fixture_.insert(
            QStringLiteral("MOTIVO_DESCLASSIFICACAO"),
            {{"ID_MOTIVO_DESCLASSIFICACAO", reason}, {"DESCRICAO", QStringLiteral("Motivo %1").arg(reason)}});
    // Each row has to agree with its enumerator's name, since the tests choose typifications by
    // it: G2C1 is GRAXARIA 2 with CONDENACAO 1.
    const struct {
        int id;
        int graxaria;
        int condenacao;
        // A QVariant, so that Normal can be written with a null reason.
        QVariant motivo;
    } typifications[] = {{Normal, 0, 0, {}}, {G1C1, 1, 1, 1}, {G1C0, 1, 0, 1}, {G0C1, 0, 1, 2},
                         {G0C0, 0, 0, 2},    {G2C1, 2, 1, 3}, {G3C1, 3, 1, 3}, {G3C0, 3, 0, 3}};
    for (const auto& row : typifications)
        fixture_.insert(QStringLiteral("TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", row.id},
                                                             {"DESCRICAO", QStringLiteral("Tipo %1").arg(row.id)},
                                                             {"GRAXARIA", row.graxaria},
                                                             {"CONDENACAO", row.condenacao},
                                                             {"MOTIVO_DESCLASSIFICACAO", row.motivo}});

    // The line's SIF and place differ from company 1's 1111 and Cuiabá, so a text built from the
    // line cannot be mistaken for one built from the company.
    addLine(line, 1, QStringLiteral("Abate 1"), QStringLiteral("3333"), QStringLiteral("Unidade Norte"));
    addOrder(order, 1, line);
}

// The defaults, active and type "M", make a line that linhaProducao lists; 0 or "D" keeps it out.
// An empty QVariant for sif or local writes a null, which the report's SIF text treats as a case
// of its own.
void StatementsTest::addLine(int id, int company, const QString& descricao, const QVariant& sif, const QVariant& local,
                             int ativa, const QString& tipo)
{
    fixture_.insert(QStringLiteral("LINHA_PRODUCAO"), {{"ID_LINHA_PRODUCAO", id},
                                                       {"CODIGO_EMPRESA", company},
                                                       {"DESCRICAO", descricao},
                                                       {"ATIVA", ativa},
                                                       {"TIPO_PROCESSO", tipo},
                                                       {"SIF", sif},
                                                       {"LOCAL_PRODUCAO", local}});
}

// The company is given apart from the line's own, so an order of company 2 can sit on a line of
// company 1, as order 140 does in the report test.
void StatementsTest::addOrder(int id, int company, int lineId)
{
    fixture_.insert(QStringLiteral("ORDEM_COMPRA_GADO"),
                    {{"ID_ORDEM_COMPRA_GADO", id}, {"CODIGO_EMPRESA", company}, {"ID_LINHA_PRODUCAO", lineId}});
}

void StatementsTest::addDestination(int id, const QString& sigla, const QString& descricao, const QVariant& prioridade)
{
    fixture_.insert(QStringLiteral("DESTINO_ABATE"),
                    {{"ID_DESTINO_ABATE", id}, {"SIGLA", sigla}, {"DESCRICAO", descricao}, {"PRIORIDADE", prioridade}});
}

void StatementsTest::addControlPoint(const QString& code, const QString& descricao, int ordem)
{
    fixture_.insert(QStringLiteral("PONTO_CONTROLE"),
                    {{"PONTO_CONTROLE", code}, {"DESCRICAO", descricao}, {"ORDEM", ordem}});
}

// A lot reaches its line only through its order. The date is stored as passed: a QDateTime with a
// time of day is a different value from the plain date, and the day's report does not pick it up.
void StatementsTest::addLot(int id, int destination, int sequencia, const QVariant& data, int orderId)
{
    fixture_.insert(QStringLiteral("LOTE_ABATE"), {{"ID_LOTE_ABATE", id},
                                                   {"ID_ORDEM_COMPRA_GADO", orderId},
                                                   {"ID_DESTINO_ABATE", destination},
                                                   {"DATA", data},
                                                   {"SEQUENCIA", sequencia}});
}

// Each call adds a row, and the report sums them per lot: pens of 10 and 15 give 25.
void StatementsTest::addPen(int lot, int quantidade)
{
    fixture_.insert(QStringLiteral("LOTE_ABATE_CURRAL"),
                    {{"ID_LOTE_ABATE", lot}, {"CURRAL", QStringLiteral("C-01")}, {"QUANTIDADE", quantidade}});
}

// Ids start at 1 again in each test, because GoogleTest builds a new fixture object per test. A
// side left without a chamber value is counted under the lot's habilitação.
int StatementsTest::addCarcass(const Carcass& carcass)
{
    const int id = nextRecord_++;
    fixture_.insert(QStringLiteral("REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", id},
                                                       {"ID_LOTE_ABATE", carcass.lot},
                                                       {"CODIGO_EMPRESA", carcass.company},
                                                       {"DATA_ABATE", carcass.date},
                                                       {"ID_TIPIFICACAO", carcass.typ},
                                                       {"ID_TIPIFICACAO_B", carcass.typB},
                                                       {"PROCEDENCIA_CAMARA", carcass.camara},
                                                       {"PROCEDENCIA_CAMARA_B", carcass.camaraB}});
    return id;
}

// Repeated rows are accepted on purpose: tests write the same side and point twice to show that it
// counts once. The record must be an id returned by addCarcass.
void StatementsTest::addHistory(int record, const QString& banda, const QString& point, int anterior, int atual,
                                const QVariant& motivo)
{
    fixture_.insert(QStringLiteral("HISTORICO_ANOMALIA"), {{"ID_REGISTRO_ABATE", record},
                                                           {"BANDA", banda},
                                                           {"PONTO_CONTROLE", point},
                                                           {"ID_HABILITACAO_ANTERIOR", anterior},
                                                           {"ID_HABILITACAO_ATUAL", atual},
                                                           {"MOTIVO_DESCLASSIFICACAO", motivo}});
}

void StatementsTest::openSession(double company, const QString& database)
{
    fixture_.fillParams(connection_);
    // Set after fillParams, so that the database named by the caller is the one that stands.
    if (!database.isEmpty())
        connection_.setParam(QStringLiteral("Database"), database);
    connection_.open();
    db::Query session(&connection_);
    // The role comes first because reads are refused without it, as the wrong-password test shows.
    session.setSqlText(session::sql::setRole(test::FixtureDb::rolePassword()));
    session.execute();
    session.setSqlText(session::sql::setNlsParameters());
    session.execute();
    // linhaProducao and logotipoEmpresa take no company parameter; they follow the company set
    // here.
    session.setSqlText(session::sql::setEmpresa());
    session.setParamFloat(QStringLiteral("empresa"), company);
    session.execute();
}

// The query comes back unopened, so the caller can bind parameters first. It keeps a pointer to
// connection_ and must not outlive the test object.
std::unique_ptr<db::Query> StatementsTest::query(const QStringList& sql)
{
    auto result = std::make_unique<db::Query>(&connection_);
    result->setSql(sql);
    return result;
}

std::unique_ptr<db::Query> StatementsTest::openForDay(const QStringList& sql, QDate date, int lineId)
{
    auto result = query(sql);
    result->setParamDate(QStringLiteral("DATA_ABATE"), date);
    result->setParamFloat(QStringLiteral("ID_LINHA_PRODUCAO"), lineId);
    result->open();
    return result;
}

// Keeps the statement's own row order, so a test can compare the columns from left to right.
QStringList StatementsTest::habilitacaoColumns()
{
    auto cabecalho = openForDay(r101::sql::siglasCabecalho());
    QStringList siglas;
    for (cabecalho->first(); !cabecalho->eof(); cabecalho->next()) {
        if (cabecalho->fieldByName(QStringLiteral("TIPO_GRUPO")).asString() == QStringLiteral("P"))
            siglas << cabecalho->fieldByName(QStringLiteral("SIGLA")).asString();
    }
    return siglas;
}

double StatementsTest::total(int lot, const QString& sigla, const QString& tipoGrupo, double condenacao,
                             double naoApreendidas, bool* hasRow)
{
    auto totais = query(r101::sql::totais());
    totais->setParamString(QStringLiteral("SIGLA"), sigla);
    totais->setParamString(QStringLiteral("TIPO_GRUPO"), tipoGrupo);
    totais->setParamFloat(QStringLiteral("ID_LOTE_ABATE"), lot);
    // For sigla DIF these two flags choose the column: 1 and 0 for "Condenações", 0 and 1 for "Não
    // Apreendidas", 0 and 0 for the point's own.
    totais->setParamFloat(QStringLiteral("CONDENACAO"), condenacao);
    totais->setParamFloat(QStringLiteral("NAO_APREENDIDAS"), naoApreendidas);
    totais->open();
    // Written before the early return, so the caller's flag is set on both paths.
    if (hasRow)
        *hasRow = !totais->isEmpty();
    if (totais->isEmpty())
        return 0;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns double.
    EXPECT_EQ(totais->recordCount(), 1);
    EXPECT_EQ(totais->fieldByName(QStringLiteral("TIPO_GRUPO")).asString(), tipoGrupo);
    return totais->fieldByName(QStringLiteral("QTDE")).asFloat();
}

// Leaves the query past its last row, so a caller that reads fields afterwards has to call first()
// again. A null field comes out as empty text.
QList<QStringList> StatementsTest::rows(db::Query& query, const QStringList& fields)
{
    QList<QStringList> result;
    for (query.first(); !query.eof(); query.next()) {
        QStringList row;
        for (const QString& field : fields)
            row << query.fieldByName(field).asString();
        result << row;
    }
    return result;
}
