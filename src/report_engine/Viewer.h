#pragma once

#include "report_engine/PreparedPage.h"
#include "report_engine/ViewerScrollBar.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

namespace report {

class PageSet;

enum class ZoomSetting { zsPageWidth, zsWholePage, zsPercentage };

// What the links of the pages lead to (see PageLink): the viewer asks as the
// mouse moves over a link and when it is clicked.
class ViewerLinks {
public:
    virtual ~ViewerLinks() = default;
    virtual QString hint(const QString& key) const = 0;
    // A link that opens shows the hand cursor and opens on a click.
    virtual bool opens(const QString& key) const = 0;
    // `viewer` parents what the link opens.
    virtual void open(const QString& key, QWidget* viewer) = 0;
};

// Shows a page set one page at a time on a grey desk, the page white with a
// shadow and a 30-pixel gap around it. Attaching a report generates nothing;
// the report's generations refill the viewer. An archive's pages show once
// handed on (PrintToDevices), as a generation's would.
class Viewer : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int minZoom = 25;
    static constexpr int maxZoom = 250;
    static constexpr int gap = 30;

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // A generated report or an archive read back; the viewer does not own it.
    void setPageSet(PageSet* pages);
    PageSet* pageSet() const { return pages_; }
    int pageCount() const;

    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void GotoPage(int pageNo);                     // clamped to the pages there are
    int AbsolutePageNo() const { return pageNo_; } // from 1; 0 without pages

    QString Status() const { return status_; }

    ZoomSetting zoomSetting() const { return zoomSetting_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return zoomPercentage_; }
    // Clamped to 25..250; selects percentage zoom.
    void setZoomPercentage(int percentage);
    // The zoom in effect: screen pixels per millimetre of paper.
    double pixelsPerMm() const;

    ViewerScrollBar VertScrollBar() const;
    ViewerScrollBar HorzScrollBar() const;

    // Without them the pages' links do nothing; the viewer does not own them.
    void setLinks(ViewerLinks* links);
    ViewerLinks* links() const { return links_; }
    // The hint over a page whose links lead nowhere (an archive's pages).
    void setPageHint(const QString& hint) { pageHint_ = hint; }
    // The link of the page shown under a point of the viewport ("" for none),
    // and where a link of that page lies in the viewport.
    QString linkAt(const QPoint& viewportPos) const;
    QRect linkArea(const QString& key) const;

    // The print dialog, then the chosen pages of those shown; the viewer keeps
    // its pages. False when cancelled or nothing is shown.
    bool Print();

signals:
    void OnPageChange();
    void OnStatusChange();
    // The number of pages changed: a generation began, made a page or ended.
    void pagesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pagesGenerated();
    void generationProgress(int pagesDone);
    void setStatus(const QString& status);
    void showPage(int pageNo);
    void updateScrollBars();
    QSizeF paperMm() const;
    QSize pageSizePx() const;
    QRect pageRectPx() const; // in the viewport
    const PreparedPage* shownPage() const;
    const QImage& pageImage();

    QPointer<PageSet> pages_;
    int pageNo_ = 0;
    QString status_;
    ZoomSetting zoomSetting_ = ZoomSetting::zsPageWidth;
    int zoomPercentage_ = 100;
    QImage cache_;
    int cachePage_ = 0;
    double cacheDotsPerMm_ = 0.0;
    ViewerLinks* links_ = nullptr;
    QString pageHint_;
};

} // namespace report
