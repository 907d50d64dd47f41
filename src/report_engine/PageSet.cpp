/*
 * Keeps the output settings of a set of pages in a private Output struct: document name, target
 * files, protected files and print dialog runner. The getters and setters go straight to that
 * struct with no checks and no signal, so a changed setting counts from the next time it is read.
 * The pages themselves come from the subclasses.
 */
#include "report_engine/PageSet.h"

#include <QStandardPaths>

namespace report {

struct PageSet::Output {
    QString documentName = QStringLiteral("Report");
    QString outputFileName =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Report.pdf");
    QString archiveFileName =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ReportArchive.raf");
    QList<ProtectedFile> protectedFiles;
    // Empty unless set; PrinterDevice::runDialog opens its own dialog when it is given an empty
    // runner.
    PrintDialogRunner printDialogRunner;
};

PageSet::PageSet(QObject* parent) : QObject(parent), output_(std::make_unique<Output>())
{
}

// Defined here because unique_ptr needs the complete Output to delete it.
PageSet::~PageSet() = default;

RequestProgress* PageSet::progress() const
{
    return nullptr;
}

QString PageSet::documentName() const
{
    return output_->documentName;
}

void PageSet::setDocumentName(const QString& name)
{
    output_->documentName = name;
}

QString PageSet::outputFileName() const
{
    return output_->outputFileName;
}

void PageSet::setOutputFileName(const QString& path)
{
    output_->outputFileName = path;
}

QString PageSet::archiveFileName() const
{
    return output_->archiveFileName;
}

void PageSet::setArchiveFileName(const QString& path)
{
    output_->archiveFileName = path;
}

const QList<ProtectedFile>& PageSet::protectedFiles() const
{
    return output_->protectedFiles;
}

void PageSet::setProtectedFiles(const QList<ProtectedFile>& files)
{
    output_->protectedFiles = files;
}

const PrintDialogRunner& PageSet::printDialogRunner() const
{
    return output_->printDialogRunner;
}

void PageSet::setPrintDialogRunner(PrintDialogRunner runner)
{
    output_->printDialogRunner = std::move(runner);
}

} // namespace report
