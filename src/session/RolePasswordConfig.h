#pragma once

#include <QString>

namespace session {

// The database role's password: setting "rolePassword" of section
// "[database]" in the module's INI file, named by the environment variable
// R101_CONFIG, else "r101.conf" beside the module's file. Read at connect
// time; its value is never logged or shown, and none is built in.
class RolePasswordConfig {
public:
    static QString configFilePath();
    // Throws db::DbError naming the file or the setting (never the value)
    // when the file or a non-empty setting is missing, or the file is not a
    // small regular file (report::SmallFile).
    static QString read(const QString& filePath);
    static QString read() { return read(configFilePath()); }
};

} // namespace session
