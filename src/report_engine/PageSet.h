#pragma once

#include "report_engine/OutputFile.h"
#include "report_engine/PreparedPage.h"
#include "report_engine/PrinterDevice.h"

#include <QObject>
#include <memory>

namespace report {

class RequestProgress;

// Prepared pages with their paper, and where they go out: what a viewer
// shows, prints and archives. A report makes its pages by generation
// (Report); an archive read back brings them made (ArchivedPages).
class PageSet : public QObject {
    Q_OBJECT

public:
    ~PageSet() override;

    virtual const PreparedPages& pages() const = 0;
    // The paper of the pages; before any is made, the paper they will have.
    virtual QSizeF paperSizeMm() const = 0;
    // Makes the pages for the attached viewer, which hears of them through
    // pagesGenerated.
    virtual void PrintToDevices() = 0;
    // The request the pages are made for, which the viewer's window stops
    // when it closes; none for pages already made.
    virtual RequestProgress* progress() const;

    QString documentName() const;
    void setDocumentName(const QString& name);
    // The file a PDF goes to and the print dialog offers; Report.pdf in the
    // user's documents folder unless set.
    QString outputFileName() const;
    void setOutputFileName(const QString& path);
    // The report archive the preview offers; ReportArchive.raf in the user's
    // documents folder unless set.
    QString archiveFileName() const;
    void setArchiveFileName(const QString& path);
    // Files no output may ever replace (OutputFile).
    const QList<ProtectedFile>& protectedFiles() const;
    void setProtectedFiles(const QList<ProtectedFile>& files);
    // Replaces the print dialog (tests, unattended printing).
    const PrintDialogRunner& printDialogRunner() const;
    void setPrintDialogRunner(PrintDialogRunner runner);

signals:
    // The pages were replaced: a generation ended (also by an error) or the
    // pages were handed on whole.
    void pagesGenerated();
    void generationProgress(int pagesDone);

protected:
    explicit PageSet(QObject* parent);

private:
    struct Output;
    std::unique_ptr<Output> output_;
};

} // namespace report
