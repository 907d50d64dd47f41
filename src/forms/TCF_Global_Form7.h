#pragma once

#include "db/Field.h"

#include <QDialog>
#include <QStringList>

class QFrame;
class QKeyEvent;

namespace db {
class Dataset;
}

namespace forms {

// Base of the suite's application windows: the white toolbar strip with its
// rule across the top, a fixed border, centred on the screen, and the Enter
// key moving the focus like Tab. Derived windows place their buttons in
// ToolBar1 and their controls below Panel_ToolBar, at absolute positions.
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QFrame* ToolBar1;
    QWidget* Template_Separator1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;

    // Each named field gets exactly `Flags` and loses Required; a missing name
    // throws the dataset's error, after the names before it were changed.
    void SetFlagField(db::Dataset& DataSet, const QStringList& Field, db::ProviderFlags Flags);
    // The named fields become the key (all three flags); every other field
    // stops locating the row. An empty list changes nothing.
    void SetFlagKey(db::Dataset& DataSet, const QStringList& Keys);

protected:
    // Sees every typed character of the window before the focused control;
    // setting Key to a null QChar consumes it.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace forms
