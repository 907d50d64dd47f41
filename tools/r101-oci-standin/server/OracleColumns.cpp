/*
 * Describes result columns in Oracle's terms: type, length, precision, scale and nullability. A
 * column is looked up by name in a fixed table, and only when the name is absent is its type
 * inferred from the first value's Qt type. The resulting OracleColumn then yields its SQLT code,
 * its size in bytes and its SQL type name. The table is built once from the small helper functions
 * and is read-only afterwards.
 */
#include "OracleColumns.h"

#include <QHash>
#include <QRegularExpression>

namespace standin {

namespace {

// SQLT_* codes of OCI's reference (the values oci.h gives them).
enum Sqlt { Chr = 1, Num = 2, Dat = 12, Afc = 96, Blob = 113 };

// The defaults are how Oracle describes a NUMBER declared without precision: precision 0 and scale
// -127. typeName() relies on that zero.
OracleColumn number(int precision = 0, int scale = -127, bool nullable = true)
{
    OracleColumn c;
    c.type = OracleColumn::Type::Number;
    c.precision = precision;
    c.scale = scale;
    c.nullable = nullable;
    return c;
}

OracleColumn text(OracleColumn::Type type, int length, bool nullable = true)
{
    OracleColumn c;
    c.type = type;
    c.length = length;
    c.nullable = nullable;
    return c;
}

OracleColumn varchar2(int length, bool nullable = true)
{
    return text(OracleColumn::Type::Varchar2, length, nullable);
}

OracleColumn date(bool nullable = true)
{
    OracleColumn c;
    c.type = OracleColumn::Type::Date;
    c.nullable = nullable;
    return c;
}

OracleColumn blob()
{
    // Nullability isn't set here, so it keeps the default of OracleColumn.
    OracleColumn c;
    c.type = OracleColumn::Type::Blob;
    return c;
}

const QHash<QString, OracleColumn>& catalogue()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Keys must be in upper case, or declaredColumn() can't find them. The name alone is
    // the key, so columns of the same name in different tables share one description.
    static const QHash<QString, OracleColumn> columns = {
        // Tables' columns, as the plant's schemas declare them.
        {"ID_LINHA_PRODUCAO", number(10, 0, false)},
        {"CODIGO_EMPRESA", number(4, 0, false)},
        {"DESCRICAO", varchar2(100)},
        {"SIF", varchar2(200)},
        {"LOTE", varchar2(40)},
        {"DESTINO", varchar2(10)},
        {"DATA", date()},
        {"DATA_ABATE", date()},
        {"DATA_COMPRA", date()},
        {"DATA_HORA", date()},
        {"ID_LOTE_ABATE", number(10, 0, false)},
        {"ID_REGISTRO_ABATE", number(10, 0, false)},
        {"SEQUENCIA_ABATE", number(6, 0)},
        {"DATA_EMISSAO_RELATORIO", number(1, 0)},
        {"SIGLA", varchar2(10)},
        {"TIPO_GRUPO", text(OracleColumn::Type::Char, 1)},
        {"BANDA", varchar2(1)},
        {"PONTO_CONTROLE", varchar2(10)},
        {"HABILITACAO_ANTERIOR", varchar2(10)},
        {"HABILITACAO_ATUAL", varchar2(10)},
        {"MOTIVO", number(4, 0)},
        {"LOGOTIPO", blob()},
        {"RAZAO_SOCIAL", varchar2(200)},
        {"NOME_FANTASIA", varchar2(200)},
        {"CNPJ", varchar2(20)},
        {"CIDADE", varchar2(100)},
        {"UF", varchar2(2)},
        // Names the module's selects give to what they compute.
        {"CAMPO_ORDEM", number()},
        {"P_DATA_ABATE", date()},
        {"LINHA_PRODUCAO", varchar2(200)},
        {"USUARIO", varchar2(30)},
        {"TOTAL_RECEBIDO", number()},
        {"CABECALHO", varchar2(20)},
        {"CONDENACAO", number()},
        {"NAO_APREENDIDAS", number()},
        {"QTDE_PROCEDENCIA", number()},
        {"QTDE_MOTIVO", number()},
        {"QTDE", number()},
        {"PRIORIDADE", number()},
        {"DESCRICAO_MOTIVO", varchar2(100)},
    };
    return columns;
}

} // namespace

int OracleColumn::sqltType() const
{
    switch (type) {
    case Type::Number:
        return Num;
    case Type::Varchar2:
        return Chr;
    case Type::Char:
        return Afc;
    case Type::Date:
        return Dat;
    case Type::Blob:
        return Blob;
    }
    // Reached only if type holds a value that no case names; it is then reported as a NUMBER.
    return Num;
}

int OracleColumn::dataSize() const
{
    switch (type) {
    case Type::Number:
        // The same size as OCI_NUMBER_SIZE in oci.h.
        return 22;
    case Type::Varchar2:
    case Type::Char:
        return length;
    case Type::Date:
        // Oracle's DATE takes one byte each for century, year of century, month, day, hour, minute
        // and second.
        return 7;
    case Type::Blob:
        return 4000;
    }
    return 0;
}

QString OracleColumn::typeName() const
{
    switch (type) {
    case Type::Number:
        if (precision == 0)
            return QStringLiteral("NUMBER");
        // A zero scale is left out: number(10, 0) gives NUMBER(10), while precision 8 with scale 2
        // gives NUMBER(8,2).
        return scale > 0 ? QStringLiteral("NUMBER(%1,%2)").arg(precision).arg(scale)
                         : QStringLiteral("NUMBER(%1)").arg(precision);
    case Type::Varchar2:
        return QStringLiteral("VARCHAR2(%1)").arg(length);
    case Type::Char:
        return QStringLiteral("CHAR(%1)").arg(length);
    case Type::Date:
        return QStringLiteral("DATE");
    case Type::Blob:
        return QStringLiteral("BLOB");
    }
    return {};
}

std::optional<OracleColumn> declaredColumn(const QString& name)
{
    // Upper-casing makes the lookup ignore case, so "lote" finds LOTE.
    const auto found = catalogue().constFind(name.toUpper());
    if (found == catalogue().cend())
        return std::nullopt;
    return *found;
}

// The declared type wins over the value: QTDE stays a NUMBER even if the first value is a string.
OracleColumn describeColumn(const QString& name, const QVariant& firstValue)
{
    if (const std::optional<OracleColumn> declared = declaredColumn(name))
        return *declared;
    switch (firstValue.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return date();
    case QMetaType::QString:
        // The value's own length says nothing about later rows, so the column gets VARCHAR2's
        // standard maximum.
        return varchar2(4000);
    case QMetaType::QByteArray:
        return blob();
    default:
        // Covers integers and doubles, but also an invalid QVariant, which carries no type to go
        // by.
        return number();
    }
}

} // namespace standin
