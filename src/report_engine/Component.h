#pragma once

#include "report_engine/PreparedPage.h"
#include "report_engine/Units.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace report {

class Band;
class DisplayFormat;
class Report;

// What a component needs to know while a page is generated.
struct PrepareContext {
    int pageNo = 1;
    QDateTime generatedAt;
    const DisplayFormat* format = nullptr;
};

// A printable component of a band. Positions are kept in millimetres and read
// or written in the owning report's unit (inches unless changed) through
// left()/setLeft() and friends; the *Mm accessors build layouts in millimetres.
// Left is measured from the left margin, top from the top of the band.
class Component {
public:
    Component(Band& band, QString name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    QString name() const { return name_; }
    Band& band() const { return band_; }
    Report& report() const;

    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double value);
    void setTop(double value);
    void setWidth(double value);
    void setHeight(double value);

    double leftMm() const { return rect_.left(); }
    double topMm() const { return rect_.top(); }
    double widthMm() const { return rect_.width(); }
    double heightMm() const { return rect_.height(); }
    QRectF rectMm() const { return rect_; }
    void setRectMm(double left, double top, double width, double height);
    void setLeftMm(double value) { rect_.moveLeft(value); }
    void setTopMm(double value) { rect_.moveTop(value); }
    void setWidthMm(double value) { rect_.setWidth(value); }
    void setHeightMm(double value) { rect_.setHeight(value); }

    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Adds the component's page items; origin is where the band's (0, 0) lands
    // on the paper, in millimetres.
    virtual void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const = 0;

private:
    Unit unit() const;

    Band& band_;
    QString name_;
    QRectF rect_;
    bool visible_ = true;
    int tag_ = 0;
};

} // namespace report
