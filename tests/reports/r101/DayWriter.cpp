/*
 * Keeps its own SQLite connection to a database, so a test can change data while a report reads it
 * through another. Opening and plain statements have to succeed or the test fails, whereas an
 * added anomaly may also be refused by a lock, which the caller learns from the result.
 */
#include "DayWriter.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace r101test {

DayWriter::DayWriter(const QString& path)
{
    // Without the create flag a missing file is an error here instead of becoming a new, empty
    // database.
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
}

DayWriter::~DayWriter()
{
    sqlite3_close(handle_);
}

void DayWriter::exec(const char* sql)
{
    EXPECT_EQ(sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(handle_);
}

bool DayWriter::addAnomaly(int recordId, const char* side, const char* point, int before, int after)
{
    // The id advances even when the insert is refused, so ids may have gaps but do not repeat
    // within one writer.
    const QByteArray sql = QStringLiteral("INSERT INTO HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                                          "BANDA, PONTO_CONTROLE, ID_HABILITACAO_ANTERIOR, ID_HABILITACAO_ATUAL) "
                                          "VALUES (%1, %2, '%3', '%4', %5, %6)")
                               .arg(next_++)
                               .arg(recordId)
                               .arg(QLatin1String(side), QLatin1String(point))
                               .arg(before)
                               .arg(after)
                               .toUtf8();
    const int status = sqlite3_exec(handle_, sql.constData(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(status == SQLITE_OK || status == SQLITE_BUSY) << sqlite3_errmsg(handle_);
    return status == SQLITE_OK;
}

} // namespace r101test
