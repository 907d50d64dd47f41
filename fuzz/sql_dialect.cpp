// Statement texts through the tokenizer and the Oracle-to-SQLite dialect: a
// text it cannot translate must fail as DbError, never crash or hang. Each
// text is translated without column types and with a small schema's, so the
// implicit conversions the types lead to are reached too.
#include "db/DbError.h"
#include "db/dialect/OracleDialect.h"

#include <cstddef>
#include <cstdint>

namespace {

// T(A text, N number, D other) and EMPRESA(CODIGO_EMPRESA number, RAZAO_SOCIAL text).
db::ColumnType smallSchema(const QString& table, const QString& column)
{
    const QString name = table.section(u'.', -1).toUpper();
    const QString field = column.toUpper();
    if (name == QLatin1String("T")) {
        if (field.isEmpty() || field == QLatin1String("D"))
            return db::ColumnType::Other;
        if (field == QLatin1String("A"))
            return db::ColumnType::Text;
        if (field == QLatin1String("N"))
            return db::ColumnType::Number;
    }
    if (name == QLatin1String("EMPRESA")) {
        if (field.isEmpty())
            return db::ColumnType::Other;
        if (field == QLatin1String("CODIGO_EMPRESA"))
            return db::ColumnType::Number;
        if (field == QLatin1String("RAZAO_SOCIAL"))
            return db::ColumnType::Text;
    }
    return db::ColumnType::Missing;
}

} // namespace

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
    try {
        const db::TranslatedStatement statement = db::OracleDialect::translate(text, smallSchema);
        if (db::OracleDialect::translate(text, smallSchema).sql != statement.sql)
            __builtin_trap();
    } catch (const db::DbError&) {
    }
    return 0;
}
