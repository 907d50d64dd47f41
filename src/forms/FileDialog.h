#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace forms {

// Every file dialog of the module's windows. It speaks the module's locale:
// its file dates are written in it (Qt's own dialog writes them in the
// system's, which under C is "15 Dec"), and where that differs from the
// system's the dialog is Qt's own rather than the desktop's, which would
// speak the system's.
class FileDialog {
public:
    struct Question {
        QString caption;
        QString suggested; // the file offered
        QString filters;
    };

    // Asks for a file to write; empty when cancelled.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                   const QString& filters);

    // The dialog getSaveFileName shows, not yet shown.
    static std::unique_ptr<QFileDialog> saveDialog(QWidget* parent, const Question& question);

    // For tests: the next getSaveFileName returns `name` (empty: cancelled)
    // without a dialog. Cleared once used.
    static void setNextFileName(const QString& name);
    // What the last getSaveFileName asked.
    static Question lastQuestion();
};

} // namespace forms
