#pragma once

#include <QString>
#include <array>

namespace report {
class Band;
class DBCalc;
class DBText;
class Image;
class Label;
class Pipeline;
class Report;
class Shape;
class SubReport;
class SystemVariable;
} // namespace report

namespace r101 {

// The printed form of report R101: builds every band and component of
// ppRelatorio at its designed place and keeps the ones the request and the
// band events change. Count column n (1..18) is lblMtv[n], rtlbl[n] (none for
// n = 6), rtTxt[n], txtSigla[n], ppTot[n] and txtTot[n]; index 0 is unused.
class R101Layout {
public:
    static constexpr int colunas = 18;

    // The name of column position n in a family of names: ("rtTxt", 3) gives "rtTxt3".
    static QString columnName(const char* family, int n);

    // ppBDEPipeline1 drives the lots; ppBDEPipeline3 the legend subreport.
    R101Layout(report::Report& ppRelatorio, report::Pipeline& ppBDEPipeline1, report::Pipeline& ppBDEPipeline3);

    report::Band* ppHeaderBand1;
    report::Band* ppDetailBand1;
    report::Band* ppFooterBand1;
    report::Band* ppSummaryBand1;

    report::Image* ppImage1;
    report::Label* ppLabel3;
    report::SystemVariable* ppSystemVariable1;
    report::Shape* ppTitProc;
    report::Shape* ppTipoCondenacoes;
    report::Label* ppLblProcedencia;
    report::SubReport* ppSubReport2;

    std::array<report::Label*, colunas + 1> lblMtv{};
    std::array<report::Shape*, colunas + 1> rtlbl{};
    std::array<report::Shape*, colunas + 1> rtTxt{};
    std::array<report::DBText*, colunas + 1> txtSigla{};
    std::array<report::Shape*, colunas + 1> ppTot{};
    std::array<report::DBCalc*, colunas + 1> txtTot{};

private:
    void buildHeader(report::Band& band);
    void buildDetail(report::Band& band);
    void buildFooter(report::Band& band);
    void buildSummary(report::Band& band, report::Pipeline& legenda);
};

} // namespace r101
