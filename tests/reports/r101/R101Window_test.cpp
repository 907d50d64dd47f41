/*
 * Drives the R101 parameter window with clicks and keys and checks what it prints, previews, says
 * and keeps afterwards. R101Window holds the window under test and replaces the print dialog with
 * a runner that counts the jobs and sends them to a PDF, which the tests read back. Derived
 * fixtures add the masked date field and the tables of cases for typing, refused dates and
 * cancelling. A click that opens a modal window returns only when that window closes, so handlers
 * and timers are set up before the click and the results are checked after it.
 */
#include "R101TestBase.h"
#include "forms/FileDialog.h"
#include "forms/MaskedDateEdit.h"
#include "forms/ProgressWindow.h"
#include "forms/TCF_Preview7.h"
#include "forms/TDBLookupComboBox.h"
#include "report_engine/Viewer.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "support/AnsweredBoxes.h"
#include "support/ModalWindows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace r101test;
using r101::TF_RResumoDesclassificacoesRastreabilidade;

namespace {

class R101Window : public R101TestBase {
protected:
    // The connection comes from the base class, which has already filled the database and
    // published the session when the window is built on it.
    R101Window() : reportWindow(testConnection())
    {
        reportWindow.Relatorio.ppRelatorio.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Takes the place of the print dialog. Returning true accepts the job, and the PDF format
        // means no real printer is needed. An impressoes of 0 therefore means that the request
        // never got as far as printing. Each job writes to the same path, so a test reads the file
        // after the print it wants to check.
        reportWindow.Relatorio.ppRelatorio.setPrintDialogRunner([this](QPrinter& printer, int) {
            ++impressoes;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedPdf);
            return true;
        });
    }

    // Returns void because the ASSERT macros need it. A failure here ends this helper, not the
    // test that called it.
    void showWindow()
    {
        reportWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reportWindow));
    }

    // Finds the line by the id stored as item data, not by its position. An id that is not in the
    // list leaves the current line selected without any notice, so callers pass ids the list
    // shows. The list is filled by the time the window has been shown, so call showWindow first.
    void choose(int line, const QDate& day)
    {
        for (int i = 0; i < reportWindow.DBLookupComboBoxLinha->count(); ++i) {
            if (reportWindow.DBLookupComboBoxLinha->itemData(i).toInt() == line)
                reportWindow.DBLookupComboBoxLinha->setCurrentIndex(i);
        }
        reportWindow.cxDateEditDataAbate->setDate(day);
    }

    TF_RResumoDesclassificacoesRastreabilidade reportWindow;
    QString printedPdf = artifactPath("r101-reportWindow-impressao.pdf");
    int impressoes = 0;
};

// Nothing is chosen here, so these are the values the window gives itself when it opens. By name,
// Abate Norte would come before Linha Bovinos; the item checks therefore tell an order by company
// from an order by name.
TEST_F(R101Window, ShowsTodayAndTheCurrentCompanysFirstLine)
{
    showWindow();
    EXPECT_EQ(reportWindow.windowTitle(), "R101 - Resumo Desclassificações Rastreabilidade");
    EXPECT_EQ(reportWindow.size(), QSize(513, 233));
    EXPECT_EQ(reportWindow.Label1->text(), "Linha Produção");
    EXPECT_EQ(reportWindow.Label2->text(), "Data do Abate");
    EXPECT_EQ(reportWindow.cxDateEditDataAbate->date(), QDate::currentDate());
    EXPECT_EQ(reportWindow.cxDateEditDataAbate->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    ASSERT_EQ(reportWindow.DBLookupComboBoxLinha->count(), 2) << "active lines of type M only";
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->itemText(0), "Linha Bovinos") << "the current company's lines first";
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->itemText(1), "Abate Norte");
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->KeyValue().toInt(), R101Fixture::line);
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->currentText(), "Linha Bovinos");
    test::saveScreenshot(reportWindow.grab().toImage(), reportWindow.size(), QStringLiteral("r101"),
                         QStringLiteral("r101-reportWindow-parametros.png"));
}

// Counts the window system's own show events of a widget.
class SpontaneousShows : public QObject {
public:
    explicit SpontaneousShows(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The condition adds 1 when it holds and 0 otherwise. A show() called by the program is
        // not spontaneous and is not counted.
        count += event->type() == QEvent::Show && event->spontaneous();
        // False lets the event go on to the widget, so counting does not change how the window
        // behaves.
        return false;
    }
};

// A restore brings the window a show event, as opening does, but must not set the defaults again.
// The second line and a past date are chosen because both differ from those defaults.
TEST_F(R101Window, RestoreFromMinimisedKeepsTheChosenLineAndDate)
{
    showWindow();
    const int otherLine = reportWindow.DBLookupComboBoxLinha->itemData(1).toInt();
    const QDate day(2024, 3, 5);
    choose(otherLine, day);
    SpontaneousShows shows(reportWindow);

    reportWindow.showMinimized();
    ASSERT_TRUE(reportWindow.isMinimized());
    reportWindow.showNormal();
    ASSERT_FALSE(reportWindow.isMinimized());
    // Without a show event from the window system the checks below would pass without having
    // tested anything.
    ASSERT_GE(shows.count, 1) << "the restore brought no show event of the window system";

    EXPECT_EQ(reportWindow.cxDateEditDataAbate->date(), day);
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->KeyValue().toInt(), otherLine);
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->currentText(), "Abate Norte");
    // The dataset behind the list has to stand on the chosen record too, not just the text in the
    // box.
    EXPECT_EQ(reportWindow.cds_LinhaProducao.fieldByName("ID_LINHA_PRODUCAO").value().toInt(), otherLine);
}

// The counterpart of the restore: hide and show is the program's own show, so the date goes back
// to today while the line stays as chosen.
TEST_F(R101Window, ShowingAgainSetsTodayAndKeepsTheChosenLine)
{
    showWindow();
    const int otherLine = reportWindow.DBLookupComboBoxLinha->itemData(1).toInt();
    choose(otherLine, QDate(2024, 3, 5));
    reportWindow.hide();
    showWindow();
    EXPECT_EQ(reportWindow.cxDateEditDataAbate->date(), QDate::currentDate());
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->KeyValue().toInt(), otherLine)
        << "the open line list keeps its record";
}

// The date field as a person meets it: a click puts the caret somewhere, and
// typing there replaces the mask's digits.
class R101DateField : public R101Window {
protected:
    // Focus and caret checks need an active window, hence the wait. The date is set after showing,
    // because showing puts today in the field. The cases below start from 15/12/2026, where the
    // day is at positions 0 and 1, the month at 3 and 4, the year from 6 to 9, and the separators
    // at 2 and 5.
    void SetUp() override
    {
        showWindow();
        reportWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&reportWindow));
        campo()->setDate(QDate(2026, 12, 15));
    }

    forms::MaskedDateEdit* campo() { return reportWindow.cxDateEditDataAbate; }

    // Clicks the field where the caret lands before character `position`.
    void clicaNaPosicao(int position)
    {
        // The caret is put at the wanted place only to learn where it is drawn; the click then
        // goes to that point.
        campo()->setCursorPosition(position);
        const QPoint point = campo()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        // Moves the caret away, so that the click itself has to bring it back. The end of
        // dd/MM/yyyy is position 10, used when the wanted place is the start.
        campo()->setCursorPosition(position == 0 ? 10 : 0);
        QTest::mouseClick(campo(), Qt::LeftButton, {}, point);
        ASSERT_TRUE(campo()->hasFocus());
        ASSERT_EQ(campo()->cursorPosition(), position);
    }
};

// A click at `position` followed by typing `digits` must turn 15/12/2026 into `date`. `name`
// becomes part of the test's name, where gtest accepts just letters, digits and underscores.
struct ClickCase {
    const char* name;
    int position;
    const char* digits;
    QDate date;
};

class R101DateClick : public R101DateField, public ::testing::WithParamInterface<ClickCase> {};

// The text is compared while the field still has the focus, the date after Tab has left it. A box
// count of zero shows that the typed date was accepted without a warning.
TEST_P(R101DateClick, TypingAfterAClickReplacesTheDigitsFromTheCaret)
{
    const ClickCase c = GetParam();
    clicaNaPosicao(c.position);
    test::AnsweredBoxes caixas;
    QTest::keyClicks(campo(), c.digits);
    EXPECT_EQ(campo()->text(), c.date.toString("dd/MM/yyyy"));
    QTest::keyClick(campo(), Qt::Key_Tab);
    EXPECT_EQ(campo()->date(), c.date);
    EXPECT_EQ(caixas.shown, 0);
}

// Digits overwrite from the caret and pass over the separators. From 15/12/2026, an 8 at position
// 1 makes the day 18, 03 at position 2 skips the slash and makes the month 03, 0 at position 3
// turns 12 into 02, and 2027 at position 6 replaces the whole year.
INSTANTIATE_TEST_SUITE_P(Positions, R101DateClick,
                         ::testing::Values(ClickCase{"whole_date", 0, "12122026", {2026, 12, 12}},
                                           ClickCase{"second_day_digit", 1, "8", {2026, 12, 18}},
                                           ClickCase{"before_the_separator", 2, "03", {2026, 3, 15}},
                                           ClickCase{"month", 3, "0", {2026, 2, 15}},
                                           ClickCase{"year", 6, "2027", {2027, 12, 15}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The click leaves the caret inside the month, but the selection covers the whole text, so typing
// starts again at the first digit and the eight digits fill day, month and year.
TEST_F(R101DateField, SelectAllThenTypingRetypesTheDate)
{
    clicaNaPosicao(4);
    QTest::keyClick(campo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(campo(), "05032024");
    QTest::keyClick(campo(), Qt::Key_Tab);
    EXPECT_EQ(campo()->date(), QDate(2024, 3, 5));
}

// Position 4 is in the month, and the step carries into the year: 15/12/2026 goes up to 15/01/2027
// and then to 15/02/2027. Position 0 is in the day, so one step down gives 14/02/2027.
TEST_F(R101DateField, ArrowsStepTheSectionUnderTheCaret)
{
    clicaNaPosicao(4);
    QTest::keyClick(campo(), Qt::Key_Up);
    QTest::keyClick(campo(), Qt::Key_Up);
    EXPECT_EQ(campo()->text(), "15/02/2027");
    clicaNaPosicao(0);
    QTest::keyClick(campo(), Qt::Key_Down);
    QTest::keyClick(campo(), Qt::Key_Tab);
    EXPECT_EQ(campo()->date(), QDate(2027, 2, 14));
}

// The clipboard text has its own slashes, yet the result is the same as typing its eight digits.
// Ctrl+Z must then leave the text alone instead of bringing back an earlier one.
TEST_F(R101DateField, PasteTypesTheDigitsOfTheClipboard)
{
    clicaNaPosicao(0);
    QApplication::clipboard()->setText("05/03/2024");
    QTest::keyClick(campo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(campo()->text(), "05/03/2024");
    QTest::keyClick(campo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(campo()->text(), "05/03/2024") << "nothing but the mask changes the text";
}

TEST_F(R101DateField, CalendarPicksADate)
{
    clicaNaPosicao(0);
    QTest::keyClick(campo(), Qt::Key_Down, Qt::AltModifier);
    // The calendar opens as a popup, so it is found through the application rather than as a known
    // member of the field.
    auto* calendario = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    ASSERT_TRUE(calendario);
    EXPECT_EQ(calendario->selectedDate(), QDate(2026, 12, 15));
    calendario->setSelectedDate(QDate(2026, 12, 16));
    // Selecting a date in the calendar is not yet a choice. The activated signal is what Enter or
    // a double click sends, and it is emitted here by hand to close the popup and fill the field.
    emit calendario->activated(calendario->selectedDate());
    EXPECT_FALSE(calendario->isVisible());
    EXPECT_EQ(campo()->text(), "16/12/2026");
    EXPECT_EQ(campo()->date(), QDate(2026, 12, 16));
}

// The caret is in the day. Qt's own date edit would move from the day to the month on Tab, while
// this field has to be left with a single key.
TEST_F(R101DateField, OneTabLeavesTheField)
{
    clicaNaPosicao(1);
    QTest::keyClick(campo(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), reportWindow.DBLookupComboBoxLinha);
}

// `typed` is the text the keys must leave in the field before Tab, with an underscore for a
// missing digit. `reason` completes the sentence of the warning.
struct RefusedCase {
    const char* name;
    int position;
    const char* keys; // 'B': Backspace
    const char* typed;
    const char* reason;
};

class R101DateRefused : public R101DateField, public ::testing::WithParamInterface<RefusedCase> {};

// The typed text is checked first, so a failure in the mask is not mistaken for one in leaving the
// field. The date that comes back is the one SetUp gave, 15/12/2026.
TEST_P(R101DateRefused, LeavingBringsTheLastValidDateBackAndSaysSo)
{
    const RefusedCase c = GetParam();
    clicaNaPosicao(c.position);
    // The keys are sent one by one. The capital B cannot be confused with typed text, because the
    // other keys in the table are digits.
    for (const char* key = c.keys; *key; ++key) {
        if (*key == 'B')
            QTest::keyClick(campo(), Qt::Key_Backspace);
        else
            QTest::keyClick(campo(), *key);
    }
    ASSERT_EQ(campo()->text(), c.typed);
    test::AnsweredBoxes caixas;
    QTest::keyClick(campo(), Qt::Key_Tab);
    EXPECT_EQ(caixas.shown, 1);
    EXPECT_EQ(caixas.icon, QMessageBox::Warning);
    EXPECT_EQ(caixas.text,
              QString("A data \"%1\" %2.\nFoi mantida a data anterior, 15/12/2026.").arg(c.typed, c.reason));
    EXPECT_EQ(campo()->text(), "15/12/2026");
    EXPECT_EQ(campo()->date(), QDate(2026, 12, 15));
    // The warning box holds the focus until it is answered, so the move to the line list is waited
    // for rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == reportWindow.DBLookupComboBoxLinha; }))
        << "Tab still moves on";
}

// Backspace at position 10 removes the last digit and leaves 15/12/202_, which is incomplete.
// Typing 3102 from the start gives 31/02/2026, which is complete but not a day of the calendar.
INSTANTIATE_TEST_SUITE_P(Dates, R101DateRefused,
                         ::testing::Values(RefusedCase{"backspace", 10, "B", "15/12/202_", "está incompleta"},
                                           RefusedCase{"impossible", 0, "3102", "31/02/2026", "não existe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The click on B_Imprime takes the focus from the field while it reads 31/02/2024. The field goes
// back to 05/03/2024, and the same click must not go on to print that date.
TEST_F(R101DateField, ARefusedDateStopsTheRequestAndKeepsTheFocus)
{
    campo()->setDate(R101Fixture::day());
    clicaNaPosicao(0);
    QTest::keyClicks(campo(), "3102");
    {
        test::AnsweredBoxes caixas;
        QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(caixas.shown, 1);
    }
    EXPECT_EQ(impressoes, 0) << "the report does not run on a date the user did not choose";
    EXPECT_TRUE(QTest::qWaitFor([&] { return campo()->hasFocus(); })) << "the field keeps the focus";
    EXPECT_EQ(campo()->text(), "05/03/2024");
    EXPECT_FALSE(reportWindow.BotaoClicado);

    // The restored date is valid and BotaoClicado is false, so a second click on the same button
    // now prints.
    QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);
    ASSERT_EQ(impressoes, 1);
    const QVector<PdfPage> pages = readPdf(printedPdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.first().findPhrase("05/03/2024"));
}

TEST_F(R101DateField, EnterBackToTheLineListShowsItsFocusFrame)
{
    auto* lista = reportWindow.DBLookupComboBoxLinha;
    // Reads the state the style would be given for drawing the list. It is a function because the
    // state has to be read again after the focus has moved.
    const auto estado = [lista] {
        QStyleOptionComboBox option;
        option.initFrom(lista);
        return option.state;
    };
    // Tab draws the frame: the picture to compare with.
    clicaNaPosicao(0);
    QTest::keyClick(campo(), Qt::Key_Tab);
    ASSERT_TRUE(lista->hasFocus());
    const QImage comTab = lista->grab().toImage();
    clicaNaPosicao(0);
    const QImage semFoco = lista->grab().toImage();
    // If the style drew no focus frame, both pictures would be equal and the comparison after
    // Enter would prove nothing.
    ASSERT_NE(comTab, semFoco) << "the style shows the focus";

    clicaNaPosicao(0); // a click hides focus frames until a key moves the focus
    QTest::keyClick(campo(), Qt::Key_Return);
    ASSERT_TRUE(lista->hasFocus());
    EXPECT_TRUE(estado() & QStyle::State_HasFocus);
    EXPECT_TRUE(estado() & QStyle::State_KeyboardFocusChange);
    EXPECT_EQ(lista->grab().toImage(), comTab);
    test::saveScreenshot(reportWindow.grab().toImage(), reportWindow.size(), QStringLiteral("r101"),
                         QStringLiteral("r101-reportWindow-foco-na-linha.png"));
}

// The line list has the focus and the style draws its frame.
bool lineListShowsItsFocusFrame(forms::TDBLookupComboBox* list)
{
    // initFrom takes the focus from the widget and the keyboard mark from its window. Focus alone
    // is not enough, because after a mouse click the style may leave the frame out.
    QStyleOptionComboBox option;
    option.initFrom(list);
    return list->hasFocus() && (option.state & QStyle::State_HasFocus)
           && (option.state & QStyle::State_KeyboardFocusChange);
}

// No key is pressed here: opening the window has to give the list its focus and its frame. The
// check waits because both can arrive through the event loop after activation.
TEST_F(R101Window, OpensWithTheLineListFramed)
{
    showWindow();
    reportWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reportWindow));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineListShowsItsFocusFrame(reportWindow.DBLookupComboBoxLinha); }));
    test::saveScreenshot(reportWindow.grab().toImage(), reportWindow.size(), QStringLiteral("r101"),
                         QStringLiteral("r101-window-focus-at-opening.png"));
}

TEST_F(R101Window, AfterThePreviewTheLineListIsFramedAgain)
{
    showWindow();
    reportWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reportWindow));
    choose(R101Fixture::line, R101Fixture::day());
    // Registered before the click, which does not return while the preview is open. The second
    // function picks out the preview, so that another modal window is not closed in its place.
    test::whenModalShown([](QWidget* modal) { modal->close(); },
                [](QWidget* modal) { return qobject_cast<forms::TCF_Preview7*>(modal) != nullptr; });
    QTest::mouseClick(reportWindow.B_Visualiza, Qt::LeftButton);
    // Closing the preview may leave the activation with the window system, so the window asks for
    // it again before the frame is checked.
    reportWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reportWindow));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineListShowsItsFocusFrame(reportWindow.DBLookupComboBoxLinha); }));
    test::saveScreenshot(reportWindow.grab().toImage(), reportWindow.size(), QStringLiteral("r101"),
                         QStringLiteral("r101-window-focus-after-preview.png"));
}

// A desktop whose home has no documents folder: the print dialog, Arquivar
// and Planilha all offer their file in the home folder instead.
TEST_F(R101Window, WithoutADocumentsFolderEveryDialogOffersTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Puts both variables back on every way out, including a failed ASSERT, so later tests in the
    // same process see the real home. A null value means the variable was unset, which differs
    // from empty. Being declared after home, the guard runs before the temporary folder is
    // deleted.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt reads the user's folder names from the configuration folder, so a setting left over from
    // the real desktop could still lead to the real documents folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral(".config"))));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // These two checks make sure the fallback is really needed: the documents folder lies under
    // the temporary home and does not exist.
    ASSERT_TRUE(documents.startsWith(home.path())) << documents.toStdString();
    ASSERT_FALSE(QDir(documents).exists());
    // The report's settings name its files in the documents folder.
    report::Report& settings = reportWindow.Relatorio.ppRelatorio;
    settings.setOutputFileName(QDir(documents).filePath(QStringLiteral("Report.pdf")));
    settings.setArchiveFileName(QDir(documents).filePath(QStringLiteral("ReportArchive.raf")));
    QString printOffered;
    // Replaces the fixture's runner for this test. Returning false cancels the job, so nothing is
    // printed and just the offered name is kept.
    settings.setPrintDialogRunner([&](QPrinter& printer, int) {
        printOffered = printer.outputFileName();
        return false;
    });
    showWindow();
    choose(R101Fixture::line, R101Fixture::day());
    QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);

    QStringList offered;
    test::whenModalShown(
        [&](QWidget* modal) {
            auto* preview = static_cast<forms::TCF_Preview7*>(modal);
            // The pages are made from the preview's own loop, which may be
            // what called us: wait from that loop, never inside this call.
            auto* poll = new QTimer(preview);
            QObject::connect(poll, &QTimer::timeout, preview, [&offered, preview, poll] {
                if (preview->ppViewer1->pageCount() == 0 || !preview->archiveButton->isEnabled())
                    return;
                // Stopped before the buttons are clicked, so a tick during a dialog cannot ask the
                // questions twice. The order of the buttons is the order of the names expected in
                // `offered`.
                poll->stop();
                for (QToolButton* button : {preview->archiveButton, preview->spreadsheetButton}) {
                    forms::FileDialog::setNextFileName(QString());
                    button->click();
                    offered << forms::FileDialog::lastQuestion().suggested;
                }
                preview->close();
            });
            poll->start(20);
        },
        [](QWidget* modal) { return qobject_cast<forms::TCF_Preview7*>(modal) != nullptr; });
    QTest::mouseClick(reportWindow.B_Visualiza, Qt::LeftButton);

    const QDir homeFolder(home.path());
    EXPECT_EQ(printOffered, homeFolder.filePath(QStringLiteral("Report.pdf")));
    EXPECT_EQ(offered,
              QStringList({homeFolder.filePath(QStringLiteral("ReportArchive.raf")),
                           homeFolder.filePath(QStringLiteral("r101-%1-linha-%2.xlsx")
                                                   .arg(R101Fixture::day().toString(QStringLiteral("yyyy-MM-dd")))
                                                   .arg(R101Fixture::line))}));
    EXPECT_FALSE(QDir(documents).exists()) << "nothing is made in the user's home";
}

TEST_F(R101Window, EnterMovesFromTheLineToTheDate)
{
    showWindow();
    reportWindow.activateWindow();
    reportWindow.DBLookupComboBoxLinha->setFocus();
    QTest::keyClick(reportWindow.DBLookupComboBoxLinha, Qt::Key_Return);
    // The focus may be on the date field itself or on a widget inside it; both count.
    EXPECT_TRUE(reportWindow.cxDateEditDataAbate->hasFocus()
                || reportWindow.cxDateEditDataAbate->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(R101Window, ImprimePrintsTheChosenLineWithItsCompanysEmissionSetting)
{
    showWindow();
    // The session runs as company 1 while this line belongs to company 2, so the emission setting
    // has to be looked up by the line's owner.
    choose(R101Fixture::otherCompanysLine, R101Fixture::day());
    QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);
    ASSERT_EQ(impressoes, 1);
    EXPECT_EQ(reportWindow.Relatorio.ppRelatorio.deviceType(), report::DeviceType::Printer);
    const QVector<PdfPage> pages = readPdf(printedPdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().findPhrase("20 - Abate Norte"));
    EXPECT_TRUE(pages.first().contains("Emissão:")) << "company 2 owns line 20 and asks for the date";
    EXPECT_FALSE(reportWindow.BotaoClicado);
}

TEST_F(R101Window, VisualizaPreviewsInAWindowReleasedAfterwards)
{
    showWindow();
    choose(R101Fixture::line, R101Fixture::day());
    bool previsualizou = false;
    test::whenModalShown(
        [&](QWidget* modal) {
            auto* preview = static_cast<forms::TCF_Preview7*>(modal);
            // Compares addresses: the viewer must show the window's own report, not a copy of it.
            previsualizou = preview->ppViewer1->pageSet() == &reportWindow.Relatorio.ppRelatorio;
            // A second click while the request runs is dropped.
            reportWindow.B_Imprime->click();
            reportWindow.B_Visualiza->click();
            QTest::qWait(50);
            preview->resize(1280, 800);
            reportWindow.Relatorio.ppRelatorio.PrintToDevices();
            QTest::qWait(50);
            test::saveScreenshot(preview->grab().toImage(), preview->size(), QStringLiteral("r101"),
                                 QStringLiteral("r101-previsualizacao.png"));
            preview->close();
        },
        [](QWidget* modal) { return qobject_cast<forms::TCF_Preview7*>(modal) != nullptr; });
    QTest::mouseClick(reportWindow.B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(previsualizou);
    EXPECT_EQ(impressoes, 0) << "Imprime was clicked while the preview request ran";
    EXPECT_EQ(reportWindow.Relatorio.ppRelatorio.deviceType(), report::DeviceType::Screen);
    // A deferred deletion waits for the event loop. Sending those events by hand makes sure the
    // preview is gone before the window's children are searched.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reportWindow.findChildren<forms::TCF_Preview7*>().isEmpty())
        << "the preview lives only for its request";
    EXPECT_FALSE(reportWindow.BotaoClicado);
}

TEST_F(R101Window, ADayWithoutLotsSaysSoInThePreview)
{
    showWindow();
    // The worked day is the control case. Both days give one page, so the page count cannot tell
    // them apart and the notice in the status line has to.
    const struct {
        const char* name;
        QDate day;
        bool empty;
    } cases[] = {{"without lots", R101Fixture::day().addDays(-40), true}, {"worked day", R101Fixture::day(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(R101Fixture::line, c.day);
        QString status;
        int pages = 0;
        test::whenModalShown(
            [&](QWidget* modal) {
                auto* preview = static_cast<forms::TCF_Preview7*>(modal);
                preview->resize(1280, 800);
                // The status text and the page count are read once the preview reports that it has
                // executed; before that they could belong to an unfinished request.
                ASSERT_TRUE(QTest::qWaitFor([&] { return preview->Executed; }, 20000));
                QTest::qWait(50);
                status = preview->L_Status->text();
                pages = preview->ppViewer1->pageCount();
                if (c.empty)
                    test::saveScreenshot(preview->grab().toImage(), preview->size(), QStringLiteral("r101"),
                                         QStringLiteral("r101-dia-sem-lotes.png"));
                preview->close();
            },
            [](QWidget* modal) { return qobject_cast<forms::TCF_Preview7*>(modal) != nullptr; });
        QTest::mouseClick(reportWindow.B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(pages, 1) << "the page as designed";
        EXPECT_EQ(status.contains(TF_RResumoDesclassificacoesRastreabilidade::noLotsNotice()), c.empty)
            << status.toStdString();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Página 1 de 1"))) << status.toStdString();
    }
}

TEST_F(R101Window, DatabaseErrorIsShownAndTheNextClickRuns)
{
    showWindow();
    choose(R101Fixture::line, R101Fixture::day());
    // Dropped after the window has opened and its line list is filled, so the error falls inside
    // the request and not in showing the window.
    db_.exec("DROP TABLE PARAMETROS");
    {
        test::AnsweredBoxes caixas;
        QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(caixas.shown, 1);
        // The server's words for the support, what they mean in Portuguese, the report's name.
        EXPECT_TRUE(caixas.text.contains("PARAMETROS", Qt::CaseInsensitive)) << caixas.text.toStdString();
        EXPECT_TRUE(caixas.text.startsWith("ORA-00942")) << caixas.text.toStdString();
        EXPECT_TRUE(caixas.informativeText.startsWith("O banco de dados não tem uma tabela"))
            << caixas.informativeText.toStdString();
        EXPECT_EQ(caixas.title, TF_RResumoDesclassificacoesRastreabilidade::caption());
    }
    EXPECT_EQ(impressoes, 0) << "nothing is printed after an error";
    EXPECT_FALSE(reportWindow.BotaoClicado) << "the guard lets the next click through";
    EXPECT_TRUE(reportWindow.Relatorio.cds_Relatorio.active()) << "the lots reopened before the error stay open";
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->KeyValue().toInt(), R101Fixture::line);

    // The table comes back with one row for company 1, the owner of the chosen line, with its
    // emission flag set to 1. ImprimiDataEmissao must therefore be true after the second request.
    db_.exec("CREATE TABLE PARAMETROS (CODIGO_EMPRESA INTEGER PRIMARY KEY, DATA_EMISSAO_RELATORIO INTEGER)");
    db_.exec("INSERT INTO PARAMETROS VALUES (1, 1)");
    QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(impressoes, 1);
    EXPECT_TRUE(reportWindow.Relatorio.ImprimiDataEmissao);
}

// A day that feels long: every step of the request looks like 600 ms, so the
// progress window comes up at the first lot and at every step after it. The
// user presses Cancelar once the window says `etapa`.
struct CancelCase {
    const char* name;
    // A pointer to a member, because the cases are listed before any window exists. Each test
    // applies it to its own window with the .* operator.
    QToolButton* forms::TCF_Print_Form7::*button;
    // Compared with the start of the progress text, since the text goes on with a count, as in
    // "Calculando lote 1 de".
    const char* stage;
    bool previewOpen; // the preview was up (its pages were being made)
};

class R101Cancel : public R101Window, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(R101Cancel, StopsCleanlyAndTheWindowTakesTheNextRequest)
{
    const CancelCase stop = GetParam();
    showWindow();
    choose(R101Fixture::line, R101Fixture::day());
    qint64 agora = 0;
    // Each reading moves the time on by 600 ms: the first gives 600, the second 1200. Two readings
    // are never closer than that, however fast the machine is.
    reportWindow.requestProgress.setClock([&] { return agora += 600; });
    auto* progresso = reportWindow.findChild<forms::ProgressWindow*>();
    ASSERT_NE(progresso, nullptr);

    QStringList visto;
    QString progressTitle;
    bool cancelou = false, preVisualizou = false, segundoPedido = false;
    QElapsedTimer limite;
    limite.start();
    QTimer vigia;
    // With an interval of 0 the timer fires whenever events are processed, also within the request
    // and the preview's modal loop. The click that starts the request blocks until it ends, so the
    // timer is how the test acts meanwhile.
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (qobject_cast<forms::TCF_Preview7*>(QApplication::activeModalWidget()))
            preVisualizou = true;
        if (limite.elapsed() > 20000) { // never wait forever on a window left open
            // Closing the modal window lets the blocked click return, so the test fails on
            // `cancelou` instead of hanging. The progress window is left out of this.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != progresso)
                modal->close();
            return;
        }
        // After the cancel, later ticks stop here, and ticks without a visible progress window
        // have no text to read.
        if (cancelou || !progresso->isVisible())
            return;
        visto.append(progresso->L_Progresso->text());
        progressTitle = progresso->windowTitle();
        if (!progresso->L_Progresso->text().startsWith(QLatin1String(stop.stage)))
            return;
        // A second click meanwhile is dropped by the guard.
        const int antes = impressoes;
        reportWindow.B_Imprime->click();
        segundoPedido = impressoes != antes;
        // Set before the click, so that a tick while the click is handled cannot press Cancelar a
        // second time.
        cancelou = true;
        QTest::mouseClick(progresso->B_Cancelar, Qt::LeftButton);
    });
    vigia.start();
    QTest::mouseClick(reportWindow.*stop.button, Qt::LeftButton);
    vigia.stop();

    ASSERT_TRUE(cancelou) << "seen: " << visto.join(" | ").toStdString();
    // Counting comes first in each case, even when the stop waits for "Gerando", so the first text
    // seen is that of lot 1.
    EXPECT_TRUE(visto.first().startsWith("Calculando lote 1 de ")) << visto.first().toStdString();
    EXPECT_EQ(progressTitle, "R101 - Resumo Desclassificações Rastreabilidade") << "the report's, with its accents";
    EXPECT_FALSE(segundoPedido);
    EXPECT_EQ(preVisualizou, stop.previewOpen);
    EXPECT_EQ(impressoes, 0) << "nothing printed";
    // The third case stops while pages are being made, so those already finished have to be
    // dropped as well.
    EXPECT_TRUE(reportWindow.Relatorio.ppRelatorio.pages().isEmpty()) << "no page of the stopped request is kept";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reportWindow.findChildren<forms::TCF_Preview7*>().isEmpty());
    EXPECT_FALSE(progresso->isVisible());
    EXPECT_FALSE(reportWindow.BotaoClicado);
    EXPECT_TRUE(reportWindow.isVisible()) << "the window stays open with its parameters";
    EXPECT_EQ(reportWindow.DBLookupComboBoxLinha->KeyValue().toInt(), R101Fixture::line);

    // The next request runs whole, and at once: a short one shows no progress.
    reportWindow.requestProgress.setClock({});
    QTest::mouseClick(reportWindow.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(impressoes, 1);
    EXPECT_FALSE(progresso->isVisible());
    const QVector<PdfPage> paginas = readPdf(printedPdf);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.first().findPhrase("10 - Linha Bovinos"));
}

// The first two cases stop while the lots are counted, before a preview is open, from either
// button. The third waits for the page stage, which the preview request reaches with its window
// already up, hence true.
INSTANTIATE_TEST_SUITE_P(
    Stops, R101Cancel,
    ::testing::Values(CancelCase{"preview_while_counting", &forms::TCF_Print_Form7::B_Visualiza, "Calculando", false},
                      CancelCase{"print_while_counting", &forms::TCF_Print_Form7::B_Imprime, "Calculando", false},
                      CancelCase{"preview_while_making_pages", &forms::TCF_Print_Form7::B_Visualiza, "Gerando", true}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

} // namespace
