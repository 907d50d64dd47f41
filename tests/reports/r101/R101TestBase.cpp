#include "R101TestBase.h"

#include "report_engine/DisplayFormat.h"

namespace r101test {

R101TestBase::R101TestBase()
{
    dados_.base();
    dados_.diaExemplo();
    library_.setRolePasswordSource([] { return test::FixtureDb::rolePassword(); });
    db_.fillParams(library_.DBXConnection, QStringLiteral("1"));
    Global_Library = &library_;
}

R101TestBase::~R101TestBase()
{
    Global_Library = nullptr;
}

std::unique_ptr<r101::R101Relatorio> R101TestBase::novoRelatorio(r101::R101Relatorio::LogoSource logoSource)
{
    if (!logoSource)
        logoSource = [this] { return library_.LogotipoEmpresa(); };
    auto relatorio = std::make_unique<r101::R101Relatorio>(conexao(), std::move(logoSource));
    relatorio->ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return relatorio;
}

QVector<PdfPage> R101TestBase::gera(r101::R101Relatorio& relatorio, double linha, const QDate& dia, double empresa,
                                    const QString& arquivo)
{
    relatorio.run(linha, dia, empresa);
    const QString path = artifactPath(arquivo);
    relatorio.writePdf(path);
    return readPdf(path);
}

QString contagem(double value)
{
    QString text = QString::number(value, 'f', 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace r101test
