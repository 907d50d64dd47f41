#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

namespace session {

// The daily notification log: folder "LogPDV" under a base folder (the
// executable's), one file per prefix and day, lines in the system's 8-bit
// encoding ending with CR LF. The file is opened and closed on every call.
class NotificationLog {
public:
    using Clock = std::function<QDateTime()>;

    NotificationLog(QString baseFolder, Clock clock, QLocale locale = QLocale::system());

    // Appends msg to the file of prefix Nome ("Notificacoes_" when empty).
    // A folder that cannot be created returns silently; a file that cannot be
    // written, or a full name over 259 characters, throws InOutError.
    void save(const QString& msg, const QString& Nome) const;

    QString folder() const;
    QString filePath(const QString& Nome, const QDate& day) const;

    // Folder of the running process's executable (not of this module).
    static QString executableFolder();

private:
    QByteArray linesFor(const QString& msg) const;

    QString baseFolder_;
    Clock clock_;
    QLocale locale_;
};

} // namespace session
