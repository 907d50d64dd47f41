/*
 * Turns the search controls' values into one line of SQL. whereLine builds the column side, folds
 * the search text to the same case and hands it to predicado, which trims it, adds the wildcards
 * and quotes it. Column names and values pass through separate quoting helpers because SQL doubles
 * a different quote character for each. The functions share no state, so they can be called in any
 * order.
 */
#include "lookup/SearchCondition.h"

#include <QStringList>

namespace lookup {

const QStringList& SearchCondition::operators()
{
    static const QStringList list{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                  QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                                  QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return list;
}

QString SearchCondition::predicado(const QString& operador, const QString& valor)
{
    const QString value = trimControl(valor);
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + stringLiteral('%' + value + '%') + ' ';
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + stringLiteral(value + '%') + ' ';
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + stringLiteral('%' + value) + ' ';
    // The remaining modes are SQL operators already and go in as they stand. The value is a quoted
    // literal even when it is a number: "<=" with 10 gives <= '10'.
    return operador + ' ' + stringLiteral(value) + ' ';
}

QString SearchCondition::whereLine(const QString& column, CaseOption caseOption, const QString& operador,
                                   const QString& text)
{
    const QString quoted = quotedIdentifier(column);
    QString expression = quoted;
    QString value = text;
    // Column and text must be folded the same way, or the comparison would miss rows. NAME with
    // Maiusculas, Iniciado and " ab " gives WHERE Upper("NAME") LIKE 'AB%'.
    switch (caseOption) {
    case CaseOption::Maiusculas:
        expression = QStringLiteral("Upper(") + quoted + ')';
        value = asciiUpper(text);
        break;
    case CaseOption::Minusculas:
        expression = QStringLiteral("Lower(") + quoted + ')';
        value = asciiLower(text);
        break;
    case CaseOption::Identico:
        break;
    }
    return QStringLiteral("WHERE ") + expression + ' ' + predicado(operador, value);
}

QString SearchCondition::asciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

QString SearchCondition::asciiLower(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    return text;
}

QString SearchCondition::quotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + inner + '"';
}

QString SearchCondition::stringLiteral(const QString& value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return '\'' + inner + '\'';
}

QString SearchCondition::trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops test begin < end, so a text of blanks alone ends as an empty string.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace lookup
