#include "db/dialect/SqlKeyword.h"

#include <QHash>
#include <QString>
#include <array>

namespace db {

namespace {

struct Entry {
    const char* name; // the code's spelling: upper-cased when the table is read
    SqlKeyword code;
    bool reserved;
};

const Entry keywordTable[] = {
#define DB_SQL_KEYWORD_ENTRY(code, reserved) {#code, SqlKeyword::code, reserved},
    DB_SQL_KEYWORDS(DB_SQL_KEYWORD_ENTRY)
#undef DB_SQL_KEYWORD_ENTRY
};

} // namespace

SqlKeyword keywordOf(QStringView word)
{
    static const QHash<QString, SqlKeyword> byName = [] {
        QHash<QString, SqlKeyword> names;
        for (const Entry& entry : keywordTable)
            names.insert(QString::fromLatin1(entry.name).toUpper(), entry.code);
        return names;
    }();
    // Keywords are short and ASCII: anything longer or non-ASCII is a name.
    if (word.size() > 12)
        return SqlKeyword::None;
    return byName.value(word.toString().toUpper(), SqlKeyword::None);
}

bool isReservedWord(SqlKeyword keyword)
{
    static const std::array<bool, 256> reserved = [] {
        std::array<bool, 256> byCode{};
        for (const Entry& entry : keywordTable)
            byCode[static_cast<unsigned char>(entry.code)] = entry.reserved;
        return byCode;
    }();
    return reserved[static_cast<unsigned char>(keyword)];
}

} // namespace db
