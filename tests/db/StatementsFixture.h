#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "support/FixtureDb.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// The module's queries, each as its line list: R101's and the session's.
QList<QStringList> moduleQueries();

// A small plant for running the module's statements as they are written:
// two companies, line 10 of company 1 with purchase order 100, habilitações,
// the control points P1 P2 P3 DIF P5 P6 and PH, disqualification reasons and
// typifications. Tests add lots, carcasses and histories, open a session and
// run the statements through the module's own connection and query classes.
class StatementsTest : public ::testing::Test {
protected:
    StatementsTest();

    // Habilitações: UE, CHN and MI with priorities 1, 2 and 9; HK without one.
    enum Destination { UE = 1, CHN = 2, MI = 3, HK = 4 };
    // Typifications: GRAXARIA and CONDENACAO in the name, reason in the row.
    enum Typification {
        Normal = 1, // GRAXARIA 0, CONDENACAO 0, no reason
        G1C1 = 10,  // reason 1
        G1C0 = 11,  // reason 1
        G0C1 = 20,  // reason 2
        G0C0 = 21,  // reason 2
        G2C1 = 30,  // reason 3
        G3C1 = 31,  // reason 3
        G3C0 = 32,  // reason 3
    };
    static constexpr int line = 10;
    static constexpr int order = 100;
    static QDate day() { return QDate(2024, 3, 5); }

    struct Carcass {
        int lot = 0;
        int typ = Normal;
        int typB = Normal;
        QVariant camara = {};  // PROCEDENCIA_CAMARA
        QVariant camaraB = {}; // PROCEDENCIA_CAMARA_B
        int company = 1;
        QDate date = day();
    };

    void addLine(int id, int company, const QString& descricao, const QVariant& sif, const QVariant& local,
                 int ativa = 1, const QString& tipo = QStringLiteral("M"));
    void addOrder(int id, int company, int lineId);
    void addDestination(int id, const QString& sigla, const QString& descricao, const QVariant& prioridade);
    void addControlPoint(const QString& code, const QString& descricao, int ordem);
    void addLot(int id, int destination, int sequencia, const QVariant& data = day(), int orderId = order);
    void addPen(int lot, int quantidade);
    int addCarcass(const Carcass& carcass); // returns the record's id
    void addHistory(int record, const QString& banda, const QString& point, int anterior, int atual,
                    const QVariant& motivo = 1);

    // Opens the session as the module does: role, language settings, company;
    // on the fixture's file, or on the server `database` names.
    void openSession(double company = 1, const QString& database = {});

    std::unique_ptr<db::Query> query(const QStringList& sql);
    // Opens a statement taking :DATA_ABATE and :ID_LINHA_PRODUCAO.
    std::unique_ptr<db::Query> openForDay(const QStringList& sql, QDate date = day(), int lineId = line);
    // The habilitação columns (SIGLA of the "P" rows) of the day's column list.
    QStringList habilitacaoColumns();
    // Q_Totais for one lot and header row; `hasRow` tells a zero from no row.
    double total(int lot, const QString& sigla, const QString& tipoGrupo, double condenacao = 0,
                 double naoApreendidas = 0, bool* hasRow = nullptr);

    // The listed fields of every row, as text.
    static QList<QStringList> rows(db::Query& query, const QStringList& fields);

    test::FixtureDb fixture_;
    db::Connection connection_{QStringLiteral("statements")};

private:
    int nextRecord_ = 1;
};
