/*
 * Keeps the SQL lines, the statement built from them and the parameter values in step. Each change
 * of the text ends in statementChanged(), which closes the dataset, swaps the statement and drops
 * the values of parameters that are gone. A value is accepted only for a parameter the current
 * text names, so the text has to be set before the values. open() loads the rows of a select into
 * the dataset, while execute() leaves the dataset alone.
 */
#include "db/Query.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace db {

// Starts with a statement of an empty text, so that statement_ can be dereferenced before any SQL
// is set.
Query::Query(Connection* connection) : connection_(connection), statement_(std::make_shared<Statement>(QString()))
{
}

Query::~Query() = default;

void Query::setConnection(Connection* connection)
{
    close();
    connection_ = connection;
}

void Query::setSql(const QStringList& lines)
{
    lines_ = lines;
    textChanged();
}

void Query::setSqlText(const QString& text)
{
    QString normalized = text;
    // The pair goes first: replacing single carriage returns before it would turn "a\r\nb" into
    // three lines instead of two.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    setSql(normalized.split('\n'));
}

void Query::setStatement(std::shared_ptr<Statement> statement)
{
    // Sets lines_ directly, because setSql() would build a new Statement and lose the shared one.
    // The text is read before the pointer is moved away.
    lines_ = statement->text().split('\n');
    statementChanged(std::move(statement));
}

void Query::clearSql()
{
    setSql({});
}

void Query::addLine(const QString& line)
{
    lines_.append(line);
    textChanged();
}

void Query::insertLine(int index, const QString& line)
{
    // An index equal to the size is allowed here and appends; deleteLine() refuses it.
    if (index < 0 || index > lines_.size())
        throw DbError(QStringLiteral("List index out of bounds (%1)").arg(index));
    lines_.insert(index, line);
    textChanged();
}

void Query::deleteLine(int index)
{
    if (index < 0 || index >= lines_.size())
        throw DbError(QStringLiteral("List index out of bounds (%1)").arg(index));
    lines_.removeAt(index);
    textChanged();
}

bool Query::hasParam(const QString& name) const
{
    return statement_->parameterNames().contains(name.toUpper());
}

QString Query::checkedParamName(const QString& name) const
{
    const QString upper = name.toUpper();
    if (!statement_->parameterNames().contains(upper))
        throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
    return upper;
}

void Query::setParamFloat(const QString& name, double value)
{
    params_.insert(checkedParamName(name), value);
}

void Query::setParamDate(const QString& name, const QDate& value)
{
    params_.insert(checkedParamName(name), value);
}

void Query::setParamDateTime(const QString& name, const QDateTime& value)
{
    params_.insert(checkedParamName(name), value);
}

void Query::setParamString(const QString& name, const QString& value)
{
    params_.insert(checkedParamName(name), value);
}

void Query::setParamNull(const QString& name)
{
    // The key is stored with an invalid QVariant, which paramValue() also returns for a parameter
    // never set.
    params_.insert(checkedParamName(name), QVariant());
}

QVariant Query::paramValue(const QString& name) const
{
    return params_.value(checkedParamName(name));
}

namespace {

// Both engines end a statement text at a zero character, which leaves the
// rest as a syntax error nobody could read; it comes from a pasted value.
Statement& withoutNul(Statement& statement)
{
    if (statement.text().contains(QChar(0)))
        throw DbError(QStringLiteral("ORA-00911: caractere inválido: o comando traz um caractere nulo (código 0), "
                                     "talvez de um texto colado no campo de pesquisa; apague-o e tente de novo"));
    return statement;
}

} // namespace

void Query::open()
{
    // Closing comes first, so a select that throws does not leave the rows of the previous one on
    // show.
    close();
    ResultSet result = requireConnection().backend().select(withoutNul(*statement_), params_);
    load(result.columnNames, std::move(result.rows));
}

void Query::execute()
{
    requireConnection().backend().execute(withoutNul(*statement_), params_);
}

Connection& Query::requireConnection() const
{
    if (!connection_)
        throw DbError(QStringLiteral("Query has no connection"));
    return *connection_;
}

void Query::textChanged()
{
    statementChanged(std::make_shared<Statement>(lines_.join('\n')));
}

void Query::statementChanged(std::shared_ptr<Statement> statement)
{
    // A new text keeps the values of the parameters it still names.
    close();
    statement_ = std::move(statement);
    const QStringList& names = statement_->parameterNames();
    // erase() returns the next entry, so the iterator is advanced by hand only when the entry
    // stays.
    for (auto it = params_.begin(); it != params_.end();) {
        if (names.contains(it.key()))
            ++it;
        else
            it = params_.erase(it);
    }
}

} // namespace db
