#include "db/ClientDataset.h"

#include "db/DbError.h"
#include "db/Query.h"

namespace db {

void ClientDataset::open()
{
    close();
    Query* source = provider_ ? provider_->dataSet() : nullptr;
    if (!source)
        throw DbError(QStringLiteral("Missing data provider or data packet"));
    // Like a provider, leave the query as it was found: one it had to open is
    // closed again once its rows are copied.
    const bool wasActive = source->active();
    source->open();
    QVector<Record> rows;
    rows.reserve(source->recordCount());
    for (int row = 0; row < source->recordCount(); ++row)
        rows.append(source->recordAt(row));
    const QStringList names = source->fieldNames();
    if (!wasActive)
        source->close();
    load(names, std::move(rows));
}

} // namespace db
