#include "db/SecretWipe.h"

#include <cstring>

namespace db {

void wipe(QString& secret)
{
    if (!secret.isEmpty() && secret.isDetached())
        explicit_bzero(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

void wipe(QByteArray& secret)
{
    if (!secret.isEmpty() && secret.isDetached())
        explicit_bzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

void wipe(QStringList& secrets)
{
    if (secrets.isDetached()) {
        for (QString& secret : secrets)
            wipe(secret);
    }
    secrets.clear();
}

} // namespace db
