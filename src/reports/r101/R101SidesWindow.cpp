/*
 * Shows a list of carcass sides in a sortable table and exports it in the order on screen. The
 * sides stay in sides_ in their given order while the model holds display text, sort values and,
 * in the first cell of a row, the index back into sides_; sorting moves rows, and shownSides()
 * follows those indexes. The constructor fills the table once and records the content widths,
 * which fitColumns() then reuses at each show and resize. Export goes through the R101Relatorio
 * reference, which must outlive the window.
 */
#include "reports/r101/R101SidesWindow.h"

#include "forms/ErrorDisplay.h"
#include "forms/FileDialog.h"
#include "report_engine/SuggestedFile.h"
#include "reports/r101/R101Relatorio.h"
#include "reports/r101/R101Spreadsheet.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace r101 {

namespace {

// Each column sorts by its value, not by its text.
constexpr int sortRole = Qt::UserRole;
// The first cell of a row keeps the side's place in the list.
constexpr int sideRole = Qt::UserRole + 1;

// Text columns sort by the text they show, but the sort role still has to be set, since the model
// compares that role and not the display text.
QStandardItem* textItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setData(text, sortRole);
    return item;
}

// Keeps the value apart from its text so that numbers and dates order properly: as text "10" comes
// before "9", and "02/01/2024" before "31/12/2023".
QStandardItem* valueItem(const QString& text, const QVariant& value)
{
    auto* item = new QStandardItem(text);
    item->setData(value, sortRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString halves(double value)
{
    // The module's locale, as the report prints the same cell.
    return QLocale().toString(value, 'f', 1);
}

} // namespace

// fill() runs last because it uses the model, the table, the summary label and the export button
// created above it.
R101SidesWindow::R101SidesWindow(R101Relatorio& relatorio, const QString& title, QVector<CarcassSide> sides,
                                 QWidget* parent)
    : QDialog(parent)
    , relatorio_(relatorio)
    , sides_(std::move(sides))
{
    setObjectName(QStringLiteral("R101SidesWindow"));
    setWindowTitle(title);
    resize(1100, 480);

    model = new QStandardItemModel(this);
    model->setSortRole(sortRole);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("table"));
    table->setModel(model);
    table->setSortingEnabled(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    exported = new QLabel(this);
    exported->setObjectName(QStringLiteral("exported"));
    exported->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportButton = new QPushButton(QStringLiteral("Exportar planilha…"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    // A button in a QDialog is auto-default unless told otherwise, and Enter would then press it;
    // with both switched off, Enter neither exports nor closes.
    exportButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("Fechar"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The guard stands around the export because writing can throw, and an exception must not
    // travel out of a slot into Qt's event loop.
    connect(exportButton, &QPushButton::clicked, this,
            [this] { forms::ErrorDisplay::guard(this, [this] { exportSides(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary, 1);
    buttons->addWidget(exportButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    layout->addWidget(exported);
    layout->addLayout(buttons);

    fill();
}

// The cells of a row must follow the header order of R101Spreadsheet::sides, which supplies the
// captions. Setting the labels also gives the model its columns, so there are widths to measure
// even when the list is empty.
void R101SidesWindow::fill()
{
    // The captions are the export's; the column's caption is the title's.
    model->setHorizontalHeaderLabels(R101Spreadsheet::sides({}).header);
    for (qsizetype index = 0; index < sides_.size(); ++index) {
        const CarcassSide& side = sides_.at(index);
        // A sequence that reads as a whole number sorts as one, so "9" comes before "10"; other
        // text is kept as it is for sorting. The cell shows the original string in both cases.
        bool numeric = false;
        const qlonglong sequencia = side.sequenciaAbate.toLongLong(&numeric);
        QStandardItem* lot = textItem(side.lote);
        lot->setData(index, sideRole);
        model->appendRow({
            lot,
            textItem(side.caption),
            valueItem(QString::number(side.idRegistroAbate), side.idRegistroAbate),
            valueItem(side.sequenciaAbate, numeric ? QVariant(sequencia) : QVariant(side.sequenciaAbate)),
            textItem(side.banda),
            textItem(side.pontoControle),
            textItem(side.habilitacaoAnterior),
            textItem(side.habilitacaoAtual),
            textItem(side.motivo),
            valueItem(side.dataHora.isValid() ? side.dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                              : QString(),
                      side.dataHora),
            valueItem(halves(side.qtde), side.qtde),
        });
    }
    // Hidden rather than left out, so the column numbers still match the export's header and the
    // indexes of contentWidths_.
    table->hideColumn(1);
    table->resizeColumnsToContents();
    for (int column = 0; column < model->columnCount(); ++column)
        contentWidths_.append(table->columnWidth(column));
    const qsizetype count = sides_.size();
    summary->setText(count == 0
                         ? QStringLiteral("Nenhuma carcaça nesta contagem.")
                         : QStringLiteral("%1 %2 — soma %3")
                               .arg(QLocale().toString(count))
                               .arg(count == 1 ? QStringLiteral("lado de carcaça") : QStringLiteral("lados de carcaça"))
                               .arg(halves(sum())));
    exportButton->setEnabled(count > 0);
}

// Starts the cap at the widest content and lowers it one pixel at a time. With contents of 300,
// 200 and 100 and room for 500, it stops at 200: 200 + 200 + 100 fits, and the narrow column keeps
// its 100. The cap does not go below 60, so a very small window can still need the scroll bar.
// contentWidths_ must not be empty, or there would be no maximum to read.
void R101SidesWindow::fitColumns()
{
    // The widest columns give way, all to one width, until every column is in
    // view: the quantity, last, never hides behind the scroll bar.
    const int room = table->viewport()->width();
    const auto widthWith = [this](int cap) {
        int total = 0;
        for (int column = 0; column < contentWidths_.size(); ++column)
            if (!table->isColumnHidden(column))
                total += std::min(contentWidths_.at(column), cap);
        return total;
    };
    constexpr int narrowest = 60;
    int cap = *std::max_element(contentWidths_.cbegin(), contentWidths_.cend());
    while (cap > narrowest && widthWith(cap) > room)
        --cap;
    // Works from the recorded content widths, not the current ones, so columns grow back when the
    // window is widened.
    for (int column = 0; column < contentWidths_.size(); ++column)
        table->setColumnWidth(column, std::min(contentWidths_.at(column), cap));
}

void R101SidesWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void R101SidesWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitColumns();
}

// Turns the visible order back into sides. If sorting put the side with index 7 on top, row 0
// yields sides_.at(7). This holds as long as sides_ is not reordered after fill().
QVector<CarcassSide> R101SidesWindow::shownSides() const
{
    QVector<CarcassSide> shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown.append(sides_.at(model->item(row, 0)->data(sideRole).toLongLong()));
    return shown;
}

// The suggested name extends the request's, as in "r101-2024-03-05-linha-10-carcacas.xlsx". The
// format written depends on the ending of the chosen path, not on the filter picked in the dialog.
void R101SidesWindow::exportSides()
{
    const QString suggested = report::SuggestedFile::inExistingFolder(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(relatorio_.requestFileName(QStringLiteral("-carcacas.xlsx"))));
    const QString path = forms::FileDialog::getSaveFileName(this, QStringLiteral("Exportar planilha"), suggested,
                                                            QStringLiteral("Planilha XLSX (*.xlsx);;Texto CSV (*.csv)"));
    // An empty path means the dialog was cancelled; the message about an earlier export stays.
    if (path.isEmpty())
        return;
    relatorio_.writeSides(path, shownSides());
    // Reached only when the write did not throw, so the line does not announce a file that failed.
    exported->setText(QStringLiteral("Planilha gravada em %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace r101
