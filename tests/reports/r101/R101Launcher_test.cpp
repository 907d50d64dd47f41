#include "ModalWatcher.h"
#include "R101TestBase.h"
#include "db/DbError.h"
#include "reports/r101/ExibeRelatorio.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/ModuleObjects.h"

#include <QMessageBox>
#include <QPointer>

using namespace r101test;
using r101::TF_RResumoDesclassificacoesRastreabilidade;

namespace {

const QDateTime local(QDate(2024, 3, 5), QTime(12, 0, 0));

struct ClockCase {
    const char* nome;
    qint64 servidorMenosLocalMs;
    bool confere;
};

class R101Clocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(R101Clocks, ServerClockMayBeAtMostThreeHoursOff)
{
    const ClockCase c = GetParam();
    EXPECT_EQ(r101::RelogiosConferem(local.addMSecs(c.servidorMenosLocalMs), local), c.confere);
}

constexpr qint64 hora = 3600 * 1000;
INSTANTIATE_TEST_SUITE_P(Differences, R101Clocks,
                         ::testing::Values(ClockCase{"equal", 0, true}, ClockCase{"ahead_3h", 3 * hora, true},
                                           ClockCase{"behind_3h", -3 * hora, true},
                                           ClockCase{"ahead_3h_1s", 3 * hora + 1000, false},
                                           ClockCase{"behind_3h_1s", -3 * hora - 1000, false},
                                           ClockCase{"days_apart", 48 * hora, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

class R101Launcher : public R101TestBase {
protected:
    // Clocks that count their reads; the server is `diferencaMs` ahead.
    r101::Relogios relogios(qint64 diferencaMs)
    {
        return {[this, diferencaMs] {
                    ++leiturasServidor;
                    return local.addMSecs(diferencaMs);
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
    for (const qint64 diferenca : {3 * hora, -3 * hora}) {
        auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(conexao());
        QPointer<QWidget> vigia(janela);
        bool abriu = false;
        quandoModal([&](QWidget* modal) {
            abriu = modal == janela;
            modal->close();
        });
        r101::ExibeRelatorio(janela, true, relogios(diferenca));
        EXPECT_TRUE(abriu);
        EXPECT_TRUE(vigia.isNull()) << "the modal window is freed when it closes";
    }
    EXPECT_EQ(leiturasServidor, 2);
    EXPECT_EQ(leiturasLocal, 2);
}

TEST_F(R101Launcher, ModalWindowIsRefusedWithAWarningOneSecondPastThreeHours)
{
    for (const qint64 diferenca : {3 * hora + 1000, -3 * hora - 1000}) {
        auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(conexao());
        QPointer<QWidget> vigia(janela);
        QString aviso;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QMessageBox::StandardButtons botoes;
        bool janelaApareceu = false;
        quandoModal([&](QWidget* modal) {
            janelaApareceu = modal == janela;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                aviso = box->text();
                icone = box->icon();
                botoes = box->standardButtons();
            }
            modal->close();
        });
        r101::ExibeRelatorio(janela, true, relogios(diferenca));
        EXPECT_FALSE(janelaApareceu);
        EXPECT_EQ(aviso, "Data/hora do servidor é muito diferente do computador local.");
        EXPECT_EQ(icone, QMessageBox::Warning);
        EXPECT_EQ(botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_TRUE(vigia.isNull()) << "the refused window is freed";
    }
}

TEST_F(R101Launcher, ModelessWindowShowsAtOnceWhateverTheClocksAndStaysWithTheModule)
{
    const int antes = session::ModuleObjects::count();
    auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(conexao());
    QPointer<QWidget> vigia(janela);
    r101::ExibeRelatorio(janela, false, relogios(72 * hora));
    EXPECT_EQ(leiturasServidor, 1) << "the server clock is read in both modes";
    EXPECT_EQ(leiturasLocal, 1);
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
    auto* janela = new TF_RResumoDesclassificacoesRastreabilidade(conexao());
    QPointer<QWidget> vigia(janela);
    r101::Relogios falha{[]() -> QDateTime { throw db::DbError("ORA-03113: end-of-file on communication channel"); },
                         [] { return local; }};
    EXPECT_THROW(r101::ExibeRelatorio(janela, true, falha), db::DbError);
    ASSERT_FALSE(vigia.isNull());
    EXPECT_FALSE(janela->isVisible());
    session::ModuleObjects::releaseAll();
    EXPECT_TRUE(vigia.isNull());
}

} // namespace
