// A host built on Qt Widgets, as the suite's newer hosts are: its own
// application object, the module loaded beside it, the exports called in the
// order the command line gives; main returns without unloading unless told to.
//
// First argument: the module. As the first step, "no-application" makes it a
// C++ host without an application object of its own, "gui-application" and
// "core-application" one on QGuiApplication or QCoreApplication. Steps: load,
// sync=FILE, company=N, report (modeless), libexit, unload, first-line (the
// report window's chosen line), click (Visualiza on the report window; the
// error box it shows is closed and its text printed), on-thread (the steps
// after it run on a second thread, which main waits for), elsewhere-company=N
// (SetEmpresa from a thread of its own). An export's error is printed as
// "erro: ..." and the next step runs.
#include "host/R101Exports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <thread>

namespace {

void* module = nullptr;

template <typename Proc>
Proc exported(const char* name)
{
    void* address = dlsym(module, name);
    if (!address)
        throw std::runtime_error(dlerror());
    return reinterpret_cast<Proc>(address);
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.read(4096);
}

QWidget* reportWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"))
            return widget;
    }
    throw std::runtime_error("no report window");
}

// Clicks and returns the text of the error box the click showed ("" when none).
QString clickAndReadErrorBox(QAbstractButton* button)
{
    QString text;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    watcher.start(20);
    button->click();
    return text;
}

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void runStep(const QString& step, const char* modulePath)
{
    if (step == QStringLiteral("load")) {
        module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw std::runtime_error(dlerror());
    } else if (step.startsWith(QStringLiteral("sync="))) {
        const QByteArray text = fileText(step.mid(5));
        exported<DBSyncXEProc>("DBSyncXE")(nullptr, nullptr, text.constData());
    } else if (step.startsWith(QStringLiteral("company="))) {
        exported<SetEmpresaProc>("SetEmpresa")(step.mid(8).toDouble());
    } else if (step.startsWith(QStringLiteral("elsewhere-company="))) {
        const double company = step.mid(18).toDouble();
        const auto setCompany = exported<SetEmpresaProc>("SetEmpresa");
        std::thread elsewhere([&] {
            try {
                setCompany(company);
            } catch (const std::exception& error) {
                print(QStringLiteral("erro: ") + QString::fromUtf8(error.what()));
            }
        });
        elsewhere.join();
    } else if (step == QStringLiteral("report")) {
        exported<ExRelatorioProc>("Ex_F_RResumoDesclassificacoesRastreabilidade")(nullptr, 0);
    } else if (step == QStringLiteral("libexit")) {
        exported<LibExitProc>("LibExit")();
    } else if (step == QStringLiteral("unload")) {
        dlclose(module);
        module = nullptr;
    } else if (step == QStringLiteral("first-line")) {
        print(QStringLiteral("linha: ")
              + reportWindow()->findChild<QComboBox*>(QStringLiteral("DBLookupComboBoxLinha"))->currentText());
    } else if (step == QStringLiteral("click")) {
        QWidget* window = reportWindow();
        auto* button = window->findChild<QAbstractButton*>(QStringLiteral("B_Visualiza"));
        print(QStringLiteral("mensagem: ") + clickAndReadErrorBox(button));
        print(QStringLiteral("janela: ")
              + (window->isVisible() && button->isEnabled() ? "utilizável" : "inutilizável"));
    } else {
        throw std::invalid_argument("unknown step " + step.toStdString());
    }
}

// The application object the host makes for itself, as its first step says.
std::unique_ptr<QCoreApplication> makeApplication(const QByteArray& kind, int& argc, char** argv)
{
    if (kind == "no-application")
        return nullptr;
    if (kind == "gui-application")
        return std::make_unique<QGuiApplication>(argc, argv);
    if (kind == "core-application")
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

// Runs the steps from `first` on; 2 on a usage error.
int runSteps(int first, int argc, char** argv)
{
    const char* modulePath = argv[1];
    for (int i = first; i < argc; ++i) {
        if (QByteArray(argv[i]) == "on-thread") {
            int result = 0;
            std::thread second([&] { result = runSteps(i + 1, argc, argv); });
            second.join();
            return result;
        }
        try {
            runStep(QString::fromLocal8Bit(argv[i]), modulePath);
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "qt-host: %s\n", error.what());
            return 2;
        } catch (const std::exception& error) {
            print(QStringLiteral("erro: ") + QString::fromUtf8(error.what()));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qt-host MODULE [no-application|gui-application|core-application] STEP...\n");
        return 2;
    }
    const QByteArray kind = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const bool kindGiven = kind.endsWith("-application");
    int applicationArgc = 1;
    const std::unique_ptr<QCoreApplication> application = makeApplication(kind, applicationArgc, argv);
    return runSteps(kindGiven ? 3 : 2, argc, argv);
}
