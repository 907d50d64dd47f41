#pragma once

#include <QSet>
#include <QString>

namespace db {

// Session state of one embedded-engine connection; lives in memory only,
// never in the database file.
struct SessionState {
    QString user;                    // upper case, as Oracle's USER
    double empresa = 0;              // KALDO.PKG_KALDO.SET_EMPRESA / GET_EMPRESA
    bool roleEnabled = false;        // SET ROLE KALDO_USER succeeded
    QSet<qint64> permittedCompanies; // read at login; answers KALDO.PERMISSAO_EMPRESA
};

} // namespace db
