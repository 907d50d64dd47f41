#pragma once

#include <exception>
#include <functional>

class QString;
class QWidget;

namespace forms {

// The one way the windows show an error: an event handler's failure ends the
// user's action, its message is shown, and the window stays usable. The box
// is titled with the name of the report window it belongs to, its text can be
// selected and copied (a path, a server's message for the support), and a
// database server's message (ORA-nnnnn) keeps its words, with a Portuguese
// sentence under it saying what it means for the user.
class ErrorDisplay {
public:
    enum class Ending { Done, Stopped, Failed };
    enum class When { Now, FromTheEventLoop };

    // Runs a window's action; the one place where the windows catch. A
    // failure, whatever was thrown, ends only that action and never the
    // host's process: its message is shown at once, or from the event loop
    // for an action that runs inside a focus change, where no box may open.
    // An action the user stopped (report::StoppedByUser) ends silently. A
    // failure whose window went away meanwhile (the module torn down) has no
    // window to be shown over and is dropped.
    static Ending guard(QWidget* parent, const std::function<void()>& action, When when = When::Now);

    static void show(QWidget* parent, const QString& message);
    // A program's failure before or without its window (a desktop launch has
    // no terminal for its line): what failed, in Portuguese, under the
    // error's own words.
    static void showFailure(QWidget* parent, const QString& whatFailed, const std::exception& error);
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
