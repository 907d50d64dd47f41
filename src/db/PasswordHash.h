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
    // False for a stored count outside 1..maxIterations, without hashing.
    bool matches(const QString& password) const;
    bool iterationsInRange() const { return iterations > 0 && iterations <= maxIterations; }

    static constexpr int defaultIterations = 100000;
    // Ten times the default, about two seconds: a stored count beyond it
    // would hold every log-on for minutes or hours.
    static constexpr int maxIterations = 1000000;
};

} // namespace db
