#include "LookupFixture.h"
#include "lookup/TF_PesquisaGlobal7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>

// The keyboard and the mouse as a person uses them on both lookup dialogs:
// the focus never rests on a button, Enter accepts only through OK, a double
// click anywhere in the grid accepts, and a cancel during the show returns.
namespace {

const QString people = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM LK_PESSOA");
const QString markablePeople = QStringLiteral("SELECT 0 SEL, CODIGO, NOME, ATIVO FROM LK_PESSOA ORDER BY CODIGO");

enum class Kind { Global, Report };

// One of the two dialogs, opened the way its callers open it.
class Lookup {
public:
    Lookup(Kind kind, db::Connection& connection) : kind_(kind)
    {
        if (kind == Kind::Global) {
            global_ = std::make_unique<lookup::TF_PesquisaGlobal7>();
            global_->setConnection(&connection);
        } else {
            report_ = std::make_unique<lookup::TF_PesquisaGlobal7Report>();
            report_->setConnection(&connection);
        }
    }

    lookup::LookupDialog& dialog() const { return global_ ? static_cast<lookup::LookupDialog&>(*global_) : *report_; }
    QTableView* grid() const { return global_ ? global_->DBGrid1 : report_->cxGrid1; }
    lookup::TF_PesquisaGlobal7Report* report() const { return report_.get(); }

    // Runs the modal call: the CODIGO values chosen, comma-separated, or none
    // when the call came back without a choice.
    std::optional<QString> open(const QString& reportSql = markablePeople, bool markable = true)
    {
        if (global_) {
            const QVariant chosen = global_->Open(people, 1, 2, 3, lookup::pgWordSearch, QString());
            return chosen.isNull() ? std::nullopt : std::optional<QString>(chosen.toString());
        }
        report_->parametrosPesquisa.Sql = reportSql;
        report_->parametrosPesquisa.utilizaMultiplasSelecao = markable;
        const std::unique_ptr<QStringList> chosen = report_->Open();
        return chosen ? std::optional<QString>(chosen->join(u',')) : std::nullopt;
    }

    // The grid column that shows CODIGO.
    int codigoColumn() const { return global_ ? 0 : 1; }
    QString codigoAt(int row) const { return grid()->model()->index(row, codigoColumn()).data().toString(); }

    // The controls the keyboard reaches, in the designed tab order; the case
    // options are one stop, the checked one.
    QList<QWidget*> designedOrder() const
    {
        const lookup::LookupDialog& d = dialog();
        QWidget* caseOption = d.RadioMaiuscula->isChecked()   ? d.RadioMaiuscula
                              : d.RadioMinuscula->isChecked() ? d.RadioMinuscula
                                                              : d.RadioIdentico;
        if (global_)
            return {d.ComboBox1, d.ComboBox2, d.Word_Search, caseOption, global_->DBGrid1};
        return {caseOption,         d.ComboBox1,          d.ComboBox2,     d.Word_Search,
                report_->chkAtivos, report_->chkInativos, report_->cxGrid1};
    }

private:
    Kind kind_;
    std::unique_ptr<lookup::TF_PesquisaGlobal7> global_;
    std::unique_ptr<lookup::TF_PesquisaGlobal7Report> report_;
};

const char* nameOf(Kind kind)
{
    return kind == Kind::Global ? "global" : "report";
}

void PrintTo(Kind kind, std::ostream* out)
{
    *out << nameOf(kind);
}

// The fixture of every test here.
class LookupKeyboardBase : public test::LookupFixture {
protected:
    // Ends a call still waiting a while after its window was asked to close:
    // a hidden dialog's close would not end its loop, so it is shown again
    // (closing the message boxes its show raises) and closed, until it returns.
    static void failIfStillWaiting(QDialog& dialog, const bool& returned)
    {
        auto* rescue = new QTimer(&dialog);
        QObject::connect(rescue, &QTimer::timeout, [&dialog, &returned, rescue] {
            if (returned) {
                rescue->stop();
                return;
            }
            ADD_FAILURE() << "the call was still waiting, its window " << (dialog.isVisible() ? "shown" : "hidden");
            auto* closer = new QTimer(&dialog);
            QObject::connect(closer, &QTimer::timeout, [] { closeMessageBox(); });
            closer->start(10);
            dialog.show();
            dialog.QDialog::done(QDialog::Rejected);
        });
        rescue->start(5000);
    }
};

class LookupKeyboardTest : public LookupKeyboardBase, public ::testing::WithParamInterface<Kind> {
protected:
    Lookup lookup{GetParam(), connection};
};

// A push or tool button; the case options and the state boxes are controls.
bool isButton(const QObject* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QRadioButton*>(widget)
           && !qobject_cast<const QCheckBox*>(widget);
}

std::string describe(const QWidget* widget)
{
    if (!widget)
        return "none";
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(widget))
        text = b->text() + (b->isChecked() ? " checked" : "");
    return (widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() + " " + text).toStdString();
}

TEST_P(LookupKeyboardTest, TabWalksTheDesignedOrderAndNeverLandsOnAButton)
{
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        QList<QWidget*> visited;
        QList<QWidget*> expected;
        whileModal(lookup.dialog(), [&] {
            lookup.dialog().RadioMinuscula->setChecked(true); // not the group's first nor last
            expected = lookup.designedOrder();
            if (backwards)
                std::reverse(expected.begin() + 1, expected.end());
            expected.append(expected.constFirst());
            QWidget* start = expected.constFirst();
            start->setFocus(Qt::TabFocusReason);
            // Round the whole chain, the grid's cells included, back to the start.
            for (int press = 0; press < 200; ++press) {
                QWidget* focused = QApplication::focusWidget();
                if (visited.isEmpty() || visited.constLast() != focused)
                    visited.append(focused);
                if (visited.size() > 1 && focused == start)
                    break;
                if (backwards)
                    QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    QTest::keyClick(focused, Qt::Key_Tab);
            }
            lookup.dialog().B_Cancela->click();
        });
        EXPECT_FALSE(lookup.open());
        for (const QWidget* widget : std::as_const(visited))
            EXPECT_FALSE(isButton(widget)) << "the focus landed on " << describe(widget);
        EXPECT_EQ(visited, expected);
    }
}

TEST_P(LookupKeyboardTest, EnterAnywhereAcceptsThroughTheOkActionOnly)
{
    // Every stop of the keyboard but the search box, whose Enter searches.
    QList<QWidget*> stops;
    whileModal(lookup.dialog(), [&] {
        stops = lookup.designedOrder();
        stops.removeAll(lookup.dialog().Word_Search);
        lookup.dialog().B_Cancela->click();
    });
    lookup.open();
    ASSERT_FALSE(stops.isEmpty());

    for (QWidget* stop : std::as_const(stops)) {
        SCOPED_TRACE(describe(stop));
        QSignalSpy okActions(lookup.dialog().OK1, &QAction::triggered);
        QString expected;
        whileModal(lookup.dialog(), [&] {
            lookup.grid()->setCurrentIndex(lookup.grid()->model()->index(2, lookup.codigoColumn()));
            expected = lookup.codigoAt(2);
            stop->setFocus(Qt::TabFocusReason);
            QTest::keyClick(stop, Qt::Key_Return);
        });
        const std::optional<QString> chosen = lookup.open();
        EXPECT_EQ(okActions.count(), 1);
        ASSERT_TRUE(chosen);
        // The multi-select dialog returns the marked rows: none here.
        EXPECT_EQ(*chosen, lookup.report() ? QString() : expected);
    }
}

TEST_P(LookupKeyboardTest, EnterSearchesThenDownAndEnterPickARow)
{
    QWidget* focusAfterSearch = nullptr;
    int rowAfterDown = -1;
    QString expected;
    whileModal(lookup.dialog(), [&] {
        // An empty search text leaves every row: the search stops silently.
        lookup.dialog().Word_Search->clear();
        lookup.dialog().Word_Search->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(lookup.dialog().Word_Search, Qt::Key_Return);
        focusAfterSearch = QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        rowAfterDown = lookup.grid()->currentIndex().row();
        expected = lookup.codigoAt(1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The report lookup picks the current row when it does not mark rows.
    const std::optional<QString> chosen =
        lookup.open(QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM LK_PESSOA ORDER BY CODIGO"), false);
    EXPECT_EQ(focusAfterSearch, lookup.grid()) << "the focus is on " << describe(focusAfterSearch);
    EXPECT_EQ(rowAfterDown, 1);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(*chosen, expected);
}

enum class Where { Cell, RowIndicator, EmptyArea };

struct DoubleClickCase {
    const char* name;
    Where where;
};

void PrintTo(const DoubleClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class LookupDoubleClickTest : public LookupKeyboardBase,
                              public ::testing::WithParamInterface<std::tuple<Kind, DoubleClickCase>> {
protected:
    Lookup lookup{std::get<Kind>(GetParam()), connection};
};

TEST_P(LookupDoubleClickTest, AnywhereInTheGridAccepts)
{
    const DoubleClickCase c = std::get<DoubleClickCase>(GetParam());
    QString expected;
    whileModal(lookup.dialog(), [&] {
        QTableView* grid = lookup.grid();
        grid->setCurrentIndex(grid->model()->index(2, lookup.codigoColumn()));
        QWidget* target = grid->viewport();
        QPoint at;
        int row = 2;
        switch (c.where) {
        case Where::Cell:
            row = 4;
            at = grid->visualRect(grid->model()->index(row, lookup.codigoColumn())).center();
            break;
        case Where::RowIndicator:
            row = 3;
            target = grid->verticalHeader()->viewport();
            at = QPoint(target->width() / 2, grid->verticalHeader()->sectionViewportPosition(row) + 5);
            break;
        case Where::EmptyArea:
            at = QPoint(10, target->height() - 5);
            ASSERT_FALSE(grid->indexAt(at).isValid()) << "no empty area below the rows";
            break;
        }
        expected = lookup.codigoAt(row);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    });
    const std::optional<QString> chosen = lookup.open();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, expected);
}

TEST_P(LookupKeyboardTest, DoubleClickOnAnEmptyGrid)
{
    // The global lookup accepts the row that is not there (nothing comes
    // back); the multi-select lookup does nothing and stays open.
    bool openAfterDoubleClick = false;
    whileModal(lookup.dialog(), [&] {
        lookup.dialog().Word_Search->setText(QStringLiteral("ninguém com este nome"));
        lookup.dialog().B_Localiza->click();
        ASSERT_EQ(lookup.grid()->model()->rowCount(), 0);
        QWidget* area = lookup.grid()->viewport();
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->rect().center());
        openAfterDoubleClick = lookup.dialog().isVisible();
        if (openAfterDoubleClick)
            lookup.dialog().B_Cancela->click();
    });
    EXPECT_FALSE(lookup.open());
    EXPECT_EQ(openAfterDoubleClick, lookup.report() != nullptr);
}

// A cancel that comes while the window is still being shown: the call comes
// back with nothing instead of waiting on a hidden window.
class CancelOnShow : public QObject {
public:
    CancelOnShow(lookup::LookupDialog& dialog, std::function<void()> duringShow)
        : dialog_(dialog)
        , duringShow_(std::move(duringShow))
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show && !event->spontaneous())
            if (const auto action = std::exchange(duringShow_, nullptr))
                action();
        return false;
    }

private:
    lookup::LookupDialog& dialog_;
    std::function<void()> duringShow_;
};

TEST_P(LookupKeyboardTest, CancelBeforeTheWindowIsUpReturnsNothing)
{
    lookup::LookupDialog& dialog = lookup.dialog();
    bool returned = false;
    CancelOnShow cancel(dialog, [&] { dialog.B_Cancela->click(); });
    failIfStillWaiting(dialog, returned);
    const std::optional<QString> chosen = lookup.open();
    returned = true;
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LookupKeyboardBase, CancelWhileTheFirstSearchsErrorIsShownReturnsNothing)
{
    Lookup lookup(Kind::Report, connection);
    lookup::LookupDialog& dialog = lookup.dialog();
    bool returned = false;
    QString message;
    // The table goes after the statement was set up, so the first search fails.
    CancelOnShow cancel(dialog, [&] {
        db.exec(QStringLiteral("DROP TABLE LK_PESSOA"));
        QTimer::singleShot(0, &dialog, [&] {
            dialog.B_Cancela->click();
            message = closeMessageBox();
        });
    });
    failIfStillWaiting(dialog, returned);
    const std::optional<QString> chosen = lookup.open();
    returned = true;
    EXPECT_FALSE(message.isEmpty()) << "the first search did not fail";
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(lookup.report()->parametrosPesquisa.Sql.isEmpty()) << "the cancel resets the parameters";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LookupKeyboardTest, ::testing::Values(Kind::Global, Kind::Report),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(Dialogs, LookupDoubleClickTest,
                         ::testing::Combine(::testing::Values(Kind::Global, Kind::Report),
                                            ::testing::Values(DoubleClickCase{"cell", Where::Cell},
                                                              DoubleClickCase{"row_indicator", Where::RowIndicator},
                                                              DoubleClickCase{"empty_area", Where::EmptyArea})),
                         [](const auto& info) {
                             return std::string(nameOf(std::get<Kind>(info.param))) + "_"
                                    + std::get<DoubleClickCase>(info.param).name;
                         });

} // namespace
