#include "db/PasswordHash.h"

#include "db/SecretWipe.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace db {

namespace {
constexpr int hashLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray utf8 = password.toUtf8();
    const WipedAtExit wiped(utf8);
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, utf8, salt, iterations, hashLength);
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
    if (iterations <= 0 || hash.size() != hashLength)
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    // Constant time: the comparison never stops at the first differing byte.
    unsigned char difference = 0;
    for (int i = 0; i < hashLength; ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return difference == 0;
}

} // namespace db
