/*
 * Shows the build log as a timeline of rows created on demand. The feed loads when the page is
 * shown or refreshed, and each change it reports runs render(), which passes the entries and the
 * running app's build number to BuildList. The list keeps its own copy and starts a reload only
 * when something differs; its overrides then supply each row's key, hash, widget and height. A row
 * widget may be reused for another build, so setEntry() rebuilds its card, and a click pushes a
 * detail page that gets its own copy of the entry.
 */
#include "plugins/builds/build_log_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/markup.h"
#include "core/plugin_text.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "plugins/builds/build_detail_view.h"

using namespace Qt::StringLiterals;

namespace {

const QString buildsPath = u"webapi/builds"_s;

// Has to equal dotSize: paintEvent() draws the dot from the strip's left edge but centres the line
// on the strip, so different values would put the line beside the dot's centre.
constexpr int timelineWidth = 14;
constexpr int dotTop = 18;
constexpr int dotSize = 14;
constexpr int ringWidth = 2;
constexpr int lineWidth = 2;
constexpr int gap = 12; // between rows: the timeline's line runs through it
constexpr int headlineLines = 3;
constexpr int labelLines = 2;

// Takes the pointer by value, so the coroutine keeps its own copy. A page already destroyed reads
// as null and the refresh ends without doing anything.
QCoro::Task<> reloadOf(QPointer<BuildLogView> page)
{
    if (page)
        co_await page->reload();
}

} // namespace

BuildRow::BuildRow(QWidget *parent)
    : WholeButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(10);
    // Keeps a strip free on the leading side, where paintEvent() draws the dot and the line; no
    // widget lies there.
    row->addSpacing(timelineWidth);
    connect(this, &QAbstractButton::clicked, this, &BuildRow::open);
    Tint::repaint(this);
}

void BuildRow::setEntry(const BuildEntry &entry, bool installed, bool last)
{
    // m_built lets the first call through. A new row already holds a default entry with both flags
    // false, so a first entry equal to that would otherwise leave the row without a card.
    if (m_built && entry == m_entry && installed == m_installed && last == m_last)
        return;
    m_entry = entry;
    m_installed = installed;
    m_last = last;
    setObjectName(u"builds.row."_s + QString::number(entry.build));
    setAccessibleName(BuildText::build(entry.build));
    build();
}

void BuildRow::build()
{
    // The cast holds because the constructor installed this layout. Its spacer stays in place
    // across rebuilds, and only the card after it is exchanged.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The space between rows belongs to the row itself as its bottom margin, so the line can be
    // painted through it. The last row has neither line nor margin.
    row->setContentsMargins(0, 0, 0, m_last ? 0 : gap);
    if (m_card) {
        row->removeWidget(m_card);
        // deleteLater() frees the card only once control is back in the event loop; hiding it
        // keeps the old card from showing together with the new one until then.
        m_card->hide();
        m_card->deleteLater();
    }
    m_built = true;
    auto *card = new Card;
    card->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole row takes the click
    m_card = card;

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel *title = WrittenText::label(BuildText::build(m_entry.build), TextStyle::headline(), &Skin::text);
    title->setWordWrap(false);
    title->setObjectName(u"builds.row.title"_s);
    head->addWidget(title);
    if (m_installed) {
        auto *pill = new Pill(BuildText::onThisPhone(), Ink::green());
        pill->setObjectName(u"builds.row.installed"_s);
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    head->addSpacing(6);
    head->addWidget(
        new SymbolView(u"chevron.forward"_s, 11, [] { return Skins::current().dim; }), 0, Qt::AlignVCenter);
    card->content()->addLayout(head);

    QLabel *date
        = WrittenText::label(PluginText::date(m_entry.shippedAt), TextStyle::caption(), &Skin::faint);
    date->setObjectName(u"builds.row.date"_s);
    card->add(date);

    const QList<BuildChange> changes = m_entry.changeList();
    // The label stands in for missing changes, so it appears only in this branch; a build with
    // changes shows none of its labels in the row.
    if (changes.isEmpty()) {
        QLabel *none = WrittenText::label(BuildText::noReport(), TextStyle::subheadline(), &Skin::dim);
        none->setObjectName(u"builds.row.noReport"_s);
        card->add(none);
        if (const std::optional<QString> label = m_entry.firstLabel()) {
            auto *first = new ClampedText(TextStyle::caption(), &Skin::faint, labelLines);
            first->setObjectName(u"builds.row.label"_s);
            first->setText(*label);
            EnglishBlock::apply(first);
            card->add(first);
        }
    }
    for (qsizetype i = 0; i < std::min(changes.size(), shownChanges); ++i) {
        const BuildChange &change = changes.at(i);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        if (change.taskId) {
            auto *task = new Pill(u"#"_s + QString::number(*change.taskId), Skins::current().accent2);
            task->setObjectName(u"builds.row.task"_s);
            line->addWidget(task, 0, Qt::AlignTop);
        }
        auto *headline
            = new StyledLabel(Markup::shown(change.headline.value_or(QString())), TextStyle::subheadline());
        headline->setObjectName(u"builds.row.change"_s);
        headline->leanLike(change.headline.value_or(QString()));
        headline->setMaximumLines(headlineLines);
        line->addWidget(headline, 1);
        card->content()->addLayout(line);
    }
    // With 5 changes the loop above shows 3 and this line says "and 2 more"; with exactly 3 there
    // is no such line.
    if (changes.size() > shownChanges) {
        QLabel *more = WrittenText::label(
            BuildText::more(changes.size() - shownChanges), TextStyle::caption(), &Skin::dim);
        more->setObjectName(u"builds.row.more"_s);
        card->add(more);
    }
    row->addWidget(card, 1);
    // The row may already be on screen when its card is replaced, so the new card is shown
    // explicitly.
    card->show();
    // The row paints the dot and line itself, and both depend on the flags just set, so a new card
    // alone would not refresh them.
    update();
}

void BuildRow::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the strip is at the right edge: a row 300 wide gives left 286 and
    // centre 293. The layout mirrors its spacer by itself, but painting has to do it by hand.
    const qreal left = rightToLeft ? width() - timelineWidth : 0;
    const qreal centre = left + timelineWidth / 2.0;
    // The line first, from under the dot to the bottom of the row, where the next dot starts
    // its own; the last row has none.
    if (!m_last) {
        painter.fillRect(
            QRectF(centre - lineWidth / 2.0, dotTop + dotSize, lineWidth, height() - dotTop - dotSize),
            skin.line.resolve());
    }
    const QRectF dot(left, dotTop, dotSize, dotSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush((m_installed ? skin.accent : skin.raised).resolve());
    painter.drawEllipse(dot);
    // The ring lies inside the dot's edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen((m_installed ? skin.accent : skin.faint).resolve(), ringWidth));
    // A pen is centred on its path, so a 2 wide ring needs the path moved in by 1: the 12 wide
    // ellipse then has its outer edge exactly on the 14 wide dot.
    const qreal inset = ringWidth / 2.0;
    painter.drawEllipse(dot.adjusted(inset, inset, -inset, -inset));
    paintFocusRing(this, 12);
}

void BuildRow::open()
{
    // Outside a page stack the click does nothing. The new page gets a copy of the entry, so it
    // does not matter if this row is later reused or deleted.
    if (PageStack *stack = PageStack::of(this))
        stack->push(new BuildDetailView(m_entry), QString(), u"build"_s);
}

BuildList::BuildList(QWidget *parent)
    : LazyColumn(parent)
{
    setFirstGuess(150);
}

void BuildList::setEntries(QList<BuildEntry> entries, qint64 installed)
{
    // render() runs on each change of the feed, also when the builds are the same; stopping here
    // spares the rows a reload. The build number counts too, as it decides which row is marked.
    if (entries == m_entries && installed == m_installed)
        return;
    m_entries = std::move(entries);
    m_installed = installed;
    reload();
}

BuildRow *BuildList::row(qint64 build) const
{
    // The key must be written exactly as rowKey() writes it. The cast holds because fillRow()
    // creates nothing but BuildRow widgets.
    return static_cast<BuildRow *>(rowWidget(QString::number(build)));
}

QList<BuildRow *> BuildList::rows() const
{
    QList<BuildRow *> out;
    for (QWidget *widget : rowWidgets())
        out.append(static_cast<BuildRow *>(widget));
    return out;
}

int BuildList::rowCount() const
{
    return int(m_entries.size());
}

QString BuildList::rowKey(int row) const
{
    return QString::number(m_entries.at(row).build);
}

size_t BuildList::rowHash(int row) const
{
    // What the row's height depends on: the lines it shows.
    const BuildEntry &entry = m_entries.at(row);
    const QList<BuildChange> changes = entry.changeList();
    // The last row counts because it lacks the 12 point margin, so a row that stops being last
    // changes its height. The number of changes covers the more line. Report, request and times
    // are left out, as none of them adds a line to the row.
    size_t hash = qHashMulti(0, entry.build, entry.build == m_installed, row + 1 == rowCount(),
        changes.size(), entry.firstLabel().value_or(QString()));
    // Only the changes a row shows take part. A task counts by its presence, since its pill takes
    // width from the headline and can make it wrap; a missing headline equals an empty one, as
    // both show no text.
    for (qsizetype i = 0; i < std::min(changes.size(), BuildRow::shownChanges); ++i)
        hash = qHashMulti(hash, changes.at(i).headline.value_or(QString()), changes.at(i).taskId.has_value());
    return hash;
}

QWidget *BuildList::fillRow(int row, QWidget *reused)
{
    // A reused widget may still show another build; setEntry() replaces all of it, and returns
    // early if it already shows this one.
    auto *widget = reused ? static_cast<BuildRow *>(reused) : new BuildRow(this);
    const BuildEntry &entry = m_entries.at(row);
    widget->setEntry(entry, entry.build == m_installed, row + 1 == rowCount());
    return widget;
}

int BuildList::measureRow(const QWidget *widget, int, int width) const
{
    // QWidget returns -1 when its layout's height does not depend on the width; the size hint is
    // used then.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

BuildLogView::BuildLogView(QWidget *parent)
    : QWidget(parent)
    , m_feed(buildsPath, 0)
    , m_screen(new Screen(this))
    , m_summary(WrittenText::label(QString(), TextStyle::caption(), &Skin::dim))
    , m_empty(new Placeholder(u"shippingbox"_s, emptyTitle()))
    , m_list(new BuildList)
{
    setObjectName(u"page.builds"_s);
    m_screen->setTitle(BuildText::title());
    m_screen->follow(m_feed);
    // The screen holds on to the refresh function, so it captures a guarded pointer instead of
    // `this`, which reloadOf() can test before use.
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> { co_await reloadOf(self); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    m_summary->setObjectName(u"builds.summary"_s);
    column->addWidget(m_summary);
    m_empty->setObjectName(u"builds.empty"_s);
    m_empty->setVisible(false);
    column->addWidget(m_empty);
    m_list->setObjectName(u"builds.list"_s);
    column->addWidget(m_list);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &BuildLogView::render);
    render(); // the memo may already hold the log
}

QString BuildLogView::summary(qsizetype builds)
{
    // Hebrew words the single build without a number. Russian keeps %1 in its `one` form because
    // 21 takes the same form as 1, while 3 takes `few` and 5 takes `many`.
    return Plural::text(builds,
        {.one = u"\u200Fגרסה אחת. לחיצה על גרסה פותחת את כל מה שנכנס אליה."_s,
            .other = u"\u200F%1 גרסאות, מהחדשה לישנה. לחיצה על גרסה פותחת את כל מה שנכנס אליה."_s},
        {.one = u"%1 build. Tap a build for everything that went into it."_s,
            .other = u"%1 builds, newest first. Tap a build for everything that went into it."_s},
        {.one = u"%1 сборка. Нажмите на сборку, чтобы увидеть всё, что в неё вошло."_s,
            .few = u"%1 сборки, от новой к старой. Нажмите на сборку, чтобы увидеть всё, что в неё вошло."_s,
            .many
            = u"%1 сборок, от новой к старой. Нажмите на сборку, чтобы увидеть всё, что в неё вошло."_s});
}

QString BuildLogView::emptyTitle()
{
    return L::t(u"עוד אין גרסאות ביומן"_s, u"No builds logged yet"_s, u"В журнале пока нет сборок"_s);
}

QCoro::Task<> BuildLogView::reload()
{
    return m_feed.load();
}

void BuildLogView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and do not reload the log. The load is started without waiting for it: the empty
    // callback ignores its end, and the result arrives through the feed's changed signal.
    if (!event->spontaneous())
        QCoro::connect(m_feed.load(), this, [] {});
}

void BuildLogView::render()
{
    // Null until the feed has a value, which is not the same as a reply without builds: both give
    // an empty list, but only the reply makes the placeholder visible.
    const BuildLogPayload *payload = m_feed.value();
    const QList<BuildEntry> entries = payload ? payload->entries() : QList<BuildEntry>();
    m_summary->setText(summary(entries.size()));
    // Nothing to say before the first reply: the frame shows that it is loading.
    m_empty->setVisible(payload && entries.isEmpty());
    m_list->setEntries(entries, BuildText::installed());
}
