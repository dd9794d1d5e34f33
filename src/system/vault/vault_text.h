#pragma once

#include <QString>

// The vault's own words, each read anew in the interface language.
namespace VaultText {
QString locked();
QString lockedLine();
QString unlock();
QString reason();
QString all();
QString search();
QString empty();
QString emptyLine();
QString noMatch();
QString copied();
QString encrypted();
QString primary();
QString makePrimary();
QString primaryLine();
QString signHere();
QString redraw();
QString clear();
// The page's own lines beside the table.
QString vault();
QString loading();
} // namespace VaultText
