#include "connect/apps/link_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

QHBoxLayout *linkRow(QWidget *symbol, const QString &name, QLabel *detail, Pill *pill)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    // Both lines keep to the interface's side beside the symbol, whatever the script of the
    // name: a Latin name in a Hebrew page would otherwise go to the far side of the card.
    auto *title = new QLabel(name);
    title->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(title, &Skin::text);
    detail->setFont(TextStyle::caption2());
    detail->setWordWrap(true);
    detail->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(detail, &Skin::faint);
    text->addWidget(title);
    text->addWidget(detail);
    row->addLayout(text, 1);
    row->addWidget(pill, 0, Qt::AlignVCenter);
    row->addWidget(
        new SymbolView(u"chevron.forward"_s, 11, [] { return Skins::current().faint; }), 0, Qt::AlignVCenter);
    return row;
}
