#include "db/DbError.h"
#include "forms/ErrorDisplay.h"
#include "forms/MessageBox.h"
#include "support/Artifacts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

struct ErrorBoxCase {
    const char* name;
    const char* message;
    const char* meaningStart; // "" for none
};

class ErrorBox : public ::testing::TestWithParam<ErrorBoxCase> {};

TEST_P(ErrorBox, TitledWithTheReportKeepsTheServersWordsAndSaysWhatTheyMean)
{
    const ErrorBoxCase c = GetParam();
    QWidget reportWindow;
    reportWindow.setWindowTitle(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
    QDialog preview(&reportWindow);
    preview.setWindowTitle(QStringLiteral("Visualização"));
    auto* inside = new QLabel(&preview);
    QString title, text, meaning;
    Qt::TextInteractionFlags flags;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        title = box->windowTitle();
        text = box->text();
        meaning = box->informativeText();
        flags = box->textInteractionFlags();
        test::saveScreenshot(box->grab().toImage(), box->size(), QStringLiteral("forms"),
                             QStringLiteral("error-box-%1.png").arg(QString::fromUtf8(c.name)));
        box->close();
    });
    forms::ErrorDisplay::show(inside, QString::fromUtf8(c.message));
    EXPECT_EQ(title, reportWindow.windowTitle()) << "the outermost window's, not the preview's";
    EXPECT_EQ(text, QString::fromUtf8(c.message)) << "the server's words stay for the support";
    if (*c.meaningStart)
        EXPECT_TRUE(meaning.startsWith(QString::fromUtf8(c.meaningStart))) << meaning.toStdString();
    else
        EXPECT_TRUE(meaning.isEmpty()) << meaning.toStdString();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse) << "a path or a message can be copied";
}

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
    QWidget untitled;
    EXPECT_EQ(forms::ErrorDisplay::titleFor(&untitled), QApplication::applicationDisplayName());
    EXPECT_EQ(forms::ErrorDisplay::titleFor(nullptr), QApplication::applicationDisplayName());
}

// A program that fails before or without its window (r101-report --view on
// a bad file, launched from a desktop): the box says in Portuguese what failed,
// with the error's own words and, for a server's error, what they mean.
TEST(ErrorDisplay, AProgramsFailureSaysWhatFailedOverTheErrorsWords)
{
    const QString savedName = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade"));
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
        try {
            c.fail();
        } catch (const std::exception& error) {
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

} // namespace
