/*
 * Tests only whether the folder exists, never the file itself, and otherwise moves the bare file
 * name to the home folder.
 */
#include "report_engine/SuggestedFile.h"

#include <QDir>
#include <QFileInfo>

namespace report {

QString SuggestedFile::inExistingFolder(const QString& wanted)
{
    if (wanted.isEmpty())
        return wanted;
    const QFileInfo file(wanted);
    if (file.absoluteDir().exists())
        return wanted;
    return QDir::home().filePath(file.fileName());
}

} // namespace report
