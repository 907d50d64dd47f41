#include "host/ModuleLifecycle.h"

#include "db/DbError.h"
#include "forms/DialogTranslations.h"
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "mapping/MapeamentoDadosParaJSON.h"
#include "session/LocaleFormats.h"
#include "session/ModuleObjects.h"
#include "session/TGlobal_Library.h"

#include <QApplication>
#include <QEvent>

namespace host {

namespace {

// The application object the module made because the host had none; argc and
// argv must outlive it.
QApplication* ownApplication = nullptr;
int applicationArgc = 1;
char applicationName[] = "r101";
char* applicationArgv[] = {applicationName, nullptr};

template <typename T>
void release(T*& reference)
{
    T* object = reference;
    reference = nullptr;
    delete object;
}

// Load and unload hooks. The unload hook runs before the module's static
// objects are destroyed, so everything it touches is still alive.
__attribute__((constructor)) void loadModule()
{
    ModuleLifecycle::load();
}

__attribute__((destructor)) void unloadModule()
{
    ModuleLifecycle::unload();
}

} // namespace

void ModuleLifecycle::load()
{
    mapping::createFieldMapObjects();

    if (!QCoreApplication::instance())
        ownApplication = new QApplication(applicationArgc, applicationArgv);
    // Qt's dialogs (print, files, calendar) speak the user's language.
    forms::DialogTranslations::install();
    session::Global_Library = new session::TGlobal_Library;
    lookup::F_PesquisaGlobal7 = new lookup::TF_PesquisaGlobal7;
    lookup::F_PesquisaGlobal7Report = new lookup::TF_PesquisaGlobal7Report;
    session::LocaleFormats::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void ModuleLifecycle::libExit()
{
    // The host's application keeps running without the module's translations.
    forms::DialogTranslations::remove();
    release(lookup::F_PesquisaGlobal7);
    release(lookup::F_PesquisaGlobal7Report);
    release(session::Global_Library);
}

void ModuleLifecycle::unload()
{
    // Windows closed with delete-on-close may still wait for the event loop:
    // their code goes away with the module, so delete them now.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session::ModuleObjects::releaseAll();
    mapping::releaseFieldMapObjects();
    // The application object owns what LibExit did not release.
    libExit();
    release(ownApplication);
}

void ModuleLifecycle::requireLoaded()
{
    if (!session::Global_Library)
        throw db::DbError(QStringLiteral("O módulo R101 já foi finalizado (LibExit)."));
}

} // namespace host
