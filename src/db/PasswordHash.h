#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// Salted slow hashes for the embedded database's users and role:
// PBKDF2-HMAC-SHA256, compared in constant time.
struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    static PasswordHash create(const QString& password, int iterations = defaultIterations);
    bool matches(const QString& password) const;

    static constexpr int defaultIterations = 100000;
};

} // namespace db
