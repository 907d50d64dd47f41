#pragma once

#include <QString>
#include <QStringList>

namespace lookup {

// The WHERE line of a lookup search: column expression by case option, then
// the comparison for the match mode with the search text as a string literal.
class SearchCondition {
public:
    enum class CaseOption { Maiusculas, Minusculas, Identico };

    // The match modes of the search panel, in list order.
    static const QStringList& operators();

    // "LIKE '%x%' " and the like; the value trimmed, its quotes doubled.
    static QString predicado(const QString& operador, const QString& valor);
    // "WHERE " + column expression + " " + predicado.
    static QString whereLine(const QString& column, CaseOption caseOption, const QString& operador,
                             const QString& text);

    static QString asciiUpper(QString text); // a-z only; accented letters stay
    static QString asciiLower(QString text); // A-Z only
    static QString quotedIdentifier(const QString& name);
    static QString stringLiteral(const QString& value);
    // Drops leading and trailing characters with codes up to 32.
    static QString trimControl(const QString& text);
};

} // namespace lookup
