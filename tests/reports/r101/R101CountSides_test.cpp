// The carcass sides behind every count of R101: the detail statements run on
// the fixture days, and their sides add up to the cells the report prints.
#include "R101TestBase.h"

#include "report_engine/DBText.h"
#include "reports/r101/R101CountSides.h"
#include "reports/r101/R101FileExport.h"

#include "session/ConnectionDataText.h"
#include "session/RolePasswordConfig.h"
#include "support/DemoDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using r101::CarcassSide;
using r101::CountColumn;
using r101::sql::CountKind;

namespace {

struct Day {
    const char* name;
    QDate date;
    // Whether the day is run after fixture_.repeatedParameters() has changed the database.
    bool repeatedParameters;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Day. The trace of the day loop prints through it; without it a failure would show the struct's
// raw bytes.
void PrintTo(const Day& day, std::ostream* out)
{
    *out << day.name << (day.repeatedParameters ? " (PARAMETROS repetidos)" : "");
}

} // namespace

// Runs the report and the detail statements on one connection and compares the two. Tests either
// sweep a whole day with expectSidesAddUpToCells or pick one cell with sidesOf and look at its
// sides.
class R101CountSidesTest : public r101test::R101TestBase {
protected:
    // Adds the hard day to the database for each test of this class, next to the worked day.
    R101CountSidesTest() { fixture_.hardCases(); }

    // Runs the day's report on line 10; the cell of every lot and shown
    // column must be the sum of its sides, and every total the sum of its
    // column's sides over all lots. Returns the kinds of count that had sides.
    QSet<CountKind> expectSidesAddUpToCells(const QDate& date)
    {
        auto relatorio = newReport();
        relatorio->run(r101test::R101Fixture::line, date, r101test::R101Fixture::company);
        r101::R101CountSides detail(testConnection());
        // A copy of the lots taken once, before cellOf starts moving the dataset's cursor in the
        // loops below.
        const QVector<r101::CountLot> lots = relatorio->countLots();
        // With no lots the loops would compare nothing and the test would pass.
        EXPECT_FALSE(lots.isEmpty());
        QSet<CountKind> kindsSeen;
        for (const CountColumn& column : relatorio->colunas.columns()) {
            // Columns beyond the layout's last or with a hidden heading are not printed and have
            // no cell to explain. The position is tested first because it then serves as an index
            // into txtSigla.
            if (column.position > r101::R101Layout::colunas || !relatorio->layout.txtSigla[column.position]->visible())
                continue;
            SCOPED_TRACE(column.caption.toStdString());
            // The dataset names its count fields by position: the column at position 3 is read
            // from COLUNA3.
            const QString field = u"COLUNA%1"_s.arg(column.position);
            double total = 0;
            QVector<CarcassSide> everyLot;
            for (const r101::CountLot& lot : lots) {
                SCOPED_TRACE(lot.lote.toStdString());
                const QVector<CarcassSide> sides = detail.sides(lot, column);
                const double cell = cellOf(*relatorio, lot, field);
                // Exact comparison of doubles is sound here, since each side adds 0.5 and halves
                // have no rounding error in binary.
                EXPECT_EQ(r101::sumOf(sides), cell);
                for (const CarcassSide& side : sides) {
                    EXPECT_EQ(side.qtde, 0.5);
                    // The whole lot: lot 103 prints "12", its sequence 123.
                    EXPECT_EQ(side.lote, lot.lote == u"12"_s ? u"123"_s : lot.lote);
                    EXPECT_EQ(side.caption, column.caption);
                    EXPECT_TRUE(side.banda == u"A"_s || side.banda == u"B"_s) << side.banda.toStdString();
                }
                // Only kinds with a side listed are noted, so a kind whose cells are all zero does
                // not pass as explained. countKind gives an optional, and it is read only here,
                // where sides were found.
                if (!sides.isEmpty())
                    kindsSeen.insert(*r101::countKind(column));
                total += cell;
                everyLot += sides;
            }
            // The overload for several lots has to agree with the separate calls, both in its sum
            // and in the number of sides it lists.
            EXPECT_EQ(r101::sumOf(detail.sides(lots, column)), total);
            EXPECT_EQ(detail.sides(lots, column).size(), everyLot.size());
        }
        return kindsSeen;
    }

    // Scans the report's dataset from the top and leaves its cursor on the lot found, so callers
    // must not rely on the current row. A missing lot records a failure and gives -1, which no sum
    // of sides can equal.
    static double cellOf(r101::R101Relatorio& relatorio, const r101::CountLot& lot, const QString& field)
    {
        db::ClientDataset& cds = relatorio.cds_Relatorio;
        for (cds.first(); !cds.eof(); cds.next())
            if (cds.fieldByName(u"ID_LOTE_ABATE"_s).asFloat() == lot.idLoteAbate)
                return cds.fieldByName(field).asFloat();
        ADD_FAILURE() << "lot not in the report: " << lot.lote.toStdString();
        return -1;
    }

    // The sides of one cell of line 10's report of `date`, by column caption and lot.
    QVector<CarcassSide> sidesOf(const QDate& date, const QString& caption, const QString& lote)
    {
        // Runs a fresh report at each call, so it sees whatever the fixture added before it. A
        // cell that exists but counts nothing gives an empty list quietly; a caption or lot that
        // does not exist is a failure.
        auto relatorio = newReport();
        relatorio->run(r101test::R101Fixture::line, date, r101test::R101Fixture::company);
        for (const CountColumn& column : relatorio->colunas.columns()) {
            if (column.caption != caption)
                continue;
            // Matched against the lot as the report prints it, so lot 123 would have to be asked
            // for as "12".
            for (const r101::CountLot& lot : relatorio->countLots())
                if (lot.lote == lote)
                    return r101::R101CountSides(testConnection()).sides(lot, column);
        }
        ADD_FAILURE() << "no cell " << caption.toStdString() << " / " << lote.toStdString();
        return {};
    }

    // Writes a side as record, slash, slaughter sequence and side letter, so side B of record 31
    // begins "31/" and ends in "B". The list keeps order and repeats, and comparing it checks
    // both.
    static QStringList identities(const QVector<CarcassSide>& sides)
    {
        QStringList result;
        for (const CarcassSide& side : sides)
            result << u"%1/%2%3"_s.arg(side.idRegistroAbate).arg(side.sequenciaAbate, side.banda);
        return result;
    }
};

TEST_F(R101CountSidesTest, EverySideOfEveryCellAddsUpToTheCellAndTheTotals)
{
    // The days with repeated PARAMETROS rows come last: nothing takes those rows out again within
    // the test, so the plain days have to be checked before them.
    const Day days[] = {
        {"dia exemplo", r101test::R101Fixture::day(), false},
        {"dia difícil", r101test::R101Fixture::hardDay(), false},
        {"dia exemplo", r101test::R101Fixture::day(), true},
        {"dia difícil", r101test::R101Fixture::hardDay(), true},
    };
    // Gathered over all the days, since a single day need not hold a side of each kind.
    QSet<CountKind> kindsSeen;
    for (const Day& day : days) {
        SCOPED_TRACE(::testing::PrintToString(day));
        if (day.repeatedParameters)
            fixture_.repeatedParameters();
        kindsSeen += expectSidesAddUpToCells(day.date);
    }
    // Every kind of count was explained by at least one side.
    EXPECT_EQ(kindsSeen, QSet<CountKind>({CountKind::ControlPoint, CountKind::Condenacoes, CountKind::NaoApreendidas,
                                          CountKind::Sequestro, CountKind::Habilitacao}));
}

TEST_F(R101CountSidesTest, HardRowsAreListedWithWhatMadeThemCount)
{
    const QDate day = r101test::R101Fixture::hardDay();
    // The sequence is taken from the fixture's own rule, so the expected identities hold no copied
    // numbers.
    const auto seq = [](int id) { return QString::number(r101test::R101Fixture::slaughterSequence(id)); };

    // The second side's typification alone.
    const QVector<CarcassSide> naoApreendidas = sidesOf(day, u"Não Apreendidas"_s, u"01"_s);
    EXPECT_EQ(identities(naoApreendidas), QStringList{u"31/%1B"_s.arg(seq(31))});
    // Stops the test before the element is read: the check above is not fatal and would go on with
    // an empty list.
    ASSERT_EQ(naoApreendidas.size(), 1);
    EXPECT_EQ(naoApreendidas[0].pontoControle, u"DIF"_s);
    EXPECT_EQ(naoApreendidas[0].habilitacaoAnterior, u"UE"_s);
    EXPECT_EQ(naoApreendidas[0].habilitacaoAtual, u"MI"_s);
    EXPECT_EQ(naoApreendidas[0].motivo, u"12 - Não apreendida"_s);
    EXPECT_EQ(naoApreendidas[0].dataHora, QDateTime(day, QTime(9, 30)));

    // Several qualifying DIF rows: the earliest tells where the carcass went.
    const QVector<CarcassSide> condenacoes = sidesOf(day, u"Condenações"_s, u"01"_s);
    EXPECT_EQ(identities(condenacoes),
              QStringList({u"32/%1B"_s.arg(seq(32)), u"35/%1A"_s.arg(seq(35)), u"35/%1B"_s.arg(seq(35))}));
    // Skips record 32. The two entries left are both sides of record 35, and both have to carry
    // the 9:00 row.
    for (const CarcassSide& side : condenacoes.mid(1)) {
        EXPECT_EQ(side.habilitacaoAtual, u"MI"_s);
        EXPECT_EQ(side.dataHora, QDateTime(day, QTime(9, 0)));
        EXPECT_EQ(side.motivo, u"11 - Graxaria"_s);
    }

    // Two rows of one side at one point: one side, the earliest row.
    const QVector<CarcassSide> p2 = sidesOf(day, u"Linha de Inspeção"_s, u"01"_s);
    EXPECT_EQ(identities(p2), QStringList{u"36/%1A"_s.arg(seq(36))});
    ASSERT_EQ(p2.size(), 1);
    EXPECT_EQ(p2[0].habilitacaoAtual, u"CHN"_s);
    EXPECT_EQ(p2[0].dataHora, QDateTime(day, QTime(8, 0)));
    // A control point's side has no reason to give, unlike the DIF rows above, whose reason is a
    // code and a text such as "11 - Graxaria".
    EXPECT_TRUE(p2[0].motivo.isEmpty());

    // A record of the next day counts in its lot; its HL side only under TOTAL.
    const QVector<CarcassSide> total = sidesOf(day, u"TOTAL"_s, u"01"_s);
    // Twelve sides at 0.5 each stand for a printed count of 6.
    EXPECT_EQ(total.size(), 12);
    EXPECT_TRUE(identities(total).contains(u"34/%1B"_s.arg(seq(34))));
    EXPECT_FALSE(identities(sidesOf(day, u"UE"_s, u"01"_s)).contains(u"34/%1B"_s.arg(seq(34))));
    // Sides of this kind are not taken from a control point's row, so the point stays empty and
    // the time invalid.
    for (const CarcassSide& side : total) {
        EXPECT_TRUE(side.pontoControle.isEmpty());
        EXPECT_FALSE(side.dataHora.isValid());
        EXPECT_EQ(side.habilitacaoAnterior, u"UE"_s);
    }

    // A lot without records.
    EXPECT_TRUE(sidesOf(day, u"TOTAL"_s, u"02"_s).isEmpty());
}

TEST_F(R101CountSidesTest, EachParameterRowOfTheCompanyListsTheFirstSideAgain)
{
    fixture_.repeatedParameters();
    const auto seq = [](int id) { return QString::number(r101test::R101Fixture::slaughterSequence(id)); };
    // Without repeated parameters this cell lists 32 B, 35 A and 35 B, a count of 1.5. Here 35 A,
    // found by the first side's branch, appears twice and the second sides once, so the list has
    // four entries and the count is 2.
    EXPECT_EQ(identities(sidesOf(r101test::R101Fixture::hardDay(), u"Condenações"_s, u"01"_s)),
              QStringList({u"32/%1B"_s.arg(seq(32)), u"35/%1A"_s.arg(seq(35)), u"35/%1A"_s.arg(seq(35)),
                           u"35/%1B"_s.arg(seq(35))}));
}

TEST(R101CountKind, TheCountQueryParametersChooseTheBranches)
{
    // Each row is one set of the count query's parameters with the kind it selects. An empty
    // optional means that no branch accepts the set: a CONDENACAO of 0.5, for example, is neither
    // the 0 nor the 1 that the branches ask for, and "m" is not "M".
    const struct {
        QString tipoGrupo;
        QString sigla;
        double condenacao;
        double naoApreendidas;
        std::optional<CountKind> kind;
    } cases[] = {
        {u"M"_s, u"P2"_s, 0, 0, CountKind::ControlPoint},
        {u"M"_s, u"DIF"_s, 0, 0, CountKind::Sequestro},
        {u"M"_s, u"DIF"_s, 1, 0, CountKind::Condenacoes},
        // The first side's GRAXARIA 1 branch does not test SIGLA.
        {u"M"_s, u"P2"_s, 1, 0, CountKind::Condenacoes},
        {u"M"_s, u"DIF"_s, 0, 1, CountKind::NaoApreendidas},
        // Both of its branches test SIGLA.
        {u"M"_s, u"P2"_s, 0, 1, std::nullopt},
        {u"M"_s, u"DIF"_s, 1, 1, std::nullopt},
        {u"M"_s, u"DIF"_s, 0.5, 0, std::nullopt},
        {u"P"_s, u"UE"_s, 0, 0, CountKind::Habilitacao},
        {u"P"_s, u"TOTAL"_s, 0, 0, CountKind::Habilitacao},
        {u"P"_s, u"UE"_s, 1, 0, std::nullopt},
        {u"m"_s, u"P2"_s, 0, 0, std::nullopt},
        {u""_s, u"P2"_s, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.tipoGrupo + u'/' + c.sigla + u'/' + QString::number(c.condenacao) + u'/'
                      + QString::number(c.naoApreendidas))
                         .toStdString());
        // Position 1 and caption "x" are fillers; only the four parameters of the row are meant to
        // decide the kind.
        EXPECT_EQ(r101::countKind({1, u"x"_s, c.sigla, c.tipoGrupo, c.condenacao, c.naoApreendidas}), c.kind);
    }
}

TEST(R101CountSidesStatements, EachKindKeepsItsBranchesOfTheCountStatementWordForWord)
{
    const QList<r101::sql::CountBranch> branches = r101::sql::countBranches();
    // Fatal, because fewer or more branches would make the comparisons below meaningless.
    ASSERT_EQ(branches.size(), 9);
    const QString count = r101::sql::totais().join(u'\n');
    for (const r101::sql::CountBranch& branch : branches) {
        // Also protects the call to first() on the next line, which needs a body with at least one
        // line.
        ASSERT_FALSE(branch.body.isEmpty());
        EXPECT_TRUE(branch.body.first().startsWith(u"FROM KALDO_PEC."_s, Qt::CaseInsensitive))
            << branch.body.first().toStdString();
        // Joined with line breaks, the body has to occur in the count statement as one unbroken
        // run, so a changed space or a reordered line fails.
        EXPECT_TRUE(count.contains(branch.body.join(u'\n')));
    }
    // The statement for a kind must hold the bodies of that kind and none of the others. Comparing
    // the two booleans checks both directions: for Condenacoes, two of the nine bodies are present
    // and seven absent.
    for (const CountKind kind : {CountKind::ControlPoint, CountKind::Condenacoes, CountKind::NaoApreendidas,
                                 CountKind::Sequestro, CountKind::Habilitacao}) {
        const QString sides = r101::sql::totaisSides(kind).join(u'\n');
        for (const r101::sql::CountBranch& branch : branches)
            EXPECT_EQ(sides.contains(branch.body.join(u'\n')), branch.kind == kind)
                << int(kind) << " " << int(branch.kind) << " " << branch.secondSide;
    }
}

TEST(R101CountSidesStatements, TheBranchesAreNamedByTheirCommentOrGroupAndReadTheirSide)
{
    const QList<r101::sql::CountBranch> branches = r101::sql::countBranches();
    ASSERT_EQ(branches.size(), 9);
    // Listed in the order countBranches returns them, since the loop pairs the two by index. The
    // control point has a single branch; the other four kinds have one for each side.
    const struct {
        CountKind kind;
        bool secondSide;
        // The text has to tell the first side from the second. The name R.ID_TIPIFICACAO alone
        // also begins R.ID_TIPIFICACAO_B, so the spaces and equals sign are kept; for
        // R.PROCEDENCIA_CAMARA the line break does the same.
        const char* sideColumn; // what tells the side in the branch's own text
    } expected[] = {
        {CountKind::ControlPoint, false, "h.id_registro_abate||h.banda"},
        {CountKind::Condenacoes, false, "R.ID_TIPIFICACAO  ="},
        {CountKind::Condenacoes, true, "R.ID_TIPIFICACAO_B"},
        {CountKind::NaoApreendidas, false, "R.ID_TIPIFICACAO  ="},
        {CountKind::NaoApreendidas, true, "R.ID_TIPIFICACAO_B"},
        {CountKind::Sequestro, false, "R.ID_TIPIFICACAO  ="},
        {CountKind::Sequestro, true, "R.ID_TIPIFICACAO_B"},
        {CountKind::Habilitacao, false, "R.PROCEDENCIA_CAMARA\n"},
        {CountKind::Habilitacao, true, "R.PROCEDENCIA_CAMARA_B"},
    };
    // The added line break lets a search text that ends in one match on the statement's last line
    // too.
    const QString count = r101::sql::totais().join(u'\n') + u'\n';
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(branches[i].kind, expected[i].kind);
        EXPECT_EQ(branches[i].secondSide, expected[i].secondSide);
        // The control point's distinct id sits in its head, before its tables.
        if (i > 0)
            EXPECT_TRUE((branches[i].body.join(u'\n') + u'\n').contains(QLatin1String(expected[i].sideColumn)));
        else
            EXPECT_TRUE(count.contains(QLatin1String(expected[i].sideColumn)));
    }
    // The tests are the parameters' own lines: the first side of "Condenações"
    // does not look at SIGLA, the second does.
    const auto parameters = [](const r101::sql::CountBranch& branch) {
        // Writes the tests of a branch as one line, "=" for equal and "<>" for unequal, in the
        // order the statement has them. The strings compared below depend on that order.
        QStringList names;
        for (const auto& test : branch.tests)
            names << test.parameter + (test.equal ? u"="_s : u"<>"_s) + test.value.toString();
        return names.join(u' ').toStdString();
    };
    // Together these lines explain the table of the countKind test: SIGLA P2 with CONDENACAO 1
    // passes branch 1, which does not test SIGLA, and fails branch 2, which wants DIF.
    EXPECT_EQ(parameters(branches[0]), "SIGLA<>DIF TIPO_GRUPO=M CONDENACAO=0 NAO_APREENDIDAS=0");
    EXPECT_EQ(parameters(branches[1]), "TIPO_GRUPO=M CONDENACAO=1 NAO_APREENDIDAS=0");
    EXPECT_EQ(parameters(branches[2]), "TIPO_GRUPO=M CONDENACAO=1 NAO_APREENDIDAS=0 SIGLA=DIF");
    // The first side of the GRAXARIA 2 or 3 branch tests SIGLA twice, as written.
    EXPECT_EQ(parameters(branches[5]), "TIPO_GRUPO=M CONDENACAO=0 NAO_APREENDIDAS=0 SIGLA=DIF SIGLA=DIF");
    EXPECT_EQ(parameters(branches[8]), "TIPO_GRUPO=P CONDENACAO=0 NAO_APREENDIDAS=0");
}

TEST(R101CountSidesStatements, ACountStatementOfAnotherShapeFailsLoudly)
{
    const QStringList count = r101::sql::totais();
    // Gives a copy of the statement with one line taken out. Occurrences count from 0, so 1
    // removes the second. Only a whole line in the same case matches, which keeps "UNION ALL" and
    // "union all" apart.
    const auto without = [&count](const QString& line, int occurrence = 0) {
        QStringList changed = count;
        qsizetype at = -1;
        for (int i = 0; i <= occurrence; ++i)
            at = changed.indexOf(line, at + 1);
        EXPECT_GE(at, 0) << line.toStdString();
        changed.removeAt(at);
        return changed;
    };
    // Changes the first line that equals `line` exactly, spaces included; the rest of the
    // statement stays the same.
    const auto replaced = [&count](const QString& line, const QString& by) {
        QStringList changed = count;
        changed[changed.indexOf(line)] = by;
        return changed;
    };
    // Each case is one small edit that leaves a plausible statement. The split must refuse it,
    // because a branch filed under the wrong kind or side would list the wrong carcasses.
    const struct {
        const char* what;
        QStringList statement;
    } cases[] = {
        {"two branches joined", without(u"UNION ALL"_s, 1)},
        {"a comment gone", without(u"/*CONDENACAO NE*/"_s)},
        {"a comment renamed", replaced(u"/*CONDENACAO SEQUESTRO*/"_s, u"/*CONDENACAO SEQ*/"_s)},
        {"the habilitação sides joined", without(u"union all"_s)},
        {"no wrapper", without(u") TMP"_s)},
        {"sides swapped", replaced(u"AND R.ID_TIPIFICACAO_B  = TF.ID_TIPIFICACAO_GADO"_s,
                                   u"AND R.ID_TIPIFICACAO  = TF.ID_TIPIFICACAO_GADO"_s)},
    };
    // The untouched statement is tried first, so the exceptions below can only come from the
    // edits.
    EXPECT_NO_THROW(r101::sql::countBranches(count));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The type is part of the rule: another exception fails the test just as none at all does.
        EXPECT_THROW(r101::sql::countBranches(c.statement), std::logic_error);
    }
}

namespace {

// A CSV file of ours read back: its header and rows of fields.
struct CsvFile {
    QStringList header;
    QList<QStringList> rows;
};

// Checks the byte order mark, cuts it and splits lines at CRLF and fields at semicolons. Quotes
// get no special treatment, so it suits only files whose values hold no semicolon, quote or line
// break.
CsvFile readCsv(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    CsvFile csv;
    // A file without lines gives an empty header and no rows, since takeFirst on an empty list is
    // not allowed.
    if (lines.isEmpty())
        return csv;
    // Empty fields are kept by this split, so a side without a reason or time still has its
    // quantity at index 10.
    csv.header = lines.takeFirst().split(u';');
    for (const QString& line : lines)
        csv.rows.append(line.split(u';'));
    return csv;
}

} // namespace

TEST_F(R101CountSidesTest, ExplanationCsvReadBackAddsUpToEveryCellOfTheLotTable)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    for (const QDate& day : {r101test::R101Fixture::day(), r101test::R101Fixture::hardDay()}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        // Both files come from one write call, so the lot table and the lines explaining it
        // describe the same run.
        r101::R101Outputs outputs;
        outputs.csv = r101test::artifactPath(u"r101-lotes-%1.csv"_s.arg(day.toString(Qt::ISODate)));
        outputs.explain = r101test::artifactPath(u"r101-carcacas-%1.csv"_s.arg(day.toString(Qt::ISODate)));
        r101::R101FileExport::write(testConnection(), {}, outputs, r101test::R101Fixture::line, day);

        const CsvFile explanation = readCsv(outputs.explain);
        EXPECT_EQ(explanation.header,
                  QStringList({u"Lote"_s, u"Coluna"_s, u"Registro"_s, u"Sequência"_s, u"Banda"_s,
                               u"Ponto de controle"_s, u"Habilitação anterior"_s, u"Habilitação atual"_s, u"Motivo"_s,
                               u"Data/hora"_s, u"Quantidade"_s}));
        // No lines at all would leave the loop below without a single check.
        ASSERT_FALSE(explanation.rows.isEmpty());
        QMap<QPair<QString, QString>, double> sums;
        for (const QStringList& row : explanation.rows) {
            // Fatal, because the fields are read by index right after and a short row would be
            // read past its end.
            ASSERT_EQ(row.size(), explanation.header.size()) << row.join(u';').toStdString();
            EXPECT_EQ(row[10], u"0,5"_s);
            EXPECT_EQ(row[3], QString::number(r101test::R101Fixture::slaughterSequence(row[2].toInt())));
            // The time may be empty, as sides counted by habilitação have none; any other value
            // must parse in this exact form.
            EXPECT_TRUE(row[9].isEmpty() || QDateTime::fromString(row[9], u"dd/MM/yyyy HH:mm:ss"_s).isValid())
                << row[9].toStdString();
            // A line names the whole lot; the lot table prints its first two
            // characters (lot 123 is "12" there).
            sums[{row[0].left(2), row[1]}] += brasil.toDouble(row[10]);
        }

        // Every cell of the lot table is the sum of its lines; a zero cell has none.
        const CsvFile lots = readCsv(outputs.csv);
        // Counts the cells of the table, to bound the number of sums at the end.
        int cells = 0;
        // The last row holds the totals and is left out, since the sums are kept by lot. The
        // counts start at field 3.
        for (const QStringList& lot : lots.rows.mid(0, lots.rows.size() - 1))
            for (int c = 3; c < lots.header.size(); ++c) {
                SCOPED_TRACE((lot[0] + u' ' + lots.header[c]).toStdString());
                const double cell = brasil.toDouble(lot[c]);
                EXPECT_EQ(sums.value({lot[0], lots.header[c]}), cell);
                // Being equal to zero is not enough: value() also gives 0 for a key that is
                // absent. This requires that a zero cell has no lines and that any other has some.
                EXPECT_EQ(sums.contains({lot[0], lots.header[c]}), cell != 0);
                ++cells;
            }
        // More sums than cells would mean lines written for a lot or a column that the table does
        // not have.
        EXPECT_LE(sums.size(), cells);
    }

    // The worked day's lines add up to the counts worked out by hand.
    const CsvFile explanation = readCsv(
        r101test::artifactPath(u"r101-carcacas-%1.csv"_s.arg(r101test::R101Fixture::day().toString(Qt::ISODate))));
    const QStringList captions = r101test::expectedCaptions();
    for (const r101test::ExpectedLot& lot : r101test::expectedLots())
        for (int n = 0; n < captions.size(); ++n) {
            double sum = 0;
            // Reads the worked day's file again, as the loop above wrote it, and adds up one cell
            // at a time. Cutting the lot to two characters matches the form in which ExpectedLot
            // names it.
            for (const QStringList& row : explanation.rows)
                if (row[0].left(2) == lot.lot && row[1] == captions[n])
                    sum += brasil.toDouble(row[10]);
            EXPECT_EQ(sum, lot.columns[n]) << lot.lot.toStdString() << ' ' << captions[n].toStdString();
        }
}

// The demo's busiest day, as the demo script writes it: every count of every
// lot is the sum of the lines --explain writes for it.
TEST(R101DemoSides, EveryCountOfTheBusiestDayIsTheSumOfItsSides)
{
    QTemporaryDir dir;
    test::DemoDay busiest;
    // A fatal failure inside the helper only returns from the helper. The macro ends this test
    // too, which could not go on without the database and the `busiest` it fills in.
    ASSERT_NO_FATAL_FAILURE(
        test::generateDemoDatabase(dir.path(), {u"--last-day"_s, u"2024-03-08"_s, u"--days"_s, u"3"_s}, busiest));

    session::TGlobal_Library library;
    const QString config = dir.filePath(u"r101.conf"_s);
    // The path is captured by value and the file read only when the password is asked for. The
    // source has to be in place before the connection opens.
    library.setRolePasswordSource([config] { return session::RolePasswordConfig::read(config); });
    QFile connectionText(dir.filePath(u"connection.txt"_s));
    ASSERT_TRUE(connectionText.open(QIODevice::ReadOnly));
    // The connection settings come from the text file in the demo's directory and are applied
    // before open().
    session::ConnectionDataText::fromLocal8Bit(connectionText.readAll().constData()).applyTo(library.DBXConnection);
    library.DBXConnection.open();

    r101::R101Outputs outputs;
    outputs.csv = dir.filePath(u"lotes.csv"_s);
    outputs.explain = dir.filePath(u"carcacas.csv"_s);
    r101::R101FileExport::write(library.DBXConnection, {}, outputs, busiest.line.toDouble(),
                                QDate::fromString(busiest.date, Qt::ISODate));

    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The lot is used whole as the key here, with no cut to two characters, so this holds only
    // while the demo's lots are short enough for the lot table to print them in full.
    QMap<QPair<QString, QString>, double> sums;
    for (const QStringList& row : readCsv(outputs.explain).rows)
        sums[{row[0], row[1]}] += brasil.toDouble(row.last());
    const CsvFile lots = readCsv(outputs.csv);
    // One row for each lot and one for the totals; a lot missing from the table would otherwise go
    // unnoticed.
    ASSERT_EQ(lots.rows.size(), busiest.lots + 1);
    double counted = 0;
    for (const QStringList& lot : lots.rows.mid(0, lots.rows.size() - 1))
        for (int c = 3; c < lots.header.size(); ++c) {
            // value() gives 0 for a cell without lines, so zero cells are compared as well.
            EXPECT_EQ(sums.value({lot[0], lots.header[c]}), brasil.toDouble(lot[c]))
                << lot[0].toStdString() << ' ' << lots.header[c].toStdString();
            counted += brasil.toDouble(lot[c]);
        }
    // Guards against an empty day, on which each comparison above would hold as 0 equal to 0.
    EXPECT_GT(counted, 0);
}
