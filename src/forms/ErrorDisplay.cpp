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

void ErrorDisplay::show(QWidget* parent, const std::exception& error)
{
    show(parent, messageOf(error));
}

void ErrorDisplay::show(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

} // namespace forms
