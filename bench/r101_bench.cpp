// R101 on a 3,000-head day (60 lots of 50 head): the whole request, from the
// click to the first page and to the written PDF, next to its floor: the same
// statements, as the embedded engine rewrites them, with the same parameters,
// run straight through the SQLite C API on the same file.
#include "db/Connection.h"
#include "db/dialect/OracleDialect.h"
#include "db/sqlite/SessionState.h"
#include "db/sqlite/SqliteOracleFunctions.h"
#include "reports/r101/R101Relatorio.h"
#include "reports/r101/R101Sql.h"
#include "session/TGlobal_Library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

struct DemoDay {
    QTemporaryDir dir;
    QDate dia;
    double linha = 0;
    double empresa = 0;
    QString path;
    QHash<QString, QString> connection;
};

DemoDay& demo()
{
    static DemoDay day;
    return day;
}

void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// r101-demo-db sits in the build folder, one level above the benchmarks.
void buildDemoDay()
{
    DemoDay& d = demo();
    const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/../r101-demo-db");
    QProcess process;
    process.start(generator, {"--out", d.dir.path(), "--days", "1", "--lots-per-day", "60", "--head-per-lot", "50"});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        fail(QStringLiteral("r101-demo-db failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError())));
    // "day YYYY-MM-DD line N lots K", busiest first.
    const QStringList first = QString::fromUtf8(process.readAllStandardOutput()).split('\n').first().split(' ');
    d.dia = QDate::fromString(first.value(1), Qt::ISODate);
    d.linha = first.value(3).toDouble();
    d.path = d.dir.filePath("kaldo.db");

    QFile text(d.dir.filePath("connection.txt"));
    if (!text.open(QIODevice::ReadOnly))
        fail("connection.txt missing");
    for (const QByteArray& line : text.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            d.connection.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    qputenv("R101_CONFIG", QFile::encodeName(d.dir.filePath("r101.conf")));
}

void connect(TGlobal_Library& lib)
{
    DemoDay& d = demo();
    lib.DBXConnection.setParam("Database", d.connection.value("SERVER NAME"));
    lib.DBXConnection.setParam("User_Name", d.connection.value("USER NAME"));
    lib.DBXConnection.setParam("Password", d.connection.value("PASSWORD"));
    lib.DBXConnection.setParam("DEFAULT COMPANY", d.connection.value("DEFAULT COMPANY"));
    lib.DBXConnection.open();
    d.empresa = d.connection.value("DEFAULT COMPANY").toDouble();
}

// --- the floor --------------------------------------------------------------

class Statement {
public:
    Statement(sqlite3* handle, const QStringList& lines)
        : translated_(db::OracleDialect::translate(lines.join('\n')))
    {
        const QByteArray sql = translated_.sql.toUtf8();
        if (sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr)
            != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    ~Statement() { sqlite3_finalize(stmt_); }

    // Binds by name as the engine does: dates as stored text, numbers as doubles.
    void bind(const QHash<QString, QVariant>& params)
    {
        sqlite3_reset(stmt_);
        for (int i = 0; i < translated_.parameterOrder.size(); ++i) {
            const QVariant v = params.value(translated_.parameterOrder.at(i));
            if (v.metaType().id() == QMetaType::QDate) {
                const QByteArray text = v.toDate().toString("yyyy-MM-dd 00:00:00").toUtf8();
                sqlite3_bind_text(stmt_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else if (v.metaType().id() == QMetaType::QString) {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(stmt_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(stmt_, i + 1, v.toDouble());
            }
        }
    }

    // Every row, every column read as the engine reads them.
    std::vector<std::vector<QVariant>> rows()
    {
        std::vector<std::vector<QVariant>> result;
        while (sqlite3_step(stmt_) == SQLITE_ROW) {
            std::vector<QVariant> row(sqlite3_column_count(stmt_));
            for (int c = 0; c < int(row.size()); ++c) {
                switch (sqlite3_column_type(stmt_, c)) {
                case SQLITE_INTEGER: row[c] = qint64(sqlite3_column_int64(stmt_, c)); break;
                case SQLITE_FLOAT: row[c] = sqlite3_column_double(stmt_, c); break;
                case SQLITE_TEXT:
                    row[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)));
                    break;
                default: break;
                }
            }
            result.push_back(std::move(row));
        }
        return result;
    }

private:
    const db::TranslatedStatement& translated_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One request's statements with one request's parameters.
void floorRequest()
{
    DemoDay& d = demo();
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(d.path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail("cannot open the demo database");
    db::SessionState session;
    session.user = d.connection.value("USER NAME").toUpper();
    session.empresa = d.empresa;
    db::registerOracleFunctions(handle, &session);
    {
        const QHash<QString, QVariant> linhaDia{{"DATA_ABATE", d.dia}, {"ID_LINHA_PRODUCAO", d.linha}};
        Statement lotes(handle, r101::sql::relatorio());
        lotes.bind(linhaDia);
        const auto lotRows = lotes.rows();
        Statement parametro(handle, r101::sql::parametrosEmissao());
        parametro.bind({{"CODIGO_EMPRESA", d.empresa}});
        benchmark::DoNotOptimize(parametro.rows());
        Statement cabecalho(handle, r101::sql::siglasCabecalho());
        cabecalho.bind(linhaDia);
        const auto header = cabecalho.rows();
        Statement totais(handle, r101::sql::totais());
        for (const auto& lot : lotRows) {
            for (const auto& h : header) {
                // Columns: CABECALHO, SIGLA, TIPO_GRUPO, CONDENACAO, NAO_APREENDIDAS; lot column 7 is ID_LOTE_ABATE.
                totais.bind({{"SIGLA", h[1].toString()}, {"TIPO_GRUPO", h[2].toString()},
                             {"ID_LOTE_ABATE", lot[7].toDouble()}, {"CONDENACAO", h[3].toDouble()},
                             {"NAO_APREENDIDAS", h[4].toDouble()}});
                benchmark::DoNotOptimize(totais.rows());
            }
        }
        Statement legenda(handle, r101::sql::legendaHabilitacao());
        legenda.bind(linhaDia);
        benchmark::DoNotOptimize(legenda.rows());
    }
    sqlite3_close(handle);
}

// --- the request ------------------------------------------------------------

std::vector<double> floorMs, firstPageMs, pdfMs;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Floor(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        floorRequest();
        floorMs.push_back(t.nsecsElapsed() / 1e6);
    }
}

void BM_RequestToFirstPage(benchmark::State& state)
{
    TGlobal_Library lib;
    connect(lib);
    Global_Library = &lib;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        r101::R101Relatorio relatorio(lib.DBXConnection);
        relatorio.Executa(demo().linha, demo().dia, demo().empresa);
        relatorio.ppRelatorio.setDeviceType(report::DeviceType::Screen);
        benchmark::DoNotOptimize(relatorio.ppRelatorio.generate().size());
        firstPageMs.push_back(t.nsecsElapsed() / 1e6);
    }
    Global_Library = nullptr;
}

void BM_RequestToPdf(benchmark::State& state)
{
    TGlobal_Library lib;
    connect(lib);
    Global_Library = &lib;
    const QString pdf = demo().dir.filePath("r101.pdf");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        r101::R101Relatorio relatorio(lib.DBXConnection);
        relatorio.Executa(demo().linha, demo().dia, demo().empresa);
        relatorio.GravaPdf(pdf);
        pdfMs.push_back(t.nsecsElapsed() / 1e6);
    }
    Global_Library = nullptr;
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RequestToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RequestToPdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        buildDemoDay();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "r101_bench: %s\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double floor = median(floorMs);
    std::printf("\nR101, %s line %g, 60 lots:\n", qPrintable(demo().dia.toString(Qt::ISODate)), demo().linha);
    std::printf("  floor (same statements, SQLite C API): %8.1f ms\n", floor);
    std::printf("  click to first page:                   %8.1f ms  (%.2fx the floor)\n", median(firstPageMs),
                floor > 0 ? median(firstPageMs) / floor : 0.0);
    std::printf("  click to PDF written:                  %8.1f ms  (%.2fx the floor)\n", median(pdfMs),
                floor > 0 ? median(pdfMs) / floor : 0.0);
    return 0;
}
