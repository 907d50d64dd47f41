/*
 * Shows a scrolling column of page thumbnails that follows a Viewer and sends it to the page
 * clicked. The viewer's signals refresh a cached page count and highlighted page, from which the
 * scroll range, hit testing and painting are worked out. Each position comes from one slot
 * calculation, so drawing and clicking agree. Pictures are rendered when first painted and kept by
 * page number until the pages change.
 */
#include "report_engine/ThumbnailView.h"

#include "report_engine/PagePainter.h"
#include "report_engine/PageSet.h"
#include "report_engine/Viewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace report {

namespace {

constexpr int numberHeight = 14; // the page number, in the gap under each picture
constexpr int highlightWidth = 3;
// Pages are drawn at about 100 dpi and then shrunk by averaging: drawn at the
// thumbnail's own size, every line and letter would be at least a pixel of
// black and a page of boxes one black block.
constexpr double drawnDotsPerMm = 4.0;

} // namespace

ThumbnailView::ThumbnailView(Viewer& viewer, QWidget* parent) : QAbstractScrollArea(parent), viewer_(&viewer)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus); // the keys stay with the page field
    viewport()->setBackgroundRole(QPalette::Dark);
    setToolTip(QStringLiteral("Clique numa miniatura para ver a página"));
    connect(&viewer, &Viewer::pagesChanged, this, &ThumbnailView::pagesChanged);
    connect(&viewer, &Viewer::OnPageChange, this, &ThumbnailView::pageChanged);
    // Called once by hand to take in pages the viewer already holds, for which no signal will
    // come.
    pagesChanged();
}

QSize ThumbnailView::sizeHint() const
{
    return QSize(thumbnailWidth + spacing + verticalScrollBar()->sizeHint().width(), 200);
}

int ThumbnailView::thumbnailHeight() const
{
    // Every picture has the shape of the report's paper.
    const QSizeF paper = viewer_ && viewer_->pageSet() ? viewer_->pageSet()->paperSizeMm() : QSizeF(210, 297);
    // A4 stands in until there is a page set; its height is 297 / 210, about 1.41 times the
    // thumbnail width.
    return qRound(thumbnailWidth * paper.height() / paper.width());
}

int ThumbnailView::slotHeight() const
{
    return thumbnailHeight() + spacing;
}

// The result is in viewport coordinates, with the scroll offset taken off: page 3 starts two slots
// below page 1, and pages scrolled past have a negative top. Page numbers start at 1.
QRect ThumbnailView::thumbnailRect(int pageNo) const
{
    const int left = std::max(0, (viewport()->width() - thumbnailWidth) / 2);
    const int top = spacing / 2 + (pageNo - 1) * slotHeight() - verticalScrollBar()->value();
    return QRect(left, top, thumbnailWidth, thumbnailHeight());
}

int ThumbnailView::pageAt(QPoint viewportPoint) const
{
    for (int pageNo = 1; pageNo <= count_; ++pageNo)
        if (thumbnailRect(pageNo).contains(viewportPoint))
            return pageNo;
    // No page has number 0, so it stands for a click in a gap or beside the pictures.
    return 0;
}

void ThumbnailView::pagesChanged()
{
    // Pages are replaced or still growing while they are generated: draw anew.
    pictures_.clear();
    // The count must be set before updateScrollBar, which derives the length of the column from
    // it.
    count_ = viewer_ ? viewer_->pageCount() : 0;
    const int count = count_;
    highlighted_ = viewer_ && count > 0 ? viewer_->AbsolutePageNo() : 0;
    updateScrollBar();
    viewport()->update();
}

void ThumbnailView::pageChanged()
{
    highlighted_ = viewer_ ? viewer_->AbsolutePageNo() : 0;
    ensureVisible(highlighted_);
    viewport()->update();
}

void ThumbnailView::updateScrollBar()
{
    const int content = count_ * slotHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(slotHeight() / 4);
    // The bar's value is the pixel offset of the top: 1000 pixels of content in a viewport of 400
    // scroll from 0 to 600, and content that fits leaves nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

// Scrolls by the smallest distance that shows the page with half the spacing on either side. At
// offset 200, a top at -30 moves the bar to 170; a page already in full view moves nothing. When
// the slot is taller than the viewport and sticks out above, the top wins.
void ThumbnailView::ensureVisible(int pageNo)
{
    if (pageNo < 1)
        return;
    const QRect rect = thumbnailRect(pageNo).adjusted(0, -spacing / 2, 0, spacing / 2);
    QScrollBar* bar = verticalScrollBar();
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() - viewport()->height());
}

void ThumbnailView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new height changes both the page step and the range; the cached pictures stay valid
    // because the thumbnail width is fixed.
    updateScrollBar();
}

// Needs a page set and a number within it, which paintEvent ensures. The reference points into the
// cache, so use it before the cache changes.
const QImage& ThumbnailView::picture(int pageNo)
{
    auto it = pictures_.find(pageNo);
    if (it == pictures_.end()) {
        const PreparedPage& page = viewer_->pageSet()->pages().at(pageNo - 1);
        // An A4 page is drawn at 840 by 1188 pixels; rounding up keeps a fractional last pixel on
        // the image.
        QImage drawn(int(std::ceil(page.paperMm.width() * drawnDotsPerMm)),
                     int(std::ceil(page.paperMm.height() * drawnDotsPerMm)), QImage::Format_RGB32);
        drawn.fill(palette().color(QPalette::Base));
        QPainter painter(&drawn);
        PagePainter::paint(painter, page, drawnDotsPerMm);
        painter.end();
        const double dpr = devicePixelRatioF();
        // Scaled to physical pixels and then tagged with the ratio: at a ratio of 2 the picture
        // has twice the pixels each way but keeps its logical size. A page of another shape is
        // stretched to the common one.
        QImage image = drawn.scaled(int(std::ceil(thumbnailWidth * dpr)), int(std::ceil(thumbnailHeight() * dpr)),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(dpr);
        it = pictures_.insert(pageNo, image);
    }
    return *it;
}

void ThumbnailView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!viewer_ || !viewer_->pageSet())
        return;
    // The cached count may differ from the page set's present size; the smaller one keeps the page
    // lookup in range.
    const int count = std::min(count_, int(viewer_->pageSet()->pages().size()));
    for (int pageNo = 1; pageNo <= count; ++pageNo) {
        const QRect rect = thumbnailRect(pageNo);
        const QRect slot =
            rect.adjusted(-highlightWidth, -highlightWidth, highlightWidth, numberHeight + highlightWidth);
        // Skipping slots outside the exposed area also keeps their pages from being rendered until
        // they are scrolled into view.
        if (!slot.intersects(event->rect()))
            continue;
        if (pageNo == highlighted_)
            painter.fillRect(slot, palette().color(QPalette::Highlight));
        painter.drawImage(rect, picture(pageNo));
        painter.setPen(palette().color(QPalette::Shadow));
        // A one-pixel outline reaches one pixel beyond the rectangle's size at the right and
        // bottom, hence the shrinking.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(pageNo == highlighted_ ? QPalette::HighlightedText : QPalette::Light));
        // QRect::bottom() is the last row inside the picture, so the number starts one row lower.
        painter.drawText(QRect(rect.left(), rect.bottom() + 1, rect.width(), numberHeight), Qt::AlignCenter,
                         QString::number(pageNo));
    }
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !viewer_)
        return QAbstractScrollArea::mousePressEvent(event);
    // The highlight is not touched here; it moves when the viewer reports the page change.
    if (const int pageNo = pageAt(event->position().toPoint()))
        viewer_->GotoPage(pageNo);
}

} // namespace report
