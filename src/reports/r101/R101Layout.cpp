/*
 * Draws the fixed form of the report: the page, its four bands and the boxes, texts and captions
 * in them. The constructor sets page, pipelines and band heights, then has one builder fill each
 * band. Header, detail and summary read the same table of column measures by column number, which
 * keeps a column's caption, counts and total in line. Components that other code changes or looks
 * up later are kept as pointers; the rest are reached through their band or by name. Within a band
 * the order of creation matters, since boxes must lie beneath their texts.
 */
#include "reports/r101/R101Layout.h"

#include "report_engine/DBCalc.h"
#include "report_engine/DBText.h"
#include "report_engine/Image.h"
#include "report_engine/Label.h"
#include "report_engine/Line.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"
#include "report_engine/Shape.h"
#include "report_engine/SubReport.h"
#include "report_engine/SystemVariable.h"

#include <QColor>

// All positions below are millimetres from the left margin and the top of
// the band, as the report was drawn.
namespace r101 {

namespace {

using report::Band;
using report::ReportFont;
using report::TextAlignment;

const QColor cinza(0xEE, 0xEE, 0xEE);
// The part after the semicolon formats negative numbers. Counts keep one decimal because a single
// side can count as 0.5.
const QString formatoContagem = QStringLiteral("#,0.0;-#,0.0");
// For animals received, which are shown as whole numbers.
const QString formatoInteiro = QStringLiteral("#,0;-#,0");

ReportFont arial(double size, bool bold = false, bool italic = false)
{
    ReportFont font;
    font.family = QStringLiteral("Arial");
    font.pointSize = size;
    font.bold = bold;
    font.italic = italic;
    return font;
}

// Filled by position throughout, so two swapped numbers still compile and only show up as a
// misplaced component.
struct Rect {
    double left, top, width, height;
};

// Auto lets a text take its size from its content, Fixed keeps the drawn rectangle. The default
// differs: label uses Auto, dataText uses Fixed.
enum class Sizing { Auto, Fixed };

// The builders keep addresses taken from the returned reference, so they depend on the band
// leaving a component where it was added.
report::Shape& box(Band& band, const QString& name, Rect r)
{
    auto& shape = band.add<report::Shape>(name);
    shape.setRectMm(r.left, r.top, r.width, r.height);
    return shape;
}

report::Shape& greyBox(Band& band, const QString& name, Rect r)
{
    auto& shape = box(band, name, r);
    shape.setFill(cinza);
    return shape;
}

// An Auto label treats the given width as a starting size; pass Fixed where the drawn width has to
// hold.
report::Label& label(Band& band, const QString& name, const QString& caption, Rect r, const ReportFont& font,
                     TextAlignment alignment = TextAlignment::Left, Sizing sizing = Sizing::Auto)
{
    auto& text = band.add<report::Label>(name);
    text.setRectMm(r.left, r.top, r.width, r.height);
    text.setCaption(caption);
    text.setFont(font);
    text.setAlignment(alignment);
    text.setAutoSize(sizing == Sizing::Auto);
    return text;
}

// T must be named in the call, as no argument reveals it. It serves DBText, which shows a field of
// the current record, and DBCalc, which shows a figure calculated over the records; both take the
// same settings.
template <class T>
T& dataText(Band& band, const QString& name, const QString& field, Rect r, const ReportFont& font,
            TextAlignment alignment = TextAlignment::Left, const QString& format = {}, Sizing sizing = Sizing::Fixed)
{
    auto& text = band.add<T>(name);
    text.setRectMm(r.left, r.top, r.width, r.height);
    text.setDataField(field);
    text.setFont(font);
    text.setAlignment(alignment);
    text.setDisplayFormat(format);
    text.setAutoSize(sizing == Sizing::Auto);
    return text;
}

// One count column as drawn: its six components' lefts and widths.
struct Coluna {
    // In order: the header box, the caption, the box in the lot row, the count inside it, the box
    // in the totals row and the total inside it. Heights and the other tops are given in the
    // builders.
    double rtlblLeft, rtlblWidth;
    double lblLeft, lblWidth;
    double txtLeft, txtWidth;
    double siglaLeft, siglaWidth;
    double totLeft, totWidth;
    // The one top that is stored, because it differs slightly from column to column.
    double calcLeft, calcTop, calcWidth;
};

// Entry 0 is empty so that column n sits at index n. Neighbouring boxes overlap slightly and so
// share a border: column 1 ends at 42.326 + 10.052 = 52.378 and column 2 starts at 52.114. The
// header box of column 4 is 53.714 wide and ends at 138.379, because it spans columns 4 to 6.
// Column 6 starts with zeros because it has no header box of its own.
constexpr Coluna colunasDesenhadas[R101Layout::colunas + 1] = {
    {},
    {42.326, 10.052, 43.119, 8.467, 42.326, 10.052, 43.119, 8.202, 42.326, 10.052, 43.125, 1.056, 8.202},
    {52.114, 17.725, 52.643, 16.668, 52.114, 17.460, 58.724, 8.202, 52.114, 17.460, 58.724, 1.055, 8.202},
    {69.574, 15.345, 70.368, 14.023, 69.309, 15.610, 74.868, 8.202, 69.309, 15.610, 74.872, 1.051, 8.202},
    {84.665, 53.714, 108.936, 6.262, 84.666, 15.081, 88.106, 9.790, 84.666, 15.081, 88.106, 1.059, 9.790},
    // The caption box of "Não Apreendidas" ends where that of "Condenações" begins
    // (the design overlapped them by 0.27 mm), so the two captions keep apart.
    {99.482, 21.170, 100.012, 20.115, 99.478, 21.439, 110.331, 8.202, 99.478, 21.439, 110.331, 1.051, 8.202},
    {0, 0, 120.645, 16.932, 120.650, 17.724, 127.526, 8.202, 120.650, 17.724, 127.526, 1.055, 8.202},
    {138.377, 23.548, 138.112, 23.548, 138.377, 23.548, 143.939, 15.357, 138.377, 23.283, 143.950, 1.058, 15.346},
    {161.679, 11.377, 162.737, 8.467, 161.675, 11.377, 163.001, 8.202, 161.675, 11.377, 163.015, 1.051, 8.188},
    {173.052, 11.115, 175.172, 7.144, 173.052, 11.115, 174.378, 7.938, 173.052, 11.116, 174.128, 1.063, 8.188},
    {183.904, 11.377, 185.227, 8.467, 183.904, 11.377, 185.491, 8.202, 183.904, 11.377, 185.505, 1.063, 8.188},
    {195.016, 11.377, 196.339, 8.467, 195.016, 11.377, 196.604, 8.202, 195.016, 11.377, 196.602, 1.051, 8.188},
    {206.129, 11.377, 207.452, 8.467, 206.129, 11.377, 207.716, 8.202, 206.129, 11.377, 207.718, 1.051, 8.188},
    {217.241, 11.377, 218.829, 8.467, 217.241, 11.377, 219.093, 8.202, 217.241, 11.377, 219.096, 1.051, 8.188},
    {228.354, 11.377, 229.677, 8.467, 228.354, 11.377, 229.941, 8.202, 228.354, 11.377, 229.947, 1.047, 8.188},
    {239.466, 11.377, 240.789, 8.467, 239.466, 11.377, 241.054, 8.202, 239.466, 11.377, 241.056, 1.051, 8.188},
    {250.579, 11.377, 252.166, 8.467, 250.579, 11.377, 252.431, 8.202, 250.579, 11.377, 252.437, 1.051, 8.188},
    {261.691, 11.905, 263.543, 8.467, 261.691, 11.905, 263.808, 8.202, 261.691, 11.905, 263.811, 1.051, 8.188},
    {273.333, 11.377, 275.185, 8.467, 273.333, 11.377, 275.450, 8.202, 273.333, 11.377, 275.449, 1.051, 8.188},
};

} // namespace

// "COLUNA" and 7 give "COLUNA7". The result names components as well as dataset fields, and
// R101Columns finds shapes by name, so a changed family name must be changed wherever it is looked
// up.
QString R101Layout::columnName(const char* family, int n)
{
    return QString::fromLatin1(family) + QString::number(n);
}

R101Layout::R101Layout(report::Report& ppRelatorio, report::Pipeline& ppBDEPipeline1, report::Pipeline& ppBDEPipeline3)
{
    ppRelatorio.setPageSize(QPageSize(QPageSize::A4), QPageLayout::Landscape);
    // A4 lying down is 297 wide; less 6.35 on both sides that leaves 284.3, the width of the
    // widest header box, the footer line and the legend's subreport.
    ppRelatorio.setMarginsMm(QMarginsF(6.35, 6.35, 6.35, 6.35));
    ppRelatorio.setDocumentName(QStringLiteral("Report"));
    ppRelatorio.setDeviceType(report::DeviceType::Screen);
    ppBDEPipeline1.setUserName(QStringLiteral("BDEPipeline1"));
    // The lot and count texts set no pipeline of their own and depend on this one; the legend gets
    // a separate one in buildSummary.
    ppRelatorio.setDataPipeline(&ppBDEPipeline1);

    ppHeaderBand1 = &ppRelatorio.header();
    ppDetailBand1 = &ppRelatorio.detail();
    ppFooterBand1 = &ppRelatorio.footer();
    ppSummaryBand1 = &ppRelatorio.summary();
    // The lowest header boxes end exactly here: 41.539 + 5.028 = 46.567. Lower boxes would need a
    // taller band.
    ppHeaderBand1->setHeightMm(46.567);
    ppHeaderBand1->setCanGrow(true);
    // The same height as the boxes of a lot row, so the frames of successive rows meet without a
    // gap.
    ppDetailBand1->setHeightMm(4.763);
    ppDetailBand1->setCanGrow(true);
    ppFooterBand1->setHeightMm(4.233);
    // Leaves room for the totals row and, below it, the legend, whose drawn place ends at 7.673 +
    // 5.027 = 12.700.
    ppSummaryBand1->setHeightMm(16.140);
    ppSummaryBand1->setCanGrow(true);

    buildHeader(*ppHeaderBand1);
    buildDetail(*ppDetailBand1);
    buildFooter(*ppFooterBand1);
    buildSummary(*ppSummaryBand1, ppBDEPipeline3);
}

// Builds three rows of headings: group titles at 31.750, column boxes at 37.041 and a second row
// at about 41.54. References to the boxes are kept because the captions, created afterwards, are
// fitted to them.
void R101Layout::buildHeader(Band& band)
{
    // Boxes first: they lie beneath the texts they frame.
    box(band, "ppShape30", {0.000, 19.050, 284.300, 9.790});
    // Lies inside ppShape30 and backs the report number, so it is drawn without a frame of its
    // own.
    greyBox(band, "ppShape31", {272.257, 22.225, 11.113, 6.350}).setOutline(false);
    const auto& ppShape1 = greyBox(band, "ppShape1", {11.377, 31.750, 31.214, 5.556});
    const auto& ppTituloDesclass = greyBox(band, "ppTituloDesclass", {42.065, 31.750, 130.969, 5.556});
    // Kept as a member with its caption, so that both can be adjusted once the columns are known.
    ppTitProc = &greyBox(band, "ppTitProc", {173.038, 31.750, 111.654, 5.556});
    const auto& ppShape4 = box(band, "ppShape4", {0.000, 37.041, 11.642, 4.763});
    const auto& ppShape5 = box(band, "ppShape5", {11.377, 37.041, 14.817, 4.763});
    const auto& ppShape6 = box(band, "ppShape6", {25.929, 37.041, 16.662, 4.763});
    for (int n = 1; n <= colunas; ++n) {
        const Coluna& c = colunasDesenhadas[n];
        // Column 6 stands under the wide box of column 4, and its caption is fitted to ppShape10.
        // No rtlbl is created for it, so code that walks the columns must allow for that.
        if (n == 6)
            continue;
        // Column 5 also belongs to the group of column 4, so its box is grey and sits in the
        // second row.
        if (n == 5) {
            rtlbl[n] = &greyBox(band, columnName("rtlbl", n), {c.rtlblLeft, 41.539, c.rtlblWidth, 5.028});
            continue;
        }
        const bool desalinhado = n == 2 || n == 3 || n == 17 || n == 18;
        rtlbl[n] =
            &box(band, columnName("rtlbl", n), {c.rtlblLeft, desalinhado ? 37.042 : 37.041, c.rtlblWidth, 4.763});
    }
    // From here on the second row is filled in. ppShape12 runs beneath columns 1 to 3, ppShape8
    // beneath column 4, ppShape10 is column 6, and ppShape11 covers columns 7 and 8, ending at
    // 138.377 + 34.675 = 173.052, where column 9 begins.
    greyBox(band, "ppShape9", {0.000, 41.539, 42.591, 5.026});
    greyBox(band, "ppShape12", {42.330, 41.539, 42.613, 5.027});
    const auto& ppShape8 = greyBox(band, "ppShape8", {84.666, 41.539, 15.081, 5.028});
    const auto& ppShape10 = greyBox(band, "ppShape10", {120.652, 41.540, 17.727, 5.027});
    greyBox(band, "ppShape11", {138.377, 41.540, 34.675, 5.027});
    // Has the same left and width as ppTitProc two rows above; a change to one needs the same
    // change to the other to keep their edges in line.
    ppTipoCondenacoes = &greyBox(band, "ppTipoCondenacoes", {173.038, 41.540, 111.654, 5.027});

    // Only the place of the logo is set here; the picture has to be supplied through this pointer.
    ppImage1 = &band.add<report::Image>(QStringLiteral("ppImage1"));
    ppImage1->setRectMm(0.000, 1.058, 48.948, 16.404);

    label(band, "ppLabel1", QStringLiteral("Resumo Desclassificações Rastreabilidade"),
          {162.719, 12.700, 119.592, 5.821}, arial(14, true), TextAlignment::Right);
    label(band, "ppLabel5", QStringLiteral("Linha Produção:"), {9.525, 20.373, 24.871, 3.440}, arial(8, true),
          TextAlignment::Right, Sizing::Fixed);
    dataText<report::DBText>(band, "ppDBText6", "LINHA_PRODUCAO", {35.983, 20.373, 105.304, 3.440}, arial(8));
    label(band, "ppLabel25", QStringLiteral("R101"), {272.786, 23.283, 10.583, 4.763}, arial(11, true),
          TextAlignment::Right);
    // The drawn width of 0.794 is too narrow for the text, so this one needs Auto where other data
    // texts are Fixed.
    dataText<report::DBText>(band, "ppDBText21", "SIF", {270.140, 23.813, 0.794, 3.704}, arial(8, false, true),
                             TextAlignment::Right, {}, Sizing::Auto);
    label(band, "ppLabel12", QStringLiteral("Data do Abate:"), {12.700, 24.342, 21.696, 3.440}, arial(8, true),
          TextAlignment::Right);
    // Here mm stands for the month, whereas Qt's own date formats write it MM.
    dataText<report::DBText>(band, "ppDBText10", "P_DATA_ABATE", {35.983, 24.342, 34.660, 3.440}, arial(8),
                             TextAlignment::Left, QStringLiteral("dd/mm/yyyy"));

    // Every caption heading a column or group is fitted to the box it heads.
    label(band, "ppLabel6", QStringLiteral("Animais"), {22.222, 33.073, 9.525, 2.910}, arial(7, true),
          TextAlignment::Center)
        .setFitBox(&ppShape1);
    label(band, "ppLblDesclassificacoes", QStringLiteral("Desclassificações"), {84.137, 33.073, 29.104, 2.910},
          arial(7, true), TextAlignment::Center, Sizing::Fixed)
        .setFitBox(&ppTituloDesclass);
    ppLblProcedencia = &label(band, "ppLblProcedencia", QStringLiteral("Total por Habilitação"),
                              {196.586, 33.073, 25.658, 2.910}, arial(7, true), TextAlignment::Center, Sizing::Fixed);
    ppLblProcedencia->setFitBox(ppTitProc);
    label(band, "ppLabel10", QStringLiteral("Lote"), {1.323, 37.835, 7.673, 2.921}, arial(7, true),
          TextAlignment::Center)
        .setFitBox(&ppShape4);
    label(band, "ppLabel11", QStringLiteral("Recebidos"), {12.435, 37.835, 12.319, 2.921}, arial(7, true))
        .setFitBox(&ppShape5);
    label(band, "ppLabel13", QStringLiteral("Habilitação"), {27.513, 37.835, 12.965, 2.910}, arial(7, true))
        .setFitBox(&ppShape6);
    label(band, "ppLabel8", QStringLiteral("Sequestro"), {86.258, 42.332, 12.431, 3.175}, arial(7, true),
          TextAlignment::Center, Sizing::Fixed)
        .setFitBox(&ppShape8);

    for (int n = 1; n <= colunas; ++n) {
        const Coluna& c = colunasDesenhadas[n];
        // Columns 5 and 6 have their captions in the second row, inside the boxes that start near
        // 41.54; the others stay in the row above.
        const double top = n == 5 ? 42.598 : n == 6 ? 42.602 : 37.835;
        const double height = n == 4 || n == 6 ? 2.963 : 2.910;
        // Columns 5 and 6 start with their real captions. The others share one initial text, which
        // stands until MontaCabecalho sets a caption.
        const QString caption = n == 5   ? QStringLiteral("Não Apreendidas")
                                : n == 6 ? QStringLiteral("Condenações")
                                         : QStringLiteral("lblMtv1");
        // Captions up to column 7 keep their drawn width, later ones follow their text. The header
        // boxes already exist at this point, which the fitting below requires.
        lblMtv[n] = &label(band, columnName("lblMtv", n), caption, {c.lblLeft, top, c.lblWidth, height}, arial(7, true),
                           TextAlignment::Center, n <= 7 ? Sizing::Fixed : Sizing::Auto);
        // Column 4's caption heads the group of columns 4 to 6; column 6 has its box on the line below.
        lblMtv[n]->setFitBox(n == 6 ? static_cast<const report::Component*>(&ppShape10) : rtlbl[n]);
    }
}

// Draws one lot row. The boxes are finished before the first text is added: since neighbouring
// boxes overlap, drawing box and text together column by column would lay a later box over the
// edge of an earlier column.
void R101Layout::buildDetail(Band& band)
{
    box(band, "ppShape27", {0.000, 0.000, 11.642, 4.763});
    box(band, "ppShape28", {11.377, 0.000, 14.817, 4.763});
    box(band, "ppShape29", {25.929, 0.000, 16.662, 4.763});
    for (int n = 1; n <= colunas; ++n) {
        const Coluna& c = colunasDesenhadas[n];
        // R101CountLinks recognises a count cell by the address of this box, not by the text in
        // it, so the box must remain the component that stands for the cell.
        rtTxt[n] = &box(band, columnName("rtTxt", n), {c.txtLeft, 0.000, c.txtWidth, 4.763});
    }
    dataText<report::DBText>(band, "ppDBText1", "LOTE", {1.323, 0.794, 8.731, 2.910}, arial(7));
    dataText<report::DBText>(band, "ppDBText2", "TOTAL_RECEBIDO", {14.023, 0.794, 11.113, 2.879}, arial(7),
                             TextAlignment::Left, formatoInteiro);
    dataText<report::DBText>(band, "ppDBText3", "DESTINO", {26.988, 0.794, 14.546, 2.879}, arial(7));
    for (int n = 1; n <= colunas; ++n) {
        const Coluna& c = colunasDesenhadas[n];
        // Shows COLUNAn of the current lot, the field that CalculaTotais fills, so the counts must
        // be stored before the report prints.
        txtSigla[n] = &dataText<report::DBText>(band, columnName("txtSigla", n), columnName("COLUNA", n),
                                                {c.siglaLeft, 0.794, c.siglaWidth, 2.910}, arial(7),
                                                TextAlignment::Right, formatoContagem);
    }
}

// Fills the foot of the page from left to right: the maker's name, the user, the time of issue and
// the page number.
void R101Layout::buildFooter(Band& band)
{
    auto& ppLine1 = band.add<report::Line>(QStringLiteral("ppLine1"));
    ppLine1.setRectMm(0.000, 0.000, 284.300, 0.529);
    ppLine1.setWeightPt(0.75);
    ppLine1.setPosition(report::LinePosition::Top);

    // The one text in another typeface, so the font is built here and not through arial.
    ReportFont verdana;
    verdana.family = QStringLiteral("Verdana");
    verdana.pointSize = 9;
    label(band, "ppLabel2", QStringLiteral("MORVELAN Software"), {0.000, 0.529, 48.154, 4.233}, verdana);
    label(band, "ppLabel9", QStringLiteral("Usuário:"), {107.950, 0.529, 13.081, 4.022}, arial(10));
    dataText<report::DBText>(band, "ppDBText7", "USUARIO", {121.973, 0.529, 39.688, 3.969}, arial(10));
    // This label and the time beside it are kept as members, so the issue details can be changed
    // after the build; the page number is not.
    ppLabel3 = &label(band, "ppLabel3", QStringLiteral("Emissão:"), {213.255, 0.265, 14.552, 3.969}, arial(10));
    ppSystemVariable1 = &band.add<report::SystemVariable>(QStringLiteral("ppSystemVariable1"));
    ppSystemVariable1->setRectMm(229.659, 0.265, 33.867, 3.969);
    ppSystemVariable1->setVarType(report::VarType::vtDateTime);
    ppSystemVariable1->setFont(arial(10));
    label(band, "ppLabel4", QStringLiteral("Pag.:"), {265.642, 0.265, 8.202, 4.233}, arial(10));
    auto& ppSystemVariable3 = band.add<report::SystemVariable>(QStringLiteral("ppSystemVariable3"));
    ppSystemVariable3.setRectMm(275.167, 0.265, 8.202, 4.233);
    ppSystemVariable3.setVarType(report::VarType::vtPageNo);
    ppSystemVariable3.setFont(arial(10));
    // Keeps the last digit in place when the page number grows from 9 to 10.
    ppSystemVariable3.setAlignment(TextAlignment::Right);
}

// Builds the totals row and, beneath it, the legend as a report of its own with separate data.
void R101Layout::buildSummary(Band& band, report::Pipeline& legenda)
{
    box(band, "ppShape2", {0.000, 0.000, 11.642, 4.763});
    const report::Shape& ppShape3 = box(band, "ppShape3", {11.377, 0.000, 14.817, 4.763});
    box(band, "ppShape7", {25.929, 0.000, 16.662, 4.763});
    for (int n = 1; n <= colunas; ++n) {
        const Coluna& c = colunasDesenhadas[n];
        // Like rtTxt in the lot row, this box is what R101CountLinks maps to a column, here for
        // the total.
        ppTot[n] = &box(band, columnName("ppTot", n), {c.totLeft, 0.000, c.totWidth, 4.763});
    }
    label(band, "ppLabel7", QStringLiteral("TOTAL"), {0.794, 1.058, 10.054, 2.910}, arial(7, true));
    // A total too wide for its box (10.000,0 and above) shrinks inside it.
    dataText<report::DBCalc>(band, "ppDBCalc1", "TOTAL_RECEBIDO", {14.023, 1.058, 10.319, 2.921}, arial(7, true),
                             TextAlignment::Left, formatoInteiro)
        .setFitBox(&ppShape3);
    for (int n = 1; n <= colunas; ++n) {
        const Coluna& c = colunasDesenhadas[n];
        // The report engine calculates this total from COLUNAn, while R101CountLinks adds up the
        // cells it recorded for the same column. Both must cover the same lots, or the list opened
        // from a total would not match the printed figure.
        txtTot[n] = &dataText<report::DBCalc>(band, columnName("txtTot", n), columnName("COLUNA", n),
                                              {c.calcLeft, c.calcTop, c.calcWidth, n >= 7 ? 2.908 : 2.910}, arial(7),
                                              TextAlignment::Right, formatoContagem);
        // Gives a long total the same treatment as the received total above: it shrinks to stay
        // inside its column.
        txtTot[n]->setFitBox(ppTot[n]);
    }

    ppSubReport2 = &band.add<report::SubReport>(QStringLiteral("ppSubReport2"));
    // Starts 2.910 below the totals row, whose boxes end at 4.763.
    ppSubReport2->setRectMm(0.000, 7.673, 284.300, 5.027);
    // Asks for the legend to move to the next page as a whole instead of being split.
    ppSubReport2->setKeepTogether(true);

    report::Report& ppChildReport2 = ppSubReport2->childReport();
    legenda.setUserName(QStringLiteral("BDEPipeline3"));
    // The child report steps through the legend's records, independently of the lots in the main
    // report.
    ppChildReport2.setDataPipeline(&legenda);
    Band& titulo = ppChildReport2.title();
    Band& detalhe = ppChildReport2.detail();
    // The grey heading box ends exactly at the band's bottom, 7.144 + 7.408 = 14.552, so the first
    // legend row joins it directly.
    titulo.setHeightMm(14.552);
    detalhe.setHeightMm(4.763);
    // Nothing follows the last legend row, so the band takes no space.
    ppChildReport2.summary().setHeightMm(0.0);

    greyBox(titulo, "ppShape13", {0.265, 7.144, 148.432, 7.408});
    // At 0.265 wide this box serves as a vertical line between the two headings, at the same left
    // as the description boxes below.
    box(titulo, "ppShape15", {14.288, 7.144, 0.265, 7.408});
    label(titulo, "ppLabel17", QStringLiteral("Legenda"), {0.529, 1.852, 13.123, 3.810}, arial(9, true));
    label(titulo, "ppLabel20", QStringLiteral("Sigla"), {1.323, 9.790, 11.113, 3.440}, arial(8), TextAlignment::Right,
          Sizing::Fixed);
    label(titulo, "ppLabel15", QStringLiteral("Descrição"), {16.669, 9.790, 12.615, 3.260}, arial(8));

    box(detalhe, "ppShape17", {0.265, 0.000, 14.552, 4.763});
    // Ends at 14.288 + 134.409 = 148.697, the right edge of the heading box (0.265 + 148.432).
    // Change both together.
    box(detalhe, "ppShape19", {14.288, 0.000, 134.409, 4.763});
    // This text and the next name the legend's pipeline themselves, so SIGLA and DESCRICAO are
    // read from the legend and not from the lots.
    dataText<report::DBText>(detalhe, "ppDBText9", "SIGLA", {1.588, 0.529, 10.848, 3.440}, arial(8),
                             TextAlignment::Right)
        .setDataPipeline(&legenda);
    dataText<report::DBText>(detalhe, "ppDBText8", "DESCRICAO", {16.669, 0.529, 128.852, 3.440}, arial(8))
        .setDataPipeline(&legenda);
}

} // namespace r101
