/*
 * Switches Qt's default locale and adds one translator to the application, keeping the former
 * locale and the translator in process-wide pointers until remove() undoes both.
 */
#include "forms/DialogTranslations.h"

#include "session/LocaleFormats.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace forms {

namespace {

QTranslator* installed = nullptr;
// The default locale install() found, while ours is in place.
QLocale* previousDefault = nullptr;

} // namespace

bool DialogTranslations::install(const QLocale& system, const QString& folder)
{
    // Undoing an earlier call first keeps its locale from being saved as the one to restore.
    remove();
    const QLocale chosen = session::LocaleFormats::moduleLocale(system);
    previousDefault = new QLocale();
    QLocale::setDefault(chosen);
    // A false result from here on leaves the new default locale in place, so remove() is still
    // due.
    if (!QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(chosen, QStringLiteral("qt"), QStringLiteral("_"),
                          folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The application does not own its translators; remove() deletes this one.
    installed = translator.release();
    return true;
}

void DialogTranslations::remove()
{
    if (previousDefault) {
        QLocale::setDefault(*previousDefault);
        delete previousDefault;
        previousDefault = nullptr;
    }
    if (!installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
}

} // namespace forms
