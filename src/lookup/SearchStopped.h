#pragma once

#include "report_engine/UserError.h"

namespace lookup {

// Thrown by a search that left two or more rows: it ends the user's action
// without a message (whatever the caller meant to do next is skipped).
struct SearchStopped : report::StoppedByUser {};

} // namespace lookup
