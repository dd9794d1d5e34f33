#pragma once

#include <QString>

class Pill;
class QHBoxLayout;
class QLabel;
class QWidget;

// The row of a card that leads to a link's own page: its symbol, its name over a detail line,
// its state pill and the chevron that says the card opens a page.
QHBoxLayout *linkRow(QWidget *symbol, const QString &name, QLabel *detail, Pill *pill);
