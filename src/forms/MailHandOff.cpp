/*
 * Runs xdg-email with a subject and an attachment path, blocks until it ends, and turns its
 * failures into a report::UserError with a text for the user. send looks the program up first,
 * then judges first how the process ended and after that its exit code. attachmentFolder makes a
 * fresh folder where the file can be written before send is called; nothing here deletes it.
 */
#include "forms/MailHandOff.h"

#include "report_engine/UserError.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace forms {

namespace {

constexpr int waitMs = 60000;

// xdg-email's documented exit codes.
constexpr int toolNotFound = 3;
constexpr int actionFailed = 4;

// Being [[noreturn]], it ends each failing branch of send, the switch cases included, without a
// return or break after it.
[[noreturn]] void fail(const QString& message)
{
    throw report::UserError(message);
}

} // namespace

QStringList MailHandOff::arguments(const QString& subject, const QString& attachment)
{
    return {QStringLiteral("--subject"), subject, QStringLiteral("--attach"), attachment};
}

void MailHandOff::send(const QString& subject, const QString& attachment)
{
    // The PDF's path goes on a line of its own, where the box does not break it.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        fail(QStringLiteral("Não foi possível enviar por e-mail: o programa xdg-email (pacote xdg-utils) não foi "
                            "encontrado. O relatório em PDF está em:\n%1")
                 .arg(QDir::toNativeSeparators(attachment)));
    QProcess process;
    // The arguments go as a list and not through a shell, so spaces and quotes in the subject or
    // path need no escaping.
    process.start(program, arguments(subject, attachment));
    // A program that cannot start, crashes or runs longer than 60000 ms ends here; the exit code
    // below has a meaning only after a normal exit.
    if (!process.waitForFinished(waitMs) || process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("Não foi possível enviar por e-mail: o programa de e-mail não respondeu. O relatório em "
                            "PDF está em:\n%1")
                 .arg(QDir::toNativeSeparators(attachment)));
    switch (process.exitCode()) {
    case 0:
        return;
    case toolNotFound:
    case actionFailed:
        fail(QStringLiteral("Não foi possível enviar por e-mail: nenhum programa de e-mail está configurado nesta "
                            "estação. O relatório em PDF está em:\n%1")
                 .arg(QDir::toNativeSeparators(attachment)));
    default:
        fail(QStringLiteral("Não foi possível enviar por e-mail: xdg-email terminou com o código %1 (%2).")
                 .arg(process.exitCode())
                 .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    }
}

QString MailHandOff::attachmentFolder()
{
    QTemporaryDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("r101-email-XXXXXX")));
    if (!folder.isValid())
        fail(QStringLiteral("Não foi possível criar a pasta temporária do anexo: %1.").arg(folder.errorString()));
    // Without this the destructor of the local object would delete the folder on return and leave
    // the caller a dead path.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace forms
