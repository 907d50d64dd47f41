#pragma once

#include <QString>
#include <QStringList>

// Splits a script into statements: at a ";" that ends a line when the script
// has one, else at every line end. Texts, quoted names and comments are read
// whole, so a ";" or a line break inside them splits nothing. Blank
// statements are dropped.
QStringList splitStatements(const QString& script);
