#pragma once

#include "report_engine/PageArchive.h"
#include "report_engine/PageSet.h"

namespace report {

// The pages of a report archive read back: shown, printed and archived again
// exactly as they were made, never generated (no bands, no database). The
// archive's title is the document name.
class ArchivedPages : public PageSet {
    Q_OBJECT

public:
    explicit ArchivedPages(PageArchive::Contents contents, QObject* parent = nullptr);
    ~ArchivedPages() override;

    const PreparedPages& pages() const override;
    // The first page's; A4 portrait for an archive without pages.
    QSizeF paperSizeMm() const override;
    // Hands the pages on as they are.
    void PrintToDevices() override;

private:
    PreparedPages pages_;
};

} // namespace report
