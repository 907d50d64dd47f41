/*
 * Checks the behaviour shared by the application's windows: Enter as a focus key, dataset field
 * flags, and the buttons, guard and error box of the report window. The tests drive real widgets
 * with simulated keys and clicks, so those that depend on focus first show and activate their
 * window. ReportWindow routes both report buttons into one handler, which records its sender, the
 * guard and the focus, and can then run a hook or throw. The report tests read these records to
 * see what the base class did before, during and after a run.
 */
#include "db/Dataset.h"
#include "db/DbError.h"
#include "forms/MaskedDateEdit.h"
#include "forms/TCF_Print_Form7.h"
#include "support/AnsweredBoxes.h"
#include "support/Artifacts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

using forms::TCF_Global_Form7;
using forms::TCF_Print_Form7;

namespace {

// The fields come from load(), so a test calls open() before it looks any of them up.
class ThreeFieldDataset : public db::Dataset {
public:
    void open() override { load({"A", "B", "C"}, {{1, 2, 3}}); }
};

// A snapshot of the three provider flags plus required, in the order the expectations list them:
// {true, false, false, true} is updatable, not used to locate, not a key, and required.
struct FlagState {
    bool inUpdate, inWhere, inKey, required;
};

FlagState flagsOf(db::Field& field)
{
    return {field.providerFlags.inUpdate, field.providerFlags.inWhere, field.providerFlags.inKey, field.required};
}

bool operator==(const FlagState& a, const FlagState& b)
{
    return a.inUpdate == b.inUpdate && a.inWhere == b.inWhere && a.inKey == b.inKey && a.required == b.required;
}

// QApplication::focusWidget() reports a widget only while a window of the application is active,
// so focus checks need this wait. A failed ASSERT here returns from this helper only; the calling
// test goes on.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Records whether a key press got past the window's key preview.
class KeySpy : public QObject {
public:
    int enters = 0;

protected:
    // Installed on the child widgets, so it sees a key just before the widget would handle it.
    // Returning false lets the key continue, so counting does not alter the behaviour under test.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            enters += key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        return false;
    }
};

// A report window whose both buttons run one handler, like the report windows do.
class ReportWindow : public TCF_Print_Form7 {
public:
    ReportWindow()
    {
        // Sends the print button into the same virtual method as the preview button; the sender
        // argument is then the only thing that tells the two apart.
        EventoImprimeFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
        parameter = new QLineEdit(this);
        parameter->setGeometry(100, 90, 110, 22);
    }

    void B_VisualizaClick(QObject* Sender) override
    {
        // The base method runs first, so the guard and focus recorded below show the state it has
        // prepared for the report's own work.
        TCF_Print_Form7::B_VisualizaClick(Sender);
        senders.push_back(Sender);
        guardDuringRun = BotaoClicado;
        focusDuringRun = QApplication::focusWidget();
        // The hook runs before the failure, and both run after the sender is recorded, so a run
        // that throws still counts in senders.
        if (whileRunning)
            whileRunning();
        if (fail)
            fail();
    }

    QLineEdit* parameter;
    std::vector<QObject*> senders;
    bool guardDuringRun = false;
    QWidget* focusDuringRun = nullptr;
    std::function<void()> fail; // throws what the handler's failure throws
    std::function<void()> whileRunning;
};

} // namespace

TEST(GlobalForm, EnterMovesTheFocusAndWraps)
{
    TCF_Global_Form7 form;
    auto* first = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    auto* last = new QLineEdit(&form);
    combo->addItems({"um", "dois"});
    first->setGeometry(10, 50, 100, 22);
    combo->setGeometry(10, 80, 100, 22);
    last->setGeometry(10, 110, 100, 22);
    KeySpy spy;
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(combo), static_cast<QWidget*>(last)})
        w->installEventFilter(&spy);
    int returns = 0;
    // Together with the spy this shows that Enter moves the focus without the edit acting on it:
    // both counters must still be zero at the end.
    QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returns; });
    showActive(form);
    first->setFocus();

    // Starting from first, Return goes to combo, then last, then wraps to first. The keypad Enter
    // after the loop therefore lands on combo again.
    const std::vector<QWidget*> expected{combo, last, first};
    for (QWidget* next : expected) {
        // A mouse click hides the focus frame until a key moves the focus again.
        form.setAttribute(Qt::WA_KeyboardFocusChange, false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next);
        // initFrom copies the focus state and the window's keyboard-focus attribute into the
        // option. That attribute was just cleared, so the second check passes only if the move set
        // it again.
        QStyleOption option;
        option.initFrom(next);
        EXPECT_TRUE(option.state & QStyle::State_HasFocus);
        EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "the style draws the focus frame";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), combo);
    EXPECT_EQ(spy.enters, 0);
    EXPECT_EQ(returns, 0);
    EXPECT_TRUE(form.isVisible());
}

TEST(GlobalForm, EnterInAGridMovesTheColumnAndReachesTheGrid)
{
    TCF_Global_Form7 form;
    QStandardItemModel model(2, 3);
    auto* grid = new QTableView(&form);
    grid->setModel(&model);
    grid->setGeometry(10, 50, 300, 150);
    KeySpy spy;
    grid->installEventFilter(&spy);
    showActive(form);
    grid->setFocus();

    // Return moves one column to the right and wraps within the row: from column 2 of 3 it goes to
    // column 0, still in row 1.
    const struct {
        int from, to;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& c : cases) {
        grid->setCurrentIndex(model.index(1, c.from));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex().column(), c.to);
        EXPECT_EQ(grid->currentIndex().row(), 1);
    }
    // Unlike the edits above, the grid receives each of the three presses itself, and the focus
    // stays on it.
    EXPECT_EQ(spy.enters, 3);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST(GlobalForm, EscapeDoesNotCloseTheWindow)
{
    TCF_Global_Form7 form;
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(10, 50, 100, 22);
    showActive(form);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
}

TEST(GlobalForm, SetFlagKeyMakesTheKeyAndStopsOtherFieldsLocating)
{
    // The second list reverses the order and adds "Z", a name without a field. SetFlagKey must
    // give the same result for both lists and must not throw.
    for (const QStringList& keys : {QStringList{"A", "B"}, QStringList{"B", "A", "Z"}}) {
        SCOPED_TRACE(keys.join(',').toStdString());
        ThreeFieldDataset data;
        data.open();
        // C is no key but starts out locating and required. Only its inWhere may change, so {true,
        // true, false, true} becomes {true, false, false, true}.
        data.fieldByName("C").providerFlags = {true, true, false};
        data.fieldByName("C").required = true;
        TCF_Global_Form7 form;
        form.SetFlagKey(data, keys);
        EXPECT_TRUE(flagsOf(data.fieldByName("A")) == (FlagState{true, true, true, false}));
        EXPECT_TRUE(flagsOf(data.fieldByName("B")) == (FlagState{true, true, true, false}));
        EXPECT_TRUE(flagsOf(data.fieldByName("C")) == (FlagState{true, false, false, true}));
    }
}

TEST(GlobalForm, SetFlagKeyComparesNamesExactlyAndIgnoresAnEmptyList)
{
    ThreeFieldDataset data;
    data.open();
    TCF_Global_Form7 form;
    // With no keys the freshly loaded flags must survive: updatable and locating, neither key nor
    // required.
    form.SetFlagKey(data, {});
    for (int i = 0; i < data.fieldCount(); ++i)
        EXPECT_TRUE(flagsOf(data.field(i)) == (FlagState{true, true, false, false}));

    // "a" does not match field "A", so A is handled like any other non-key field and loses
    // inWhere.
    form.SetFlagKey(data, {"a"});
    EXPECT_FALSE(data.fieldByName("A").providerFlags.inKey);
    EXPECT_FALSE(data.fieldByName("A").providerFlags.inWhere);
}

TEST(GlobalForm, SetFlagFieldSetsExactFlagsUntilAMissingName)
{
    ThreeFieldDataset data;
    data.open();
    // Fields load as not required, so all are set to required first; otherwise the cleared flag on
    // B could not be seen.
    for (int i = 0; i < data.fieldCount(); ++i)
        data.field(i).required = true;
    TCF_Global_Form7 form;
    // Names are handled in list order. B gets exactly the given flags, X throws, and C, which
    // comes after X, keeps its old ones. What was set before the throw is not rolled back.
    EXPECT_THROW(form.SetFlagField(data, {"B", "X", "C"}, db::ProviderFlags{false, false, true}), db::DbError);
    EXPECT_TRUE(flagsOf(data.fieldByName("B")) == (FlagState{false, false, true, false}));
    EXPECT_TRUE(flagsOf(data.fieldByName("C")) == (FlagState{true, true, false, true}));
    EXPECT_TRUE(flagsOf(data.fieldByName("A")) == (FlagState{true, true, false, true}));
}

TEST(PrintForm, ButtonsCaptionsAndHints)
{
    TCF_Print_Form7 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    const struct {
        QToolButton* button;
        const char* caption;
        const char* hint;
        int left;
    } cases[] = {
        {form.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", 5},
        {form.B_Imprime, "&Imprime", "Imprimir o relatório", 70},
        {form.B_Sair, "&Sair", "Fechar a janela", 143},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint));
        // Plain flat buttons as designed: no picture, bold navy caption.
        EXPECT_EQ(c.button->geometry(), QRect(c.left, 2, 65, 26));
        EXPECT_TRUE(c.button->icon().isNull());
        EXPECT_EQ(c.button->toolButtonStyle(), Qt::ToolButtonTextOnly);
        EXPECT_TRUE(c.button->autoRaise());
        EXPECT_TRUE(c.button->font().bold());
        EXPECT_EQ(c.button->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    }
    // The separator fills the gap between the buttons: Imprime ends at 70 + 65 = 135, and Sair
    // starts at 135 + 8 = 143.
    EXPECT_EQ(form.Template_Separator2->geometry(), QRect(135, 2, 8, 26));
    EXPECT_EQ(form.Imprime1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(form.Visualiza1->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
}

TEST(PrintForm, OneHandlerTellsTheButtonsApartBySender)
{
    ReportWindow form;
    showActive(form);
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // The menu actions must report the matching button as sender, not themselves, because the
    // handler decides by comparing with the buttons.
    form.Imprime1->trigger();
    form.Visualiza1->trigger();
    const std::vector<QObject*> expected{form.B_Visualiza, form.B_Imprime, form.B_Imprime, form.B_Visualiza};
    EXPECT_EQ(form.senders, expected);
    EXPECT_TRUE(form.guardDuringRun);
    EXPECT_FALSE(form.BotaoClicado);
}

TEST(PrintForm, AltLetterClicksTheButton)
{
    ReportWindow form;
    showActive(form);
    form.parameter->setFocus();
    QTest::keyClick(form.parameter, Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.senders.empty(); }, 2000)); // the click is animated
    ASSERT_EQ(form.senders.size(), 1u);
    EXPECT_EQ(form.senders[0], form.B_Imprime);
}

TEST(PrintForm, GuardTakesTheFocusSoATypedValueIsCommitted)
{
    ReportWindow form;
    showActive(form);
    form.parameter->setFocus();
    QTest::keyClicks(form.parameter, "15/12/2026");
    bool committed = false;
    // senders is still empty only until the handler records its run, so committed becomes true
    // only if the edit lost the focus before that. click() does not move the focus by itself; the
    // guard has to.
    QObject::connect(form.parameter, &QLineEdit::editingFinished, [&] { committed = form.senders.empty(); });
    form.B_Visualiza->click();
    EXPECT_TRUE(committed);
    EXPECT_EQ(form.focusDuringRun, nullptr);
}

TEST(PrintForm, ClickWhileARequestRunsIsDroppedSilently)
{
    ReportWindow form;
    showActive(form);
    // The hook clears itself first so that a later run does not repeat it. The timer's click is
    // delivered inside qWait, while the first request is still on the stack.
    form.whileRunning = [&] {
        form.whileRunning = nullptr;
        QTimer::singleShot(0, [&] { QTest::mouseClick(form.B_Imprime, Qt::LeftButton); });
        QTest::qWait(50); // the request lets the window handle its messages
    };
    form.B_Visualiza->click();
    ASSERT_EQ(form.senders.size(), 1u);
    EXPECT_EQ(form.senders[0], form.B_Visualiza);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Once the first run has returned the guard is down again, so an ordinary click gets through.
    form.B_Imprime->click();
    ASSERT_EQ(form.senders.size(), 2u);
    EXPECT_EQ(form.senders[1], form.B_Imprime);
}

// What a handler may throw: a database error, any standard exception, or a
// value of no standard type, which has no text of its own.
struct Failure {
    const char* name;
    std::function<void()> raise;
    const char* message;
};

TEST(PrintForm, FailingHandlerShowsTheErrorAndReleasesTheGuard)
{
    struct NotAStandardException {};
    // Exceptions with a text must show it unchanged, accents included. The last two carry none
    // that can be read, so they share one general message.
    const Failure failures[] = {
        {"database", [] { throw db::DbError(QStringLiteral("ORA-01017: usuário/senha inválidos")); },
         "ORA-01017: usuário/senha inválidos"},
        {"standard", [] { throw std::runtime_error("Página fora do relatório"); }, "Página fora do relatório"},
        {"not standard", [] { throw NotAStandardException(); },
         "Ocorreu um erro inesperado e a operação foi interrompida."},
        {"plain value", [] { throw 42; }, "Ocorreu um erro inesperado e a operação foi interrompida."},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        ReportWindow form;
        showActive(form);
        form.fail = failure.raise;
        {
            // Must exist before the click, because the error box opens while click() is still
            // running. The closer's record of it is checked afterwards.
            test::AnsweredBoxes closer;
            form.B_Visualiza->click();
            EXPECT_EQ(closer.shown, 1);
            EXPECT_EQ(closer.text, QString::fromUtf8(failure.message));
            EXPECT_EQ(closer.icon, QMessageBox::Critical);
        }
        EXPECT_FALSE(form.BotaoClicado);
        EXPECT_TRUE(form.isVisible());

        // With the failure removed, a second click proves that the window is usable again. The
        // count is 2 because the failed run was recorded before it threw.
        form.fail = nullptr;
        form.B_Imprime->click();
        ASSERT_EQ(form.senders.size(), 2u);
        EXPECT_EQ(form.senders[1], form.B_Imprime);
    }
}

TEST(PrintForm, SairClosesTheWindow)
{
    ReportWindow form;
    showActive(form);
    QTest::mouseClick(form.B_Sair, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(PrintForm, Screenshot)
{
    ReportWindow form;
    form.setWindowTitle(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
    form.resize(513, 233);
    auto* caption = new QLabel(QStringLiteral("Data Abate:"), &form);
    caption->setGeometry(20, 58, 75, 22);
    auto* date = new forms::MaskedDateEdit(&form);
    date->setDate(QDate(2026, 12, 15));
    date->setGeometry(100, 58, 110, 22);
    showActive(form);
    // Takes the pointer off the flat buttons, so the picture does not show one of them
    // highlighted.
    QTest::mouseMove(form.parameter);
    const QImage shot = form.grab().toImage();
    const QImage button = shot.copy(QRect(form.B_Visualiza->mapTo(&form, QPoint()), form.B_Visualiza->size()));
    // Navy is (0, 0, 128), so blue exceeds red by 128, well over the margin of 60. Grey or black
    // pixels have equal channels and never count.
    bool navyInk = false;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            navyInk |= qBlue(button.pixel(x, y)) > qRed(button.pixel(x, y)) + 60;
    EXPECT_TRUE(navyInk) << "the button's caption is printed in navy";
    test::saveScreenshot(shot, form.size(), QStringLiteral("forms"), QStringLiteral("print-form.png"));
}
