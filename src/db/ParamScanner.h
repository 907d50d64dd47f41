#pragma once

#include <QString>
#include <QVector>

namespace db {

// Finds the ":name" parameters of a statement text, skipping string
// literals, quoted identifiers, comments and PL/SQL's ":=".
class ParamScanner {
public:
    struct Occurrence {
        QString name; // as written, without the colon
        int position; // index of the colon
    };

    static QVector<Occurrence> scan(const QString& sql);
};

} // namespace db
