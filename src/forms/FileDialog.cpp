#include "forms/FileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <optional>

namespace forms {

namespace {

std::optional<QString> nextFileName;
FileDialog::Question asked;

// The file system model's columns: name, size, type, date modified.
constexpr int kDateColumn = 3;

// Writes the modification dates in the default locale, the module's.
class LocaleDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

std::unique_ptr<QFileDialog> FileDialog::saveDialog(QWidget* parent, const Question& question)
{
    auto dialog = std::make_unique<QFileDialog>(parent, question.caption, question.suggested, question.filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (QLocale().name() != QLocale::system().name())
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new LocaleDates(dialog.get()));
    return dialog;
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                    const QString& filters)
{
    asked = Question{caption, suggested, filters};
    if (nextFileName) {
        const QString name = *nextFileName;
        nextFileName.reset();
        return name;
    }
    const std::unique_ptr<QFileDialog> dialog = saveDialog(parent, asked);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

void FileDialog::setNextFileName(const QString& name)
{
    nextFileName = name;
}

FileDialog::Question FileDialog::lastQuestion()
{
    return asked;
}

} // namespace forms
