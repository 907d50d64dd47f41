#pragma once

#include "db/dialect/SqlToken.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace db {

// One statement text made ready once: its tokens, its parameters, and what
// the engine that last ran it made of it (the embedded engine's translation
// and prepared statement), so that running it again reads the text no more.
// A Query holds one for its current text.
class Statement {
public:
    // A parameter where the text names it: ":Data_Abate" as written, and
    // DATA_ABATE, the name values are kept under.
    struct ParameterMark {
        QString written;
        QString name;
    };

    // What one opened engine made of the statement. It goes with the
    // statement, or when another opening runs the statement.
    class EngineForm {
    public:
        virtual ~EngineForm() = default;
    };

    explicit Statement(QString text);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& text() const { return text_; }
    const QVector<SqlToken>& tokens() const { return tokens_; }
    // Upper case, in the order of their first appearance.
    const QStringList& parameterNames() const { return parameterNames_; }
    // Every appearance, in the order of the text: the Oracle server's binds.
    const QVector<ParameterMark>& parameterMarks() const { return marks_; }

    // The form that the opening `openingId` made, if it made the last one.
    EngineForm* formOf(quint64 openingId) const { return openingId == formOpening_ ? form_.get() : nullptr; }
    EngineForm& setForm(quint64 openingId, std::unique_ptr<EngineForm> form);

    // A number no other opening of any engine in the process has had.
    static quint64 newOpeningId();

    // Overwrites the text and every piece of it, for a statement that holds
    // a password (SET ROLE … IDENTIFIED BY); the statement is empty after.
    void wipe();

private:
    QString text_;
    QVector<SqlToken> tokens_;
    QStringList parameterNames_;
    QVector<ParameterMark> marks_;
    quint64 formOpening_ = 0;
    std::unique_ptr<EngineForm> form_;
};

} // namespace db
