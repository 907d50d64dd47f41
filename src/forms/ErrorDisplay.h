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
    // For a catch-all handler: shows the error being handled, whatever its type.
    static void showCurrent(QWidget* parent);
    // The text the box shows for an error.
    static QString messageOf(const std::exception& error);
    // The text for the error being handled; a thrown value that is no standard
    // exception carries no text of its own and gets a general one.
    static QString messageOfCurrent();
};

} // namespace forms
