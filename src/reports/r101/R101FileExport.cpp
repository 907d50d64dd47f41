/*
 * Runs the report once for one line and date, then writes each file whose path is not empty. All
 * database reading that must agree happens inside one snapshot: choosing the line, running the
 * report and, if asked for, collecting the sides. The files are written after the snapshot has
 * ended, one after another, so an exception in one leaves the later ones unwritten.
 */
#include "reports/r101/R101FileExport.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "reports/r101/R101Statements.h"

namespace r101 {

void R101FileExport::write(db::Connection& connection, const R101Relatorio::LogoSource& logoSource,
                           const R101Outputs& outputs, std::optional<double> idLinhaProducao, const QDate& dataAbate,
                           const QList<report::ProtectedFile>& protectedFiles, report::RequestProgress* progress)
{
    R101Relatorio relatorio(connection, logoSource);
    relatorio.setProgress(progress);
    QVector<CarcassSide> sides;
    {
        // The line, the report and the sides behind its counts from one
        // committed state; the files are made after it ends, from memory.
        const db::ReadSnapshot snapshot(connection);
        // The line list of the parameter window decides the default line and
        // the company whose parameters apply.
        db::Query linhas(&connection);
        linhas.setStatement(connection.statements<R101Statements>().linhaProducao);
        linhas.open();
        std::optional<double> found;
        double empresa = 0;
        for (linhas.first(); !linhas.eof() && !found; linhas.next()) {
            const double id = linhas.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
            if (idLinhaProducao && *idLinhaProducao != id)
                continue;
            found = id;
            empresa = linhas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
        }
        // Thrown before the report runs, so no file has been touched yet.
        if (!found)
            throw db::DbError(
                idLinhaProducao
                    ? QStringLiteral("Linha de produção %1 não encontrada entre as linhas ativas permitidas.")
                          .arg(*idLinhaProducao)
                    : QStringLiteral("Nenhuma linha de produção ativa permitida."));
        relatorio.run(*found, dataAbate, empresa);
        // The sides come from further queries, so they are gathered only for the explanation file
        // and while the snapshot still holds; read later, they could disagree with the printed
        // counts.
        if (!outputs.explain.isEmpty())
            sides = relatorio.everySide();
    }
    if (!outputs.pdf.isEmpty())
        relatorio.writePdf(outputs.pdf, protectedFiles);
    if (!outputs.archive.isEmpty())
        relatorio.writeArchive(outputs.archive, protectedFiles);
    if (!outputs.xlsx.isEmpty())
        relatorio.writeSpreadsheet(outputs.xlsx, protectedFiles);
    if (!outputs.csv.isEmpty())
        relatorio.writeCsv(outputs.csv, protectedFiles);
    if (!outputs.explain.isEmpty())
        relatorio.writeExplanation(outputs.explain, sides, protectedFiles);
}

} // namespace r101
