#include "ModalWatcher.h"
#include "R101TestBase.h"
#include "forms/TCF_Preview7.h"
#include "report_engine/Viewer.h"
#include "reports/r101/TDBLookupComboBox.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"

#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

using namespace r101test;
using r101::TF_RResumoDesclassificacoesRastreabilidade;

namespace {

class R101Window : public R101TestBase {
protected:
    R101Window() : janela(conexao())
    {
        janela.Relatorio.ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        janela.Relatorio.ppRelatorio.setPrintDialogRunner([this](QPrinter& printer, int) {
            ++impressoes;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(impresso);
            return true;
        });
    }

    void mostra()
    {
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }

    void escolhe(int linha, const QDate& dia)
    {
        for (int i = 0; i < janela.DBLookupComboBoxLinha->count(); ++i) {
            if (janela.DBLookupComboBoxLinha->itemData(i).toInt() == linha)
                janela.DBLookupComboBoxLinha->setCurrentIndex(i);
        }
        janela.cxDateEditDataAbate->setDate(dia);
    }

    TF_RResumoDesclassificacoesRastreabilidade janela;
    QString impresso = artifactPath("r101-janela-impressao.pdf");
    int impressoes = 0;
};

TEST_F(R101Window, ShowsTodayAndTheCurrentCompanysFirstLine)
{
    mostra();
    EXPECT_EQ(janela.windowTitle(), "R101 - Resumo Desclassificações Rastreabilidade");
    EXPECT_EQ(janela.size(), QSize(513, 233));
    EXPECT_EQ(janela.Label1->text(), "Linha Produção");
    EXPECT_EQ(janela.Label2->text(), "Data do Abate");
    EXPECT_EQ(janela.cxDateEditDataAbate->date(), QDate::currentDate());
    EXPECT_EQ(janela.cxDateEditDataAbate->displayFormat(), "dd/MM/yyyy");
    ASSERT_EQ(janela.DBLookupComboBoxLinha->count(), 2) << "active lines of type M only";
    EXPECT_EQ(janela.DBLookupComboBoxLinha->itemText(0), "Linha Bovinos") << "the current company's lines first";
    EXPECT_EQ(janela.DBLookupComboBoxLinha->itemText(1), "Abate Norte");
    EXPECT_EQ(janela.DBLookupComboBoxLinha->KeyValue().toInt(), R101Fixture::linha);
    EXPECT_EQ(janela.DBLookupComboBoxLinha->currentText(), "Linha Bovinos");
    janela.grab().save(artifactPath("r101-janela-parametros.png"));
}

TEST_F(R101Window, EnterMovesFromTheLineToTheDate)
{
    mostra();
    janela.activateWindow();
    janela.DBLookupComboBoxLinha->setFocus();
    QTest::keyClick(janela.DBLookupComboBoxLinha, Qt::Key_Return);
    EXPECT_TRUE(janela.cxDateEditDataAbate->hasFocus() || janela.cxDateEditDataAbate->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(R101Window, ImprimePrintsTheChosenLineWithItsCompanysEmissionSetting)
{
    mostra();
    escolhe(R101Fixture::linhaOutraEmpresa, R101Fixture::dia());
    QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);
    ASSERT_EQ(impressoes, 1);
    EXPECT_EQ(janela.Relatorio.ppRelatorio.deviceType(), report::DeviceType::Printer);
    const QVector<PdfPage> pages = readPdf(impresso);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().findPhrase("20 - Abate Norte"));
    EXPECT_TRUE(pages.first().contains("Emissão:")) << "company 2 owns line 20 and asks for the date";
    EXPECT_FALSE(janela.BotaoClicado);
}

TEST_F(R101Window, VisualizaPreviewsInAWindowReleasedAfterwards)
{
    mostra();
    escolhe(R101Fixture::linha, R101Fixture::dia());
    bool previsualizou = false;
    quandoModal(
        [&](QWidget* modal) {
            auto* preview = static_cast<forms::TCF_Preview7*>(modal);
            previsualizou = preview->ppViewer1->report() == &janela.Relatorio.ppRelatorio;
            // A second click while the request runs is dropped.
            janela.B_Imprime->click();
            janela.B_Visualiza->click();
            QTest::qWait(50);
            preview->resize(1280, 800);
            janela.Relatorio.ppRelatorio.PrintToDevices();
            QTest::qWait(50);
            preview->grab().save(artifactPath("r101-previsualizacao.png"));
            preview->close();
        },
        [](QWidget* modal) { return qobject_cast<forms::TCF_Preview7*>(modal) != nullptr; });
    QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(previsualizou);
    EXPECT_EQ(impressoes, 0) << "Imprime was clicked while the preview request ran";
    EXPECT_EQ(janela.Relatorio.ppRelatorio.deviceType(), report::DeviceType::Screen);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.findChildren<forms::TCF_Preview7*>().isEmpty()) << "the preview lives only for its request";
    EXPECT_FALSE(janela.BotaoClicado);
}

TEST_F(R101Window, DatabaseErrorIsShownAndTheNextClickRuns)
{
    mostra();
    escolhe(R101Fixture::linha, R101Fixture::dia());
    db_.exec("DROP TABLE PARAMETROS");
    QString mensagem;
    quandoModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            mensagem = box->text();
        modal->close();
    });
    QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);
    EXPECT_TRUE(mensagem.contains("PARAMETROS", Qt::CaseInsensitive)) << mensagem.toStdString();
    EXPECT_EQ(impressoes, 0) << "nothing is printed after an error";
    EXPECT_FALSE(janela.BotaoClicado) << "the guard lets the next click through";
    EXPECT_TRUE(janela.Relatorio.cds_Relatorio.active()) << "the lots reopened before the error stay open";
    EXPECT_EQ(janela.DBLookupComboBoxLinha->KeyValue().toInt(), R101Fixture::linha);

    db_.exec("CREATE TABLE PARAMETROS (CODIGO_EMPRESA INTEGER PRIMARY KEY, DATA_EMISSAO_RELATORIO INTEGER)");
    db_.exec("INSERT INTO PARAMETROS VALUES (1, 1)");
    QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(impressoes, 1);
    EXPECT_TRUE(janela.Relatorio.ImprimiDataEmissao);
}

} // namespace
