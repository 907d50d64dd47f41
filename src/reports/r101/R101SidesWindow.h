#pragma once

#include "reports/r101/R101CountSides.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace r101 {

class R101Relatorio;

// The carcass sides behind one count of the preview: one row per side under
// Portuguese captions, sortable by any column, their number and their sum
// (the count itself), and the list's export to XLSX or CSV. Esc closes it.
class R101SidesWindow : public QDialog {
    Q_OBJECT
public:
    R101SidesWindow(R101Relatorio& relatorio, const QString& title, QVector<CarcassSide> sides,
                    QWidget* parent = nullptr);

    QTableView* table;
    QStandardItemModel* model;
    QLabel* summary;  // "3.473 lados de carcaça — soma 1.736,5"
    QLabel* exported; // where the last export went
    QPushButton* exportButton;
    QPushButton* closeButton;

    const QVector<CarcassSide>& sides() const { return sides_; }
    // The sides in the order the table shows them.
    QVector<CarcassSide> shownSides() const;
    double sum() const { return sumOf(sides_); }

    // "Exportar planilha…": the file dialog, then the list as XLSX or CSV in
    // the order shown, and a line saying where it went.
    void exportSides();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    // The columns at their contents' width, the widest narrowed until all
    // are in view.
    void fitColumns();

    R101Relatorio& relatorio_;
    QVector<CarcassSide> sides_;
    QVector<int> contentWidths_;
};

} // namespace r101
