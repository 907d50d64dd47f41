#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"

#include "db/Connection.h"
#include "db/SqlBackend.h"
#include "forms/ErrorDisplay.h"
#include "forms/MaskedDateEdit.h"
#include "forms/TCF_Preview7.h"
#include "forms/TDBLookupComboBox.h"
#include "report_engine/Viewer.h"
#include "reports/r101/R101CountLinks.h"
#include "reports/r101/R101Statements.h"
#include "session/TGlobal_Library.h"

#include <QLabel>
#include <QScopeGuard>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <optional>

namespace r101 {

QString TF_RResumoDesclassificacoesRastreabilidade::caption()
{
    return QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade");
}

QString TF_RResumoDesclassificacoesRastreabilidade::noLotsNotice()
{
    return QStringLiteral("Nenhum lote abatido nesta linha na data escolhida: o relatório não tem linhas.");
}

TF_RResumoDesclassificacoesRastreabilidade::TF_RResumoDesclassificacoesRastreabilidade(db::Connection& connection,
                                                                                       QWidget* parent)
    : forms::TCF_Print_Form7(parent)
    , Q_LinhaProducao(&connection)
    , dsp_LinhaProducao(&Q_LinhaProducao)
    , cds_LinhaProducao(&dsp_LinhaProducao)
    , ds_LinhaProducao(&cds_LinhaProducao)
    , Relatorio(connection,
                [] { return session::Global_Library ? session::Global_Library->LogotipoEmpresa() : std::nullopt; })
{
    setObjectName(QStringLiteral("F_RResumoDesclassificacoesRastreabilidade"));
    setWindowTitle(caption());
    setFixedSize(513, 233);

    Q_LinhaProducao.setStatement(connection.statements<R101Statements>().linhaProducao);

    Label1 = new QLabel(QStringLiteral("Linha Produção"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 108, 75, 13);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label2 = new QLabel(QStringLiteral("Data do Abate"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(47, 135, 69, 13);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    DBLookupComboBoxLinha = new forms::TDBLookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(119, 105, 341, 21);
    DBLookupComboBoxLinha->setKeyField(QStringLiteral("ID_LINHA_PRODUCAO"));
    DBLookupComboBoxLinha->setListField(QStringLiteral("DESCRICAO"));
    DBLookupComboBoxLinha->setListSource(&ds_LinhaProducao);

    cxDateEditDataAbate = new forms::MaskedDateEdit(this);
    cxDateEditDataAbate->setObjectName(QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(119, 131, 119, 21);

    // Right-aligned labels grow to the left when this system's font is wider than the design's.
    for (QLabel* label : {Label1, Label2}) {
        const QRect r = label->geometry();
        const int width = std::max(r.width(), label->sizeHint().width());
        label->setGeometry(r.right() + 1 - width, r.top(), width, r.height());
    }

    Label1->setBuddy(DBLookupComboBoxLinha);
    Label2->setBuddy(cxDateEditDataAbate);
    setTabOrder(DBLookupComboBoxLinha, cxDateEditDataAbate);

    // A long request shows its lots and pages and can be stopped.
    Relatorio.setProgress(&requestProgress);

    // Both buttons run the one handler; the sender tells them apart.
    EventoImprimeFilho = [this](QObject* Sender) { B_VisualizaClick(Sender); };
}

TF_RResumoDesclassificacoesRastreabilidade::~TF_RResumoDesclassificacoesRastreabilidade() = default;

void TF_RResumoDesclassificacoesRastreabilidade::showEvent(QShowEvent* event)
{
    forms::TCF_Print_Form7::showEvent(event);
    // The window system's own show (a restore from minimised) is no new
    // showing: the line and date the user chose stay.
    if (event->spontaneous())
        return;
    forms::ErrorDisplay::guard(this, [this] { FormShow(this); });
}

void TF_RResumoDesclassificacoesRastreabilidade::FormShow(QObject*)
{
    cxDateEditDataAbate->setDate(QDate::currentDate());
    // An open list keeps its current record, the line last chosen.
    if (!cds_LinhaProducao.active()) {
        cds_LinhaProducao.open();
        DBLookupComboBoxLinha->refreshList();
    }
    DBLookupComboBoxLinha->setKeyValue(
        cds_LinhaProducao.isEmpty() ? QVariant(0)
                                    : cds_LinhaProducao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    focusLineList();
}

void TF_RResumoDesclassificacoesRastreabilidade::focusLineList()
{
    // The style frames the focus only after a focus change by key; without the
    // frame an arrow key changes the line unseen.
    setAttribute(Qt::WA_KeyboardFocusChange);
    DBLookupComboBoxLinha->setFocus(Qt::OtherFocusReason);
}

void TF_RResumoDesclassificacoesRastreabilidade::B_VisualizaClick(QObject* Sender)
{
    forms::TCF_Print_Form7::B_VisualizaClick(Sender);
    // The click that started the request hid the frame and the guard took the
    // focus: both come back however the request ends.
    const auto refocus = qScopeGuard([this] { focusLineList(); });

    // The combo box keeps the chosen line's record current.
    const double codigoEmpresa = cds_LinhaProducao.active() && !cds_LinhaProducao.isEmpty()
                                     ? cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()
                                     : 0.0;
    // The preview's counts open their sides later, from the request's own
    // moment where keeping it open holds no writer back (WAL, Oracle); on a
    // rollback journal the moment ends with the request's reading.
    db::Connection& connection = Relatorio.connection();
    std::optional<db::ReadSnapshot> held;
    if (Sender == B_Visualiza && !connection.backend().readSnapshotHoldsWritersBack())
        held.emplace(connection);
    Relatorio.run(DBLookupComboBoxLinha->KeyValue().toDouble(), cxDateEditDataAbate->date(), codigoEmpresa);

    if (Sender == B_Visualiza) {
        Relatorio.ppRelatorio.setDeviceType(report::DeviceType::Screen);
        // Its count cells open the carcass sides they add up, while it is shown.
        R101CountLinks links(Relatorio);
        // The preview lives for this request only, also when it fails.
        std::unique_ptr<forms::TCF_Preview7> preview(new forms::TCF_Preview7(this));
        preview->ppViewer1->setLinks(&links);
        forms::CF_Preview7 = preview.get();
        preview->reportTitle = Relatorio.Titulo();
        // The page keeps its design without lots; the window says why it is empty.
        if (Relatorio.cds_Relatorio.isEmpty())
            preview->setNotice(noLotsNotice());
        preview->setSpreadsheetExport(
            [this](const QString& path) {
                if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
                    Relatorio.writeCsv(path);
                else
                    Relatorio.writeSpreadsheet(path);
            },
            Relatorio.requestFileName(QStringLiteral(".xlsx")));
        preview->Execute(Relatorio.ppRelatorio);
    } else if (Sender == B_Imprime) {
        Relatorio.ppRelatorio.setDeviceType(report::DeviceType::Printer);
        Relatorio.ppRelatorio.Print();
    }
}

} // namespace r101
