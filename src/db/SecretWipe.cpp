/*
 * Overwrites the characters of a secret and then empties it, touching the memory only when no
 * other object shares the buffer.
 */
#include "db/SecretWipe.h"

#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

namespace db {

namespace {

// A clearing the compiler may not leave out as a dead store.
void clearMemory(void* memory, size_t size)
{
#ifdef _WIN32
    SecureZeroMemory(memory, size);
#else
    explicit_bzero(memory, size);
#endif
}

} // namespace

void wipe(QString& secret)
{
    if (!secret.isEmpty() && secret.isDetached())
        clearMemory(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

void wipe(QByteArray& secret)
{
    if (!secret.isEmpty() && secret.isDetached())
        clearMemory(secret.data(), size_t(secret.size()));
    secret.clear();
}

void wipe(QStringList& secrets)
{
    if (secrets.isDetached()) {
        // Each string is tested for sharing again, because a list with one owner can still hold
        // strings that others share.
        for (QString& secret : secrets)
            wipe(secret);
    }
    secrets.clear();
}

} // namespace db
