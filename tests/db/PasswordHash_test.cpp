#include "db/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

// Known answers of PBKDF2-HMAC-SHA256 (another implementation's), and the
// bound on the stored count: beyond it nothing is hashed, even for the
// right password, so a crafted row cannot hold a log-on for an hour.
TEST(PasswordHash, IsPbkdf2OverHmacSha256WithinTheIterationBound)
{
    const struct {
        const char* name;
        QByteArray salt;
        QString password;
        int iterations;
        QByteArray hash; // hex
        bool matches;
    } cases[] = {
        {"one iteration", "salt", QStringLiteral("passwd"), 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", true},
        {"UTF-8 password, binary salt", QByteArray("\x00\x01sal", 5), QStringLiteral("ção-senha"), 1000,
         "3eac629e5703cf0c17c4b6c9c3fd3953b0bd6a6d11bebd2d93d1f40b4ef35d72", true},
        {"wrong password", "salt", QStringLiteral("passwe"), 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", false},
        {"right hash, count past the bound", "sal-16-bytes-xyz", QStringLiteral("senha"),
         db::PasswordHash::maxIterations + 1, "35aefc791668e1eb86e19ef5bc5e8a33745ff7776278768ef9edef1e1b4428e5",
         false},
        {"count of zero", "salt", QStringLiteral("passwd"), 0,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::PasswordHash stored;
        stored.salt = c.salt;
        stored.hash = QByteArray::fromHex(c.hash);
        stored.iterations = c.iterations;
        EXPECT_EQ(stored.matches(c.password), c.matches);
    }
    // A new hash is checked by the same rule.
    EXPECT_TRUE(db::PasswordHash::create(QStringLiteral("nova"), 3).matches(QStringLiteral("nova")));
}

} // namespace
