#pragma once

#include <QString>

namespace report {

// The cause of a failed file operation as a user reads it, in Portuguese
// ("disco cheio", "permissão negada"), from the errno the system gave.
QString systemErrorText(int error);

} // namespace report
