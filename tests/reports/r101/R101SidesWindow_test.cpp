/*
 * Opens the window that lists carcass sides with thousands of rows and checks its summary text and
 * column widths. The rows are built in memory and handed to the window, while the number
 * formatting comes from the process-wide default locale, switched to Brazilian Portuguese around
 * the test. The window is shown before any width is measured, and its picture is saved last.
 */
#include "R101TestBase.h"
#include "reports/r101/R101SidesWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <algorithm>

using namespace r101test;
using namespace Qt::StringLiterals;

namespace {

class R101SidesWindowTest : public R101TestBase {
protected:
    void SetUp() override
    {
        // QLocale() takes the current process-wide default, so it must be read before setDefault
        // replaces it; TearDown then puts it back for the tests that follow.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

    // A day's worth of sides of one reason, as a totals cell lists them.
    static QVector<r101::CarcassSide> manySides(int count)
    {
        QVector<r101::CarcassSide> sides;
        for (int n = 0; n < count; ++n) {
            r101::CarcassSide side;
            // The lot keeps three digits and repeats after 900 sides: n = 899 gives 999, n = 900
            // gives 100 again.
            side.lote = u"%1"_s.arg(100 + n % 900);
            side.caption = u"Condenações"_s;
            side.idRegistroAbate = 5000000 + n;
            side.sequenciaAbate = QString::number(n + 1);
            side.banda = n % 2 ? u"B"_s : u"A"_s;
            side.pontoControle = u"Inspeção de Vísceras e Carcaça"_s;
            side.habilitacaoAnterior = u"UE - União Europeia"_s;
            side.habilitacaoAtual = u"MI - Mercado Interno"_s;
            side.motivo = u"27 - Contaminação gastrointestinal por conteúdo ruminal na meia carcaça"_s;
            side.dataHora = QDateTime(QDate(2026, 12, 15), QTime(7, 30).addSecs(n));
            sides.append(side);
        }
        return sides;
    }

private:
    QLocale saved_;
};

} // namespace

TEST_F(R101SidesWindowTest, ThousandsOfSidesReadGroupedAndTheQuantityStaysInView)
{
    const auto relatorio = newReport();
    r101::R101SidesWindow window(*relatorio, u"Carcaças — todos os lotes — Condenações"_s, manySides(3473));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each side counts as half a carcass: 3473 / 2 = 1736.5, with a dot between thousands and a
    // comma before the decimals.
    EXPECT_EQ(window.summary->text(), u"3.473 lados de carcaça — soma 1.736,5"_s);

    QTableView& table = *window.table;
    const int quantity = window.model->columnCount() - 1;
    ASSERT_EQ(window.model->horizontalHeaderItem(quantity)->text(), u"Quantidade"_s);
    // Left edge plus width is the column's right edge, which may touch the viewport's edge but not
    // pass it.
    EXPECT_LE(table.columnViewportPosition(quantity) + table.columnWidth(quantity), table.viewport()->width())
        << "the quantity is cut at the window's default size";
    EXPECT_GE(table.columnWidth(quantity), table.horizontalHeader()->sectionSizeHint(quantity));
    for (int column = 0; column < window.model->columnCount(); ++column)
        if (!table.isColumnHidden(column)) {
            // Narrowed columns keep 60 pixels; narrower ones are their own width.
            EXPECT_GE(table.columnWidth(column), std::min(60, table.horizontalHeader()->sectionSizeHint(column)))
                << column;
        }
    test::saveScreenshot(window.grab().toImage(), window.size(), u"r101"_s, u"r101-carcacas-milhares.png"_s);
}
