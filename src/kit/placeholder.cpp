/*
 * Stacks a symbol and two word-wrapped labels in a centred column, coloured from the skin. The
 * constructor sends both texts through the setters, so the rule that hides an empty detail holds
 * from the start as well as after later changes.
 */
#include "placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

namespace {

QLabel *centredLabel(const QFont &font, Tone Skin::*role, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // Without this, QLabel would guess the format, and a title holding something like "<b>" could
    // be read as rich text.
    label->setTextFormat(Qt::PlainText);
    Tint::text(label, role);
    return label;
}

} // namespace

Placeholder::Placeholder(const QString &icon, const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_icon(new SymbolView(
          icon, 30, [] { return Skins::current().faint; }, this))
    , m_title(centredLabel(TextStyle::subheadline(), &Skin::dim, this))
    , m_detail(centredLabel(TextStyle::caption(), &Skin::faint, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 44, 0, 44);
    column->setSpacing(10);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    // While hidden, the detail takes neither height nor spacing in the column.
    column->addWidget(m_detail);
    setTitle(title);
    setDetail(detail);
}

void Placeholder::setIcon(const QString &icon)
{
    m_icon->setName(icon);
}

void Placeholder::setTitle(const QString &title)
{
    m_title->setText(title);
}

void Placeholder::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    // An empty detail leaves two lines, not a blank third.
    m_detail->setVisible(!detail.isEmpty());
}
