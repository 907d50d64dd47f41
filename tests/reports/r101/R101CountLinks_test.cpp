// The preview's count cells lead to the carcass sides they add up: hover,
// click, the sides window, its export; the archive's pages lead nowhere.
#include "DayWriter.h"
#include "R101TestBase.h"
#include "forms/FileDialog.h"
#include "forms/MaskedDateEdit.h"
#include "forms/TCF_Preview7.h"
#include "forms/TDBLookupComboBox.h"
#include "report_engine/ArchivedPages.h"
#include "report_engine/Viewer.h"
#include "reports/r101/R101CountLinks.h"
#include "reports/r101/R101SidesWindow.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "support/ModalWindows.h"
#include "support/XlsxProbe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <optional>

using namespace r101test;
using namespace Qt::StringLiterals;

namespace {

// What the sides window showed when it opened.
struct Opened {
    QString title;
    // Both numbers start at -1, which no row count can be, so a window that never opened fails the
    // comparisons instead of passing for an empty one.
    double sum = -1;
    int rows = -1;
    QString summary;
    QStringList captions;
};

// Drives the real report window from button to sides window. Each test nests two modal windows:
// inPreview clicks the preview button and runs its steps inside the preview, and clickCell, called
// from those steps, opens the sides window on top. Steps for a modal are registered before the
// click that opens it.
class R101PreviewCells : public R101TestBase {
protected:
    R101PreviewCells() : reportWindow(testConnection())
    {
        // Fixes the report's locale, so that what the preview prints does not follow the machine
        // the test runs on.
        reportWindow.Relatorio.ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        reportWindow.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&reportWindow));
        // The combo's items carry the line number as data. The fixture's line is looked up by that
        // number, not by position, so the order of the items does not matter.
        for (int i = 0; i < reportWindow.DBLookupComboBoxLinha->count(); ++i)
            if (reportWindow.DBLookupComboBoxLinha->itemData(i).toInt() == R101Fixture::line)
                reportWindow.DBLookupComboBoxLinha->setCurrentIndex(i);
        reportWindow.cxDateEditDataAbate->setDate(R101Fixture::day());
    }

    // Runs `inPreview` in the preview of the worked day, its pages made.
    void inPreview(const std::function<void(forms::TCF_Preview7&)>& steps)
    {
        // Set only inside the modal callback. If the preview never opens, the steps are skipped
        // without a sound, and the check after the click is what reports it.
        bool ran = false;
        // Registered ahead of the click below, which comes back only after the preview closes;
        // code placed after the click would find no preview left.
        test::whenModalShown(
            [&](QWidget* modal) {
                auto* preview = static_cast<forms::TCF_Preview7*>(modal);
                // A fixed size keeps the place of the cells, and so the points the mouse is sent
                // to, the same from run to run.
                preview->resize(1280, 800);
                // Makes the pages now, since the steps look up links on the shown page and need
                // them there.
                reportWindow.Relatorio.ppRelatorio.PrintToDevices();
                QTest::qWait(50);
                steps(*preview);
                ran = true;
                // Ends the preview's modal loop; without it the mouse click that opened the
                // preview would not return.
                preview->close();
            },
            [](QWidget* modal) { return qobject_cast<forms::TCF_Preview7*>(modal) != nullptr; });
        QTest::mouseClick(reportWindow.B_Visualiza, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    // The key of the shown page's cell of `lote` ("" for the totals row) under `caption`.
    static QString keyOf(report::Viewer& viewer, const QString& lote, const QString& caption)
    {
        // The cast gives null both when the viewer has no links and when they are of another type.
        // Either way the failure is recorded and an empty key returned.
        auto* links = dynamic_cast<r101::R101CountLinks*>(viewer.links());
        if (!links) {
            ADD_FAILURE() << "the preview's cells lead nowhere";
            return {};
        }
        // A cell is found by the title its sides window would bear, so the tests need not know how
        // a key is written. Lot "02" under "Linha de Inspeção" gives "Carcaças — lote 02 — Linha
        // de Inspeção".
        const QString title = lote.isEmpty() ? u"Carcaças — todos os lotes — %1"_s.arg(caption)
                                             : u"Carcaças — lote %1 — %2"_s.arg(lote, caption);
        // AbsolutePageNo counts from 1 and the page list from 0, hence the subtraction. Only the
        // shown page is searched, so a cell printed on another page is reported as missing.
        for (const report::PageLink& link : viewer.pageSet()->pages().at(viewer.AbsolutePageNo() - 1).links)
            if (const auto cell = links->cell(link.key); cell && links->title(*cell) == title)
                return link.key;
        ADD_FAILURE() << "no cell " << title.toStdString();
        return {};
    }

    // The mouse over a point of the viewer, as its tracking reports it.
    static void hover(report::Viewer& viewer, const QPoint& at)
    {
        // The event is built by hand with no button held, and given both the local and the global
        // point, so the real mouse pointer plays no part.
        QMouseEvent move(QEvent::MouseMove, at, viewer.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers before it returns, so callers can check the cursor shape on their
        // next line.
        QApplication::sendEvent(viewer.viewport(), &move);
    }

    // Sends the tooltip request itself instead of waiting for Qt's hover delay. An empty result
    // means no hint is on screen.
    static QString hintAt(report::Viewer& viewer, const QPoint& at)
    {
        QHelpEvent help(QEvent::ToolTip, at, viewer.viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewer.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // Hovers the cell and clicks it; `inWindow` runs in the sides window,
    // which Esc then closes.
    Opened clickCell(report::Viewer& viewer, const QString& key,
                     const std::function<void(r101::R101SidesWindow&)>& inWindow = {})
    {
        const QPoint at = viewer.linkArea(key).center();
        // The mouse first goes to the viewport's corner, away from the cells. The hand cursor seen
        // afterwards is then known to come from entering the cell and not from an earlier hover.
        hover(viewer, viewer.viewport()->rect().topLeft());
        EXPECT_NE(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor) << "off the cells";
        hover(viewer, at);
        EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(hintAt(viewer, at), u"Clique para ver as carcaças"_s);
        Opened opened;
        bool closed = false;
        // The preview is itself a modal window and is still open here, so the filter below accepts
        // only an R101SidesWindow. That type test is also what makes the static_cast in the
        // callback valid.
        test::whenModalShown(
            [&](QWidget* modal) {
                auto* window = static_cast<r101::R101SidesWindow*>(modal);
                // The window's state is copied before inWindow runs, so sorting or exporting there
                // cannot change what Opened reports, and the values outlive the window.
                opened.title = window->windowTitle();
                opened.sum = window->sum();
                opened.rows = window->model->rowCount();
                opened.summary = window->summary->text();
                // Hidden columns are left out and the captions follow the model's order, so they
                // match what the user sees only as long as no column has been moved.
                for (int c = 0; c < window->model->columnCount(); ++c)
                    if (!window->table->isColumnHidden(c))
                        opened.captions << window->model->horizontalHeaderItem(c)->text();
                if (inWindow)
                    inWindow(*window);
                QTest::keyClick(window, Qt::Key_Escape);
                // Stays false if the window never opened as well as when Esc failed to hide it, so
                // the one check after the click covers both.
                closed = !window->isVisible();
            },
            [](QWidget* modal) { return qobject_cast<r101::R101SidesWindow*>(modal) != nullptr; });
        QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(closed) << "Esc closes the sides window";
        return opened;
    }

    // A member of the derived class, so it is built after the base that supplies its connection
    // and destroyed before it.
    r101::TF_RResumoDesclassificacoesRastreabilidade reportWindow;
};

} // namespace

TEST_F(R101PreviewCells, ALotsCellListsItsSidesSummingToTheCell)
{
    const ExpectedLot lote02 = expectedLots().at(1);
    // The captions and ExpectedLot::columns share one order, so the index of a caption is also the
    // index of its expected count.
    const int linhaDeInspecao = int(expectedCaptions().indexOf(u"Linha de Inspeção"_s));
    // A zero cell opens no window, so the fixture must give this one something to list or the rest
    // would test nothing.
    ASSERT_GT(lote02.columns[linhaDeInspecao], 0);
    Opened opened;
    inPreview([&](forms::TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        opened =
            clickCell(viewer, keyOf(viewer, lote02.lot, u"Linha de Inspeção"_s), [](r101::R101SidesWindow& window) {
                test::saveScreenshot(window.grab().toImage(), window.size(), u"r101"_s,
                                     u"r101-carcacas-da-celula.png"_s);
            });
    });
    EXPECT_EQ(opened.title, u"Carcaças — lote 02 — Linha de Inspeção"_s);
    // Compared exactly, without a tolerance: the sides count 0.5 each, and sums of halves are
    // exact in a double. Two sides make 1.
    EXPECT_EQ(opened.sum, lote02.columns[linhaDeInspecao]);
    EXPECT_EQ(opened.rows, 2);
    EXPECT_EQ(opened.summary, u"2 lados de carcaça — soma %1"_s.arg(countText(lote02.columns[linhaDeInspecao])));
    // Ten captions, though the export has eleven fields: the count's own column, the second field
    // of each exported line, is not shown in the window.
    EXPECT_EQ(opened.captions, QStringList({u"Lote"_s, u"Registro"_s, u"Sequência"_s, u"Banda"_s,
                                            u"Ponto de controle"_s, u"Habilitação anterior"_s, u"Habilitação atual"_s,
                                            u"Motivo"_s, u"Data/hora"_s, u"Quantidade"_s}));
}

// An anomaly of lot "02" at the Linha de Inspeção committed while the
// preview is open: the cell's sides are read at the click. In WAL mode the
// preview keeps its request's moment (holding no writer back), so the sides
// still add up to the printed cell; on a rollback journal the moment ended
// with the request's reading, so that no writer waits while the preview is
// open, and the window says the day changed since.
TEST_F(R101PreviewCells, SidesReadAfterTheDayChangedAgreeOrSaySo)
{
    const ExpectedLot lote02 = expectedLots().at(1);
    const int linhaDeInspecao = int(expectedCaptions().indexOf(u"Linha de Inspeção"_s));
    const double printed = lote02.columns[linhaDeInspecao];
    const QString changed = u" — o dia mudou depois que o relatório foi gerado"_s;
    // The order matters: SQLite stores WAL mode in the database file, so once the second pass has
    // switched it, the file would no longer be on a rollback journal.
    for (const bool wal : {false, true}) { // the fixture's rollback journal first
        SCOPED_TRACE(wal ? "wal" : "rollback journal");
        // A writer of its own on the same database file, apart from the connection the report
        // reads through; only so can the open preview stand in its way.
        DayWriter writer(db_.path());
        if (wal) {
            // SQLite needs the file to itself to change the journal mode, so the report's
            // connection must let go of it first.
            testConnection().close(); // opened again on the file in WAL mode
            writer.exec("PRAGMA journal_mode=WAL");
        }
        Opened opened;
        bool committed = false;
        inPreview([&](forms::TCF_Preview7& preview) {
            // The write comes after the pages are made and before the cell is clicked. The printed
            // count is therefore the old one, while the sides are read with the new row already
            // committed.
            committed = writer.addAnomaly(7, "B", "P2", 2, 1);
            report::Viewer& viewer = *preview.ppViewer1;
            opened = clickCell(viewer, keyOf(viewer, lote02.lot, u"Linha de Inspeção"_s));
        });
        EXPECT_TRUE(committed) << "the open preview held the writer back";
        if (wal) {
            EXPECT_EQ(opened.sum, printed);
            EXPECT_FALSE(opened.summary.endsWith(changed)) << opened.summary.toStdString();
        } else {
            EXPECT_NE(opened.sum, printed);
            EXPECT_TRUE(opened.summary.endsWith(changed)) << opened.summary.toStdString();
        }
        // Takes the added row out again. Left in, it would be counted in the second pass's printed
        // cell, which would then differ from the expected count in `printed`.
        writer.exec("DELETE FROM HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA >= 900000");
    }
}

// The report prints two characters of a lot (lots 104 and 108 both print
// "10"); the sides window and its export name the whole lot.
TEST_F(R101PreviewCells, ALotPastNinetyNineIsNamedWholeInTheSidesWindowAndItsExport)
{
    const ExpectedLot lote02 = expectedLots().at(1);
    const int linhaDeInspecao = int(expectedCaptions().indexOf(u"Linha de Inspeção"_s));
    ASSERT_GT(lote02.columns[linhaDeInspecao], 0);
    // Lot 02 is renumbered before the report runs. Its records stay as they were, so the counts
    // expected for lot 02 still hold under the new number.
    db_.exec(u"UPDATE LOTE_ABATE SET SEQUENCIA = 104 WHERE SEQUENCIA = 2"_s);
    const QString csv = artifactPath(u"r101-carcacas-lote-104.csv"_s);
    // An export left by an earlier run would otherwise satisfy the checks below even if this run
    // wrote nothing.
    QFile::remove(csv);
    QStringList printedLots;
    QStringList shownLots;
    Opened opened;
    inPreview([&](forms::TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        // Collects each text beginning with "10" on all pages, which catches the cut "10" and
        // would catch a whole "104" too. Counts and other texts may begin the same way, so the
        // checks ask only what the list contains.
        for (const report::PreparedPage& page : viewer.pageSet()->pages())
            for (const report::PageItem& item : page.items)
                if (const auto* text = std::get_if<report::TextItem>(&item); text && text->text.startsWith(u"10"_s))
                    printedLots << text->text;
        opened = clickCell(viewer, keyOf(viewer, u"104"_s, u"Linha de Inspeção"_s), [&](r101::R101SidesWindow& window) {
            for (int r = 0; r < window.model->rowCount(); ++r)
                shownLots << window.model->item(r, 0)->text();
            // Answers the file dialog in advance; it has to be set before the export button is
            // clicked, because the click is what asks for the name.
            forms::FileDialog::setNextFileName(csv);
            window.exportButton->click();
        });
    });
    EXPECT_TRUE(printedLots.contains(u"10"_s)) << "the report's column keeps its two characters";
    EXPECT_FALSE(printedLots.contains(u"104"_s));
    EXPECT_EQ(opened.title, u"Carcaças — lote 104 — Linha de Inspeção"_s);
    // Stops here if no window was read: opened.rows would still be -1, which is no valid length
    // for the list built on the next line.
    ASSERT_GT(opened.rows, 0) << "the window did not open";
    EXPECT_EQ(shownLots, QStringList(opened.rows, u"104"_s));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first three bytes are the UTF-8 byte order mark and are cut before decoding.
    // SkipEmptyParts drops the empty piece after the last line break.
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), opened.rows + 1);
    for (const QString& line : lines.mid(1))
        EXPECT_TRUE(line.startsWith(u"104;"_s)) << line.toStdString();
}

TEST_F(R101PreviewCells, ATotalsCellListsEveryLotsSidesAndExportsThem)
{
    const int condenacoes = int(expectedCaptions().indexOf(u"Condenações"_s));
    const double total = expectedTotals().at(condenacoes);
    const QString csv = artifactPath(u"r101-carcacas-condenacoes.csv"_s);
    const QString xlsx = artifactPath(u"r101-carcacas-condenacoes.xlsx"_s);
    QFile::remove(csv);
    QFile::remove(xlsx);
    QStringList lots;
    QString suggested;
    QStringList confirmations;
    QStringList shownRecords;
    Opened opened;
    inPreview([&](forms::TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        opened = clickCell(viewer, keyOf(viewer, QString(), u"Condenações"_s), [&](r101::R101SidesWindow& window) {
            // Sorting by a column reorders the rows by its values.
            window.table->sortByColumn(2, Qt::DescendingOrder);
            // The values are compared as numbers from UserRole, not as the text shown: as text "9"
            // would come after "10". Strictly greater also requires at least two different
            // records.
            EXPECT_GT(window.model->item(0, 2)->data(Qt::UserRole).toLongLong(),
                      window.model->item(window.model->rowCount() - 1, 2)->data(Qt::UserRole).toLongLong());
            // Exports twice from the same window, and each path has to be handed over before its
            // click. `suggested` is overwritten each time, so the check further down sees the
            // second question's name.
            for (const QString& path : {csv, xlsx}) {
                forms::FileDialog::setNextFileName(path);
                window.exportButton->click();
                suggested = QFileInfo(forms::FileDialog::lastQuestion().suggested).fileName();
                confirmations << window.exported->text();
            }
            for (const r101::CarcassSide& side : window.shownSides())
                shownRecords << QString::number(side.idRegistroAbate);
            for (int r = 0; r < window.model->rowCount(); ++r)
                lots << window.model->item(r, 0)->text();
        });
    });
    EXPECT_EQ(opened.title, u"Carcaças — todos os lotes — Condenações"_s);
    EXPECT_EQ(opened.sum, total);
    // The rows stand in record order after the sort, so the lots repeat and mix; they are reduced
    // to a sorted set before the comparison.
    lots.removeDuplicates();
    lots.sort();
    EXPECT_EQ(lots, QStringList({u"01"_s, u"02"_s}));

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), opened.rows + 1);
    double sum = 0;
    for (const QString& line : lines.mid(1)) {
        EXPECT_EQ(line.section(u';', 1, 1), u"Condenações"_s);
        // The last field has a decimal comma, as in "0,5", which only a locale such as Brazil's
        // reads as a half.
        sum += QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(line.section(u';', -1));
    }
    EXPECT_EQ(sum, total);
    QStringList writtenRecords;
    for (const QString& line : lines.mid(1))
        writtenRecords << line.section(u';', 2, 2);
    EXPECT_EQ(writtenRecords, shownRecords) << "the export keeps the order shown";
    QStringList descending = shownRecords;
    // Both sides of a carcass share a record number and so compare equal. Their strings are
    // identical as well, so it does not matter that std::sort may swap them.
    std::sort(descending.begin(), descending.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() > b.toLongLong(); });
    EXPECT_EQ(shownRecords, descending);
    EXPECT_EQ(confirmations, QStringList({u"Planilha gravada em %1"_s.arg(QDir::toNativeSeparators(csv)),
                                          u"Planilha gravada em %1"_s.arg(QDir::toNativeSeparators(xlsx))}));
    EXPECT_EQ(
        suggested,
        u"r101-%1-linha-%2-carcacas.xlsx"_s.arg(R101Fixture::day().toString(u"yyyy-MM-dd"_s)).arg(R101Fixture::line));
    const XlsxProbe workbook(xlsx);
    const auto cells = workbook.cells(1);
    EXPECT_EQ(cells.value(u"K1"_s).value, u"Quantidade"_s);
    // The quantity has to be a numeric cell and not text, or a spreadsheet could not add the
    // column up.
    EXPECT_TRUE(cells.value(u"K2"_s).number);
    EXPECT_EQ(cells.value(u"K2"_s).value.toDouble(), 0.5);
    // Row 1 holds the captions, so n sides end on row n + 1, and row n + 2 must be empty.
    EXPECT_TRUE(cells.contains(u"A%1"_s.arg(opened.rows + 1)));
    EXPECT_FALSE(cells.contains(u"A%1"_s.arg(opened.rows + 2)));
}

TEST_F(R101PreviewCells, AZeroCellSaysThereIsNothingToShowAndOpensNothing)
{
    inPreview([&](forms::TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        const QString key = keyOf(viewer, u"123"_s, u"Linha de Inspeção"_s); // prints "12"
        const QPoint at = viewer.linkArea(key).center();
        hover(viewer, at);
        EXPECT_NE(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(hintAt(viewer, at), u"Nenhuma carcaça nesta contagem"_s);
        // Nothing opens: a window would be closed here and counted.
        int windows = 0;
        // Nothing is expected to fire this watcher, so its handle is kept in order to remove it by
        // hand. The callback still rejects a window that does appear, since the click below would
        // otherwise hang in its modal loop.
        const QPointer<QObject> watch = test::whenModalShown(
            [&windows](QWidget* window) {
                ++windows;
                static_cast<r101::R101SidesWindow*>(window)->reject();
            },
            [](QWidget* modal) { return qobject_cast<r101::R101SidesWindow*>(modal) != nullptr; });
        QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, at);
        // Runs what the click may have queued, so a window opened a moment late is counted too.
        QApplication::processEvents();
        EXPECT_EQ(windows, 0);
        // Stops the watcher before the preview closes. The QPointer is null if the watcher has
        // already gone, and deleting null does nothing.
        delete watch.data();
    });
}

TEST_F(R101PreviewCells, ArchivedPagesLeadNowhereAndTheHintSaysWhy)
{
    auto relatorio = newReport();
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    // The links are the preview's: an archive of the same pages has none.
    std::optional<report::ArchivedPages> archived;
    {
        // Made before the pages are generated, as the pages take their link keys from it. The
        // block ends its life before the archive is viewed.
        r101::R101CountLinks links(*relatorio);
        const report::PreparedPages pages = relatorio->ppRelatorio.generate();
        // Proves that the pages had links to lose; without this the check on the decoded pages
        // could pass for the wrong reason.
        ASSERT_FALSE(pages.first().links.isEmpty());
        const auto contents = report::PageArchive::decode(report::PageArchive::encode(pages, u"R101"_s));
        ASSERT_EQ(contents.pages.size(), pages.size());
        EXPECT_TRUE(contents.pages.first().links.isEmpty());
        archived.emplace(contents);
    }
    forms::TCF_Preview7 preview;
    const QString why = u"Relatório arquivado: sem o banco de dados, as contagens não listam as carcaças."_s;
    preview.ppViewer1->setPageHint(why);
    // Execute blocks until the preview closes, so the checks are registered first. The filter
    // compares addresses, as the preview is an object of this test.
    test::whenModalShown(
        [&](QWidget*) {
            report::Viewer& viewer = *preview.ppViewer1;
            viewer.FirstPage();
            const QPoint onPage = viewer.viewport()->rect().center();
            EXPECT_TRUE(viewer.linkAt(onPage).isEmpty());
            hover(viewer, onPage);
            EXPECT_NE(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_EQ(hintAt(viewer, onPage), why);
            preview.close();
        },
        [&preview](QWidget* modal) { return modal == &preview; });
    preview.Execute(*archived);
}
