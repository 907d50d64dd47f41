#pragma once

struct sqlite3;

namespace db {

struct SessionState;

// Registers on `handle` the SQL functions the rewritten statements call
// (NVL, DECODE, LPAD, SUBSTR, TRIM, concatenation, SYSDATE, USER,
// GET_EMPRESA, PERMISSAO_EMPRESA ...). `session` must outlive the handle.
// Every function keeps to the handle's length limit (SQLITE_LIMIT_LENGTH)
// and reports its errors through SQLite: no exception leaves a function.
void registerOracleFunctions(sqlite3* handle, SessionState* session);

} // namespace db
