/*
 * Turns what a window's action throws, a stop by the user excepted, into a message box. guard()
 * runs the action, takes the text from messageOfCurrent() and hands it to show(), at once or
 * through the event loop. show() and showFailure() add a title found by walking up the parents
 * and, if the text carries a server code, a Portuguese sentence chosen by that code.
 */
#include "forms/ErrorDisplay.h"

#include "db/DbError.h"
#include "forms/MessageBox.h"
#include "report_engine/UserError.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace forms {

namespace {

// What a server error means for the person at the window.
QString meaningOfCode(int code)
{
    switch (code) {
    case 904:
    case 942:
    case 4043:
    case 6550:
        return QStringLiteral("O banco de dados não tem uma tabela, visão ou coluna de que o relatório precisa. "
                              "Informe ao suporte a mensagem acima.");
    case 1017:
        return QStringLiteral("O usuário ou a senha do banco de dados estão errados.");
    case 1031:
    case 1045:
    case 1924:
    case 1979:
        return QStringLiteral("O usuário do banco de dados não tem permissão para esta consulta, ou o papel do módulo "
                              "não pôde ser ativado. Informe ao suporte a mensagem acima.");
    case 3113:
    case 3114:
    case 3135:
    case 12154:
    case 12170:
    case 12514:
    case 12541:
        return QStringLiteral("Não foi possível falar com o servidor do banco de dados (rede, servidor ou sessão "
                              "encerrada). Tente de novo; se continuar, informe ao suporte a mensagem acima.");
    default:
        return QStringLiteral("O banco de dados recusou a operação. Informe ao suporte a mensagem acima.");
    }
}

} // namespace

QString ErrorDisplay::meaningOf(const QString& message)
{
    // The first code with exactly five digits decides; toInt() reads it as decimal, so ORA-00942
    // gives 942.
    static const QRegularExpression serverCode(QStringLiteral(R"(\bORA-(\d{5})\b)"));
    const QRegularExpressionMatch match = serverCode.match(message);
    if (!match.hasMatch())
        return {};
    return meaningOfCode(match.captured(1).toInt());
}

QString ErrorDisplay::titleFor(const QWidget* parent)
{
    QString title;
    // The walk goes on to the top, so an outer window's title replaces an inner one, and an
    // untitled window leaves the title found so far.
    for (const QWidget* widget = parent; widget; widget = widget->parentWidget()) {
        if (widget->isWindow() && !widget->windowTitle().isEmpty())
            title = widget->windowTitle();
    }
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

QString ErrorDisplay::messageOf(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const db::DbError*>(&error);
    return dbError ? dbError->message() : QString::fromUtf8(error.what());
}

QString ErrorDisplay::messageOfCurrent()
{
    try {
        // Rethrows the exception being handled to learn its type, so the caller must be inside a
        // catch block; elsewhere this ends the process.
        throw;
    } catch (const std::exception& error) {
        return messageOf(error);
    } catch (...) {
        return QStringLiteral("Ocorreu um erro inesperado e a operação foi interrompida.");
    }
}

ErrorDisplay::Ending ErrorDisplay::guard(QWidget* parent, const std::function<void()>& action, When when)
{
    // The action may destroy the window, which the raw pointer would not show. parent may also be
    // null, so a null alive counts as a lost window only when there was a parent.
    const QPointer<QWidget> alive(parent);
    QString message;
    try {
        action();
        return Ending::Done;
    } catch (const report::StoppedByUser&) {
        return Ending::Stopped;
    } catch (...) {
        // The text is taken inside the handler because the box opens after it, when the exception
        // may be gone.
        message = messageOfCurrent();
    }
    if (parent && !alive)
        return Ending::Failed;
    // The timer has parent as its context, so a window destroyed before it fires takes the pending
    // box with it.
    if (when == When::Now)
        show(parent, message);
    else
        QTimer::singleShot(0, parent, [parent, message] { show(parent, message); });
    return Ending::Failed;
}

void ErrorDisplay::show(QWidget* parent, const QString& message)
{
    MessageBox::show(parent, QMessageBox::Critical, titleFor(parent), message, meaningOf(message));
}

void ErrorDisplay::showFailure(QWidget* parent, const QString& whatFailed, const std::exception& error)
{
    const QString message = messageOf(error);
    const QString meaning = meaningOf(message);
    MessageBox::show(parent, QMessageBox::Critical, titleFor(parent), message,
                     meaning.isEmpty() ? whatFailed : whatFailed + QLatin1Char('\n') + meaning);
}

} // namespace forms
