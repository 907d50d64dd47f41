#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/RowColourDelegate.h"
#include "lookup/TParametrosPesquisa.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QTableView;

namespace lookup {

// The lookup that report windows use to choose filter values: one row or,
// in multi-select mode, every marked row; rows with an active flag can be
// narrowed to the active or the inactive ones.
class TF_PesquisaGlobal7Report : public lookup::LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* parent = nullptr);

    // Modal. The texts of the result column of the chosen rows, owned by the
    // caller; none when the user cancelled or the call failed.
    std::unique_ptr<QStringList> Open();

    TParametrosPesquisa parametrosPesquisa;

    QWidget* Panel3;
    QWidget* Panel4;
    QWidget* Panel5;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QWidget* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;
    QTableView* cxGrid1;

    // Grid column slots: the SEL check box, nine data columns, the active flag.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;
    static constexpr int columnSlots = 11;

    using CellColours = lookup::RowColourDelegate::Colours;

    void FormCreate();
    void B_LocalizaClick() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    CellColours cxGrid1DBTableView1CustomDrawCell(int row) const;
    void DBGrid1DblClick();

protected:
    void FormShow() override;
    void gridDoubleClicked() override;
    void closing(int result) override; // FormCloseQuery

private:
    void LimparParametros();
    void MontarSQL();
    void bindColumns();
    void markRows(const std::function<int(int)>& newMark);
    void checkBoxClicked();

    bool vAtualizandoCheck = false;
};

// The instance the module creates at load.
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

} // namespace lookup
