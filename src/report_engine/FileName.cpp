/*
 * Converts file names between bytes and QString, keeping the bytes that are not UTF-8.
 * fromNative() takes one sequence at a time, as measured by utf8Length(), and turns a byte that
 * starts none into a lone surrogate; toNative() looks for these and encodes the text between them
 * as UTF-8. Both use the same offset, 0xdc00.
 */
#include "report_engine/FileName.h"

namespace report {

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
qsizetype utf8Length(const quint8* bytes, qsizetype at, qsizetype size)
{
    const quint8 lead = bytes[at];
    qsizetype length = 0;
    if (lead < 0x80)
        return 1;
    // Lead bytes 0x80 to 0xc1 and those above 0xf4 match no range and leave the length at 0.
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    if (length == 0 || at + length > size)
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((bytes[at + k] & 0xc0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const quint8 second = bytes[at + 1];
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90)
        || (lead == 0xf4 && second >= 0x90))
        return 0;
    return length;
}

} // namespace

QString FileName::fromNative(const QByteArray& name)
{
    QString text;
    const auto* bytes = reinterpret_cast<const quint8*>(name.constData());
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = utf8Length(bytes, i, name.size());
        if (length == 0) {
            // The byte 0xe9 on its own becomes U+DCE9; only this byte is passed, so the next is
            // tested afresh.
            text.append(QChar(char16_t(0xdc00 + bytes[i])));
            ++i;
        } else {
            text.append(QString::fromUtf8(name.constData() + i, length));
            i += length;
        }
    }
    return text;
}

QByteArray FileName::toNative(const QString& name)
{
    QByteArray bytes;
    qsizetype run = 0; // start of the plain text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // A low surrogate after a high one is half of a real character, such as U+1F480 (D83D
        // DC80), and must stay in the text.
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (unit >= 0xdc80 && unit <= 0xdcff && !paired) {
            bytes.append(name.mid(run, i - run).toUtf8());
            bytes.append(char(unit - 0xdc00));
            run = i + 1;
        }
    }
    bytes.append(name.mid(run).toUtf8());
    return bytes;
}

} // namespace report
