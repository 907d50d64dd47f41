#pragma once

#include <QString>

namespace report {

// The file a save or print dialog offers. A desktop may have no documents
// folder (QStandardPaths still names one): the dialog would then refuse its
// own suggestion or open in the program's working folder.
class SuggestedFile {
public:
    // `wanted` when its folder exists; otherwise the same file name in the
    // home folder. Empty stays empty (no file offered).
    static QString inExistingFolder(const QString& wanted);
};

} // namespace report
