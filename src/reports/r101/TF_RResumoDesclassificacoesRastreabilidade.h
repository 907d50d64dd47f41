#pragma once

#include "db/ClientDataset.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/TCF_Print_Form7.h"
#include "reports/r101/R101Relatorio.h"

class QLabel;

namespace db {
class Connection;
}

namespace forms {
class MaskedDateEdit;
class TDBLookupComboBox;
} // namespace forms

namespace r101 {

// The parameter window of report R101: production line and slaughter date;
// Visualiza previews the report, Imprime prints it.
class TF_RResumoDesclassificacoesRastreabilidade : public forms::TCF_Print_Form7 {
    Q_OBJECT
public:
    // "R101 - Resumo Desclassificações Rastreabilidade": the window's caption,
    // which also titles the report's messages outside it.
    static QString caption();
    // What the preview's status area says when the line had no lot that day.
    static QString noLotsNotice();
    // Every query runs on `connection` (the module's Global_Library->DBXConnection);
    // the report's logo is that session's company logo.
    explicit TF_RResumoDesclassificacoesRastreabilidade(db::Connection& connection, QWidget* parent = nullptr);
    ~TF_RResumoDesclassificacoesRastreabilidade() override;

    QLabel* Label1;
    QLabel* Label2;
    forms::TDBLookupComboBox* DBLookupComboBoxLinha;
    forms::MaskedDateEdit* cxDateEditDataAbate;

    db::Query Q_LinhaProducao;
    db::DataSetProvider dsp_LinhaProducao;
    db::ClientDataset cds_LinhaProducao;
    db::DataSource ds_LinhaProducao;

    // The report, its data chains, the request and the band events.
    R101Relatorio Relatorio;

    void FormShow(QObject* Sender);
    void B_VisualizaClick(QObject* Sender) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The line list takes the focus and shows its frame.
    void focusLineList();
};

} // namespace r101
