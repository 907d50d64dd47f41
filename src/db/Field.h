#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace db {

class Dataset;

// Provider flags of a field (which statements a provider would use it in).
struct ProviderFlags {
    bool inUpdate = true;
    bool inWhere = true;
    bool inKey = false;
};

// One column of an open dataset, read and written on the dataset's current
// record. Values follow the connection's typing rule: numbers arrive as
// double or as 16/32/64-bit integers, Oracle dates as QDateTime, text as QString,
// blobs as QByteArray; NULL is an invalid QVariant of the column's type.
class Field {
public:
    Field(Dataset& dataset, int index, QString name);

    QString fieldName() const { return name_; }
    int index() const { return index_; }

    bool isNull() const;
    QVariant value() const;       // asVariant
    QString asString() const;     // NULL -> ""
    double asFloat() const;       // NULL -> 0; text that is not a number -> DbError
    qint32 asInteger() const;     // NULL -> 0
    QDateTime asDateTime() const; // NULL -> invalid QDateTime
    QImage loadImage() const;     // blob as bitmap; NULL or unreadable -> DbError

    // Writes go to the dataset's record buffer; the dataset must be in edit.
    void setAsFloat(double value);
    void setAsInteger(qint32 value);
    void setValue(const QVariant& value);

    ProviderFlags providerFlags;
    bool required = false;

private:
    Dataset& dataset_;
    int index_;
    QString name_;
};

} // namespace db
