// R101 next to its floor. On a 60-lot day (3,000 head) and on a 2,000-lot
// day: the whole request, from the click to the first page and to the
// written PDF, next to the floor: the same statements, as the embedded engine
// rewrites them, with the same parameters, run straight through the SQLite C
// API on the same file. Then the peak memory of a headless PDF of an
// 8,000-lot day next to that of a 250-lot day.
//
// The three runs of a round follow each other, and each figure is the median
// over the rounds, so a busy machine slows the floor and the request alike.
// Wall time and this thread's processor time are both printed.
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
#include <ctime>
#include <memory>
#include <spawn.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QString buildFolder()
{
    // The programs sit in the build folder, one level above the benchmarks.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/..");
}

// One generated demo day: its busiest line, with `lots` lots of 50 head.
struct DemoDay {
    int lots = 0;
    QTemporaryDir dir;
    QDate dia;
    double linha = 0;
    double empresa = 0;
    QString path;
    QHash<QString, QString> connection;

    explicit DemoDay(int lotCount) : lots(lotCount)
    {
        QProcess process;
        process.start(
            buildFolder() + QStringLiteral("/r101-demo-db"),
            {"--out", dir.path(), "--days", "1", "--lots-per-day", QString::number(lots), "--head-per-lot", "50"});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            fail(QStringLiteral("r101-demo-db failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError())));
        // "day YYYY-MM-DD line N lots K", busiest first.
        const QStringList first = QString::fromUtf8(process.readAllStandardOutput()).split('\n').first().split(' ');
        dia = QDate::fromString(first.value(1), Qt::ISODate);
        linha = first.value(3).toDouble();
        path = dir.filePath("kaldo.db");

        QFile text(dir.filePath("connection.txt"));
        if (!text.open(QIODevice::ReadOnly))
            fail("connection.txt missing");
        for (const QByteArray& line : text.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                connection.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
        }
        empresa = connection.value("DEFAULT COMPANY").toDouble();
    }

    QString config() const { return dir.filePath("r101.conf"); }
};

// --- the floor --------------------------------------------------------------

class Statement {
public:
    Statement(sqlite3* handle, const QStringList& lines) : translated_(db::OracleDialect::translate(lines.join('\n')))
    {
        const QByteArray sql = translated_.sql.toUtf8();
        if (sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr)
            != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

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
                case SQLITE_INTEGER:
                    row[c] = qint64(sqlite3_column_int64(stmt_, c));
                    break;
                case SQLITE_FLOAT:
                    row[c] = sqlite3_column_double(stmt_, c);
                    break;
                case SQLITE_TEXT:
                    row[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)));
                    break;
                default:
                    break;
                }
            }
            result.push_back(std::move(row));
        }
        return result;
    }

private:
    const db::TranslatedStatement translated_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One request's statements with one request's parameters.
void floorRequest(const DemoDay& d)
{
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
                totais.bind({{"SIGLA", h[1].toString()},
                             {"TIPO_GRUPO", h[2].toString()},
                             {"ID_LOTE_ABATE", lot[7].toDouble()},
                             {"CONDENACAO", h[3].toDouble()},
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

struct Times {
    std::vector<double> wallMs, cpuMs;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename Run>
void measure(Times& times, Run run)
{
    QElapsedTimer wall;
    const double cpu = threadCpuMs();
    wall.start();
    run();
    times.wallMs.push_back(wall.nsecsElapsed() / 1e6);
    times.cpuMs.push_back(threadCpuMs() - cpu);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void connect(session::TGlobal_Library& lib, const DemoDay& d)
{
    qputenv("R101_CONFIG", QFile::encodeName(d.config()));
    lib.DBXConnection.setParam("Database", d.connection.value("SERVER NAME"));
    lib.DBXConnection.setParam("User_Name", d.connection.value("USER NAME"));
    lib.DBXConnection.setParam("Password", d.connection.value("PASSWORD"));
    lib.DBXConnection.setParam("DEFAULT COMPANY", d.connection.value("DEFAULT COMPANY"));
    lib.DBXConnection.open();
}

void printRatio(const char* what, const Times& times, const Times& floor)
{
    const double wall = median(times.wallMs), cpu = median(times.cpuMs);
    const double floorWall = median(floor.wallMs), floorCpu = median(floor.cpuMs);
    std::printf("  %-22s %9.1f ms wall %5.2fx | %9.1f ms cpu %5.2fx the floor\n", what, wall,
                floorWall > 0 ? wall / floorWall : 0.0, cpu, floorCpu > 0 ? cpu / floorCpu : 0.0);
}

void requestRounds(int lots, int rounds)
{
    const DemoDay day(lots);
    session::TGlobal_Library lib;
    connect(lib, day);
    const QString pdf = day.dir.filePath("r101.pdf");
    Times floor, firstPage, written;
    for (int round = 0; round < rounds; ++round) {
        measure(floor, [&] { floorRequest(day); });
        measure(firstPage, [&] {
            r101::R101Relatorio relatorio(lib.DBXConnection, [&lib] { return lib.LogotipoEmpresa(); });
            relatorio.run(day.linha, day.dia, day.empresa);
            relatorio.ppRelatorio.setDeviceType(report::DeviceType::Screen);
            benchmark::DoNotOptimize(relatorio.ppRelatorio.generate().size());
        });
        measure(written, [&] {
            r101::R101Relatorio relatorio(lib.DBXConnection, [&lib] { return lib.LogotipoEmpresa(); });
            relatorio.run(day.linha, day.dia, day.empresa);
            relatorio.writePdf(pdf);
        });
    }
    std::printf("R101, %s line %g, %d lots (median of %d rounds):\n", qPrintable(day.dia.toString(Qt::ISODate)),
                day.linha, lots, rounds);
    std::printf("  %-22s %9.1f ms wall        | %9.1f ms cpu\n", "floor (SQLite C API)", median(floor.wallMs),
                median(floor.cpuMs));
    printRatio("click to first page", firstPage, floor);
    printRatio("click to PDF written", written, floor);
}

// --- memory -----------------------------------------------------------------

// Runs the headless program on the day and returns its peak resident size.
long peakKb(const DemoDay& d)
{
    const QByteArray program = QFile::encodeName(buildFolder() + QStringLiteral("/r101-report"));
    const QByteArray connection = QFile::encodeName(d.dir.filePath("connection.txt"));
    const QByteArray out = QFile::encodeName(d.dir.filePath("r101.pdf"));
    const QByteArray line = QByteArray::number(d.linha);
    const QByteArray date = d.dia.toString(Qt::ISODate).toLatin1();
    qputenv("R101_CONFIG", QFile::encodeName(d.config()));
    std::vector<char*> argv{const_cast<char*>(program.constData()),    const_cast<char*>("--connection"),
                            const_cast<char*>(connection.constData()), const_cast<char*>("--pdf"),
                            const_cast<char*>(out.constData()),        const_cast<char*>("--line"),
                            const_cast<char*>(line.constData()),       const_cast<char*>("--date"),
                            const_cast<char*>(date.constData()),       nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        fail(QStringLiteral("cannot start %1").arg(QString::fromLocal8Bit(program)));
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("r101-report failed on the %1-lot day").arg(d.lots));
    return usage.ru_maxrss;
}

void memory(int smallLots, int largeLots)
{
    const DemoDay small(smallLots);
    const DemoDay large(largeLots);
    const long smallKb = peakKb(small);
    const long largeKb = peakKb(large);
    std::printf("Headless PDF, peak memory:\n");
    std::printf("  %5d lots: %7.1f MB\n", smallLots, smallKb / 1024.0);
    std::printf("  %5d lots: %7.1f MB  (%.2fx the %d-lot day)\n", largeLots, largeKb / 1024.0,
                smallKb > 0 ? double(largeKb) / smallKb : 0.0, smallLots);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    // "--quick": one small round of each, to check the program itself.
    const bool quick = QApplication::arguments().contains(QStringLiteral("--quick"));
    try {
        // Memory first: a child's peak counts from the size of this process
        // when it starts the child, so it must still be small then.
        memory(250, quick ? 1000 : 8000);
        requestRounds(60, quick ? 1 : 7);
        requestRounds(2000, quick ? 1 : 3);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "r101_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
