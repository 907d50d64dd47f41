// Statement texts through the tokenizer and the Oracle-to-SQLite dialect: a
// text it cannot translate must fail as DbError, never crash or hang.
#include "db/DbError.h"
#include "db/dialect/OracleDialect.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const db::TranslatedStatement statement = db::OracleDialect::translate(text);
        // The same text always gives the same translation.
        if (db::OracleDialect::translate(text).sql != statement.sql)
            __builtin_trap();
    } catch (const db::DbError&) {
    }
    return 0;
}
