#pragma once

#include <QLocale>

namespace forms {

// Qt's own texts (print dialog, file dialogs, calendar, message box buttons)
// in the user's language. The module is a guest in the host's process: what
// install() adds to the application, remove() takes away again.
class DialogTranslations {
public:
    // The language of the system's locale; Brazilian Portuguese when the
    // system names none (the C or POSIX locale).
    static QLocale chosenLocale(const QLocale& system);

    // Loads Qt's translations for chosenLocale(system) and installs them on
    // the application; false when there are none for it (English needs none).
    static bool install(const QLocale& system = QLocale::system());
    // Removes and frees what install() put in; harmless when nothing is there.
    static void remove();
};

} // namespace forms
