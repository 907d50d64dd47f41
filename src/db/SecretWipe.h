#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db {

// Overwrites a password (or a text holding one) in place once it is no longer
// needed, then empties it, so freed memory does not keep it. A buffer shared
// with another owner is only released here: writing would detach a copy, and
// the other owner still needs it.
void wipe(QString& secret);
void wipe(QByteArray& secret);
void wipe(QStringList& secrets);

// Wipes a buffer when the scope ends, on every way out.
template <class Secret>
class WipedAtExit {
public:
    explicit WipedAtExit(Secret& secret) : secret_(secret) {}
    ~WipedAtExit() { wipe(secret_); }
    WipedAtExit(const WipedAtExit&) = delete;
    WipedAtExit& operator=(const WipedAtExit&) = delete;

private:
    Secret& secret_;
};

} // namespace db
