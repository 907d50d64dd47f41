/*
 * Checks how failures reach the user as message boxes: which title, text and explanation a box
 * carries, and when no box may come. An answer is armed before the failing call, so the box is
 * read and closed without a user. The tests go from showing a bare message, through a program's
 * failure with no window, to the guard that runs an action, sorts what it throws into an ending
 * and shows it at once or from the event loop. Window titles and the application's display name
 * are the state they share.
 */
#include "db/DbError.h"
#include "forms/ErrorDisplay.h"
#include "forms/MessageBox.h"
#include "lookup/SearchStopped.h"
#include "report_engine/RequestProgress.h"
#include "report_engine/UserError.h"
#include "support/AnsweredBoxes.h"
#include "support/Artifacts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// One message and the explanation expected under it. Only the start of the explanation is
// compared, so the advice that follows it can be reworded without touching the cases.
struct ErrorBoxCase {
    const char* name;
    const char* message;
    const char* meaningStart; // "" for none
};

class ErrorBox : public ::testing::TestWithParam<ErrorBoxCase> {};

TEST_P(ErrorBox, TitledWithTheReportKeepsTheServersWordsAndSaysWhatTheyMean)
{
    const ErrorBoxCase c = GetParam();
    // Three levels, label in preview in report window, with the box asked for from the innermost.
    // Both windows have titles, so taking the nearest one would give "Visualização" and fail.
    QWidget reportWindow;
    reportWindow.setWindowTitle(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
    QDialog preview(&reportWindow);
    preview.setWindowTitle(QStringLiteral("Visualização"));
    auto* inside = new QLabel(&preview);
    QString title, text, meaning;
    Qt::TextInteractionFlags flags;
    // Must be armed before show(), which uses it up. The callback copies what it needs into
    // locals, because the box is not there to be asked once show() has returned.
    forms::MessageBox::setNextAnswer(QMessageBox::Ok, [&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        meaning = box.informativeText();
        flags = box.textInteractionFlags();
        test::saveScreenshot(box.grab().toImage(), box.size(), QStringLiteral("forms"),
                             QStringLiteral("error-box-%1.png").arg(QString::fromUtf8(c.name)));
    });
    forms::ErrorDisplay::show(inside, QString::fromUtf8(c.message));
    // An answer still pending would mean that no box took it, and the strings compared below would
    // just be empty.
    EXPECT_FALSE(forms::MessageBox::answerPending()) << "the box came";
    EXPECT_EQ(title, reportWindow.windowTitle()) << "the outermost window's, not the preview's";
    EXPECT_EQ(text, QString::fromUtf8(c.message)) << "the server's words stay for the support";
    // Tests the first character: for "" it is the terminator, and then no explanation at all may
    // appear.
    if (*c.meaningStart)
        EXPECT_TRUE(meaning.startsWith(QString::fromUtf8(c.meaningStart))) << meaning.toStdString();
    else
        EXPECT_TRUE(meaning.isEmpty()) << meaning.toStdString();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse) << "a path or a message can be copied";
}

// The first three codes have explanations of their own, while ORA-01722 gets the general one for a
// refused operation. The last two get none: the e-mail message holds no code, and in "XORA-00942"
// the code is part of a longer word, so a plain substring search would wrongly explain it as a
// missing table.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBox,
    ::testing::Values(
        ErrorBoxCase{"missing_table", "ORA-00942: table or view does not exist (no such table: LINHA_PRODUCAO)",
                     "O banco de dados não tem uma tabela"},
        ErrorBoxCase{"wrong_password", "ORA-01017: invalid username/password; logon denied",
                     "O usuário ou a senha do banco de dados estão errados."},
        ErrorBoxCase{"dropped_line", "ORA-03113: end-of-file on communication channel",
                     "Não foi possível falar com o servidor"},
        ErrorBoxCase{"other_server_error", "ORA-01722: invalid number", "O banco de dados recusou a operação."},
        ErrorBoxCase{"no_server_error",
                     "Não foi possível enviar por e-mail: nenhum programa de e-mail está configurado nesta estação. "
                     "O relatório em PDF está em:\n/tmp/r101-email-a1b2c3/R101.pdf",
                     ""},
        ErrorBoxCase{"code_inside_a_word", "XORA-00942", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorDisplay, WithoutATitledWindowTheApplicationsName)
{
    // A window without a title and no window at all must both fall back to the same name, or the
    // box would come up with an empty title bar.
    QWidget untitled;
    EXPECT_EQ(forms::ErrorDisplay::titleFor(&untitled), QApplication::applicationDisplayName());
    EXPECT_EQ(forms::ErrorDisplay::titleFor(nullptr), QApplication::applicationDisplayName());
}

// A program that fails before or without its window (r101-report --view on
// a bad file, launched from a desktop): the box says in Portuguese what failed,
// with the error's own words and, for a server's error, what they mean.
TEST(ErrorDisplay, AProgramsFailureSaysWhatFailedOverTheErrorsWords)
{
    // The display name belongs to the whole process, so it is kept here and put back after the
    // last case.
    const QString savedName = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
    // The informative text begins with what failed. For the server's error a line break and the
    // meaning of ORA-01017 follow; for the plain runtime_error nothing is added.
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* text;
        const char* informative;
    } cases[] = {
        {"bad_archive", [] { throw std::runtime_error("/tmp/dia.raf não é um arquivo de relatório"); },
         "/tmp/dia.raf não é um arquivo de relatório", "O arquivo de relatório não pôde ser mostrado."},
        {"server", [] { throw db::DbError(QStringLiteral("ORA-01017: invalid username/password; logon denied")); },
         "ORA-01017: invalid username/password; logon denied",
         "O arquivo de relatório não pôde ser mostrado.\nO usuário ou a senha do banco de dados estão errados."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, text, informative;
        Qt::TextInteractionFlags flags;
        forms::MessageBox::setNextAnswer(QMessageBox::Ok, [&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            informative = box.informativeText();
            flags = box.textInteractionFlags();
            test::saveScreenshot(box.grab().toImage(), box.size(), QStringLiteral("forms"),
                                 QStringLiteral("program-error-box-%1.png").arg(QString::fromUtf8(c.name)));
        });
        // The error is caught as std::exception, as a program's outermost handler would have it,
        // so showFailure has to find the server's meaning from that base reference.
        try {
            c.fail();
        } catch (const std::exception& error) {
            // With no parent there is no window title to take, so the title checked below is the
            // display name set above.
            forms::ErrorDisplay::showFailure(nullptr, QStringLiteral("O arquivo de relatório não pôde ser mostrado."),
                                             error);
        }
        EXPECT_FALSE(forms::MessageBox::answerPending());
        EXPECT_EQ(title, QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(informative, QString::fromUtf8(c.informative));
        EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    }
    QApplication::setApplicationDisplayName(savedName);
}

// The one guard of the windows: what each kind of failure shows, and how
// the action ended.
TEST(ErrorDisplay, TheGuardShowsEveryFailureOnceAndPassesOverAStopSilently)
{
    using forms::ErrorDisplay;
    QWidget reportWindow;
    reportWindow.setWindowTitle(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
    // The two stops come from different parts of the program, yet end alike and without a box. The
    // thrown 42 is no std::exception and has no words of its own, so a fixed sentence stands in
    // for them.
    const struct {
        const char* name;
        std::function<void()> action;
        ErrorDisplay::Ending ending;
        const char* shown; // nullptr: no box
    } cases[] = {
        {"done", [] {}, ErrorDisplay::Ending::Done, nullptr},
        {"request_cancelled", [] { throw report::RequestCancelled(); }, ErrorDisplay::Ending::Stopped, nullptr},
        {"search_stopped", [] { throw lookup::SearchStopped(); }, ErrorDisplay::Ending::Stopped, nullptr},
        {"ours", [] { throw report::UserError(QStringLiteral("A impressora não pôde ser aberta.")); },
         ErrorDisplay::Ending::Failed, "A impressora não pôde ser aberta."},
        {"database", [] { throw db::DbError(QStringLiteral("ORA-01017: invalid username/password; logon denied")); },
         ErrorDisplay::Ending::Failed, "ORA-01017: invalid username/password; logon denied"},
        {"anything", [] { throw 42; }, ErrorDisplay::Ending::Failed,
         "Ocorreu um erro inesperado e a operação foi interrompida."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the count starts at zero and a box from an earlier case can't be
        // taken for this one's.
        test::AnsweredBoxes boxes;
        EXPECT_EQ(ErrorDisplay::guard(&reportWindow, c.action), c.ending);
        // Expects exactly one box for a failure and none otherwise; the text, title and icon are
        // compared only where a box was due.
        EXPECT_EQ(boxes.shown, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(boxes.text, QString::fromUtf8(c.shown));
            EXPECT_EQ(boxes.title, reportWindow.windowTitle());
            EXPECT_EQ(boxes.icon, QMessageBox::Critical);
        }
    }
}

// Inside a focus change no box may open: the failure is shown from the
// window's loop, and not at all once its window is gone.
TEST(ErrorDisplay, FromTheEventLoopTheBoxComesAfterTheActionAndOnlyForALiveWindow)
{
    using forms::ErrorDisplay;
    const auto fail = [] { throw report::UserError(QStringLiteral("Não há páginas geradas para arquivar.")); };
    test::AnsweredBoxes boxes;
    {
        // The window lives in this inner block while the box counter outlives it.
        QWidget window;
        // The ending is known at once, though the box is still to come: guard returns Failed here
        // with the count at 0.
        EXPECT_EQ(ErrorDisplay::guard(&window, fail, ErrorDisplay::When::FromTheEventLoop),
                  ErrorDisplay::Ending::Failed);
        EXPECT_EQ(boxes.shown, 0) << "not inside the action's caller";
        // Waiting runs the event loop, which is what lets the postponed box open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown == 1; }, 5000));
        EXPECT_EQ(boxes.text, QStringLiteral("Não há páginas geradas para arquivar."));

        // The action deletes the very widget that guard was given and then throws. Guard must
        // notice that its parent is gone before using it, still report Failed, and leave the count
        // at 1. Deleting a child also takes it off its parent's list, so the window won't delete
        // it again.
        auto* closing = new QWidget(&window);
        EXPECT_EQ(ErrorDisplay::guard(closing, [&] { delete closing; fail(); }), ErrorDisplay::Ending::Failed);
        EXPECT_EQ(boxes.shown, 1) << "its window went away: nobody to tell";
    }
}

} // namespace
