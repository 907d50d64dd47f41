#include "forms/DialogTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace forms {

namespace {

QTranslator* installed = nullptr;

} // namespace

QLocale DialogTranslations::chosenLocale(const QLocale& system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return system;
}

bool DialogTranslations::install(const QLocale& system)
{
    remove();
    if (!QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(chosenLocale(system), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}

void DialogTranslations::remove()
{
    if (!installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
}

} // namespace forms
