#pragma once

#include <QStringView>

// The keyword list is laid out by hand, several to a line.
// clang-format off

namespace db {

// The words the dialect reads as keywords. A token's code comes from the one
// table in SqlKeyword.cpp; everything else is a plain name.
enum class SqlKeyword : unsigned char {
    None,
    All, And, Any, As, Asc, Begin, Between, By, Call, Case, Connect, Cross, Currval, Declare, Delete, Desc,
    Distinct, Else, End, Escape, Except, Exec, Exists, Fetch, For, From, Full, Group, Groups, Having, In,
    Inner, Insert, Intersect, Into, Is, Join, Left, Like, Limit, Merge, Minus, Natural, Nextval, Not, Null,
    Nulls, Offset, On, Or, Order, Outer, Over, Partition, Prior, Range, Right, Role, Rownum, Rows, Select,
    Set, Some, Start, Sysdate, Systimestamp, Then, Union, Unique, Update, User, Using, Values, When, Where,
    With,
};

// The code of `word` (any case), or None.
SqlKeyword keywordOf(QStringView word);
// A keyword that never stands as an operand (SELECT, AND, JOIN ...); ROWNUM,
// USER, SYSDATE and NULL are values and are not reserved.
bool isReservedWord(SqlKeyword keyword);

} // namespace db
