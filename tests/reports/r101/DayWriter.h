#pragma once

#include <QString>

struct sqlite3;

namespace r101test {

// Another program of the plant writing to the day's database while a report
// reads it: each write one anomaly more, committed at once or refused at
// once when the database is locked (no busy wait).
class DayWriter {
public:
    explicit DayWriter(const QString& path);
    ~DayWriter();
    DayWriter(const DayWriter&) = delete;
    DayWriter& operator=(const DayWriter&) = delete;

    void exec(const char* sql);
    // One more row of HISTORICO_ANOMALIA; true when it was committed.
    bool addAnomaly(int recordId, const char* side, const char* point, int before, int after);

private:
    sqlite3* handle_ = nullptr;
    int next_ = 900000;
};

} // namespace r101test
