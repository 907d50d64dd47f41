#include "session/RolePasswordConfig.h"

#include "db/DbError.h"
#include "db/SecretWipe.h"
#include "report_engine/FileName.h"
#include "report_engine/SmallFile.h"
#include "report_engine/UserError.h"
#include "session/ModuleFolder.h"

#include <QDir>

namespace session {

namespace {

const QString section = QStringLiteral("database");
const QString key = QStringLiteral("rolePassword");

} // namespace

QString RolePasswordConfig::configFilePath()
{
#ifdef _WIN32
    const QString fromEnvironment = qEnvironmentVariable("R101_CONFIG");
#else
    // The name's bytes as given, even where they are not UTF-8.
    const QString fromEnvironment = report::FileName::fromNative(qgetenv("R101_CONFIG"));
#endif
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(moduleFolder()).filePath(QStringLiteral("r101.conf"));
}

QString RolePasswordConfig::read(const QString& filePath)
{
    QByteArray text;
    try {
        text = report::SmallFile::read(filePath, QStringLiteral("a configuração"));
    } catch (const report::UserError& error) {
        // Read while the connection opens: it fails that opening as the database's errors do.
        throw db::DbError(error.message());
    }
    const db::WipedAtExit wipedText(text);

    // Plain INI reading: a value is the rest of the line, commas and quotes included.
    QString current;
    QString decoded = QString::fromUtf8(text);
    const db::WipedAtExit wipedDecoded(decoded);
    QStringList lines = decoded.split(u'\n');
    const db::WipedAtExit wipedLines(lines);
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            return value;
        break;
    }
    throw db::DbError(QStringLiteral("Configuração [%1] %2 ausente em %3").arg(section, key, filePath));
}

} // namespace session
