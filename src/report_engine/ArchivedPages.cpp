/*
 * Serves pages read from an archive through the PageSet interface, so printing generates nothing
 * and only signals that the pages are ready.
 */
#include "report_engine/ArchivedPages.h"

#include <QPageSize>

namespace report {

ArchivedPages::ArchivedPages(PageArchive::Contents contents, QObject* parent)
    : PageSet(parent)
    , pages_(std::move(contents.pages))
{
    // Only contents.pages was moved from above, so the title is still intact here.
    setDocumentName(contents.title);
}

ArchivedPages::~ArchivedPages() = default;

const PreparedPages& ArchivedPages::pages() const
{
    return pages_;
}

QSizeF ArchivedPages::paperSizeMm() const
{
    return pages_.isEmpty() ? QPageSize(QPageSize::A4).size(QPageSize::Millimeter) : pages_.first().paperMm;
}

void ArchivedPages::PrintToDevices()
{
    emit pagesGenerated();
}

} // namespace report
