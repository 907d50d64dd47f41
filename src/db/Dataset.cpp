/*
 * Walks a result set held in memory and edits one record at a time. A subclass hands its rows to
 * load, which puts the cursor on the first one; first, next and gotoBookmark then move it. edit
 * copies the current record into a buffer, valueAt and setValueAt work on that copy, and post
 * writes the changed fields back to the rows. Moving the cursor posts a pending edit, while close
 * drops it.
 */
#include "db/Dataset.h"

#include "db/DbError.h"

namespace db {

Dataset::~Dataset() = default;

void Dataset::close()
{
    // Fields survive a close so that references taken by callers stay valid
    // across a reopen of the same statement.
    rows_.clear();
    editBuffer_.clear();
    editedFields_.clear();
    current_ = -1;
    active_ = false;
    editing_ = false;
    pastEnd_ = false;
}

void Dataset::load(const QStringList& names, RecordStore rows)
{
    // close is virtual, so a subclass's override runs here too, before the new rows go in.
    close();
    bool sameColumns = names.size() == names_.size();
    for (int i = 0; sameColumns && i < names.size(); ++i)
        sameColumns = names.at(i).compare(names_.at(i), Qt::CaseInsensitive) == 0;
    // The same names in the same order keep the Field objects, so references to them survive a
    // rerun; any other list destroys them. A difference in letter case alone counts as the same,
    // and names_ then keeps its old spelling.
    if (!sameColumns) {
        names_ = names;
        fields_.clear();
        for (int i = 0; i < names.size(); ++i)
            fields_.push_back(std::make_unique<Field>(*this, i, names.at(i)));
    }
    rows_ = std::move(rows);
    current_ = rows_.isEmpty() ? -1 : 0;
    active_ = true;
}

void Dataset::first()
{
    postPendingEdit();
    current_ = rows_.isEmpty() ? -1 : 0;
    pastEnd_ = false;
}

void Dataset::next()
{
    postPendingEdit();
    // The cursor stays on the last record and only the flag is raised: with 3 rows, the third call
    // leaves current_ at 2 and makes eof true.
    if (current_ + 1 < rows_.size())
        ++current_;
    else
        pastEnd_ = true;
}

bool Dataset::eof() const
{
    return !active_ || rows_.isEmpty() || pastEnd_;
}

void Dataset::gotoBookmark(Bookmark mark)
{
    // Checked before the pending edit is posted, so a bad mark leaves both the edit and the cursor
    // as they were.
    if (mark < 0 || mark >= rows_.size())
        throw DbError(QStringLiteral("Record not found"));
    postPendingEdit();
    current_ = mark;
    pastEnd_ = false;
}

Field* Dataset::findField(const QString& name)
{
    for (const auto& field : fields_) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name)
{
    if (Field* found = findField(name))
        return *found;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name));
}

Field& Dataset::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *fields_[size_t(index)];
}

QString Dataset::fieldName(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return names_.at(index);
}

QStringList Dataset::fieldNames() const
{
    return names_;
}

void Dataset::edit()
{
    if (!active_)
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (current_ < 0)
        throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // A second edit must not copy the stored row again, which would lose the changes already in
    // the buffer.
    if (editing_)
        return;
    editBuffer_ = rows_.record(current_);
    editedFields_.fill(false, names_.size());
    editing_ = true;
}

void Dataset::post()
{
    if (!editing_)
        return;
    // Only what changed is written back: the rest is the stored row already.
    for (int index = 0; index < editedFields_.size(); ++index) {
        if (editedFields_.at(index))
            rows_.setValue(current_, index, editBuffer_.value(index));
    }
    editBuffer_.clear();
    editedFields_.clear();
    editing_ = false;
}

void Dataset::cancel()
{
    editBuffer_.clear();
    editedFields_.clear();
    editing_ = false;
}

void Dataset::postPendingEdit()
{
    // Moving off a record being edited keeps its changes, as a post would.
    if (editing_)
        post();
}

QVariant Dataset::valueAt(int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= names_.size())
        throw DbError(QStringLiteral("List index out of bounds (%1)").arg(fieldIndex));
    if (!active_ || current_ < 0)
        return {};
    // During an edit the caller reads back its own unposted changes, while records() still gives
    // the stored values.
    return editing_ ? editBuffer_.value(fieldIndex) : rows_.value(current_, fieldIndex);
}

void Dataset::setValueAt(int fieldIndex, const QVariant& value)
{
    if (fieldIndex < 0 || fieldIndex >= names_.size())
        throw DbError(QStringLiteral("List index out of bounds (%1)").arg(fieldIndex));
    if (!editing_)
        throw DbError(QStringLiteral("Dataset not in edit or insert mode"));
    // A record shorter than the column list is grown first, because the index operator needs an
    // existing element.
    if (editBuffer_.size() <= fieldIndex)
        editBuffer_.resize(names_.size());
    editBuffer_[fieldIndex] = value;
    editedFields_[fieldIndex] = true;
}

} // namespace db
