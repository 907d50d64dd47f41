#pragma once

#include "lookup/TF_PesquisaGlobal7.h"

#include <QString>
#include <QVariant>

namespace lookup {

// What a report window hands the multi-select lookup before calling Open.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;     // for callers; the dialog reads its own ResultField
    QVariant DefaultField = 2;    // 1-based among the data columns
    QVariant DefaultOperator = 3; // 1-based match mode ("Contendo")
    QString nomeCampoAtivo;       // upper case; empty: detected from Sql
    pgStyle Style = pgWordSearch; // for callers; the dialog always searches by word
    bool utilizaMultiplasSelecao = false;
};

} // namespace lookup
