#include "db/dialect/SqlKeyword.h"

#include <QHash>
#include <QString>
#include <array>

// The keyword table is laid out by hand, in aligned columns.
// clang-format off

namespace db {

namespace {

struct Entry {
    const char* name;
    SqlKeyword code;
    bool reserved;
};

using K = SqlKeyword;

const Entry keywordTable[] = {
    {"ALL", K::All, true},         {"AND", K::And, true},          {"ANY", K::Any, true},
    {"AS", K::As, true},           {"ASC", K::Asc, true},          {"BEGIN", K::Begin, true},
    {"BETWEEN", K::Between, true}, {"BY", K::By, true},            {"CALL", K::Call, true},
    {"CASE", K::Case, true},       {"CONNECT", K::Connect, true},  {"CROSS", K::Cross, true},
    {"CURRVAL", K::Currval, false}, {"DECLARE", K::Declare, true}, {"DELETE", K::Delete, true},
    {"DESC", K::Desc, true},       {"DISTINCT", K::Distinct, true}, {"ELSE", K::Else, true},
    {"END", K::End, true},         {"ESCAPE", K::Escape, true},    {"EXCEPT", K::Except, true},
    {"EXEC", K::Exec, true},       {"EXISTS", K::Exists, true},    {"FETCH", K::Fetch, true},
    {"FOR", K::For, true},         {"FROM", K::From, true},        {"FULL", K::Full, true},
    {"GROUP", K::Group, true},     {"GROUPS", K::Groups, true},    {"HAVING", K::Having, true},
    {"IN", K::In, true},           {"INNER", K::Inner, true},      {"INSERT", K::Insert, true},
    {"INTERSECT", K::Intersect, true}, {"INTO", K::Into, true},    {"IS", K::Is, true},
    {"JOIN", K::Join, true},       {"LEFT", K::Left, true},        {"LIKE", K::Like, true},
    {"LIMIT", K::Limit, true},     {"MERGE", K::Merge, true},      {"MINUS", K::Minus, true},
    {"NATURAL", K::Natural, true}, {"NEXTVAL", K::Nextval, false}, {"NOT", K::Not, true},
    {"NULL", K::Null, false},      {"NULLS", K::Nulls, true},      {"OFFSET", K::Offset, true},
    {"ON", K::On, true},           {"OR", K::Or, true},            {"ORDER", K::Order, true},
    {"OUTER", K::Outer, true},     {"OVER", K::Over, true},        {"PARTITION", K::Partition, true},
    {"PRIOR", K::Prior, true},     {"RANGE", K::Range, true},      {"RIGHT", K::Right, true},
    {"ROLE", K::Role, false},      {"ROWNUM", K::Rownum, false},   {"ROWS", K::Rows, true},
    {"SELECT", K::Select, true},   {"SET", K::Set, true},          {"SOME", K::Some, true},
    {"START", K::Start, false},    {"SYSDATE", K::Sysdate, false}, {"SYSTIMESTAMP", K::Systimestamp, false},
    {"THEN", K::Then, true},       {"UNION", K::Union, true},      {"UNIQUE", K::Unique, true},
    {"UPDATE", K::Update, true},   {"USER", K::User, false},       {"USING", K::Using, true},
    {"VALUES", K::Values, true},   {"WHEN", K::When, true},        {"WHERE", K::Where, true},
    {"WITH", K::With, true},
};

} // namespace

SqlKeyword keywordOf(QStringView word)
{
    static const QHash<QString, SqlKeyword> byName = [] {
        QHash<QString, SqlKeyword> names;
        for (const Entry& entry : keywordTable)
            names.insert(QString::fromLatin1(entry.name), entry.code);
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
