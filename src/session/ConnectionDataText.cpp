/*
 * Splits the host's text into lines once, at construction; value() then searches those lines on
 * each call, and applyTo() passes four of the values to a connection. Text in 8 bits is decoded
 * first and then takes the same constructor.
 */
#include "session/ConnectionDataText.h"

#include "db/Connection.h"
#include "db/SecretWipe.h"

#include <QStringDecoder>

namespace session {

ConnectionDataText::ConnectionDataText(const QString& text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines_.append(text.mid(start, i - start));
        // CR LF is one break: in "A=1\r\nB=2" the CR at 3 moves i to 4 and start to 5, so no empty
        // line appears between the two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Keeps a last line that has no break; a text ending in a break adds no empty line.
    if (start < text.size())
        lines_.append(text.mid(start));
}

ConnectionDataText::~ConnectionDataText()
{
    db::wipe(lines_);
}

ConnectionDataText ConnectionDataText::fromLocal8Bit(const char* text)
{
    // Decoded straight into our own buffer: QString::fromLocal8Bit and the
    // system decoder decode into one of their own first and free it unwiped.
    // Outside Windows Qt's local 8-bit text is UTF-8, whose decoder writes
    // where it is told.
    const QByteArrayView bytes(text ? text : "");
#ifdef _WIN32
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
#else
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
#endif
    QString whole(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    // Destroyed after the return value is built, so the lines are cut out of the buffer before it
    // acts.
    const db::WipedAtExit wiped(whole);
    // requiredSpace is an upper bound; the returned end pointer gives the length really written.
    whole.truncate(decoder.appendToBuffer(whole.data(), bytes) - whole.constData());
    return ConnectionDataText(whole);
}

QString ConnectionDataText::value(const QString& key) const
{
    for (const QString& line : lines_) {
        const qsizetype equals = line.indexOf(u'=');
        // A line without "=" is skipped, and later "=" signs stay in the value.
        if (equals >= 0 && line.left(equals).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

void ConnectionDataText::applyTo(db::Connection& connection) const
{
    connection.setParam(QStringLiteral("Database"), value(QStringLiteral("SERVER NAME")));
    connection.setParam(QStringLiteral("User_Name"), value(QStringLiteral("USER NAME")));
    QString password = value(QStringLiteral("PASSWORD"));
    connection.setParam(QStringLiteral("Password"), password);
    // value() cut this string out as a copy, which the destructor's wipe of lines_ does not reach.
    db::wipe(password);
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), value(QStringLiteral("DEFAULT COMPANY")));
}

} // namespace session
