#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace standin {

// A column as an Oracle server describes it to its client (OCI_DTYPE_PARAM).
struct OracleColumn {
    enum class Type { Number, Varchar2, Char, Date, Blob };

    Type type = Type::Number;
    int precision = 0; // NUMBER: its digits, 0 when it has none
    int scale = -127;  // NUMBER: digits after the point, -127 when it has none
    int length = 0;    // VARCHAR2, CHAR: characters
    bool nullable = true;

    // The OCI data type code (SQLT_NUM, SQLT_CHR, SQLT_AFC, SQLT_DAT, SQLT_BLOB).
    int sqltType() const;
    // OCI_ATTR_DATA_SIZE: the bytes the server holds the column in.
    int dataSize() const;
    QString typeName() const; // "NUMBER(10)", "VARCHAR2(40)", "DATE"
};

// The plant's declared types of the suite's columns, by column name or by the
// name a select gives it (the suite's tables name a column alike everywhere).
// Absent for names the suite does not declare.
std::optional<OracleColumn> declaredColumn(const QString& name);

// A result column's description: the declared one, else the one its values
// show (a computed count is a NUMBER, a text a VARCHAR2(4000)).
OracleColumn describeColumn(const QString& name, const QVariant& firstValue);

} // namespace standin
