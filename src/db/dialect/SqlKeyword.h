#pragma once

#include <QStringView>

// The keyword list is laid out by hand, in aligned columns.
// clang-format off

namespace db {

// The words the dialect reads as keywords, each once: X(code, reserved).
// A reserved word never stands as an operand (SELECT, AND, JOIN ...); ROWNUM,
// USER, SYSDATE and NULL are values and are not reserved. The enum and the
// name table are both made from this list, so they cannot drift apart.
#define DB_SQL_KEYWORDS(X)                                                                                          \
    X(All, true)        X(And, true)        X(Any, true)         X(As, true)         X(Asc, true)                 \
    X(Begin, true)      X(Between, true)    X(By, true)          X(Call, true)       X(Case, true)                \
    X(Connect, true)    X(Cross, true)      X(Currval, false)    X(Declare, true)    X(Delete, true)              \
    X(Desc, true)       X(Distinct, true)   X(Else, true)        X(End, true)        X(Escape, true)              \
    X(Except, true)     X(Exec, true)       X(Exists, true)      X(Fetch, true)      X(For, true)                 \
    X(From, true)       X(Full, true)       X(Group, true)       X(Groups, true)     X(Having, true)              \
    X(In, true)         X(Inner, true)      X(Insert, true)      X(Intersect, true)  X(Into, true)                \
    X(Is, true)         X(Join, true)       X(Left, true)        X(Like, true)       X(Limit, true)               \
    X(Merge, true)      X(Minus, true)      X(Natural, true)     X(Nextval, false)   X(Not, true)                 \
    X(Null, false)      X(Nulls, true)      X(Offset, true)      X(On, true)         X(Or, true)                  \
    X(Order, true)      X(Outer, true)      X(Over, true)        X(Partition, true)  X(Prior, true)               \
    X(Range, true)      X(Right, true)      X(Role, false)       X(Rownum, false)    X(Rows, true)                \
    X(Select, true)     X(Set, true)        X(Some, true)        X(Start, false)     X(Sysdate, false)            \
    X(Systimestamp, false) X(Then, true)    X(Union, true)       X(Unique, true)     X(Update, true)              \
    X(User, false)      X(Using, true)      X(Values, true)      X(When, true)       X(Where, true)               \
    X(With, true)

enum class SqlKeyword : unsigned char {
    None,
#define DB_SQL_KEYWORD_CODE(code, reserved) code,
    DB_SQL_KEYWORDS(DB_SQL_KEYWORD_CODE)
#undef DB_SQL_KEYWORD_CODE
};

// The code of `word` (any case), or None.
SqlKeyword keywordOf(QStringView word);
// Whether `keyword` is reserved (see the list above).
bool isReservedWord(SqlKeyword keyword);

} // namespace db
