/*
 * Appends a message to a text file chosen by prefix and day. save() builds the path, makes the
 * folder and writes the bytes linesFor() returns. The injected clock dates both the file name and
 * the time stamp.
 */
#include "session/NotificationLog.h"

#include "session/InOutError.h"
#include "session/LocaleFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace session {

namespace {
constexpr qsizetype maxPathLength = 259;
const QString crlf = QStringLiteral("\r\n");
} // namespace

NotificationLog::NotificationLog(QString baseFolder, Clock clock, QLocale locale)
    : baseFolder_(std::move(baseFolder))
    , clock_(std::move(clock))
    , locale_(std::move(locale))
{
}

QString NotificationLog::folder() const
{
    return QDir(baseFolder_).filePath(QStringLiteral("LogPDV"));
}

QString NotificationLog::filePath(const QString& Nome, const QDate& day) const
{
    // A given prefix replaces the default whole: 5 March 2024 gives "Notificacoes_240305.txt", or
    // "X240305.txt" for the prefix "X".
    const QString prefix = Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome;
    return folder() + u'/' + prefix + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt");
}

void NotificationLog::save(const QString& msg, const QString& Nome) const
{
    const QString dir = folder();
    const QString path = filePath(Nome, clock_().date());
    QDir().mkpath(dir);
    if (!QFileInfo(dir).isDir())
        return;
    if (path.size() > maxPathLength)
        throw InOutError(QStringLiteral("Nome de arquivo muito longo: %1").arg(path));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw InOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = linesFor(msg);
    // write() may only fill QFile's buffer; flush() brings a disk error out here, where it can
    // still be thrown.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw InOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw InOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

QByteArray NotificationLog::linesFor(const QString& msg) const
{
    QString text;
    // The match is case-sensitive and may lie anywhere in msg; INICIO wins when both words occur.
    // Neither kind of line gets a time stamp, and FIM adds an empty line to close the block.
    if (msg.contains(QStringLiteral("INICIO"))) {
        text = msg + crlf;
    } else if (msg.contains(QStringLiteral("FIM"))) {
        text = msg + crlf + crlf;
    } else {
        const QString date = QString(LocaleFormats::dateSeparator(locale_));
        const QString time = QString(LocaleFormats::timeSeparator(locale_));
        // The separators stand in quotes so that Qt copies them literally: "/" and ":" give
        // dd'/'MM'/'yyyy HH':'mm':'ss.
        const QString pattern = QStringLiteral("dd'%1'MM'%1'yyyy HH'%2'mm'%2'ss").arg(date, time);
        text = clock_().toString(pattern) + QStringLiteral(" - ") + msg + crlf;
    }
    QStringEncoder encoder(QStringEncoder::System);
    return encoder.encode(text);
}

QString NotificationLog::executableFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace session
