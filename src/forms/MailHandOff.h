#pragma once

#include <QString>
#include <QStringList>

namespace forms {

// Hands a file to the desktop's mail client as a new message with the file
// attached, through xdg-email (freedesktop's xdg-utils). The client takes the
// file after xdg-email returns, so the file must stay where it is.
class MailHandOff {
public:
    // The arguments xdg-email receives.
    static QStringList arguments(const QString& subject, const QString& attachment);
    // Throws report::UserError naming what is missing (the
    // xdg-email program, a configured mail client) or what failed.
    static void send(const QString& subject, const QString& attachment);
    // A new private folder for the attachments of one message, kept after
    // the program ends for the mail client to read.
    static QString attachmentFolder();
};

} // namespace forms
