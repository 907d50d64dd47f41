#pragma once

#include "lookup/LookupDialog.h"

#include <QVariant>

class QTableView;

namespace lookup {

// The grid alone, or the grid with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

// The suite's generic lookup: runs a caller's query, lets the user narrow and
// sort its rows and returns one column of the row picked.
class TF_PesquisaGlobal7 : public lookup::LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* parent = nullptr);

    // Modal. The value of column ResultField (1-based, dataset order) of the
    // accepted row; null when the window closed any other way.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    QTableView* DBGrid1;

    void B_LocalizaClick() override;
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void cdsMainAfterOpen();

protected:
    void FormShow() override;
    void gridDoubleClicked() override;
};

// The instance the module creates at load.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

} // namespace lookup
