#pragma once

#include "db/SqlBackend.h"

#include <QString>

// A result as tab-separated text: a header line of column names, then one
// line per row; NULL is \N, a tab, line break or backslash inside a value is
// escaped (\t, \n, \r, \\), whole numbers carry no decimal point, dates read
// YYYY-MM-DD HH:MM:SS and binary values X'hex'.
QString resultText(const db::ResultSet& result);
