#include "forms/ErrorDisplay.h"

#include "db/DbError.h"

#include <QApplication>
#include <QMessageBox>

namespace forms {

QString ErrorDisplay::messageOf(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const db::DbError*>(&error);
    return dbError ? dbError->message() : QString::fromUtf8(error.what());
}

QString ErrorDisplay::messageOfCurrent()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return messageOf(error);
    } catch (...) {
        return QStringLiteral("Ocorreu um erro inesperado e a operação foi interrompida.");
    }
}

void ErrorDisplay::show(QWidget* parent, const std::exception& error)
{
    show(parent, messageOf(error));
}

void ErrorDisplay::showCurrent(QWidget* parent)
{
    show(parent, messageOfCurrent());
}

void ErrorDisplay::show(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

} // namespace forms
