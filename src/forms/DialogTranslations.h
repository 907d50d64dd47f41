#pragma once

#include <QLocale>
#include <QString>

namespace forms {

// Qt's own texts (print dialog, file dialogs, calendar, message box buttons)
// and the default locale of Qt's numbers and dates in the module's locale
// (session::LocaleFormats::moduleLocale), so that windows, reports and
// dialogs speak one language and write one decimal mark. The module is a
// guest in the host's process: what install() changes, remove() puts back.
class DialogTranslations {
public:
    // Makes moduleLocale(system) Qt's default locale and installs Qt's
    // translations for it on the application, from folder (empty: Qt's own
    // translations folder); false when there are none for it (English needs
    // none).
    static bool install(const QLocale& system = QLocale::system(), const QString& folder = QString());
    // Takes the translations away and brings the default locale back;
    // harmless when nothing is there.
    static void remove();
};

} // namespace forms
