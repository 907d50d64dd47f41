#pragma once

namespace mapping {

// Kind of a value in the traceability service's JSON.
enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

} // namespace mapping
