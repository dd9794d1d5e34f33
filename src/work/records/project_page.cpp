/*
 * Supplies what the blocks of a project page share: the service path of the project, the titled
 * card each section sits in, and the text widget for its rows. Names are derived from the
 * section's anchor, and colours are tied to a role of the skin rather than to a fixed value.
 */
#include "work/records/project_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/directed_text.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

QString ProjectPageContext::path(const QString &rest) const
{
    return u"webapi/projects/"_s + QString::number(id) + rest;
}

ProjectSection::ProjectSection(const QString &title, const QString &anchor, QWidget *parent)
    : Card(parent)
    , m_title(new QLabel(title, this))
{
    setObjectName(anchor);
    m_title->setObjectName(anchor + u".title"_s);
    // A title containing markup shows its characters instead of being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
    Tint::text(m_title, &Skin::dim);
    add(m_title);
}

void ProjectSection::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString ProjectSection::title() const
{
    return m_title->text();
}

// The widget is created without a parent, so the caller must place it in a layout or give it an
// owner.
DirectedText *ProjectSection::text(const QFont &font, Tone Skin::*role, const QString &name)
{
    auto *text = new DirectedText;
    text->setObjectName(name);
    text->setFont(font);
    // Captures the role, not a colour, so each call reads the skin that is current then.
    text->setTone([role] { return Skins::current().*role; });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask for the height at the given width, and wrapped
    // lines could be cut off.
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    Tint::repaint(text);
    return text;
}
