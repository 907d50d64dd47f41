#pragma once

#include <exception>

class QString;
class QWidget;

namespace forms {

// The standard error box of the windows: an event handler's failure ends the
// user's action, its message is shown, and the window stays usable.
class ErrorDisplay {
public:
    static void show(QWidget* parent, const std::exception& error);
    static void show(QWidget* parent, const QString& message);
    // The text the box shows for an error.
    static QString messageOf(const std::exception& error);
};

} // namespace forms
