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
    // The copy shares the query's rows; closing the query leaves them to it alone.
    RecordStore rows = source->records();
    const QStringList names = source->fieldNames();
    if (!wasActive)
        source->close();
    load(names, std::move(rows));
}

} // namespace db
