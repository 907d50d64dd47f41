#pragma once

#include "db/ClientDataset.h"
#include "db/DataSource.h"
#include "db/Query.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace db {
class Connection;
}

namespace lookup {

class DatasetTableModel;

// What both lookup dialogs share: the query feeding the client dataset, the
// toolbar with its buttons and menus, the search controls, the search
// condition and the single-match rule. Each dialog lays the controls out and
// writes its own statements.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(QWidget* parent = nullptr);
    ~LookupDialog() override;

    // The connection the queries run on; by default Global_Library's
    // DBXConnection, looked up when a call starts.
    void setConnection(db::Connection* connection);

    db::Query query;
    db::DataSetProvider dspMain{&query};
    db::ClientDataset cdsMain{&dspMain};
    db::DataSource DataSource1{&cdsMain};

    QWidget* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QWidget* ToolBar2;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* ToolButton2;
    QFrame* Panel2;
    QToolButton* B_Localiza;
    QToolButton* B_Tabela;
    QFrame* Bevel_Panel;

    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* N1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // 1 while a call runs in word-search mode: the show focuses the search box.
    int Tag = 0;
    int ResultField = 0;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

    // The comparison written after the column expression for match mode
    // `operador` and search text `valor`.
    QString Predicado(const QString& operador, const QString& valor) const;

    void B_OKClick();
    void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void Word_SearchKeyDown(int key);
    void DBGrid3D1DblClick();
    void B_SairClick();
    void B_SairClick2();
    virtual void B_LocalizaClick() = 0;

    // Modal. A close asked for while the window is still being shown takes
    // effect once the modal loop runs; an accept then is dropped.
    int exec() override;
    void done(int result) override;

protected:
    // The dialog's grid; the model shows cdsMain.
    QTableView* grid() const { return grid_; }
    DatasetTableModel* model() const { return model_; }

    db::Connection& connection() const;
    // Closes and reopens cdsMain, keeping the grid in step.
    void reopen();
    void closeDataset();
    // The WHERE line of the current search controls.
    QString whereLine() const;
    // One row: accept it. Two or more: first row current, then SearchStopped.
    void applySingleMatchRule();
    // Makes the dataset's current row the grid's current row.
    void syncGridToDataset();
    // Runs a user action: a silent stop ends it quietly, any other error
    // shows its message and leaves the window usable.
    void guarded(const std::function<void()>& action);

    // The show: FormShow runs while the window appears; an accept during it
    // is dropped, as the modal show starts afresh.
    virtual void FormShow() = 0;
    // A double click anywhere in the grid: on a cell, a row's indicator or
    // the empty area below the rows (the titles sort instead).
    virtual void gridDoubleClicked() = 0;
    // Runs as the window closes with `result`, before it hides.
    virtual void closing(int result);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildSearchControls();
    void buildMenus();
    // Tab moves between the grid's cells; from its last cell (Shift+Tab: its
    // first) the focus goes on to the next control instead of going round.
    bool atGridEnd(bool forwards) const;
    // The columns the user may resize take their titles' and rows' width;
    // when that is more than the grid has, the widest give way, all to one
    // width, until every column is inside the grid.
    void fitColumnsToContent();
    // The grid's current row moved to the dataset's, when it is elsewhere
    // (or `always`, which selects it again).
    void placeGridOnDatasetRow(bool always = false);

    QTableView* grid_;
    DatasetTableModel* model_;
    db::Connection* connection_ = nullptr;
    bool showing_ = false;  // FormShow is running
    bool starting_ = false; // exec has not reached its modal loop yet
    std::optional<int> pendingClose_;
};

} // namespace lookup
