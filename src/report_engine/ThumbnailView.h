#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>

namespace report {

class Viewer;

// A column of small pictures of a viewer's pages, 30 pixels apart: one per
// generated page, appearing as generation makes them; the page the viewer
// shows is framed in the highlight colour, and a click shows that page.
class ThumbnailView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int spacing = 30;
    static constexpr int thumbnailWidth = 110;

    explicit ThumbnailView(Viewer& viewer, QWidget* parent = nullptr);

    int thumbnailCount() const { return count_; }
    // The page framed as the one shown; 0 without pages.
    int highlightedPage() const { return highlighted_; }
    // Where page n's picture is, in viewport coordinates.
    QRect thumbnailRect(int pageNo) const;
    // The page whose picture holds the point, or 0.
    int pageAt(QPoint viewportPoint) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pagesChanged();
    void pageChanged();
    int thumbnailHeight() const;
    int slotHeight() const; // picture and the gap below, where its number is
    void updateScrollBar();
    void ensureVisible(int pageNo);
    const QImage& picture(int pageNo);

    QPointer<Viewer> viewer_;
    int count_ = 0;
    int highlighted_ = 0;
    QHash<int, QImage> pictures_;
};

} // namespace report
