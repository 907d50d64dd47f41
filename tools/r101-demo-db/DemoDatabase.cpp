/*
 * Fills a new database with reproducible slaughter data inside one transaction: reference tables
 * first, then days from oldest to newest, each split into lines, lots and carcasses. Control runs
 * downwards from generate through writeDay and writeLot to writeCarcass, while head and lot totals
 * travel back up in DayLine. One seeded generator and a set of running id counters are shared by
 * all levels, so adding, removing or reordering a random draw changes every row drawn after it.
 * The tables below refer to each other by id and by position, and those numbers must stay in step.
 */
#include "DemoDatabase.h"

#include "DemoLogo.h"
#include "db/SuiteSchema.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

// The demo tables keep one row per line.
// clang-format off

namespace {

// The numeric order is a ranking, not just a set of keys: a larger id is a lesser habilitação.
// lowerDestination and writeCarcass compare ids directly, so MI must stay above the export ids and
// GRX above MI.
enum Destination { UE = 1, CHN, EUA, CHL, ARS, LST, MI, GRX };

struct DestinationRow {
    int id;
    const char* sigla;
    const char* descricao;
    // Only stored in the table; the generator ranks by id instead, so MI is written with priority
    // 9 but compared as 7.
    int prioridade;
};

const DestinationRow destinations[] = {
    {UE, "UE", "União Europeia", 1},
    {CHN, "CHN", "China", 2},
    {EUA, "EUA", "Estados Unidos", 3},
    {CHL, "CHL", "Chile", 4},
    {ARS, "ARS", "Arábia Saudita", 5},
    {LST, "LST", "Lista Geral", 6},
    {MI, "MI", "Mercado Interno", 9},
    {GRX, "GRX", "Graxaria (condenados)", 99},
};

// Six points where a side can lose its habilitação, "DIF" fourth, and the pH
// reading, which the report leaves out. The names a plant uses, each within the
// 20 characters the report's column list keeps.
struct ControlPointRow {
    const char* code;
    const char* descricao;
    int ordem;
};

// writeCarcass picks rows from this table by index and writeHistory turns `ordem` into a time
// offset, so moving a row or renumbering it changes which points occur and when.
const ControlPointRow controlPoints[] = {
    {"CAB", "Inspeção de Cabeça", 1},
    {"VIS", "Inspeção de Vísceras", 2},
    {"INS", "Linhas de Inspeção", 3},
    {"DIF", "Dep. Inspeção Final", 4},
    {"CAM", "Câmara Fria", 5},
    {"EXP", "Expedição", 6},
    {"PH", "Medição de pH", 7},
};

// A reason's id is its position counted from 1, as writeReferenceData numbers them. The
// typifications and the pH case in writeCarcass rely on it: 9 is "pH fora da faixa", so new
// reasons belong at the end.
const char* const reasons[] = {
    "Contusão",           "Tuberculose", "Cisticercose", "Abscesso",
    "Hematoma",           "Falha de refrigeração",       "Contaminação gastrointestinal",
    "Lesão de vacina",    "pH fora da faixa",            "Falha de rastreabilidade",
};

struct TypificationRow {
    int id;
    const char* descricao;
    // Of the values used here only 1 steers the generator: it sends the side to GRX whatever its
    // habilitação was. The others are just stored.
    int graxaria;
    int condenacao;
    int motivo; // 0: none
};

const int normalCarcass = 1;
const TypificationRow typifications[] = {
    {normalCarcass, "Carcaça normal", 0, 0, 0},
    {2, "Condenação total - Tuberculose", 1, 1, 2},
    {3, "Condenação total - Abscesso", 1, 1, 4},
    {4, "Não apreendida - Contusão", 0, 1, 1},
    {5, "Não apreendida - Lesão de vacina", 0, 1, 8},
    {6, "Sequestro - Cisticercose", 2, 1, 3},
    {7, "Sequestro - Contaminação", 3, 1, 7},
    {8, "Liberada após sequestro", 3, 0, 3},
};

const char* const suppliers[] = {
    "Fazenda Santa Rita",       "Agropecuária Boa Vista",  "Fazenda São Jorge",
    "Fazenda Três Irmãos",      "Agropecuária Rio Claro",  "Fazenda Bela Vista",
    "Fazenda Nossa Senhora Aparecida", "Agropecuária Pantanal", "Fazenda Campo Verde",
    "Fazenda Água Limpa",
};

// Lets the tables and hashes use 0 for "none" while the database gets NULL; ids start at 1, so no
// real id is lost.
QVariant nullable(int value)
{
    return value ? QVariant(value) : QVariant();
}

// The id must be in the table: the search result is dereferenced without a check for the end.
const TypificationRow& typification(int id)
{
    return *std::find_if(std::begin(typifications), std::end(typifications),
                         [id](const TypificationRow& row) { return row.id == id; });
}

// Gives 0 for a code that is not in the table, which sorts before every real point and adds no
// time in writeHistory.
int ordem(const QString& point)
{
    for (const ControlPointRow& row : controlPoints) {
        if (point == QLatin1String(row.code))
            return row.ordem;
    }
    return 0;
}

} // namespace

DemoDatabase::DemoDatabase(db::SuiteSchema& schema, const Options& options)
    : schema_(schema), options_(options), random_(options.seed)
{
    // Weights by repetition: the export habilitações dominate the main plant.
    lines_ = {
        {1, 1, {UE, UE, UE, CHN, CHN, CHN, EUA, CHL, ARS, LST, MI, MI}, 1.0},
        {2, 1, {UE, CHN, CHN, CHL, LST, MI, MI}, 0.4},
        {5, 2, {CHN, CHN, CHL, LST, MI, MI, MI}, 0.6},
    };
}

// The draw lies in [0, 1), so 0 never succeeds and 1 always does. Each call uses up a draw, which
// is why the short-circuit order in the callers' conditions is part of the reproducible sequence.
bool DemoDatabase::chance(double probability)
{
    return random_.generateDouble() < probability;
}

// The list must not be empty. Repeated values act as weights: a value listed three times in twelve
// is drawn a quarter of the time.
int DemoDatabase::pick(const QVector<int>& values)
{
    return values.at(int(random_.bounded(quint32(values.size()))));
}

// A habilitação ranked below `destination`, as a side falls to when it loses it.
int DemoDatabase::lowerDestination(int destination)
{
    // For CHL (4) the list becomes 5, 6, 7, 7, 7, so MI has three chances in five. From LST only
    // MI remains. A destination below MI therefore never falls straight to GRX here.
    QVector<int> lower;
    for (int id = destination + 1; id <= MI; ++id)
        lower << id;
    lower << MI << MI; // most sides end on the home market
    // At MI or beyond no draw is made, and the side goes to GRX.
    return destination >= MI ? int(GRX) : pick(lower);
}

void DemoDatabase::writeReferenceData()
{
    schema_.insert(QStringLiteral("EMPRESA"),
                   {{"CODIGO_EMPRESA", 1},
                    {"RAZAO_SOCIAL", QStringLiteral("Frigorífico Vale do Araguaia Ltda")},
                    {"NOME_FANTASIA", QStringLiteral("Vale do Araguaia")},
                    {"CNPJ", QStringLiteral("12.345.678/0001-90")},
                    {"SIF", QStringLiteral("2583")},
                    {"CIDADE", QStringLiteral("Barra do Garças")},
                    {"UF", QStringLiteral("MT")},
                    {"LOGOTIPO", demoLogoBmp()}});
    schema_.insert(QStringLiteral("EMPRESA"),
                   {{"CODIGO_EMPRESA", 2},
                    {"RAZAO_SOCIAL", QStringLiteral("Frigorífico Serra Azul S.A.")},
                    {"NOME_FANTASIA", QStringLiteral("Serra Azul")},
                    {"CNPJ", QStringLiteral("98.765.432/0001-10")},
                    {"SIF", QStringLiteral("4121")},
                    {"CIDADE", QStringLiteral("Rolim de Moura")},
                    {"UF", QStringLiteral("RO")}});
    // The two companies get opposite settings, so both values of this parameter occur in the data.
    schema_.insert(QStringLiteral("PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"DATA_EMISSAO_RELATORIO", 1}});
    schema_.insert(QStringLiteral("PARAMETROS"), {{"CODIGO_EMPRESA", 2}, {"DATA_EMISSAO_RELATORIO", 0}});

    struct LineRow {
        int id;
        int company;
        const char* descricao;
        int ativa;
        const char* tipo;
        const char* sif;
        const char* local;
    };
    const LineRow lineRows[] = {
        {1, 1, "Abate Bovino - Linha 1", 1, "M", "2583", "Unidade Barra do Garças"},
        {2, 1, "Abate Bovino - Linha 2", 1, "M", "", ""},
        {3, 1, "Desossa", 1, "D", "", ""},
        {4, 1, "Abate Bovino - Linha 3 (desativada)", 0, "M", "", ""},
        {5, 2, "Abate Bovino", 1, "M", "", "Planta Rolim de Moura"},
        {6, 2, "Miúdos e Vísceras", 1, "V", "", ""},
    };
    for (const LineRow& row : lineRows)
        schema_.insert(QStringLiteral("LINHA_PRODUCAO"),
                       {{"ID_LINHA_PRODUCAO", row.id},
                        {"CODIGO_EMPRESA", row.company},
                        {"DESCRICAO", QString::fromUtf8(row.descricao)},
                        {"ATIVA", row.ativa},
                        {"TIPO_PROCESSO", QString::fromUtf8(row.tipo)},
                        {"SIF", QString::fromUtf8(row.sif)},
                        {"LOCAL_PRODUCAO", QString::fromUtf8(row.local)}});

    for (const DestinationRow& row : destinations)
        schema_.insert(QStringLiteral("DESTINO_ABATE"),
                       {{"ID_DESTINO_ABATE", row.id},
                        {"SIGLA", QString::fromUtf8(row.sigla)},
                        {"DESCRICAO", QString::fromUtf8(row.descricao)},
                        {"PRIORIDADE", row.prioridade}});
    for (const ControlPointRow& row : controlPoints)
        schema_.insert(QStringLiteral("PONTO_CONTROLE"),
                       {{"PONTO_CONTROLE", QString::fromUtf8(row.code)},
                        {"DESCRICAO", QString::fromUtf8(row.descricao)},
                        {"ORDEM", row.ordem}});
    // Numbering follows the array order, which gives the ids that the typifications' `motivo`
    // refers to.
    int reasonId = 1;
    for (const char* reason : reasons)
        schema_.insert(QStringLiteral("MOTIVO_DESCLASSIFICACAO"),
                       {{"ID_MOTIVO_DESCLASSIFICACAO", reasonId++}, {"DESCRICAO", QString::fromUtf8(reason)}});
    for (const TypificationRow& row : typifications)
        schema_.insert(QStringLiteral("TIPIFICACAO_GADO"),
                       {{"ID_TIPIFICACAO_GADO", row.id},
                        {"DESCRICAO", QString::fromUtf8(row.descricao)},
                        {"GRAXARIA", row.graxaria},
                        {"CONDENACAO", row.condenacao},
                        {"MOTIVO_DESCLASSIFICACAO", nullable(row.motivo)}});
}

// With `days` at 5, `back` runs from 4 to 0, so the last day written is `lastDay` itself and the
// only one treated as busiest. With no days, only the reference rows are written and the result is
// empty.
QVector<DemoDatabase::DayLine> DemoDatabase::generate()
{
    schema_.begin();
    writeReferenceData();
    QVector<DayLine> written;
    for (int back = options_.days - 1; back >= 0; --back) {
        const QDate day = options_.lastDay.addDays(-back);
        for (const Line& line : std::as_const(lines_)) {
            const DayLine result = writeDay(day, line, back == 0);
            // A line that stood still returns zero lots and is left out of the result.
            if (result.lots > 0)
                written << result;
        }
    }
    schema_.commit();
    // Puts the biggest day and line first: more lots, then more head. The stable sort leaves full
    // ties in the order written, by day and then by line, so the result does not vary between
    // runs.
    std::stable_sort(written.begin(), written.end(),
                     [](const DayLine& a, const DayLine& b) {
                         return a.lots != b.lots ? a.lots > b.lots : a.head > b.head;
                     });
    return written;
}

DemoDatabase::DayLine DemoDatabase::writeDay(const QDate& day, const Line& line, bool busiest)
{
    DayLine result{day, line.id, 0, 0};
    const bool mainLine = line.share == 1.0;
    // The smaller lines stop on some days; the busiest day runs everything.
    if (!busiest && !mainLine && chance(0.3))
        return result;
    const double dayShare = busiest ? 1.0 : 0.45 + 0.3 * random_.generateDouble();
    result.lots = std::max(1, int(std::lround(options_.lotsPerDay * line.share * dayShare)));
    // On the busiest day every habilitação of the line gets a lot, in random order.
    QVector<int> lotDestinations;
    if (busiest) {
        for (int destination : line.destinations) {
            if (!lotDestinations.contains(destination))
                lotDestinations << destination;
        }
    }
    while (lotDestinations.size() < result.lots)
        lotDestinations << pick(line.destinations);
    // A Fisher-Yates shuffle with the seeded generator: position i swaps with one from 0 to i.
    // Without it the guaranteed destinations would always fill the first lots of the day.
    for (qsizetype i = lotDestinations.size() - 1; i > 0; --i)
        std::swap(lotDestinations[i], lotDestinations[random_.bounded(int(i) + 1)]);

    for (int sequence = 1; sequence <= result.lots; ++sequence) {
        // Only the main line on the busiest day has full lots. Elsewhere the factor runs from 0.6
        // to 1.1, so 20 head become 12 to 22, and never fewer than 1.
        const int head = busiest && mainLine
                             ? options_.headPerLot
                             : std::max(1, int(std::lround(options_.headPerLot
                                                           * (0.6 + 0.5 * random_.generateDouble()))));
        writeLot(day, line, sequence, head, lotDestinations.at(sequence - 1));
        // Counts the head bought for the lot; writeLot may write one carcass fewer when an animal
        // dies in the pen.
        result.head += head;
    }
    return result;
}

// Each lot gets a purchase order of its own, written first because the lot refers to it. The
// purchase lies one to five days before the slaughter. `head` must be at least 1, or the pen count
// would be 0.
void DemoDatabase::writeLot(const QDate& day, const Line& line, int sequence, int head, int destination)
{
    const int order = nextOrder_++;
    const int lot = nextLot_++;
    schema_.insert(QStringLiteral("ORDEM_COMPRA_GADO"),
                   {{"ID_ORDEM_COMPRA_GADO", order},
                    {"CODIGO_EMPRESA", line.company},
                    {"ID_LINHA_PRODUCAO", line.id},
                    {"DATA_COMPRA", day.addDays(-1 - int(random_.bounded(5)))},
                    {"FORNECEDOR", QString::fromUtf8(suppliers[random_.bounded(int(std::size(suppliers)))])},
                    {"QUANTIDADE", head}});
    schema_.insert(QStringLiteral("LOTE_ABATE"),
                   {{"ID_LOTE_ABATE", lot},
                    {"ID_ORDEM_COMPRA_GADO", order},
                    {"ID_DESTINO_ABATE", destination},
                    {"DATA", day},
                    {"SEQUENCIA", sequence}});

    // Some lots come straight to slaughter without a pen record.
    if (!chance(0.08)) {
        // Never more pens than animals, so each pen holds at least one.
        const int pens = std::min(head, 1 + int(random_.bounded(3)));
        // At most 38, so that with three pens the last number is C-40.
        const int firstPen = 1 + int(random_.bounded(38));
        int left = head;
        for (int i = 0; i < pens; ++i) {
            // Divides what is left by the pens still to fill, and the last pen takes the rest, so
            // the quantities add up to `head`. For 20 head in 3 pens: 20/3 gives 6, 14/2 gives 7,
            // and the last gets 7.
            const int quantity = i == pens - 1 ? left : std::max(1, left / (pens - i));
            left -= quantity;
            schema_.insert(QStringLiteral("LOTE_ABATE_CURRAL"),
                           {{"ID_LOTE_ABATE_CURRAL", nextPen_++},
                            {"ID_LOTE_ABATE", lot},
                            {"CURRAL", QStringLiteral("C-%1").arg(firstPen + i, 2, 10, QLatin1Char('0'))},
                            {"QUANTIDADE", quantity}});
        }
    }
    // Now and then an animal dies in the pen and never reaches the line.
    const int carcasses = head > 1 && chance(0.05) ? head - 1 : head;
    for (int i = 1; i <= carcasses; ++i)
        writeCarcass(day, line, lot, destination, i);
}

// The control point sets the time: ten minutes per step of its order, so CAB falls 10 minutes
// after `at` and EXP 60. A side's events thus follow the order of the points even though they
// share one base time.
void DemoDatabase::writeHistory(int recordId, const History& row)
{
    schema_.insert(QStringLiteral("HISTORICO_ANOMALIA"),
                   {{"ID_HISTORICO_ANOMALIA", nextHistory_++},
                    {"ID_REGISTRO_ABATE", recordId},
                    {"BANDA", row.side},
                    {"PONTO_CONTROLE", row.point},
                    {"ID_HABILITACAO_ANTERIOR", row.before},
                    {"ID_HABILITACAO_ATUAL", row.after},
                    {"MOTIVO_DESCLASSIFICACAO", row.reason},
                    {"DATA_HORA", row.at.addSecs(ordem(row.point) * 600)}});
}

// Decides first what happens to the carcass, collecting typifications, chambers and histories per
// side, and writes afterwards. The three fates exclude each other, and the later chances apply
// only to carcasses the earlier ones passed over: below MI, about 6 %, 3.8 % and 2.7 %. All others
// stay normal, with no history and no chamber.
void DemoDatabase::writeCarcass(const QDate& day, const Line& line, int lotId, int destination,
                                int sequence)
{
    const int id = nextRecord_++;
    // Spreads the carcasses 36 seconds apart from 05:00. The remainder stays under 1500, so the
    // latest is 19:59:24; without it a large id would wrap past midnight, and even the pH reading
    // 70 minutes later stays on the same day.
    const QDateTime slaughtered(day, QTime(5, 0).addSecs((id % 1500) * 36));
    const QStringList bothSides{QStringLiteral("A"), QStringLiteral("B")};
    QHash<QString, int> typ{{QStringLiteral("A"), normalCarcass}, {QStringLiteral("B"), normalCarcass}};
    // A side without an entry reads as 0 and is stored as NULL, meaning no change of chamber.
    QHash<QString, int> chamber;
    // Gives both sides with the stated probability, otherwise A or B with equal chance.
    auto someSides = [&](double both) {
        return chance(both) ? bothSides : QStringList{bothSides.at(int(random_.bounded(2)))};
    };
    // Both ends are included: reason(1, 10) can give any reason id.
    auto reason = [&](int first, int last) { return first + int(random_.bounded(last - first + 1)); };
    QVector<History> histories;
    auto addHistory = [&](const QString& side, const QString& point, int before, int after,
                          const QVariant& motivo, const QDateTime& at) {
        histories << History{side, point, before, after, motivo, at};
    };

    // MI is left out because nothing but GRX lies below it, and GRX is reached through the
    // condemnation branch instead.
    if (destination < MI && chance(0.06)) {
        // Lost the lot's habilitação on the way; often moved to the chamber of the new one.
        const QString point = QString::fromUtf8(
            controlPoints[QVector<int>{0, 1, 1, 2, 4, 4, 5, 6}.at(int(random_.bounded(8)))].code);
        const int after = lowerDestination(destination);
        for (const QString& side : someSides(0.7)) {
            const int motivo = point == QLatin1String("PH") ? 9 : reason(1, 10);
            addHistory(side, point, destination, after, motivo, slaughtered);
            if (chance(0.1)) // read again at the same point
                addHistory(side, point, destination, after, motivo, slaughtered.addSecs(60));
            if (chance(0.7))
                chamber[side] = after;
        }
        // A second loss at EXP needs a first one at an earlier point, or its time would not come
        // later; that excludes EXP and PH. It also needs a habilitação above MI, so the further
        // fall ends at MI at the lowest.
        if (after < MI && ordem(point) < ordem(QStringLiteral("EXP")) && chance(0.3)) {
            const int further = lowerDestination(after);
            addHistory(QStringLiteral("A"), QStringLiteral("EXP"), after, further, reason(1, 10),
                       slaughtered);
            // Replaces a chamber set for the first loss, so the record shows the latest
            // habilitação.
            chamber[QStringLiteral("A")] = further;
        }
    } else if (chance(0.04)) {
        // Condemned at the final inspection; seizures for conserve or salting are the commonest.
        const TypificationRow& row = typification(pick({2, 3, 4, 5, 6, 6, 7, 7, 8}));
        int before = destination;
        // Sometimes an earlier loss at INS comes first. Its time is 30 minutes after slaughter
        // against 40 for DIF, and `before` moves on so that the DIF entry starts where this one
        // ended.
        if (destination < MI && chance(0.2)) {
            before = lowerDestination(destination);
            for (const QString& side : bothSides)
                addHistory(side, QStringLiteral("INS"), destination, before, reason(1, 10), slaughtered);
        }
        // A UE side with typification 4 falls to MI, but with typification 2 to GRX because its
        // `graxaria` is 1. A side already at MI has only GRX left, whatever the typification.
        const int after = row.graxaria == 1 || before >= MI ? int(GRX) : int(MI);
        for (const QString& side : someSides(0.8)) {
            typ[side] = row.id;
            addHistory(side, QStringLiteral("DIF"), before, after, nullable(row.motivo), slaughtered);
        }
    } else if (chance(0.03)) {
        // Hung in the chamber of a lesser habilitação of the line, without a recorded anomaly.
        QVector<int> lesser;
        for (int other : line.destinations) {
            if (other > destination)
                lesser << other;
        }
        if (!lesser.isEmpty()) {
            for (const QString& side : someSides(0.5))
                chamber[side] = pick(lesser);
        }
    }

    // Whole tenths from 115.0 to 164.9, drawn separately for each side. The braced row evaluates
    // its values from left to right, so side A always takes the first draw.
    const auto weight = [&] { return (1150 + int(random_.bounded(500))) / 10.0; };
    schema_.insert(QStringLiteral("REGISTRO_ABATE"),
                   {{"ID_REGISTRO_ABATE", id},
                    {"ID_LOTE_ABATE", lotId},
                    {"CODIGO_EMPRESA", line.company},
                    {"DATA_ABATE", day},
                    {"SEQUENCIA_ABATE", sequence},
                    {"ID_TIPIFICACAO", typ.value(QStringLiteral("A"))},
                    {"ID_TIPIFICACAO_B", typ.value(QStringLiteral("B"))},
                    {"PROCEDENCIA_CAMARA", nullable(chamber.value(QStringLiteral("A")))},
                    {"PROCEDENCIA_CAMARA_B", nullable(chamber.value(QStringLiteral("B")))},
                    {"PESO", weight()},
                    {"PESO_B", weight()}});
    // The histories wait until the carcass row is in, since they refer to its id.
    for (const History& row : std::as_const(histories))
        writeHistory(id, row);
}
