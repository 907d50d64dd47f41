#pragma once

#include "db/Field.h"
#include "db/RecordStore.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace db {

using Bookmark = int; // position of a record; stays valid until the dataset closes

// A result set held in memory, walked with a current record. Queries and
// client datasets both derive from it; every row is fetched when it opens and
// kept in a RecordStore.
class Dataset {
public:
    virtual ~Dataset();

    virtual void open() = 0;
    virtual void close();
    bool active() const { return active_; }

    void first();
    void next();
    bool eof() const;
    bool isEmpty() const { return rows_.isEmpty(); }
    int recordCount() const { return rows_.size(); }
    int recNo() const { return current_; } // 0-based; -1 when empty

    Bookmark bookmark() const { return current_; }
    void gotoBookmark(Bookmark mark);
    void freeBookmark(Bookmark) {}

    // Field by name, letter case ignored; a missing name throws DbError
    // naming the field ("Field 'COLUNA20' not found").
    Field& fieldByName(const QString& name);
    Field* findField(const QString& name); // nullptr when missing
    Field& field(int index);
    int fieldCount() const { return int(fields_.size()); }
    QString fieldName(int index) const;
    QStringList fieldNames() const;

    // In-memory edit of the current record; post keeps it, cancel drops it.
    void edit();
    void post();
    void cancel();
    bool editing() const { return editing_; }

    // Raw access used by Field, grids and report pipelines; the stored rows
    // leave out an edit not yet posted.
    QVariant valueAt(int fieldIndex) const;
    void setValueAt(int fieldIndex, const QVariant& value);
    Record recordAt(int row) const { return rows_.record(row); }
    const RecordStore& records() const { return rows_; }

protected:
    // Called by subclasses when they open: takes the column names and all rows.
    void load(const QStringList& names, RecordStore rows);

private:
    void postPendingEdit();

    QStringList names_;
    std::vector<std::unique_ptr<Field>> fields_;
    RecordStore rows_;
    Record editBuffer_;
    QVector<bool> editedFields_; // the fields setValueAt changed, which post writes
    int current_ = -1;
    bool active_ = false;
    bool editing_ = false;
    bool pastEnd_ = false;
};

} // namespace db
