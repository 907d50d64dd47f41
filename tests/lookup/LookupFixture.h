#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "forms/MessageBox.h"
#include "support/Artifacts.h"
#include "support/FixtureDb.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPixmap>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace test {

// A suite database with a small people table, and a connection to it that
// enables the role after connecting, as Global_Library does.
class LookupFixture : public ::testing::Test {
protected:
    LookupFixture()
    {
        db.exec(QStringLiteral("CREATE TABLE LK_PESSOA (CODIGO NUMBER(8), NOME VARCHAR2(60), "
                               "CIDADE VARCHAR2(60), ATIVO NUMBER(1))"));
        const struct {
            int codigo;
            const char* nome;
            const char* cidade;
            int ativo;
        } rows[] = {
            {1, "Ana Souza", "São Paulo", 1},   {2, "Bruno Lima", "Santos", 1},     {3, "Carla D'Ávila", "Campinas", 0},
            {4, "Daniel O'Brien", "Recife", 1}, {5, "Eduarda Reis", "SÃO LUÍS", 1}, {6, "Fábio Nunes", "Natal", 0},
            {7, "Gabriela Rocha", "Belém", 1},  {8, "Heitor Alves", "Salvador", 1}, {9, "Íris Campos", "Curitiba", 0},
            {10, "João Pedro", "Cuiabá", 1},
        };
        for (const auto& row : rows)
            db.insert(QStringLiteral("LK_PESSOA"), {{QStringLiteral("CODIGO"), row.codigo},
                                                    {QStringLiteral("NOME"), QString::fromUtf8(row.nome)},
                                                    {QStringLiteral("CIDADE"), QString::fromUtf8(row.cidade)},
                                                    {QStringLiteral("ATIVO"), row.ativo}});
        db.fillParams(connection);
        connection.afterConnect = [](db::Connection& c) {
            db::Query role(&c);
            role.setSqlText(QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY ") + FixtureDb::rolePassword());
            role.execute();
        };
    }

    // Runs `steps` once the dialog's modal loop is running. A dialog (or a
    // message box over it) still open after a while is closed and the test
    // fails, so a broken step never hangs the run.
    static void whileModal(QDialog& dialog, std::function<void()> steps)
    {
        static int generation = 0;
        const int mine = ++generation;
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            QApplication::setActiveWindow(&dialog);
            steps();
        });
        QTimer::singleShot(20000, &dialog, [&dialog, mine] {
            if (mine != generation || !dialog.isVisible())
                return;
            ADD_FAILURE() << "the dialog was still open";
            closeMessageBox();
            dialog.reject();
        });
    }

    // Answers the message box a step is about to raise and keeps its text.
    static void closeNextMessageBox(QString* text)
    {
        forms::MessageBox::setNextAnswer(QMessageBox::Ok, [text](QMessageBox& box) { *text = box.text(); });
    }

    static QString closeMessageBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return {};
        const QString text = box->text();
        box->done(QMessageBox::Ok);
        return text;
    }

    // The shown columns the user may resize that are narrower than their
    // title and rows need. Checks that such cut columns only come when the
    // grid is full, with every column inside it and at least 50 pixels wide.
    static int cutColumns(QTableView& grid)
    {
        QHeaderView* header = grid.horizontalHeader();
        int total = 0;
        int cut = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            total += header->sectionSize(column);
            if (header->sectionResizeMode(column) != QHeaderView::Interactive)
                continue;
            const QAbstractItemView& view = grid;
            const int needed = std::max(view.sizeHintForColumn(column), header->sectionSizeHint(column));
            EXPECT_GE(header->sectionSize(column), 50) << "column " << column;
            cut += header->sectionSize(column) < needed;
        }
        if (cut > 0) {
            EXPECT_LE(total, grid.viewport()->width()) << "columns are cut, yet some are outside the grid";
        }
        return cut;
    }

    static void saveScreenshot(QWidget& widget, const QString& name)
    {
        test::saveScreenshot(widget.grab().toImage(), widget.size(), QStringLiteral("lookup"), name);
    }

    FixtureDb db;
    db::Connection connection{QStringLiteral("OracleConnection")};
};

} // namespace test
