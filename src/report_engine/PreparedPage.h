#pragma once

#include "report_engine/ReportFont.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <optional>
#include <variant>

namespace report {

enum class TextAlignment { Left, Center, Right };

// Items of a generated page. Every coordinate is in millimetres from the
// top-left corner of the paper.
struct TextItem {
    QRectF rect;
    QString text;
    ReportFont font;
    TextAlignment alignment = TextAlignment::Left;
};

struct BoxItem {
    QRectF rect;
    bool outline = true;
    std::optional<QColor> fill; // none: transparent
    double penWidthMm = 0.0;    // outline drawn inside the rectangle
};

struct LineItem {
    QLineF line;
    double weightPt = 0.75;
};

struct ImageItem {
    QRectF rect; // final place of the picture, aspect ratio already applied
    QImage image;
};

using PageItem = std::variant<BoxItem, ImageItem, LineItem, TextItem>;

// A place on the page that leads somewhere, named by the report (see
// Report::setLinkKey). Links are not painted and not archived.
struct PageLink {
    QRectF rect;
    QString key;
};

// One generated page, ready to be painted on any device.
struct PreparedPage {
    QSizeF paperMm;
    int pageNo = 0;
    QVector<PageItem> items;
    QVector<PageLink> links;
};

using PreparedPages = QVector<PreparedPage>;

} // namespace report
