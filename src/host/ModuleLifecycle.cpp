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
#ifdef _WIN32
#include "host/WindowProcedureGuard.h"
#include "session/ModuleFolder.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace host {

namespace {

// Everything the module keeps between calls beside the suite's named
// references (Global_Library, the dialogs, the field maps). One owner, made at
// load and destroyed by the teardown only.
// The application object the module makes when the host has none, with the
// command line it reads, which must outlive it.
struct OwnApplication {
    QByteArray programName = "r101";
    QByteArray platformOption = "-platform";
    QByteArray platforms;
    int argc = 1;
    char* argv[4] = {programName.data(), nullptr, nullptr, nullptr};
    std::unique_ptr<QApplication> application;
};

struct ModuleState {
    // Only when the host had no application object.
    std::unique_ptr<OwnApplication> ownApplication;
    // Empty while windows can open; otherwise why they cannot.
    QString noWindowsReason;
    bool hostApplicationWatched = false;
    // Every call comes from the thread that loaded the module, and the Qt
    // objects the module made belong to it.
    std::thread::id loadingThread = std::this_thread::get_id();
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

// Marks our application object, which a later load in the same process finds
// again (see unloadModule).
constexpr char ownApplicationMark[] = "r101OwnApplication";

// Qt's libraries stay loaded for the rest of the process, whatever unloads the
// module: our application object may then outlive an unload.
void keepQtLoaded()
{
    const void* inEachLibrary[] = {reinterpret_cast<const void*>(&QCoreApplication::applicationName),
                                   reinterpret_cast<const void*>(&QGuiApplication::platformName),
                                   reinterpret_cast<const void*>(&QApplication::activeModalWidget)};
    for (const void* address : inEachLibrary) {
#ifdef _WIN32
        HMODULE library = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           static_cast<LPCWSTR>(address), &library);
#else
        Dl_info library{};
        if (dladdr(address, &library) != 0 && library.dli_fname)
            dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
    }
}

void noteWhetherWindowsCanOpen(ModuleState& module, bool hostNamesPlatform)
{
    if (!hostNamesPlatform && QGuiApplication::platformName() == QStringLiteral("offscreen"))
        module.noWindowsReason = QStringLiteral(
            "Nenhuma tela disponível: o relatório R101 precisa de uma tela para abrir a janela (DISPLAY e "
            "WAYLAND_DISPLAY vazios ou inacessíveis).");
}

void createOwnApplication(ModuleState& module)
{
    keepQtLoaded();
#ifdef _WIN32
    // A guest in the host's process: Qt leaves the process's DPI awareness
    // and native event filters alone, and loads its plug-ins from the
    // package's folder (the host's, Qt's default, may be any other).
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    QCoreApplication::setLibraryPaths({session::moduleFolder()});
#endif
    auto own = std::make_unique<OwnApplication>();
    // Windows has one platform, and its desktop is always there; a DISPLAY
    // in the environment (Wine's) names nothing the package has.
#ifdef _WIN32
    const bool hostNamesPlatform = true;
#else
    const bool hostNamesPlatform = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
    if (!hostNamesPlatform) {
        own->platforms = platformCandidates();
        own->argv[1] = own->platformOption.data();
        own->argv[2] = own->platforms.data();
        own->argc = 3;
    }
    const HostCLocaleKept locale;
    own->application = std::make_unique<QApplication>(own->argc, own->argv);
    own->application->setProperty(ownApplicationMark, true);
    module.ownApplication = std::move(own);
    noteWhetherWindowsCanOpen(module, hostNamesPlatform);
}

// A host on QGuiApplication or QCoreApplication: the module's windows cannot
// exist in it (Qt ends the process at the first widget), everything else works.
void useHostApplication(ModuleState& module)
{
    if (QCoreApplication::instance()->property(ownApplicationMark).toBool()) {
        // Ours, kept from an earlier load: it stays until the process ends.
        noteWhetherWindowsCanOpen(module, !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        module.noWindowsReason = QStringLiteral(
            "A aplicação que carregou o módulo R101 não é uma aplicação de janelas (QApplication): o relatório "
            "não pode abrir a janela.");
    // The host's application object may go before the module does (a host
    // that leaves main without unloading): our windows go first.
    qAddPostRoutine(ModuleLifecycle::teardown);
    module.hostApplicationWatched = true;
}

bool onLoadingThread()
{
    return !state || state->loadingThread == std::this_thread::get_id();
}

// Set while the module unloads (not at the process's exit).
bool unloading = false;

// The earliest safe moment at unload: this runs before the module's file-level
// objects are destroyed and while every library it uses is still loaded.
__attribute__((destructor)) void unloadModule()
{
    unloading = true;
    ModuleLifecycle::teardown();
#ifdef _WIN32
    // Also when the module never loaded (a failed first call still guarded):
    // no hook or window procedure of ours may outlive our code.
    WindowProcedureGuard::releaseAll();
#endif
}

// Whether this copy of the module has loaded (once per load of its file).
bool loaded = false;

#ifndef _WIN32
__attribute__((constructor)) void loadModule()
{
    ModuleLifecycle::load();
}
#endif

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
#ifdef _WIN32
    // Without its platform plug-in Qt shows a box and ends the process: the
    // host gets a message instead, and the next call tries again.
    if (!QCoreApplication::instance() &&
        !QFileInfo::exists(session::moduleFolder() + QStringLiteral("/platforms/qwindows.dll")))
        throw db::DbError(QStringLiteral("O módulo R101 não encontrou platforms\\qwindows.dll na sua pasta (%1): "
                                         "copie para lá o pacote inteiro, com as suas subpastas.")
                              .arg(QDir::toNativeSeparators(session::moduleFolder())));
#endif
    loaded = true;
    mapping::createFieldMapObjects();

    state = new ModuleState;
    if (!QCoreApplication::instance())
        createOwnApplication(*state);
    else
        useHostApplication(*state);
    // Qt's dialogs (print, files, calendar) speak the user's language.
#ifdef _WIN32
    forms::DialogTranslations::install(QLocale::system(), session::moduleFolder() + QStringLiteral("/translations"));
#else
    forms::DialogTranslations::install();
#endif
    state->mainConnection = session::TGlobal_Library::createMainConnection();
    session::Global_Library = new session::TGlobal_Library(nullptr, state->mainConnection.get());
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        lookup::F_PesquisaGlobal7 = new lookup::TF_PesquisaGlobal7;
        lookup::F_PesquisaGlobal7Report = new lookup::TF_PesquisaGlobal7Report;
    }
    session::LocaleFormats::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    teardownFirstAtExit();
}

void ModuleLifecycle::loadOnFirstCall()
{
    if (!loaded)
        load();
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
    // The process's exit on another thread (a host that loaded the module on
    // a second thread): the module's Qt objects belong to the loading thread
    // and cannot be destroyed here. They stay, reachable, until the process ends.
    if (!onLoadingThread())
        return;
    if (state->hostApplicationWatched)
        qRemovePostRoutine(ModuleLifecycle::teardown);
    // Windows closed with delete-on-close may still wait for the event loop:
    // their code goes away with the module, so delete them now.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session::ModuleObjects::releaseAll();
    libExit();
    mapping::releaseFieldMapObjects();
    // On unload our application object and its command line stay, with Qt
    // kept loaded: Qt cannot make a working application object (one that
    // reaches the display) a second time in one process, and a later load
    // finds this one again.
    if (unloading && state->ownApplication)
        static_cast<void>(state->ownApplication.release());
#ifdef _WIN32
    // Qt's internal window outlives the module: it gets its own procedure back.
    WindowProcedureGuard::releaseAll();
#endif
    // The connection, then our application object, then its command line.
    delete std::exchange(state, nullptr);
}

void ModuleLifecycle::requireLoaded()
{
    requireLoadingThread();
    if (!session::Global_Library)
        throw db::DbError(finishedMessage());
}

void ModuleLifecycle::requireLoadingThread()
{
    if (!onLoadingThread())
        throw db::DbError(QStringLiteral("Chamada recusada: o módulo R101 só atende a linha de execução (thread) "
                                         "que o carregou."));
}

void ModuleLifecycle::requireDisplay()
{
    if (state && !state->noWindowsReason.isEmpty())
        throw db::DbError(state->noWindowsReason);
}

void ModuleLifecycle::teardownFirstAtExit()
{
    // Registered from this module, the entry is also run (and dropped) when
    // the module unloads; the teardown then finds nothing left to do.
    if (state)
        std::atexit(ModuleLifecycle::teardown);
}

} // namespace host
