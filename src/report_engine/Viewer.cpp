/*
 * Shows one page of an attached page set in a scrollable viewport and finds the page's links under
 * the mouse. The page methods, and the set's signals when a page has to be chosen, go through
 * showPage, which clamps the number, repaints and announces the change. Page size, scroll ranges,
 * painting and link positions share the scale from pixelsPerMm, so they stay in step. The scroll
 * bars store their ranges, so a change of page, zoom or viewport size has to call
 * updateScrollBars.
 */
#include "report_engine/Viewer.h"

#include "report_engine/PagePainter.h"
#include "report_engine/PageSet.h"
#include "report_engine/PrinterDevice.h"
#include "report_engine/Units.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

namespace report {

namespace {

constexpr int scrollStep = 20;
constexpr int shadowOffset = 4;

} // namespace

Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Always there, so fitting the page width cannot make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(scrollStep);
    horizontalScrollBar()->setSingleStep(scrollStep);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the links.
    viewport()->setMouseTracking(true);
}

Viewer::~Viewer() = default;

// The page number stays 0, and nothing is drawn, until a signal from the set or a page method
// reaches showPage. pages_ is a QPointer, so a set destroyed earlier reads as null here and its
// connections are already gone.
void Viewer::setPageSet(PageSet* pages)
{
    if (pages_)
        disconnect(pages_, nullptr, this, nullptr);
    pages_ = pages;
    pageNo_ = 0;
    cache_ = QImage();
    if (pages_) {
        connect(pages_, &PageSet::pagesGenerated, this, &Viewer::pagesGenerated);
        connect(pages_, &PageSet::generationProgress, this, &Viewer::generationProgress);
    }
    updateScrollBars();
    viewport()->update();
    emit pagesChanged();
}

int Viewer::pageCount() const
{
    return pages_ ? int(pages_->pages().size()) : 0;
}

void Viewer::pagesGenerated()
{
    // The cache key is page number and scale, which can match a page of the generation before, so
    // new contents need the image dropped.
    cache_ = QImage();
    emit pagesChanged();
    if (pageNo_ < 1 || pageNo_ > pageCount()) {
        showPage(1);
        return;
    }
    // The page looked at while the rest were made stays in view, now with
    // the whole count.
    updateScrollBars();
    viewport()->update();
    setStatus(tr("Página %1 de %2").arg(pageNo_).arg(pageCount()));
}

void Viewer::generationProgress(int pagesDone)
{
    // The first page of a generation shows at once, before the rest are made.
    if (pagesDone == 1) {
        cache_ = QImage();
        showPage(1);
    }
    emit pagesChanged();
    // Set after showPage, which writes a status of its own. pagesDone counts finished pages, so 1
    // reads as making page 2.
    setStatus(tr("Gerando página %1...").arg(pagesDone + 1));
}

void Viewer::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    emit OnStatusChange();
}

// PriorPage on page 1 asks for 0 and stays on 1. The horizontal position is kept, and OnPageChange
// is sent even when the number stays the same.
void Viewer::showPage(int pageNo)
{
    const int count = pageCount();
    pageNo_ = count == 0 ? 0 : std::clamp(pageNo, 1, count);
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    setStatus(count == 0 ? QString() : tr("Página %1 de %2").arg(pageNo_).arg(count));
    emit OnPageChange();
}

void Viewer::FirstPage()
{
    showPage(1);
}
void Viewer::PriorPage()
{
    showPage(pageNo_ - 1);
}
void Viewer::NextPage()
{
    showPage(pageNo_ + 1);
}
void Viewer::LastPage()
{
    showPage(pageCount());
}
void Viewer::GotoPage(int pageNo)
{
    showPage(pageNo);
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    zoomSetting_ = setting;
    updateScrollBars();
    // A new zoom shows the page from its left edge, where the margin and the
    // first columns are, whatever was scrolled to before.
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void Viewer::setZoomPercentage(int percentage)
{
    // Stored before setZoomSetting, which measures the page with it; 400 is kept as 250.
    zoomPercentage_ = std::clamp(percentage, minZoom, maxZoom);
    setZoomSetting(ZoomSetting::zsPercentage);
}

QSizeF Viewer::paperMm() const
{
    if (pages_ && pageNo_ > 0)
        return pages_->pages().at(pageNo_ - 1).paperMm;
    return pages_ ? pages_->paperSizeMm() : QSizeF(210, 297);
}

// Fitting divides the viewport, less a gap on both sides, by the paper: 690 pixels and 210 mm give
// (690 - 60) / 210 = 3 pixels per mm. The whole page takes the smaller of the two ratios, so that
// both sides fit. Percentage zoom starts from the screen: 96 dpi is about 3.78 pixels per mm, and
// 150 percent makes that 5.67.
double Viewer::pixelsPerMm() const
{
    const QSizeF paper = paperMm();
    const double available = viewport()->width() - 2.0 * gap;
    const double screen = logicalDpiX() / mmPerInch;
    // A window too small for any page still shows a sliver of one.
    constexpr double smallest = 0.1;
    switch (zoomSetting_) {
    case ZoomSetting::zsPageWidth:
        return std::max(available / paper.width(), smallest);
    case ZoomSetting::zsWholePage:
        return std::max(std::min(available / paper.width(), (viewport()->height() - 2.0 * gap) / paper.height()),
                        smallest);
    case ZoomSetting::zsPercentage:
        break;
    }
    return screen * zoomPercentage_ / 100.0;
}

QSize Viewer::pageSizePx() const
{
    const QSizeF paper = paperMm();
    const double scale = pixelsPerMm();
    return QSize(qRound(paper.width() * scale), qRound(paper.height() * scale));
}

ViewerScrollBar Viewer::VertScrollBar() const
{
    return ViewerScrollBar(*verticalScrollBar());
}

ViewerScrollBar Viewer::HorzScrollBar() const
{
    return ViewerScrollBar(*horizontalScrollBar());
}

// The maximum is what the page and its two gaps exceed the viewport by: 800 + 60 - 500 = 360, or 0
// when they fit. Qt pulls a position beyond a new maximum back to it.
void Viewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * gap - area.width()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * gap - area.height()));
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitting zooms scale with the viewport, so the page size may have changed too.
    updateScrollBars();
}

// Needs a page number above 0, which paintEvent checks first. The image is painted in device dots:
// 3 pixels per mm on a screen of ratio 2 makes 6 dots per mm, so 210 mm take 1260 dots, drawn over
// 630 pixels. The ratio is set on the image after painting, as a painter opened later would scale
// by it a second time.
const QImage& Viewer::pageImage()
{
    const double dpr = devicePixelRatioF();
    const double dotsPerMm = pixelsPerMm() * dpr;
    if (cache_.isNull() || cachePage_ != pageNo_ || cacheDotsPerMm_ != dotsPerMm) {
        const PreparedPage& page = pages_->pages().at(pageNo_ - 1);
        cache_ = QImage(int(std::ceil(page.paperMm.width() * dotsPerMm)),
                        int(std::ceil(page.paperMm.height() * dotsPerMm)), QImage::Format_ARGB32_Premultiplied);
        cache_.fill(palette().color(QPalette::Base));
        QPainter painter(&cache_);
        PagePainter::paint(painter, page, dotsPerMm);
        painter.end();
        cache_.setDevicePixelRatio(dpr);
        cachePage_ = pageNo_;
        cacheDotsPerMm_ = dotsPerMm;
    }
    return cache_;
}

// Each axis is placed on its own. An 800-pixel page in a 500-pixel viewport, scrolled to 360,
// starts at 30 - 360 = -330 and ends at 470, leaving the gap visible.
QRect Viewer::pageRectPx() const
{
    const QSize page = pageSizePx();
    const QSize area = viewport()->size();
    // A page narrower or shorter than the window sits in its middle.
    const int x = page.width() + 2 * gap <= area.width() ? (area.width() - page.width()) / 2
                                                         : gap - horizontalScrollBar()->value();
    const int y = page.height() + 2 * gap <= area.height() ? (area.height() - page.height()) / 2
                                                           : gap - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

const PreparedPage* Viewer::shownPage() const
{
    return pages_ && pageNo_ > 0 && pageNo_ <= pageCount() ? &pages_->pages().at(pageNo_ - 1) : nullptr;
}

void Viewer::setLinks(ViewerLinks* links)
{
    links_ = links;
    viewport()->unsetCursor();
}

// Turns viewport pixels into millimetres on the page: with the page at x 30 and 3 pixels per mm, x
// 90 is 20 mm. Where links overlap, the first in the list wins.
QString Viewer::linkAt(const QPoint& viewportPos) const
{
    const PreparedPage* page = shownPage();
    if (!page)
        return QString();
    const QPointF mm = QPointF(viewportPos - pageRectPx().topLeft()) / pixelsPerMm();
    for (const PageLink& link : page->links)
        if (link.rect.contains(mm))
            return link.key;
    return QString();
}

// The reverse of linkAt, widened to whole pixels; if several links share the key, the first is
// taken.
QRect Viewer::linkArea(const QString& key) const
{
    const PreparedPage* page = shownPage();
    if (!page)
        return QRect();
    const double scale = pixelsPerMm();
    const QPoint origin = pageRectPx().topLeft();
    for (const PageLink& link : page->links)
        if (link.key == key)
            return QRectF(link.rect.topLeft() * scale, link.rect.size() * scale).toAlignedRect().translated(origin);
    return QRect();
}

bool Viewer::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QString key = links_ ? linkAt(static_cast<QMouseEvent*>(event)->position().toPoint()) : QString();
        if (!key.isEmpty() && links_->opens(key))
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    // With links set, only a link has a hint; the page hint serves a viewer without them. An empty
    // hint also hides a tip left from another spot.
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString key = linkAt(help->pos());
        QString hint;
        if (links_ && !key.isEmpty())
            hint = links_->hint(key);
        else if (!links_ && shownPage() && pageRectPx().contains(help->pos()))
            hint = pageHint_;
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click that opens a link ends here; other releases go on to the base class.
        if (links_ && mouse->button() == Qt::LeftButton) {
            const QString key = linkAt(mouse->position().toPoint());
            if (!key.isEmpty() && links_->opens(key)) {
                links_->open(key, this);
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void Viewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!pages_ || pageNo_ == 0)
        return;
    const QRect pageRect = pageRectPx();
    // Drawn before the page, which covers all of it but a strip at the right and bottom.
    painter.fillRect(pageRect.translated(shadowOffset, shadowOffset), QColor(0, 0, 0, 90));
    painter.drawImage(pageRect, pageImage());
    painter.setPen(palette().color(QPalette::Shadow));
    // An outline from drawRect reaches one pixel past the rectangle's width and height, hence the
    // -1.
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
}

bool Viewer::Print()
{
    if (!pages_)
        return false;
    return PrinterDevice::printWithDialog(pages_->pages(), pages_->documentName(), pages_->printDialogRunner(), this,
                                          pages_->outputFileName(), pages_->protectedFiles());
}

} // namespace report
