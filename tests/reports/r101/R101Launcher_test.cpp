/*
 * Pins down how far the server clock may stray from the local one and what the launcher does with
 * a report window on either side of that limit. The first tests call clocksAgree directly with
 * fixed readings. The later ones pass fake clocks to ExibeRelatorio, so no outcome depends on the
 * real time, and watch the window through a QPointer to see who frees it. A modal launch obeys the
 * limit, a modeless one ignores it, and an error while reading the server clock reaches the
 * caller.
 */
#include "R101TestBase.h"
#include "db/DbError.h"
#include "reports/r101/ExibeRelatorio.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/ModuleObjects.h"
#include "support/ModalWindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimeZone>

using namespace r101test;
using r101::TF_RResumoDesclassificacoesRastreabilidade;

namespace {

// Noon keeps readings three hours either way on the same date, from 09:00 to 15:00.
const QDateTime local(QDate(2024, 3, 5), QTime(12, 0, 0));

struct ClockCase {
    const char* name;
    // Signed: positive puts the server ahead of the local clock, negative behind it.
    qint64 serverMinusLocalMs;
    bool agree;
};

class R101Clocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(R101Clocks, ServerClockMayBeAtMostThreeHoursOff)
{
    const ClockCase c = GetParam();
    EXPECT_EQ(r101::clocksAgree(local.addMSecs(c.serverMinusLocalMs), local), c.agree);
}

constexpr qint64 hour = 3600 * 1000;
// The limit is inclusive in both directions: 10,800,000 ms still agrees, 10,801,000 ms does not.
// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Differences, R101Clocks,
                         ::testing::Values(ClockCase{"equal", 0, true}, ClockCase{"ahead_3h", 3 * hour, true},
                                           ClockCase{"behind_3h", -3 * hour, true},
                                           ClockCase{"ahead_3h_1s", 3 * hour + 1000, false},
                                           ClockCase{"behind_3h_1s", -3 * hour - 1000, false},
                                           ClockCase{"days_apart", 48 * hour, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clocks are compared as day numbers on the wall clock: a daylight-saving
// change between the two readings neither hides nor adds an hour, and a
// server time that is no time never passes.
TEST(R101ClockReadings, ComparedOnTheWallClock)
{
    const QTimeZone berlin("Europe/Berlin");
    // With an invalid zone the readings below would be invalid too, and cases expecting false
    // could pass for the wrong reason.
    ASSERT_TRUE(berlin.isValid()) << "the time zone data (tzdata) is missing";
    const auto at = [&](int month, int day, int hours, int minutes) {
        return QDateTime(QDate(2024, month, day), QTime(hours, minutes), berlin);
    };
    // One case in each pair tells the two ways of counting apart: by elapsed time, 01:30 to 04:31
    // in March would pass at 121 minutes, and 00:30 to 03:30 in October would fail at 240.
    const struct {
        const char* name;
        QDateTime server;
        QDateTime local;
        bool agree;
    } cases[] = {
        // Clocks go forward at 02:00 on 31 March: 3h01 on the wall clock, 2h01 elapsed.
        {"spring_forward_3h_1min_apart", at(3, 31, 4, 31), at(3, 31, 1, 30), false},
        {"spring_forward_3h_apart", at(3, 31, 4, 30), at(3, 31, 1, 30), true},
        // Clocks go back at 03:00 on 27 October: 3h on the wall clock, 4h elapsed.
        {"fall_back_3h_apart", at(10, 27, 3, 30), at(10, 27, 0, 30), true},
        {"fall_back_3h_1min_apart", at(10, 27, 3, 31), at(10, 27, 0, 30), false},
        {"null_server_time", QDateTime(), local, false},
        {"server_time_without_a_date", QDateTime(QDate(), QTime(12, 0)), local, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r101::clocksAgree(c.server, c.local), c.agree);
    }
}

class R101Launcher : public R101TestBase {
protected:
    // Clocks that count their reads; the server is `differenceMs` ahead.
    r101::Clocks clocks(qint64 differenceMs)
    {
        // Both lambdas capture this to count into the fixture, so the returned clocks must not
        // outlive the test.
        return {[this, differenceMs] {
                    ++leiturasServidor;
                    return local.addMSecs(differenceMs);
                },
                [this] {
                    ++leiturasLocal;
                    return local;
                }};
    }
    int leiturasServidor = 0;
    int leiturasLocal = 0;
};

TEST_F(R101Launcher, ModalWindowOpensWithClocksExactlyThreeHoursApartAndIsFreed)
{
    for (const qint64 diferenca : {3 * hour, -3 * hour}) {
        auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(testConnection());
        QPointer<QWidget> vigia(janela);
        bool abriu = false;
        // Must be set before the launch: the call returns only after the modal closes, and this
        // callback is what closes it.
        test::whenModalShown([&](QWidget* modal) {
            abriu = modal == janela;
            modal->close();
        });
        r101::ExibeRelatorio(janela, true, clocks(diferenca));
        EXPECT_TRUE(abriu);
        EXPECT_TRUE(vigia.isNull()) << "the modal window is freed when it closes";
    }
    // Two launches with one reading each, so a launch that read a clock twice would show here.
    EXPECT_EQ(leiturasServidor, 2);
    EXPECT_EQ(leiturasLocal, 2);
}

TEST_F(R101Launcher, ModalWindowIsRefusedWithAWarningOneSecondPastThreeHours)
{
    for (const qint64 diferenca : {3 * hour + 1000, -3 * hour - 1000}) {
        auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(testConnection());
        QPointer<QWidget> vigia(janela);
        QString aviso;
        // These starting values match no expected result, so the checks below fail if no warning
        // box appears.
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QMessageBox::StandardButtons botoes;
        bool janelaApareceu = false;
        test::whenModalShown([&](QWidget* modal) {
            janelaApareceu = modal == janela;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                aviso = box->text();
                icone = box->icon();
                botoes = box->standardButtons();
            }
            // Closes whichever modal came up, so a window opened by mistake fails the test instead
            // of blocking it.
            modal->close();
        });
        r101::ExibeRelatorio(janela, true, clocks(diferenca));
        EXPECT_FALSE(janelaApareceu);
        EXPECT_EQ(aviso, "Data/hora do servidor é muito diferente do computador local.");
        EXPECT_EQ(icone, QMessageBox::Warning);
        EXPECT_EQ(botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_TRUE(vigia.isNull()) << "the refused window is freed";
    }
}

TEST_F(R101Launcher, ModelessWindowShowsAtOnceWhateverTheClocksAndStaysWithTheModule)
{
    // Taken before the launch so that the later check counts only this window.
    const int antes = session::ModuleObjects::count();
    auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(testConnection());
    QPointer<QWidget> vigia(janela);
    r101::ExibeRelatorio(janela, false, clocks(72 * hour));
    EXPECT_EQ(leiturasServidor, 1) << "the server clock is read in both modes";
    EXPECT_EQ(leiturasLocal, 1);
    // Stops here if the window is gone, since the next lines use the raw pointer.
    ASSERT_FALSE(vigia.isNull());
    EXPECT_TRUE(janela->isVisible());
    janela->close();
    QApplication::processEvents();
    EXPECT_FALSE(vigia.isNull()) << "closing hides the modeless window; the module keeps it";
    EXPECT_EQ(session::ModuleObjects::count(), antes + 1);
    session::ModuleObjects::releaseAll();
    EXPECT_TRUE(vigia.isNull());
}

TEST_F(R101Launcher, ServerClockErrorEndsTheCallAndTheModuleKeepsTheWindow)
{
    auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(testConnection());
    QPointer<QWidget> vigia(janela);
    r101::Clocks falha{[]() -> QDateTime { throw db::DbError("ORA-03113: end-of-file on communication channel"); },
                       [] { return local; }};
    // By the time the error leaves the call, the window is already in the module's keeping, though
    // never shown; releaseAll then frees it.
    EXPECT_THROW(r101::ExibeRelatorio(janela, true, falha), db::DbError);
    ASSERT_FALSE(vigia.isNull());
    EXPECT_FALSE(janela->isVisible());
    session::ModuleObjects::releaseAll();
    EXPECT_TRUE(vigia.isNull());
}

} // namespace
