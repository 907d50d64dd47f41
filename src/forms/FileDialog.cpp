#include "forms/FileDialog.h"

#include "report_engine/PageArchive.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <optional>

namespace forms {

namespace {

std::optional<QString> nextFileName;
FileDialog::Question asked;
// Where the user last chose a file; the next dialog opens there.
QString lastFolder;

// The file system model's columns: name, size, type, date modified.
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

bool isReportArchive(const QString& path)
{
    if (!path.endsWith(QLatin1String(".raf"), Qt::CaseInsensitive))
        return false;
    const QByteArray magic = report::PageArchive::outputKind().signature;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

// Writes the modification dates in the default locale, the module's, and
// names what Qt's own dialog names wrongly there: a folder where the
// translations lack the word ("Folder"), a report archive where the system
// knows the extension only as a camera's raw photo.
class LocaleDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() == kTypeColumn) {
            if (files->isDir(source) && QLocale().language() == QLocale::Portuguese)
                return QStringLiteral("Pasta");
            if (isReportArchive(files->filePath(source)))
                return QStringLiteral("Arquivo de relatório");
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The suggested file in the folder last chosen, while that folder exists.
QString inLastFolder(const QString& suggested)
{
    if (lastFolder.isEmpty() || !QFileInfo(lastFolder).isDir())
        return suggested;
    return QDir(lastFolder).filePath(QFileInfo(suggested).fileName());
}

} // namespace

std::unique_ptr<QFileDialog> FileDialog::saveDialog(QWidget* parent, const Question& question)
{
    auto dialog =
        std::make_unique<QFileDialog>(parent, question.caption, inLastFolder(question.suggested), question.filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (QLocale().name() != QLocale::system().name())
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new LocaleDates(dialog.get()));
    // Qt's own dialog: the name takes the room the size, type and date leave.
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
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
    const QString chosen = dialog->selectedFiles().constFirst();
    lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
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
