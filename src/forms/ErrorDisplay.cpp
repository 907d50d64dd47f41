#include "forms/ErrorDisplay.h"

#include "db/DbError.h"

#include <QApplication>
#include <QMessageBox>

namespace forms {

void ErrorDisplay::show(QWidget* parent, const std::exception& error)
{
    const auto* dbError = dynamic_cast<const db::DbError*>(&error);
    const QString message = dbError ? dbError->message() : QString::fromUtf8(error.what());
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

} // namespace forms
