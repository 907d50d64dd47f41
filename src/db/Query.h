#pragma once

#include "db/Dataset.h"
#include "db/SqlBackend.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <memory>

namespace db {

class Connection;

// A statement on a connection. Its SQL is a list of lines (joined with "\n"
// when it runs); named parameters ":name" are found by name without regard to
// case and set as float, date or string. As a dataset it holds every row of
// the last open.
class Query : public Dataset {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query() override;

    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }

    // SQL lines
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text); // split at line breaks
    void clearSql();
    void addLine(const QString& line);
    void insertLine(int index, const QString& line);
    void deleteLine(int index);
    int lineCount() const { return lines_.size(); }
    QString line(int index) const { return lines_.at(index); }
    const QStringList& lines() const { return lines_; }
    QString text() const { return statement_->text(); }
    // Runs `statement`, made once elsewhere (Connection::statements), instead
    // of a text of its own; changing a line makes the query a text of its own again.
    void setStatement(std::shared_ptr<Statement> statement);
    const Statement& statement() const { return *statement_; }

    // Parameters found in the current text (upper-case, first appearance order).
    QStringList paramNames() const { return statement_->parameterNames(); }
    bool hasParam(const QString& name) const;
    // Unknown names throw DbError naming the parameter.
    void setParamFloat(const QString& name, double value);
    void setParamDate(const QString& name, const QDate& value);
    void setParamDateTime(const QString& name, const QDateTime& value);
    void setParamString(const QString& name, const QString& value);
    void setParamNull(const QString& name);
    QVariant paramValue(const QString& name) const;
    const ParamValues& params() const { return params_; }

    void open() override; // runs the select; closes first when active
    void execute();       // runs a statement or PL/SQL block

private:
    QString checkedParamName(const QString& name) const;
    Connection& requireConnection() const;
    void textChanged(); // closes and drops values of parameters no longer named
    void statementChanged(std::shared_ptr<Statement> statement);

    Connection* connection_ = nullptr;
    QStringList lines_;
    // The lines joined, made ready once per text: every run hands the engine
    // the same statement.
    std::shared_ptr<Statement> statement_;
    ParamValues params_;
};

} // namespace db
