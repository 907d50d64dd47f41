#include "db/PasswordHash.h"

#include "db/SecretWipe.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <cstring>

namespace db {

namespace {
constexpr int hashLength = 32;

constexpr qsizetype hmacBlockSize = 64; // SHA-256's

// PBKDF2 (RFC 8018) over HMAC-SHA256, with Qt Core alone.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    // HMAC's key is the password zero-padded to the hash's block (hashed
    // first when longer). Given already padded, Qt uses our buffer instead
    // of padding a copy of its own, which it would free unwiped.
    QByteArray hashed = password.size() > hmacBlockSize
                            ? QCryptographicHash::hash(password, QCryptographicHash::Sha256)
                            : QByteArray();
    const WipedAtExit wipedHashed(hashed);
    const QByteArray& source = hashed.isEmpty() ? password : hashed;
    QByteArray hmacKey(hmacBlockSize, '\0');
    const WipedAtExit wipedKey(hmacKey);
    std::memcpy(hmacKey.data(), source.constData(), size_t(source.size()));
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, hmacKey);
    QByteArray key;
    for (quint32 block = 1; key.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray round = mac.result();
        QByteArray sum = round;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(round);
            round = mac.result();
            for (qsizetype k = 0; k < sum.size(); ++k)
                sum[k] = char(sum[k] ^ round[k]);
        }
        key += sum;
    }
    return key.left(length);
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray utf8 = password.toUtf8();
    const WipedAtExit wiped(utf8);
    return pbkdf2(utf8, salt, iterations, hashLength);
}
} // namespace

PasswordHash PasswordHash::create(const QString& password, int iterations)
{
    PasswordHash result;
    result.salt.resize(16);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(result.salt.data()),
                                         reinterpret_cast<quint32*>(result.salt.data() + 16));
    result.iterations = iterations;
    result.hash = derive(password, result.salt, iterations);
    return result;
}

bool PasswordHash::matches(const QString& password) const
{
    if (!iterationsInRange() || hash.size() != hashLength)
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    // Constant time: the comparison never stops at the first differing byte.
    unsigned char difference = 0;
    for (int i = 0; i < hashLength; ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return difference == 0;
}

} // namespace db
