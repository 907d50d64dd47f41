// The report's list, lot and parameter statements and the session statements,
// run verbatim on the embedded engine.
#include "StatementsFixture.h"

#include "db/DbError.h"
#include "reports/r101/R101Sql.h"
#include "session/SessionSql.h"

#include <QBuffer>
#include <QImage>

using namespace Qt::StringLiterals;

TEST_F(StatementsTest, LinhaProducaoListsActiveSlaughterLinesOfPermittedCompaniesCurrentFirst)
{
    fixture_.insert(u"EMPRESA"_s, {{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", u"Sem Acesso"_s}});
    addLine(11, 1, u"B linha"_s, {}, {});
    addLine(12, 2, u"0 linha"_s, {}, {});
    addLine(13, 1, u"Inativa"_s, {}, {}, 0);
    addLine(14, 1, u"Desossa"_s, {}, {}, 1, u"D"_s);
    addLine(15, 3, u"Não permitida"_s, {}, {});
    openSession(1);

    auto linhas = query(r101::sql::linhaProducao());
    linhas->open();
    // "0 linha" would sort first by name, but it belongs to company 2 and the session is company
    // 1's, so CAMPO_ORDEM 2 puts it last.
    const QList<QStringList> expected = {{u"10"_s, u"1"_s, u"Abate 1"_s, u"1"_s},
                                         {u"11"_s, u"1"_s, u"B linha"_s, u"1"_s},
                                         {u"12"_s, u"2"_s, u"0 linha"_s, u"2"_s}};
    EXPECT_EQ(rows(*linhas, {u"ID_LINHA_PRODUCAO"_s, u"CODIGO_EMPRESA"_s, u"DESCRICAO"_s, u"CAMPO_ORDEM"_s}), expected);
}

TEST_F(StatementsTest, LinhaProducaoPutsTheCompanyOfTheSessionFirst)
{
    addLine(12, 2, u"0 linha"_s, {}, {});
    openSession(2);

    auto linhas = query(r101::sql::linhaProducao());
    linhas->open();
    const QList<QStringList> expected = {{u"12"_s, u"1"_s}, {u"10"_s, u"2"_s}};
    EXPECT_EQ(rows(*linhas, {u"ID_LINHA_PRODUCAO"_s, u"CAMPO_ORDEM"_s}), expected);
}

TEST_F(StatementsTest, RelatorioSifTextFollowsLineAndCompany)
{
    const struct {
        int line;
        QVariant sif;
        QVariant local;
        QString expected;
    } cases[] = {
        {20, u"3333"_s, u"Unidade Norte"_s, u"Serviço de Inspeção Federal - 3333 - Unidade Norte"_s},
        {21, {}, u"Planta Sul"_s, u"Serviço de Inspeção Federal - 1111 - Planta Sul"_s},
        {22, u"4444"_s, {}, u"Serviço de Inspeção Federal - 1111 - Cuiabá-MT"_s},
        {23, {}, {}, u"Serviço de Inspeção Federal - 1111 - Cuiabá-MT"_s},
    };
    for (const auto& c : cases) {
        addLine(c.line, 1, u"Linha %1"_s.arg(c.line), c.sif, c.local);
        // Order ids run from 200 to 230, clear of the fixture's order 100. A line, order and lot
        // per case make each report return a single row.
        addOrder(c.line * 10, 1, c.line);
        addLot(c.line, UE, 1, day(), c.line * 10);
    }
    openSession();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto lots = openForDay(r101::sql::relatorio(), day(), c.line);
        ASSERT_EQ(lots->recordCount(), 1);
        EXPECT_EQ(lots->fieldByName(u"SIF"_s).asString(), c.expected);
    }
}

// Lots 1 to 3 belong in the report. Lots 4 to 7 each miss it for one reason: the next day, a time
// in the date, an order of another company, another line.
TEST_F(StatementsTest, RelatorioGivesOneRowPerLotOfTheLineAndDateByTwoCharacterLot)
{
    addLot(1, UE, 3);
    addPen(1, 10);
    addPen(1, 15);
    addLot(2, CHN, 123); // no pens
    addLot(3, MI, 25);
    addPen(3, 7);
    addLot(4, UE, 1, day().addDays(1));
    addLot(5, UE, 2, QDateTime(day(), QTime(8, 0))); // not the same date value
    addOrder(140, 2, line);                          // order of another company
    addLot(6, UE, 4, day(), 140);
    addLine(11, 1, u"Abate 2"_s, {}, {});
    addOrder(110, 1, 11);
    addLot(7, UE, 5, day(), 110);
    openSession();

    auto lots = openForDay(r101::sql::relatorio());
    // LOTE is two characters of text and sets the order: 3 becomes "03", and 123 is cut to "12",
    // which places it before "25".
    const QList<QStringList> expected = {
        {u"03"_s, u"1"_s, u"UE"_s, u"25"_s}, {u"12"_s, u"2"_s, u"CHN"_s, u""_s}, {u"25"_s, u"3"_s, u"MI"_s, u"7"_s}};
    EXPECT_EQ(rows(*lots, {u"LOTE"_s, u"ID_LOTE_ABATE"_s, u"DESTINO"_s, u"TOTAL_RECEBIDO"_s}), expected);

    // rows() left the cursor at the end. One step from the first row leads to lot 2, the one
    // without pens.
    lots->first();
    lots->next();
    // The text comparison above shows "" for a null, so the null is checked on the field itself.
    EXPECT_TRUE(lots->fieldByName(u"TOTAL_RECEBIDO"_s).isNull());
    EXPECT_EQ(lots->fieldByName(u"LINHA_PRODUCAO"_s).asString(), u"10 - Abate 1"_s);
    EXPECT_EQ(lots->fieldByName(u"USUARIO"_s).asString(), test::FixtureDb::user());
    EXPECT_EQ(lots->fieldByName(u"ID_LINHA_PRODUCAO"_s).asFloat(), 10);
    EXPECT_EQ(lots->fieldByName(u"P_DATA_ABATE"_s).asDateTime(), QDateTime(day(), QTime(0, 0)));

    // Nine fields of the lot plus COLUNA1 to COLUNA19 and TOTAL1 to TOTAL19, 47 in all.
    EXPECT_EQ(lots->fieldCount(), 9 + 19 + 19);
    for (int n = 1; n <= 19; ++n) {
        EXPECT_EQ(lots->fieldByName(u"COLUNA%1"_s.arg(n)).asFloat(), 0) << n;
        EXPECT_EQ(lots->fieldByName(u"TOTAL%1"_s.arg(n)).asFloat(), 0) << n;
    }
}

// Three states are kept apart: a flag that is set, a row whose flag is null, and no row at all. A
// null also reads as 0 through asFloat, so isNull is checked beside the value. One query serves
// all cases, reopened after each change of parameter.
TEST_F(StatementsTest, ParametrosEmissaoReadsTheCompanysFlag)
{
    fixture_.insert(u"EMPRESA"_s, {{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", u"Três"_s}});
    fixture_.insert(u"PARAMETROS"_s, {{"CODIGO_EMPRESA", 3}, {"DATA_EMISSAO_RELATORIO", QVariant()}});
    openSession();

    auto parametros = query(r101::sql::parametrosEmissao());
    const struct {
        int company;
        int rows;
        bool null;
        double value;
    } cases[] = {{1, 1, false, 1}, {3, 1, true, 0}, {2, 0, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        parametros->setParamFloat(u"CODIGO_EMPRESA"_s, c.company);
        parametros->open();
        ASSERT_EQ(parametros->recordCount(), c.rows);
        // Company 2 has no row to read fields from.
        if (c.rows == 0)
            continue;
        EXPECT_EQ(parametros->fieldByName(u"DATA_EMISSAO_RELATORIO"_s).isNull(), c.null);
        EXPECT_EQ(parametros->fieldByName(u"DATA_EMISSAO_RELATORIO"_s).asFloat(), c.value);
    }
}

// Counts the fixture's two companies, a read that is only allowed once openSession has set the
// role.
TEST_F(StatementsTest, SessionRoleWithTheRightPasswordGrantsReading)
{
    openSession();
    auto empresas = query({u"SELECT CODIGO_EMPRESA FROM KALDO_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"_s});
    empresas->open();
    EXPECT_EQ(empresas->recordCount(), 2);
}

TEST_F(StatementsTest, SessionRoleWithAWrongPasswordIsRefusedAndGrantsNothing)
{
    // openSession is not used here because it would set the role with the right password.
    fixture_.fillParams(connection_);
    auto role = query({session::sql::setRole(u"senha-errada"_s)});
    try {
        role->execute();
        FAIL() << "a wrong role password was accepted";
    } catch (const db::DbError& error) {
        // The error must carry Oracle's code for a wrong role password, and must not repeat the
        // password that was tried.
        EXPECT_TRUE(error.message().contains(u"ORA-01979"_s)) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(u"senha-errada"_s));
    }
    // After the refusal an ordinary read must still fail on the same connection.
    auto empresas = query(session::sql::logotipoEmpresa());
    EXPECT_THROW(empresas->open(), db::DbError);
}

TEST_F(StatementsTest, SessionCompanyChoosesTheLogo)
{
    // The sides differ, so swapped dimensions would show, and BMP keeps colours exactly, so a
    // pixel can be compared for equality.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    fixture_.exec(u"UPDATE EMPRESA SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = 1"_s, {bmp});
    openSession(1);

    auto logo = query(session::sql::logotipoEmpresa());
    logo->open();
    ASSERT_EQ(logo->recordCount(), 1);
    const QImage loaded = logo->fieldByName(u"LOGOTIPO"_s).loadImage();
    EXPECT_EQ(loaded.size(), QSize(8, 4));
    EXPECT_EQ(loaded.pixelColor(3, 2), QColor(Qt::red));

    // Running setEmpresa again changes the company within the open session, and the reopened logo
    // query follows it. Company 2 exists without a logo, which gives one row with a null; company
    // 3 does not exist, which gives no row.
    auto empresa = query({session::sql::setEmpresa()});
    const struct {
        double company;
        int rows;
    } cases[] = {{2, 1}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        empresa->setParamFloat(u"empresa"_s, c.company);
        empresa->execute();
        logo->open();
        ASSERT_EQ(logo->recordCount(), c.rows);
        if (c.rows) {
            EXPECT_TRUE(logo->fieldByName(u"LOGOTIPO"_s).isNull());
        }
    }
}

TEST_F(StatementsTest, SessionServerClockIsTheCurrentSecond)
{
    openSession();
    auto clock = query(session::sql::dataHoraServidor());
    clock->open();
    ASSERT_EQ(clock->recordCount(), 1);
    EXPECT_EQ(clock->fieldName(0), u"Data"_s);
    const QDateTime server = clock->fieldByName(u"Data"_s).asDateTime();
    ASSERT_TRUE(server.isValid());
    // The server's time comes in whole seconds. The comparison below allows a minute either way,
    // so a slow run does not fail.
    EXPECT_EQ(server.time().msec(), 0);
    EXPECT_LE(qAbs(server.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(StatementsTest, StatementErrorCarriesTheDatabasesMessage)
{
    // siglasCabecalho reads this view, so dropping it makes the open inside openForDay throw.
    fixture_.exec(u"DROP VIEW V_DESCRICAO_PONTO_CONTROLE"_s);
    openSession();
    try {
        openForDay(r101::sql::siglasCabecalho());
        FAIL() << "the column query ran without its view";
    } catch (const db::DbError& error) {
        EXPECT_TRUE(error.message().contains(u"ORA-00942"_s)) << error.message().toStdString();
        // The name is compared without regard to case, since only its presence in the message
        // matters.
        EXPECT_TRUE(error.message().contains(u"V_DESCRICAO_PONTO_CONTROLE"_s, Qt::CaseInsensitive))
            << error.message().toStdString();
    }
}
