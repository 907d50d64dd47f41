/*
 * Walks a statement text once from left to right and records each colon followed by a name
 * character, with its position. Quoted runs and comments are jumped over whole, so a colon inside
 * them is never reported. A name used twice is reported twice.
 */
#include "db/ParamScanner.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#';
}

// Index just past the end of the quoted run that starts at `from`.
int skipQuoted(const QString& sql, int from, QChar quote)
{
    // An unclosed quote runs to the end of the text, and sql.size() is returned.
    int i = from + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2; // doubled quote inside the literal
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

} // namespace

QVector<ParamScanner::Occurrence> ParamScanner::scan(const QString& sql)
{
    QVector<Occurrence> found;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == '\'' || c == '"') {
            i = skipQuoted(sql, i, c);
        } else if (c == '-' && next == '-') {
            const int end = sql.indexOf('\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == '/' && next == '*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == ':' && isNameChar(next) && (i == 0 || sql.at(i - 1) != ':')) {
            // In "A = :ID" the colon is at 4, end stops at 7 and mid(5, 2) gives "ID".
            int end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            found.push_back({sql.mid(i + 1, end - i - 1), i});
            i = end;
        } else {
            ++i;
        }
    }
    return found;
}

} // namespace db
