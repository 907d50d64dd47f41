/*
 * Maps a named SQL parameter to a Qt meta type through one fixed table.
 */
#include "StatementParameters.h"

#include <QHash>

namespace test {

QMetaType::Type statementParameterType(const QString& name)
{
    static const QHash<QString, QMetaType::Type> types = {
        {QStringLiteral("EMPRESA"), QMetaType::Double},
        {QStringLiteral("CODIGO_EMPRESA"), QMetaType::Double},
        {QStringLiteral("ID_LINHA_PRODUCAO"), QMetaType::Double},
        {QStringLiteral("ID_LOTE_ABATE"), QMetaType::Double},
        {QStringLiteral("CONDENACAO"), QMetaType::Double},
        {QStringLiteral("NAO_APREENDIDAS"), QMetaType::Double},
        {QStringLiteral("DATA_ABATE"), QMetaType::QDate},
        {QStringLiteral("SIGLA"), QMetaType::QString},
        {QStringLiteral("TIPO_GRUPO"), QMetaType::QString},
    };
    // The keys are upper case, so the name is folded first: "sigla" finds SIGLA and gives QString,
    // while ":SIGLA" matches nothing.
    return types.value(name.toUpper(), QMetaType::UnknownType);
}

} // namespace test
