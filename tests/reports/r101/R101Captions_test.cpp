/*
 * Generates the report with long control point names and checks where the captions of its heading
 * were printed on the first page. Boxes come from the layout and words from the finished PDF;
 * adding the page margin brings the boxes into the paper's coordinates. The same checks run for
 * the worked day and for new days with extra columns, where other captions may stand in the same
 * places. A picture of each heading is kept at the end.
 */
#include "R101TestBase.h"

#include "report_engine/Label.h"
#include "report_engine/Shape.h"

#include <QProcess>

using namespace r101test;

namespace {

// Control points with the names a plant uses; the column query keeps 20 characters.
void nomesLongos(test::FixtureDb& db)
{
    // The names run from 18 to 32 characters, so some fit the 20 the query keeps, one is exactly
    // that long, and others are cut.
    const std::pair<const char*, const char*> nomes[] = {
        {"P1", "Inspeção de Cabeça"},
        {"P2", "Inspeção de Vísceras"},
        {"P3", "Linhas de Inspeção"},
        {"DIF", "Departamento de Inspeção Final"},
        {"P6", "Expedição de Carcaças Resfriadas"},
    };
    for (const auto& [ponto, nome] : nomes)
        db.exec("UPDATE PONTO_CONTROLE SET DESCRICAO = ? WHERE PONTO_CONTROLE = ?",
                {QString::fromUtf8(nome), QString::fromUtf8(ponto)});
}

QRectF naPagina(const report::Component& component)
{
    // Layout positions count from the margin, PDF words from the corner of the paper; the margin
    // is the same across and down.
    return component.rectMm().translated(marginMm, marginMm);
}

// A caption as designed: where its text starts or centres, mm from the margin.
struct Inalterada {
    const char* label;
    // Compared with the caption found after generation; an entry whose text differs on that day is
    // passed over.
    const char* texto;
    double x;
    // True when x is the middle of the text, false when it is its left edge.
    bool centrada;
    double topo;
};

// The words of the page whose centre lies in `area`.
PdfPage palavrasEm(const PdfPage& page, const QRectF& area)
{
    // Keeps the page's word order, so phrases can still be found. Cutting out an area also drops
    // words of neighbouring columns that would otherwise stand between the words of one caption.
    PdfPage parte;
    for (const PdfWord& word : page.words) {
        if (area.contains(word.mm.center()))
            parte.words << word;
    }
    return parte;
}

struct CaptionDay {
    const char* name;
    int habilitacoes; // extra habilitação columns of a new day; -1: the worked day
};

class R101Captions : public R101TestBase, public ::testing::WithParamInterface<CaptionDay> {};

TEST_P(R101Captions, HeadingTextsStayInTheirBoxesAndNeverOverlap)
{
    const CaptionDay c = GetParam();
    // Has to come before generation, which reads the names from the database.
    nomesLongos(db_);
    QDate date = R101Fixture::day();
    if (c.habilitacoes >= 0) {
        // A date apart from the worked day, so the added columns do not mix with that day's data.
        date = QDate(2024, 5, 2);
        fixture_.extraHabilitacoes(R101Fixture::line, date, date, c.habilitacoes);
    }
    auto relatorio = newReport();
    const QString fileName = QString("r101-legendas-%1.pdf").arg(c.name);
    const QVector<PdfPage> pages = generateReport(*relatorio, R101Fixture::line, date, R101Fixture::company, fileName);
    ASSERT_FALSE(pages.isEmpty());
    const PdfPage& page = pages.first();

    // Every visible heading label lies inside the box it heads.
    int legendas = 0;
    for (const auto& component : relatorio->layout.ppHeaderBand1->components()) {
        const auto* label = dynamic_cast<const report::Label*>(component.get());
        // Shapes, hidden labels and labels without a box to fit have no limits to check.
        if (!label || !label->fitBox() || !label->visible())
            continue;
        ++legendas;
        EXPECT_EQ(page.wordsOutside(label->caption(), naPagina(*label->fitBox())), QStringList())
            << label->name().toStdString() << ": " << label->caption().toStdString();
    }
    // Keeps the loop from passing because it found few labels or none.
    EXPECT_GE(legendas, 17);

    // No two texts of the heading overlap.
    const double topo = marginMm + 31.750;
    const double base = marginMm + 46.567;
    QVector<PdfWord> cabecalho;
    for (const PdfWord& word : page.words) {
        // Words must lie wholly in the heading, a strip 46.567 - 31.750 = 14.817 mm high; those
        // crossing its edges are left out.
        if (word.mm.top() >= topo && word.mm.bottom() <= base)
            cabecalho << word;
    }
    ASSERT_GE(cabecalho.size(), 20);
    for (int i = 0; i < cabecalho.size(); ++i) {
        // Starting after i takes each pair once and never sets a word against itself.
        for (int j = i + 1; j < cabecalho.size(); ++j) {
            const QRectF overlap = cabecalho[i].mm.intersected(cabecalho[j].mm);
            // Both measures must exceed 0.05 mm, so boxes that merely share an edge do not count
            // as overlapping.
            EXPECT_FALSE(overlap.width() > 0.05 && overlap.height() > 0.05)
                << cabecalho[i].text.toStdString() << " over " << cabecalho[j].text.toStdString();
        }
    }

    // Where the box of "Condenações" begins, "Não Apreendidas" has ended: a
    // rule between them, neither caption touching it.
    const double rule = marginMm + 120.652;
    // Wide enough for both captions, from 99 to 139 mm off the margin, and low enough to leave out
    // the heading's upper lines.
    const QRectF heading(marginMm + 99.0, marginMm + 41.5, 40.0, 5.1);
    const auto naoApreendidas = palavrasEm(page, heading).findPhrase(QStringLiteral("Não Apreendidas"));
    const auto condenacoes = palavrasEm(page, heading).findPhrase(QStringLiteral("Condenações"));
    // Some days may print other captions here, so the gap is checked when both are found.
    if (naoApreendidas && condenacoes) {
        // With 0.2 mm kept free on each side, the left caption ends before 120.452 and the right
        // one starts after 120.852, counted from the margin.
        EXPECT_LT(naoApreendidas->right(), rule - 0.2);
        EXPECT_GT(condenacoes->left(), rule + 0.2);
    }

    // Captions that fit print as designed: same place, same size.
    const Inalterada inalteradas[] = {
        {"ppLabel10", "Lote", 1.323 + 7.673 / 2, true, 37.835},
        {"ppLabel11", "Recebidos", 12.435, false, 37.835},
        {"ppLabel13", "Habilitação", 27.513, false, 37.835},
        {"ppLabel6", "Animais", 22.222 + 9.525 / 2, true, 33.073},
        {"ppLblDesclassificacoes", "Desclassificações", 84.137 + 29.104 / 2, true, 33.073},
        {"ppLabel8", "Sequestro", 86.258 + 12.431 / 2, true, 42.332},
        {"lblMtv5", "Não Apreendidas", 100.012 + 20.115 / 2, true, 42.598},
        {"lblMtv6", "Condenações", 120.645 + 16.932 / 2, true, 42.602},
        {"lblMtv7", "Câmara Fria", 138.112 + 23.548 / 2, true, 37.835},
        {"lblMtv9", "UE", 175.172 + 7.144 / 2, true, 37.835},
        {"lblMtv12", "TOTAL", 207.452 + 8.467 / 2, true, 37.835},
    };
    // "Lote" is short enough to keep the designed size, so its height is the measure for the
    // others: a caption shrunk to fit would be lower.
    const double altura7 = page.find("Lote")->mm.height();
    for (const Inalterada& e : inalteradas) {
        SCOPED_TRACE(e.label);
        const auto* label = dynamic_cast<const report::Label*>(relatorio->layout.ppHeaderBand1->findComponent(e.label));
        ASSERT_TRUE(label && label->fitBox());
        if (label->caption() != QString::fromUtf8(e.texto))
            continue; // this day puts another caption there
        // The search stays within the label's own box, as the same words may be printed elsewhere
        // on the page.
        const auto rect = palavrasEm(page, naPagina(*label->fitBox())).findPhrase(label->caption());
        ASSERT_TRUE(rect);
        // Centred text is measured at its middle, which does not depend on its width: for
        // "Animais" that is 22.222 + 9.525 / 2 = 26.985 mm from the margin.
        EXPECT_NEAR(e.centrada ? rect->center().x() : rect->left(), marginMm + e.x, 0.05);
        EXPECT_NEAR(rect->top(), marginMm + e.topo, 0.05);
        EXPECT_NEAR(rect->height(), altura7, 0.05) << "the designed size";
    }

    // The fitted heading, for a person to look at.
    const QString imagem = artifactPath(QString("r101-legendas-%1").arg(c.name));
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm",
                   {"-png", "-r", "200", "-f", "1", "-l", "1", "-singlefile", artifactPath(fileName), imagem});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000) && pdftoppm.exitCode() == 0);
    const QImage pagina(imagem + ".png");
    const double pxPorMm = 200 / 25.4;
    // A strip 18 mm high starting 30 mm below the margin, which holds the heading's 31.750 to
    // 46.567 mm with a little room; at 200 dpi it is 142 pixels high.
    const QRect faixa(0, qRound((marginMm + 30.0) * pxPorMm), pagina.width(), qRound(18.0 * pxPorMm));
    test::saveScreenshot(pagina.copy(faixa), faixa.size(), QStringLiteral("r101"),
                         QString("r101-cabecalho-%1.png").arg(c.name));
}

// The case names become part of the test names, where letters, digits and underscores are allowed,
// and of the file names, so they must differ from each other.
INSTANTIATE_TEST_SUITE_P(Days, R101Captions,
                         ::testing::Values(CaptionDay{"worked_day", -1}, CaptionDay{"one_habilitacao", 1},
                                           CaptionDay{"two_habilitacoes", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
