/*
 * Draws the account's shelf of skills and the page for a single skill. Showing the shelf page
 * loads its feed, the feed's change signal rebuilds the whole board, and clicking a row records
 * what is open and pushes a page on the surrounding page stack. A system skill's page is built
 * once from the copy it is handed, while an own skill's page takes only an id and runs a feed of
 * its own with the same load, change and rebuild cycle. In both feed-driven pages the column
 * layout must exist before content is added, and the previous content is detached before its
 * replacement goes in.
 */
#include "knowledge/skills/account_skills.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHashFunctions>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/path_segment.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

const QString shelfPath = u"webapi/skills/shelf"_s;
// Ends in a slash because OwnSkillView::path() appends the encoded id directly.
const QString ownPrefix = u"webapi/skills/shelf/own/"_s;
const QString extraIcon = u"square.grid.2x2"_s;

constexpr int columnSpacing = 12;
constexpr int headingSpace = 6; // extra, above each part's heading
constexpr int rowSpacing = 10;
// The cell is wider than the icon it holds, so the 13 wide icon is centred with 5 to share between
// its two sides.
constexpr int iconBox = 18;
constexpr int iconSize = 13;
constexpr int chevronSize = 10;
constexpr int titleLines = 6;
constexpr int descriptionLines = 2;
constexpr int lineSpacing = 8;

// The first character raised, whatever the locale ("ß" becomes "SS"); the rest as it is.
QString raisedFirst(const QString &text)
{
    // Returning early also keeps at(0) below from reading past the end of an empty string.
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two UTF-16 units, and raising only the first would
    // split the pair. The size test covers a lone high surrogate at the end of the text, which
    // counts as one unit.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

// The order of keys and titles: by code point of the canonically composed text, case first.
QList<uint> orderKey(const QString &text)
{
    // Composing first makes "e" plus a combining accent equal to the single letter "é". Comparing
    // whole code points rather than UTF-16 units keeps characters above U+FFFF after all the
    // others. Case is not folded, so "Zoo" (Z is 90) comes before "art" (a is 97).
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

QLabel *plainText(const QString &shown, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(shown, font, tone);
    // QLabel guesses the format by default, so a skill name or prompt containing "<b>" could be
    // rendered as rich text. Plain format shows the characters as they were received.
    label->setTextFormat(Qt::PlainText);
    return label;
}

SymbolView *symbol(const QString &name, int size, Tone Skin::*tone)
{
    // The callable keeps the member pointer, not a colour, so the tone is taken from whichever
    // skin is current when it runs.
    auto *view = new SymbolView(name, size, [tone] { return Skins::current().*tone; });
    // Mouse events go on to the widget beneath, which lets a click on a row's icon or chevron
    // reach the row's button.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

// A symbol and a one-line text side by side.
QWidget *labelled(const QString &icon, const QString &shown, const QFont &font, Tone Skin::*tone)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins({});
    line->setSpacing(6);
    // The symbol is sized from the font: a font 18 high gets a symbol of 16, so one helper serves
    // both headings and captions.
    line->addWidget(symbol(icon, QFontMetrics(font).height() - 2, tone), 0, Qt::AlignVCenter);
    QLabel *label = plainText(shown, font, tone);
    label->setWordWrap(false);
    line->addWidget(label, 1, Qt::AlignVCenter);
    return box;
}

QWidget *divider()
{
    QWidget *line = Divider::make();
    line->setObjectName(u"skills.divider"_s);
    return line;
}

QWidget *header(const QString &name, const QString &title, qsizetype count, const QString &icon)
{
    auto *box = new QWidget;
    // The name becomes part of the object names: "own" gives "skills.header.own" for the box and
    // "skills.header.own.count" for its number.
    box->setObjectName(u"skills.header."_s + name);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, headingSpace, 0, 0);
    line->addWidget(labelled(icon, title, TextStyle::headline(), &Skin::text), 0, Qt::AlignVCenter);
    line->addStretch(1);
    QLabel *number
        = plainText(QString::number(count), TextStyle::semibold(TextStyle::caption()), &Skin::faint);
    number->setObjectName(u"skills.header."_s + name + u".count"_s);
    number->setWordWrap(false);
    line->addWidget(number, 0, Qt::AlignVCenter);
    return box;
}

// The title line of a skill page: the title, then its pill at the trailing edge.
QWidget *titleLine(const QString &title, Pill *pill)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins({});
    line->setSpacing(lineSpacing);
    QLabel *name = plainText(title, TextStyle::semibold(TextStyle::title3()), &Skin::text);
    name->setObjectName(u"skills.page.title"_s);
    line->addWidget(name, 1, Qt::AlignVCenter);
    // With a fixed policy the pill keeps its hinted size, and the title, which has the stretch,
    // absorbs any change in width.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    return box;
}

QWidget *column(QVBoxLayout *&layout)
{
    // The box owns the layout. The reference parameter only gives the caller a way to add to it,
    // so that pointer must not be used after the box is destroyed.
    auto *box = new QWidget;
    layout = new QVBoxLayout(box);
    layout->setContentsMargins({});
    layout->setSpacing(columnSpacing);
    return box;
}

// The guarded pointer is taken by value so that it lives in the coroutine's own frame. If the page
// is already gone, the task finishes without loading anything.
QCoro::Task<> reloadShelf(QPointer<AccountSkillsView> page)
{
    if (page)
        co_await page->feed().load();
}

QCoro::Task<> reloadOwn(QPointer<OwnSkillView> page)
{
    // The feed is null when the id could not be made into a path, so it is tested as well as the
    // page.
    if (page && page->feed())
        co_await page->feed()->load();
}

} // namespace

// ---- the records

QString AccountSkillsView::Skill::title() const
{
    QString shown = name.isEmpty() ? id : name;
    // Example: an empty name with the id "pdf-tools_v2" is shown as "Pdf tools v2".
    shown.replace(u'-', u' ').replace(u'_', u' ');
    return raisedFirst(shown);
}

AccountSkillsView::Skill AccountSkillsView::Skill::decode(const Json &json)
{
    Fields<Skill> f(json);
    // The values fill Skill's fields in declaration order. Several neighbours are strings, so
    // reordering the struct without changing this list would still compile and would silently swap
    // them. Only the id is read with req.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"description"_s),
        f.lax<QString>(u"group"_s), f.lax<bool>(u"locked"_s), f.lax<QString>(u"content"_s)};
}

AccountSkillsView::Shelf AccountSkillsView::Shelf::decode(const Json &json)
{
    Fields<Shelf> f(json);
    // Both lists have the same type, so their order here must match the struct: system first, then
    // own.
    return {f.lax<QList<Skill>>(u"system"_s), f.lax<QList<Skill>>(u"own"_s)};
}

OwnSkillView::Answer OwnSkillView::Answer::decode(const Json &json)
{
    Fields<Answer> f(json);
    // The skill is optional, and OwnSkillView::render() shows no content when it is absent.
    return {f.opt<AccountSkillsView::Skill>(u"skill"_s)};
}

size_t qHash(const AccountSkillsView::Opened &opened, size_t seed)
{
    // Hashes the same two fields that equality compares. An own skill and a system skill may share
    // an id, so the kind has to take part.
    return qHashMulti(seed, int(opened.kind), opened.id);
}

// ---- groups and their order

QList<AccountSkillsView::Group> AccountSkillsView::groups()
{
    // The order of this list is the order of the cards, since sections() starts from it. The keys
    // are compared exactly with the group sent for a skill, so they stay the same in every
    // language; only the titles go through L::t.
    return {
        {u"design"_s, L::t(u"עיצוב"_s, u"Design"_s, u"Дизайн"_s), u"paintpalette.fill"_s},
        {u"writing"_s, L::t(u"כתיבה"_s, u"Writing"_s, u"Тексты"_s), u"text.quote"_s},
        {u"research"_s, L::t(u"מחקר"_s, u"Research"_s, u"Исследования"_s), u"magnifyingglass"_s},
        {u"marketing"_s, L::t(u"שיווק"_s, u"Marketing"_s, u"Маркетинг"_s), u"megaphone.fill"_s},
        {u"engineering"_s, L::t(u"פיתוח"_s, u"Engineering"_s, u"Разработка"_s),
            u"chevron.left.forwardslash.chevron.right"_s},
        {u"games"_s, L::t(u"משחקים"_s, u"Games"_s, u"Игры"_s), u"gamecontroller.fill"_s},
        {u"skills"_s, L::t(u"בניית כישורים"_s, u"Building skills"_s, u"Создание навыков"_s),
            u"hammer.fill"_s},
    };
}

std::optional<AccountSkillsView::Group> AccountSkillsView::knownGroup(const QString &key)
{
    // The list is a temporary that lives until the loop ends, so the match is returned as a copy.
    for (const Group &group : groups())
        if (group.key == key)
            return group;
    return std::nullopt;
}

QList<AccountSkillsView::ShelfGroup> AccountSkillsView::sections(const QList<Skill> &rows)
{
    // Bucketed once, in reply order, so a shelf of thousands is not scanned once per group.
    QHash<QString, QList<qsizetype>> byGroup;
    // Remembers the keys in order of first appearance, because iterating a QHash gives no
    // dependable order.
    QStringList seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Buckets hold row indices rather than skills, so no skill is copied until the final lists
        // are built.
        auto it = byGroup.find(rows[i].group);
        if (it == byGroup.end()) {
            it = byGroup.insert(rows[i].group, {});
            seen.append(rows[i].group);
        }
        it->append(i);
    }
    QList<Group> order = groups();
    QList<Group> extras;
    // A key outside the known table still gets a card: "cooking" becomes a group titled "Cooking"
    // with the general icon. No row is dropped for having an unfamiliar group.
    for (const QString &key : std::as_const(seen))
        if (std::none_of(order.cbegin(), order.cend(), [&key](const Group &g) { return g.key == key; }))
            extras.append({key, raisedFirst(key), extraIcon});
    {
        // Each sort key is computed once and stored beside its group instead of being rebuilt at
        // every comparison. The stable sort leaves keys that differ only in composition in order
        // of first appearance.
        QList<std::pair<QList<uint>, Group>> keyed;
        keyed.reserve(extras.size());
        for (const Group &extra : std::as_const(extras))
            keyed.emplaceBack(orderKey(extra.key), extra);
        std::stable_sort(
            keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &entry : std::as_const(keyed))
            order.append(entry.second);
    }
    QList<ShelfGroup> out;
    for (const Group &group : std::as_const(order)) {
        // Known groups without rows are skipped here. A bucket gets its first index as soon as it
        // is created, so each card that is made has at least one row.
        const auto it = byGroup.constFind(group.key);
        if (it == byGroup.cend())
            continue;
        // Rows are sorted by the title shown, not the raw name: "b-tool" and "a_tool" come out as
        // "A tool", "B tool". Indices were added in reply order, so the stable sort keeps that
        // order for equal titles.
        QList<std::pair<QList<uint>, qsizetype>> keyed;
        keyed.reserve(it->size());
        for (const qsizetype at : *it)
            keyed.emplaceBack(orderKey(rows[at].title()), at);
        std::stable_sort(
            keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        ShelfGroup shelfGroup {group.key, group.title, group.icon, {}};
        shelfGroup.rows.reserve(keyed.size());
        for (const auto &entry : std::as_const(keyed))
            shelfGroup.rows.append(rows[entry.second]);
        out.append(std::move(shelfGroup));
    }
    return out;
}

// ---- the shelf

AccountSkillsView::AccountSkillsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(shelfPath)
    , m_screen(new Screen(this))
{
    setObjectName(u"page.account-skills"_s);
    m_screen->setTitle(title());
    // A failed reload leaves the shelf as it was, under the failure; before any shelf the page
    // still explains itself with empty parts.
    m_screen->setKeepsContentOnFailure(true);
    m_screen->follow(m_feed);
    // The screen keeps this callback, so it captures a guarded pointer instead of a bare this.
    QPointer self(this);
    m_screen->setRefresh([self] { return reloadShelf(self); });
    // This call also sets m_column, which render() adds to, so it has to come before the first
    // render below.
    m_screen->setContent(column(m_column));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &AccountSkillsView::render);
    // The signal reports only later changes, so the first board is drawn by hand.
    render();
}

AccountSkillsView::~AccountSkillsView() = default;

QString AccountSkillsView::title()
{
    return L::t(u"כישורים"_s, u"Skills"_s);
}

void AccountSkillsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They do not count as opening the page, so they cause no reload.
    if (event->spontaneous())
        return;
    // The continuation is empty because the result arrives through the feed's changed signal,
    // which is connected to render().
    QCoro::connect(m_feed.load(), this, [] {});
}

void AccountSkillsView::render()
{
    // Stands in while the feed holds no value, so build() has a single path for "not loaded" and
    // "empty".
    static const Shelf none;
    const Shelf *held = m_feed.value();
    // Clearing the parent takes the old board out of the column at once, so two boards are never
    // laid out together. Deletion waits for the event loop, in case one of its widgets is still
    // handling an event.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = build(held ? *held : none);
    m_column->addWidget(m_content);
    // A child added to a parent that is already visible is not shown immediately by the layout, so
    // it is shown here.
    m_content->show();
}

QWidget *AccountSkillsView::build(const Shelf &shelf)
{
    QVBoxLayout *layout = nullptr;
    // The board has no parent yet; render() gives it one by adding it to the column.
    QWidget *board = column(layout);
    board->setObjectName(u"skills.shelf"_s);

    auto *intro = new Card;
    intro->setObjectName(u"skills.intro"_s);
    intro->add(
        labelled(u"graduationcap.fill"_s, title(), TextStyle::semibold(TextStyle::title3()), &Skin::text));
    intro->add(
        plainText(L::t(u"כישורים הם דרכי עבודה שהעוזר שלך פועל לפיהן. כישורי מערכת מגיעים עם פליבונדרה "
                       u"והתוכן שלהם נשאר פרטי. כל דרך עבודה שתבקש ממנו לשמור הופכת לכישור משלך, "
                       u"ואותו אפשר לקרוא במלואו."_s,
                      u"Skills are ways of working your assistant follows. System skills come with "
                      u"Palivondra and their contents stay private. Any way of working you ask it to "
                      u"save becomes a skill of your own, which you can read in full."_s,
                      u"Навыки — это способы работы, которым следует ваш ассистент. Системные навыки "
                      u"приходят вместе с Palivondra, и их содержимое закрыто. Любой способ работы, "
                      u"который вы попросите сохранить, становится вашим собственным навыком, и его "
                      u"можно прочитать полностью."_s),
            TextStyle::subheadline(), &Skin::dim));
    layout->addWidget(intro);

    layout->addWidget(header(u"own"_s, L::t(u"הכישורים שלך"_s, u"Your skills"_s, u"Ваши навыки"_s),
        shelf.own.size(), u"person.crop.circle.fill"_s));
    auto *own = new Card;
    if (shelf.own.isEmpty()) {
        own->setObjectName(u"skills.own.empty"_s);
        own->add(plainText(
            L::t(u"עוד אין כישורים משלך"_s, u"No skills of your own yet"_s, u"Своих навыков пока нет"_s),
            TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
        own->add(
            plainText(L::t(u"אחרי עבודה שתרצה שתיעשה שוב באותה דרך, אמור לעוזר שלך: \"שמור את זה ככישור\". "
                           u"הוא יכתוב את הכישור והוא יופיע כאן."_s,
                          u"After a job you want done the same way again, tell your assistant: \"save this "
                          u"as a skill\". It writes the skill and it shows up here."_s,
                          u"После работы, которую хотите повторять так же, скажите ассистенту: «сохрани это "
                          u"как навык». Он запишет навык, и тот появится здесь."_s),
                TextStyle::caption(), &Skin::dim));
    } else {
        own->setObjectName(u"skills.own"_s);
        // Own skills stay in reply order and are not passed through sections(). Dividers go only
        // between rows, so three skills get two.
        for (qsizetype i = 0; i < shelf.own.size(); ++i) {
            if (i > 0)
                own->add(divider());
            own->add(row(shelf.own[i], Opened::Kind::Own));
        }
    }
    layout->addWidget(own);

    // The number counts all system skills, not groups. With none, the heading still shows 0 and no
    // card follows.
    layout->addWidget(header(u"system"_s, L::t(u"כישורי מערכת"_s, u"System skills"_s, u"Системные навыки"_s),
        shelf.system.size(), u"lock.fill"_s));
    for (const ShelfGroup &group : sections(shelf.system)) {
        auto *card = new Card;
        card->setObjectName(u"skills.group."_s + group.key);
        QWidget *label
            = labelled(group.icon, group.title, TextStyle::semibold(TextStyle::caption()), &Skin::dim);
        label->setObjectName(u"skills.heading.group"_s);
        card->add(label);
        for (const Skill &skill : group.rows) {
            // The group's label sits above the rows, so here the first row needs a divider too:
            // three skills get three.
            card->add(divider());
            card->add(row(skill, Opened::Kind::System));
        }
        layout->addWidget(card);
    }
    // Takes up spare height below the cards, so they stay packed at the top.
    layout->addStretch(1);
    return board;
}

QWidget *AccountSkillsView::row(const Skill &skill, Opened::Kind kind)
{
    auto *button = new WholeButton;
    const bool own = kind == Opened::Kind::Own;
    button->setObjectName((own ? u"skills.own."_s : u"skills.system."_s) + skill.id);
    const QString shown = skill.title();
    // The visible title is drawn by a child widget and the button has no text of its own, so
    // assistive tools need the name set here.
    button->setAccessibleName(shown);
    // A button keeps its whole hint by default; a long description would widen the page.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins({});
    line->setSpacing(rowSpacing);

    // The fixed width lines up the titles of all rows whichever icon is used. The icon is pinned
    // to the top, so it stays beside the first line when a title wraps.
    auto *iconCell = new QWidget;
    iconCell->setFixedWidth(iconBox);
    iconCell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *iconColumn = new QVBoxLayout(iconCell);
    iconColumn->setContentsMargins(0, 2, 0, 0);
    // The icon follows the skill's own locked flag, not the kind of row.
    SymbolView *icon = skill.locked ? symbol(u"lock.fill"_s, iconSize, &Skin::faint)
                                    : symbol(u"doc.text.fill"_s, iconSize, &Skin::accent);
    icon->setObjectName(u"skills.row.icon"_s);
    iconColumn->addWidget(icon, 0, Qt::AlignHCenter | Qt::AlignTop);
    iconColumn->addStretch(1);
    line->addWidget(iconCell, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins({});
    texts->setSpacing(2);
    auto *name = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, titleLines);
    name->setObjectName(u"skills.row.title"_s);
    name->setText(shown);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    // With no description nothing is added, so the row does not keep an empty line or its spacing.
    if (!skill.description.isEmpty()) {
        auto *description = new ClampedText(TextStyle::caption(), &Skin::dim, descriptionLines);
        description->setObjectName(u"skills.row.description"_s);
        description->setText(skill.description);
        description->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(description);
    }
    line->addLayout(texts, 1);
    line->addSpacing(4);
    auto *chevronColumn = new QVBoxLayout;
    chevronColumn->setContentsMargins(0, 4, 0, 0);
    chevronColumn->addWidget(symbol(u"chevron.forward"_s, chevronSize, &Skin::faint));
    chevronColumn->addStretch(1);
    line->addLayout(chevronColumn);

    // Copies the kind and id, because the shelf that the skill reference points into may be
    // replaced before the click.
    const Opened target {kind, skill.id};
    connect(button, &QAbstractButton::clicked, this, [this, target] { open(target); });
    return button;
}

void AccountSkillsView::open(const Opened &opened)
{
    // Without a stack nothing can be pushed, so this returns before m_opened is touched and
    // opened() does not report a page that never appeared.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    m_opened = opened;
    // This runs at every open, and the unique connection keeps repeated opens from stacking up
    // duplicate calls. Qt can recognise duplicates only for member function slots, so a lambda
    // would not work here.
    connect(stack, &PageStack::currentChanged, this, &AccountSkillsView::stackChanged, Qt::UniqueConnection);
    QWidget *page = nullptr;
    if (opened.kind == Opened::Kind::Own) {
        // Needs only the id, so it does not depend on the shelf being loaded or still listing the
        // skill.
        page = new OwnSkillView(opened.id);
    } else {
        const Shelf *shelf = m_feed.value();
        // Without a shelf the iterator is only a placeholder; the test below checks shelf first
        // and so never compares or dereferences it.
        const auto found = shelf ? std::find_if(shelf->system.cbegin(), shelf->system.cend(),
                               [&opened](const Skill &skill) { return skill.id == opened.id; })
                                 : QList<Skill>::const_iterator();
        if (shelf && found != shelf->system.cend())
            page = new SystemSkillView(*found);
        else
            page = new QWidget; // gone from the shelf since it was tapped: nothing to show
    }
    stack->push(page, QString(), u"skill"_s);
}

void AccountSkillsView::stackChanged()
{
    const PageStack *stack = PageStack::of(this);
    // The signal also fires when other pages become current, so the record is cleared only once
    // this page is the current one again.
    if (stack && stack->current() == this)
        m_opened.reset(); // back on the shelf
}

// ---- a system skill

SystemSkillView::SystemSkillView(AccountSkillsView::Skill skill, QWidget *parent)
    : QWidget(parent)
    , m_screen(new Screen(this))
{
    setObjectName(u"page.system-skill"_s);
    const QString shown = skill.title();
    m_screen->setTitle(shown);
    QVBoxLayout *layout = nullptr;
    QWidget *content = column(layout);

    auto *detail = new Card;
    detail->setObjectName(u"skills.system.detail"_s);
    detail->add(titleLine(shown,
        new Pill(L::t(u"כישור מערכת"_s, u"System skill"_s, u"Системный навык"_s), Skins::current().accent2)));
    // Only known groups are labelled here. A skill under any other key has a titled card on the
    // shelf but no group line on its page.
    if (const std::optional<AccountSkillsView::Group> group = AccountSkillsView::knownGroup(skill.group)) {
        QWidget *label = labelled(group->icon, group->title, TextStyle::caption(), &Skin::faint);
        label->setObjectName(u"skills.system.group"_s);
        detail->add(label);
    }
    QLabel *description = plainText(skill.description, TextStyle::subheadline(), &Skin::text);
    description->setObjectName(u"skills.system.description"_s);
    detail->add(description);
    layout->addWidget(detail);

    // This card is added for every skill given to the page; the locked flag is not consulted.
    auto *locked = new Card;
    locked->setObjectName(u"skills.system.locked"_s);
    locked->add(labelled(u"lock.fill"_s,
        L::t(u"התוכן פרטי"_s, u"The contents are private"_s, u"Содержимое закрыто"_s),
        TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    locked->add(
        plainText(L::t(u"זהו כישור מערכת של פליבונדרה. העוזר שלך משתמש בו בכל פעם שהוא מתאים, אבל "
                       u"אי אפשר לפתוח או להעתיק את ההנחיות שלו."_s,
                      u"This is a Palivondra system skill. Your assistant uses it whenever it fits, but its "
                      u"instructions cannot be opened or copied."_s,
                      u"Это системный навык Palivondra. Ассистент применяет его, когда он подходит, но его "
                      u"инструкции нельзя открыть или скопировать."_s),
            TextStyle::caption(), &Skin::dim));
    layout->addWidget(locked);
    layout->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

// ---- an own skill

OwnSkillView::OwnSkillView(QString id, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.own-skill"_s);
    m_screen->setKeepsContentOnFailure(true); // a skill already shown stays under a failed reload
    m_screen->setContent(column(m_column));
    // Reads m_id because the id parameter has already been moved from. An empty path leaves m_feed
    // null, so the page never sends a request, and the other methods test for that before using
    // the feed.
    if (const QString where = path(m_id); !where.isEmpty()) {
        m_feed = std::make_unique<Feed<Answer>>(where);
        m_screen->follow(*m_feed);
        QPointer self(this);
        m_screen->setRefresh([self] { return reloadOwn(self); });
        connect(m_feed.get(), &FeedBase::changed, this, &OwnSkillView::render);
    }
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    // No answer is held yet, so this only sets the title, which is the id for now.
    render();
}

OwnSkillView::~OwnSkillView() = default;

QString OwnSkillView::path(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    // Example: "pdf-tools" gives "webapi/skills/shelf/own/pdf-tools". An id that pathSegment()
    // refuses gives an empty string, which the constructor takes to mean no feed.
    return segment ? ownPrefix + *segment : QString();
}

QString OwnSkillView::title() const
{
    const Answer *answer = m_feed ? m_feed->value() : nullptr;
    // Before loading, the id appears untouched, as "pdf-tools"; a loaded skill with that id and no
    // name turns it into "Pdf tools".
    return answer && answer->skill ? answer->skill->title() : m_id;
}

void OwnSkillView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || !m_feed)
        return;
    QCoro::connect(m_feed->load(), this, [] {});
}

void OwnSkillView::copy()
{
    const Answer *answer = m_feed ? m_feed->value() : nullptr;
    if (!answer || !answer->skill)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(answer->skill->content);
    m_copied = true;
    // Rebuilds the page so that the button is created again with its "Copied" wording. The flag is
    // not reset by a reload, so the wording lasts as long as the page does.
    render();
}

void OwnSkillView::render()
{
    m_screen->setTitle(title());
    // The old content goes before the answer is checked, so an answer without a skill leaves only
    // the title. Deferred deletion is essential here: copy() calls this from the click of a button
    // inside that content.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    const Answer *answer = m_feed ? m_feed->value() : nullptr;
    if (!answer || !answer->skill)
        return;
    m_content = build(*answer->skill);
    m_column->addWidget(m_content);
    m_content->show();
}

QWidget *OwnSkillView::build(const AccountSkillsView::Skill &skill)
{
    QVBoxLayout *layout = nullptr;
    QWidget *board = column(layout);
    board->setObjectName(u"skills.own.page"_s);

    auto *head = new Card;
    head->setObjectName(u"skills.own.head"_s);
    head->add(titleLine(skill.title(), new Pill(L::t(u"שלך"_s, u"Yours"_s, u"Ваш"_s), Ink::green())));
    // An empty description adds no label, leaving the title line alone in the card.
    if (!skill.description.isEmpty()) {
        QLabel *description = plainText(skill.description, TextStyle::subheadline(), &Skin::dim);
        description->setObjectName(u"skills.own.description"_s);
        head->add(description);
    }
    layout->addWidget(head);

    auto *prompt = new Card;
    prompt->setObjectName(u"skills.own.prompt"_s);
    auto *bar = new QWidget;
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins({});
    line->addWidget(
        labelled(u"doc.text"_s, L::t(u"ההנחיות המלאות"_s, u"The full prompt"_s, u"Полный текст"_s),
            TextStyle::semibold(TextStyle::subheadline()), &Skin::text),
        0, Qt::AlignVCenter);
    line->addStretch(1);
    // The wording depends on m_copied at build time, which is why copy() sets the flag before it
    // renders.
    auto *copyButton = new QPushButton(m_copied ? L::t(u"הועתק"_s, u"Copied"_s, u"Скопировано"_s)
                                                : L::t(u"העתקה"_s, u"Copy"_s, u"Копировать"_s));
    copyButton->setObjectName(u"skills.own.copy"_s);
    copyButton->setAccessibleName(copyButton->text());
    copyButton->setFont(TextStyle::semibold(TextStyle::caption()));
    connect(copyButton, &QPushButton::clicked, this, &OwnSkillView::copy);
    line->addWidget(copyButton, 0, Qt::AlignVCenter);
    prompt->add(bar);

    // Plain text keeps any markup in the prompt visible as written, and the monospaced font keeps
    // its indentation and columns aligned.
    QLabel *content = plainText(skill.content, TextStyle::monospaced(TextStyle::caption()), &Skin::text);
    content->setObjectName(u"skills.own.content"_s);
    // A label's text cannot be selected by default; these flags let part of the prompt be selected
    // by mouse or keyboard, while the button takes the whole.
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    prompt->add(content);
    layout->addWidget(prompt);
    layout->addStretch(1);
    return board;
}
