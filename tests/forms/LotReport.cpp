/*
 * Builds a small report of made-up lots for tests: a header with a title and column captions, a
 * detail band bound to four fields and a footer with the page number. The constructor loads the
 * rows first, then connects the report to its data and lays out the bands in millimetres. The rows
 * depend only on the lot count, so equal counts give equal data.
 */
#include "LotReport.h"

#include "report_engine/DBText.h"
#include "report_engine/Label.h"
#include "report_engine/Line.h"
#include "report_engine/SystemVariable.h"

using namespace report;

namespace {

// The height follows from the font: 9 points give 4.05 mm, which from a top of 1 mm ends at 5.05,
// inside the 6 mm detail band.
template <class T>
T& text(Band& band, const char* name, double left, double top, double width, double pointSize, bool bold = false,
        TextAlignment alignment = TextAlignment::Left)
{
    T& component = band.add<T>(QLatin1String(name));
    component.setRectMm(left, top, width, pointSize * 0.45);
    component.setFont(ReportFont{QStringLiteral("Arial"), pointSize, bold, false, false});
    component.setAlignment(alignment);
    return component;
}

} // namespace

void LotReport::Lots::open()
{
    QVector<db::Record> rows;
    // Lot 1 becomes L0001, 21 animals, 0.5 and "Linha Bovinos 2". A count of zero gives no rows.
    for (int n = 1; n <= count_; ++n)
        rows.append({QStringLiteral("L%1").arg(n, 4, 10, QLatin1Char('0')), 20 + n % 17, (n % 7) * 0.5,
                     QStringLiteral("Linha Bovinos %1").arg(1 + n % 3)});
    load({"LOTE", "QTDE_ANIMAIS", "COLUNA1", "LINHA"}, rows);
}

LotReport::LotReport(int lotCount) : lots(lotCount)
{
    lots.open();
    report.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    report.setDataPipeline(&pipeline);

    Band& header = report.header();
    header.setHeightMm(24);
    text<Label>(header, "lblTitulo", 0, 2, 197, 14, true, TextAlignment::Center)
        .setCaption(QStringLiteral("Resumo Desclassificações Rastreabilidade"));
    // The left edges 2, 40, 80 and 120 are repeated by the detail fields below; move them
    // together.
    const struct {
        const char* name;
        const char* caption;
        double left;
    } columns[] = {
        {"lblLote", "Lote", 2}, {"lblQtde", "Animais", 40}, {"lblColuna", "Desclass.", 80}, {"lblLinha", "Linha", 120}};
    for (const auto& c : columns)
        text<Label>(header, c.name, c.left, 16, 35, 9, true).setCaption(QString::fromUtf8(c.caption));
    Line& rule = header.add<Line>(QStringLiteral("lnCabecalho"));
    rule.setRectMm(0, 21, 197, 1);

    Band& detail = report.detail();
    detail.setHeightMm(6);
    text<DBText>(detail, "txtLote", 2, 1, 35, 9).setDataField(QStringLiteral("LOTE"));
    text<DBText>(detail, "txtQtde", 40, 1, 20, 9, false, TextAlignment::Right)
        .setDataField(QStringLiteral("QTDE_ANIMAIS"));
    DBText& coluna = text<DBText>(detail, "txtColuna", 80, 1, 20, 9, false, TextAlignment::Right);
    coluna.setDataField(QStringLiteral("COLUNA1"));
    coluna.setDisplayFormat(QStringLiteral("#,##0.0"));
    text<DBText>(detail, "txtLinha", 120, 1, 60, 9).setDataField(QStringLiteral("LINHA"));

    Band& footer = report.footer();
    footer.setHeightMm(8);
    text<Label>(footer, "lblPagina", 160, 2, 15, 8, false, TextAlignment::Right).setCaption(QStringLiteral("Página"));
    text<SystemVariable>(footer, "varPagina", 177, 2, 15, 8).setVarType(VarType::vtPageNo);
}
