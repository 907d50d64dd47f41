#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace forms {

// A drop-down list over the records of a data source: it shows ListField and
// its value is the KeyField of the chosen record. Choosing an entry makes
// that record the dataset's current one. Not bound to a data field.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::DataSource* source) { listSource_ = source; }
    db::DataSource* listSource() const { return listSource_; }
    void setKeyField(const QString& field) { keyField_ = field; }
    void setListField(const QString& field) { listField_ = field; }

    // Reads the list again from the data source (after it was reopened).
    void refreshList();

    // The chosen record's key; 0 when no entry is chosen.
    QVariant KeyValue() const;
    // Chooses the entry with that key; a key no entry has leaves none chosen.
    void setKeyValue(const QVariant& key);

private:
    db::Dataset* dataset() const;
    void followChoice(int index);

    db::DataSource* listSource_ = nullptr;
    QString keyField_;
    QString listField_;
};

} // namespace forms
