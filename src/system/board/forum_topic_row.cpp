/*
 * Builds one row of the topic list as a card and fills it from a topic. The constructor makes and
 * places the widgets once; setTopic() then rewrites what depends on the topic, so a row can be
 * given another topic at any time. Category and author go through ForumText at that moment, so
 * language and skin are those of the latest setTopic().
 */
#include "system/board/forum_topic_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/markup.h"
#include "core/relative_time.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "system/board/board_text.h"
#include "system/board/forum_text.h"

using namespace Qt::StringLiterals;

namespace forum_topic_row {

// A one-line label. The category passes a null tone because setTopic() colours it by its key.
QLabel *line(const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label({}, font, tone);
    label->setWordWrap(false);
    return label;
}

// The new box becomes the parent of both widgets through its layout. The spacing of 3 ties a
// number to its icon, against 12 between one counter and the next.
QWidget *counter(SymbolView *icon, QLabel *count)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins({});
    row->setSpacing(3);
    row->addWidget(icon);
    row->addWidget(count);
    return box;
}

} // namespace forum_topic_row

// The category's bubbles and dim tone, like the outlined arrow, are starting values that
// setTopic() replaces.
TopicRow::TopicRow(QWidget *parent)
    : Card(parent)
    , m_pin(new SymbolView(u"pin.fill"_s, 11, [] { return Ink::amber(); }))
    , m_categoryIcon(
          new SymbolView(u"bubble.left.and.bubble.right"_s, 11, [] { return Skins::current().dim; }))
    , m_category(forum_topic_row::line(TextStyle::semibold(TextStyle::caption()), nullptr))
    , m_when(forum_topic_row::line(TextStyle::caption2(), &Skin::faint))
    , m_title(new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2))
    , m_excerpt(new ClampedText(TextStyle::caption(), &Skin::dim, 2))
    , m_author(forum_topic_row::line(TextStyle::semibold(TextStyle::caption2()), &Skin::dim))
    , m_voteIcon(new SymbolView(u"arrow.up.circle"_s, 11, [] { return Skins::current().accent; }))
    , m_votes(forum_topic_row::line(TextStyle::caption2(), &Skin::dim))
    , m_replies(forum_topic_row::line(TextStyle::caption2(), &Skin::dim))
    , m_views(forum_topic_row::line(TextStyle::caption2(), &Skin::dim))
{
    auto *topBox = new QWidget;
    auto *top = new QHBoxLayout(topBox);
    top->setContentsMargins({});
    top->setSpacing(6);
    m_pin->setObjectName(u"forum.row.pin"_s);
    top->addWidget(m_pin);
    top->addWidget(m_categoryIcon);
    m_category->setObjectName(u"forum.row.category"_s);
    top->addWidget(m_category);
    // Pushes the time to the trailing edge, away from the category.
    top->addStretch(1);
    m_when->setObjectName(u"forum.row.when"_s);
    top->addWidget(m_when);
    add(topBox);
    m_title->setObjectName(u"forum.row.title"_s);
    m_title->setOwnDirection(true);
    add(m_title);
    m_excerpt->setObjectName(u"forum.row.excerpt"_s);
    m_excerpt->setOwnDirection(true);
    add(m_excerpt);
    auto *bottomBox = new QWidget;
    auto *bottom = new QHBoxLayout(bottomBox);
    bottom->setContentsMargins({});
    bottom->setSpacing(12);
    m_author->setObjectName(u"forum.row.author"_s);
    bottom->addWidget(m_author);
    bottom->addStretch(1);
    m_votes->setObjectName(u"forum.row.votes"_s);
    bottom->addWidget(forum_topic_row::counter(m_voteIcon, m_votes));
    bottom->addWidget(forum_topic_row::counter(
        new SymbolView(u"bubble.left"_s, 11, [] { return Skins::current().dim; }), m_replies));
    bottom->addWidget(
        forum_topic_row::counter(new SymbolView(u"eye"_s, 11, [] { return Skins::current().dim; }), m_views));
    add(bottomBox);
}

void TopicRow::setTopic(const BoardTopic &topic)
{
    // A copy, so topic() stays valid after the list that supplied it has changed.
    m_topic = topic;
    // A hidden widget takes no room in the layout, so the category moves up to the edge on rows
    // without a pin.
    m_pin->setVisible(topic.pinned);
    // Read once for both the icon and the category's label, so the two match.
    const Tone tone = ForumText::tone(topic.category);
    m_categoryIcon->setName(ForumText::icon(topic.category));
    // The lambda holds its own copy of the tone, since it can be called after this method has
    // returned.
    m_categoryIcon->setTone([tone] { return tone; });
    m_category->setText(ForumText::category(topic.category));
    QPalette palette = m_category->palette();
    palette.setColor(QPalette::WindowText, tone.resolve());
    m_category->setPalette(palette);
    m_when->setText(RelativeTime::phrase(topic.lastAt));
    m_title->setText(BoardText::shownPart(topic.title));
    // The excerpt is service text: its marks are read as everywhere else, and the clamp shows the
    // words they leave (a two-line clamp draws no styles).
    m_excerpt->setText(Markup::attributed(BoardText::shownPart(topic.excerpt)).text);
    // An empty excerpt is hidden, so the author's line follows the title without a blank gap.
    m_excerpt->setVisible(!topic.excerpt.isEmpty());
    m_author->setText(ForumText::author(topic.by));
    // The filled arrow marks a topic the user has voted for, as on the topic page.
    m_voteIcon->setName(topic.voted ? u"arrow.up.circle.fill"_s : u"arrow.up.circle"_s);
    m_votes->setText(QString::number(topic.votes));
    m_replies->setText(QString::number(topic.replies));
    m_views->setText(QString::number(topic.views));
}
