#pragma once

#include <exception>

class QString;
class QWidget;

namespace forms {

// The standard error box of the windows: an event handler's failure ends the
// user's action, its message is shown, and the window stays usable. The box
// is titled with the name of the report window it belongs to, its text can be
// selected and copied (a path, a server's message for the support), and a
// database server's message (ORA-nnnnn) keeps its words, with a Portuguese
// sentence under it saying what it means for the user.
class ErrorDisplay {
public:
    static void show(QWidget* parent, const std::exception& error);
    static void show(QWidget* parent, const QString& message);
    // A program's failure before or without its window (a desktop launch has
    // no terminal for its line): what failed, in Portuguese, under the
    // error's own words.
    static void showFailure(QWidget* parent, const QString& whatFailed, const std::exception& error);
    // For a catch-all handler: shows the error being handled, whatever its type.
    static void showCurrent(QWidget* parent);
    // The text the box shows for an error.
    static QString messageOf(const std::exception& error);
    // The text for the error being handled; a thrown value that is no standard
    // exception carries no text of its own and gets a general one.
    static QString messageOfCurrent();
    // What a database server's message means for the user, in Portuguese;
    // empty for a message that names no server error.
    static QString meaningOf(const QString& message);
    // The title of the outermost window above `parent` that has one (the
    // report's window); the application's name without any.
    static QString titleFor(const QWidget* parent);
};

} // namespace forms
