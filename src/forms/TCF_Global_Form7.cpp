/*
 * Builds the common window frame and routes typed keys through one hook. The constructor installs
 * a filter on the whole application; eventFilter narrows it to key presses for this window's
 * focused control, turns them into a character and calls FormKeyPress, which may consume it by
 * setting it to null. The first show fixes the size and centres the window. Two helpers set the
 * provider flags of dataset fields.
 */
#include "forms/TCF_Global_Form7.h"

#include "db/Dataset.h"
#include "forms/SuiteStyle.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace forms {

namespace {

QFrame* whitePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    // Without this the panel would not paint its own background and the white set below would not
    // show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    resize(615, 335);
    setFont(SuiteStyle::windowFont());
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(windowPalette);

    Panel_ToolBar = whitePanel(this, "Panel_ToolBar");
    // The height is the sum of the three stacked parts: 5 for the top strip, 30 for ToolBar1 and 2
    // for the rule.
    Panel_ToolBar->setFixedHeight(37);
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = whitePanel(Panel_ToolBar, "ToolBar1");
    ToolBar1->setFixedHeight(30);
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, 26);
    Panel_Separator_1 = whitePanel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->setGeometry(4, 4, 1, 26);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(2);

    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1);
    strip->addWidget(Bevel_Panel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addStretch();

    // Key preview: the window sees the keys of all its controls first.
    qApp->installEventFilter(this);
}

void TCF_Global_Form7::SetFlagField(db::Dataset& DataSet, const QStringList& Field, db::ProviderFlags Flags)
{
    for (const QString& name : Field) {
        db::Field& field = DataSet.fieldByName(name);
        field.providerFlags = Flags;
        field.required = false;
    }
}

void TCF_Global_Form7::SetFlagKey(db::Dataset& DataSet, const QStringList& Keys)
{
    // Without this return every field would lose inWhere, and none would be left to locate a row.
    if (Keys.isEmpty())
        return;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        db::Field& field = DataSet.field(i);
        // Names must match in case too; a key name that matches no field is passed over without an
        // error.
        if (Keys.contains(field.fieldName(), Qt::CaseSensitive))
            field.providerFlags = db::ProviderFlags{true, true, true};
        else
            field.providerFlags.inWhere = false;
    }
}

void TCF_Global_Form7::FormKeyPress(QObject* Sender, QChar& Key)
{
    if (Key != QChar(13))
        return;
    if (auto* grid = qobject_cast<QTableView*>(Sender)) {
        const QModelIndex current = grid->currentIndex();
        if (grid->model() && current.isValid()) {
            // Enter walks along the row and wraps within it: with four columns, column 2 goes to 3
            // and column 3 back to 0.
            const int column = current.column() < grid->model()->columnCount() - 1 ? current.column() + 1 : 0;
            grid->setCurrentIndex(grid->model()->index(current.row(), column));
        }
        return; // the grid gets the Enter as well
    }
    Key = QChar();
    // Like Tab, a focus moved by a key shows its focus frame; Qt marks only Tab moves.
    setAttribute(Qt::WA_KeyboardFocusChange);
    focusNextChild();
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application. Testing for the focused widget also
    // keeps a key that travels up to parent widgets from being handled twice.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return QDialog::eventFilter(watched, event);

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (keyEvent->text().size() == 1)
        key = keyEvent->text().at(0);
    // Null also means "consumed" below, so a key without text, such as an arrow, must leave here
    // or it would be swallowed.
    if (key.isNull())
        return QDialog::eventFilter(watched, event);
    FormKeyPress(watched, key);
    return key.isNull();
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the suite's windows; only their own commands do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    if (!placed_) {
        placed_ = true;
        // Fixed at the first show rather than in the constructor, so a size set by a derived
        // window's constructor is the one kept.
        setFixedSize(size());
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

} // namespace forms
