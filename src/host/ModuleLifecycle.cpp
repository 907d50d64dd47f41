#include "host/ModuleLifecycle.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "forms/DialogTranslations.h"
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "mapping/MapeamentoDadosParaJSON.h"
#include "session/LocaleFormats.h"
#include "session/ModuleObjects.h"
#include "session/TGlobal_Library.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace host {

namespace {

// Everything the module keeps between calls beside the suite's named
// references (Global_Library, the dialogs, the field maps). One owner, made at
// load and destroyed by the teardown only.
struct ModuleState {
    // The command line of our own application object, which must outlive it.
    QByteArray programName = "r101";
    QByteArray platformOption = "-platform";
    QByteArray platforms;
    int argc = 1;
    char* argv[4] = {programName.data(), nullptr, nullptr, nullptr};

    // Only when the host had no application object.
    std::unique_ptr<QApplication> ownApplication;
    bool windowsAvailable = true;
    bool hostApplicationWatched = false;
    // Outlives Global_Library: modeless windows refer to it until the end.
    std::unique_ptr<db::Connection> mainConnection;
};

// A plain pointer: the process's exit never destroys the state behind the
// teardown's back (file-level objects with destructors are destroyed before
// a module's own unload step when the host exits without unloading).
ModuleState* state = nullptr;

QString finishedMessage()
{
    return QStringLiteral("O módulo R101 já foi finalizado (LibExit).");
}

template <typename T>
void release(T*& reference)
{
    delete std::exchange(reference, nullptr);
}

// Qt's application object adopts the environment's locale for the whole
// process (setlocale); the host's C locale must stay as the host set it.
class HostCLocaleKept {
public:
    HostCLocaleKept() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~HostCLocaleKept() { std::setlocale(LC_ALL, saved_.c_str()); }
    HostCLocaleKept(const HostCLocaleKept&) = delete;
    HostCLocaleKept& operator=(const HostCLocaleKept&) = delete;

private:
    std::string saved_;
};

// The platforms our application object tries in turn when the host names
// none in QT_QPA_PLATFORM: the displays the environment names, then
// "offscreen", so that a process without any display still loads the module.
QByteArray platformCandidates()
{
    QByteArray candidates;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        candidates += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        candidates += "xcb;";
    return candidates + "offscreen";
}

void createOwnApplication(ModuleState& module)
{
    const bool hostNamesPlatform = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!hostNamesPlatform) {
        module.platforms = platformCandidates();
        module.argv[1] = module.platformOption.data();
        module.argv[2] = module.platforms.data();
        module.argc = 3;
    }
    const HostCLocaleKept locale;
    module.ownApplication = std::make_unique<QApplication>(module.argc, module.argv);
    module.windowsAvailable = hostNamesPlatform || QGuiApplication::platformName() != QStringLiteral("offscreen");
}

// The earliest safe moment at unload: this runs before the module's file-level
// objects are destroyed and while every library it uses is still loaded.
__attribute__((destructor)) void unloadModule()
{
    ModuleLifecycle::teardown();
}

__attribute__((constructor)) void loadModule()
{
    ModuleLifecycle::load();
}

// After LibExit the connection's object stays for the windows bound to it:
// without its connection data, and every attempt to open it fails clearly.
void retire(db::Connection& connection)
{
    connection.close();
    for (const QString& name : connection.paramNames())
        connection.setParam(name, QString());
    connection.beforeConnect = [](db::Connection&) {
        throw db::DbError(finishedMessage() + QStringLiteral(" Esta janela não consulta mais o banco de dados."));
    };
}

} // namespace

void ModuleLifecycle::load()
{
    mapping::createFieldMapObjects();

    state = new ModuleState;
    if (!QCoreApplication::instance()) {
        createOwnApplication(*state);
    } else {
        // The host's application object may go before the module does (a
        // host that leaves main without unloading): our windows go first.
        qAddPostRoutine(ModuleLifecycle::teardown);
        state->hostApplicationWatched = true;
    }
    // Qt's dialogs (print, files, calendar) speak the user's language.
    forms::DialogTranslations::install();
    state->mainConnection = session::TGlobal_Library::createMainConnection();
    session::Global_Library = new session::TGlobal_Library(nullptr, state->mainConnection.get());
    lookup::F_PesquisaGlobal7 = new lookup::TF_PesquisaGlobal7;
    lookup::F_PesquisaGlobal7Report = new lookup::TF_PesquisaGlobal7Report;
    session::LocaleFormats::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    teardownFirstAtExit();
}

void ModuleLifecycle::libExit()
{
    // The host's application keeps running without the module's translations.
    forms::DialogTranslations::remove();
    release(lookup::F_PesquisaGlobal7);
    release(lookup::F_PesquisaGlobal7Report);
    release(session::Global_Library);
    if (state && state->mainConnection)
        retire(*state->mainConnection);
}

void ModuleLifecycle::teardown()
{
    if (!state)
        return; // already torn down
    if (state->hostApplicationWatched)
        qRemovePostRoutine(ModuleLifecycle::teardown);
    // Windows closed with delete-on-close may still wait for the event loop:
    // their code goes away with the module, so delete them now.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session::ModuleObjects::releaseAll();
    libExit();
    mapping::releaseFieldMapObjects();
    // The connection, then our application object, then its command line.
    delete std::exchange(state, nullptr);
}

void ModuleLifecycle::requireLoaded()
{
    if (!session::Global_Library)
        throw db::DbError(finishedMessage());
}

void ModuleLifecycle::requireDisplay()
{
    if (state && !state->windowsAvailable)
        throw db::DbError(QStringLiteral("Nenhuma tela disponível: o relatório R101 precisa de uma tela para abrir a "
                                         "janela (DISPLAY e WAYLAND_DISPLAY vazios ou inacessíveis)."));
}

void ModuleLifecycle::teardownFirstAtExit()
{
    // Registered from this module, the entry is also run (and dropped) when
    // the module unloads; the teardown then finds nothing left to do.
    if (state)
        std::atexit(ModuleLifecycle::teardown);
}

} // namespace host
