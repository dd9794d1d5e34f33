/*
 * Shows one skill's record as a column of cards. Showing the page starts a load through the feed,
 * and the feed's changed signal leads to published, which copies the loading flag and the failure
 * to the screen. The cards are rebuilt as a whole, and only when the feed holds a payload not
 * shown yet; no card is updated in place. Hiding the page cancels the load. A tap on a relative
 * puts another page of the same kind on the stack.
 */
#include "knowledge/skills/skill_detail.h"

#include <QHBoxLayout>
#include <QHashFunctions>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "knowledge/skills/flow_layout.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

const QString itemPrefix = u"webapi/skills/item/"_s;

constexpr int detailSectionSpacing = 14;
constexpr int detailPillSpacing = 5;
constexpr int stepSpacing = 8;
constexpr int stepNumberWidth = 16;
constexpr int labelSpacing = 2;
constexpr int examplePadding = 9;
constexpr int exampleRadius = 10;
// A wrapped label lays out its whole text on every width it is asked about; a message of
// megabytes would stall the page, so what is shown of one text stops here.
constexpr qsizetype shownChars = 3000;

QString noLongerOnShelf()
{
    return L::t(u"הכישור הזה כבר לא על המדף."_s, u"That skill is no longer on the shelf."_s,
        u"Этого навыка больше нет на полке."_s);
}

// A date or time of the service inside a right-to-left line: isolated, so "2026-12-17 03:00"
// keeps its order instead of reading time first.
QString isolatedInHebrew(const QString &text)
{
    return L::current() == L::Language::He && !text.isEmpty() ? Bidi::isolated(text) : text;
}

QString cut(const QString &served)
{
    return Graphemes::shortened(served, shownChars);
}

QLabel *plainCutText(const QString &shown, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(cut(shown), font, tone);
    // Served text may hold tags or ampersands. Plain text shows them as they were written, where
    // rich text would interpret them.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A text in one fixed colour of the palette.
QLabel *inked(const QString &shown, const QFont &font, const Tone &tone)
{
    QLabel *label = WrittenText::label(cut(shown), font);
    label->setTextFormat(Qt::PlainText);
    Tint::text(label, tone);
    return label;
}

// The identity becomes the card's object name, which is what sections() reports later.
Card *section(const QString &identity, const QString &heading)
{
    auto *card = new Card;
    card->setObjectName(identity);
    card->add(plainCutText(heading, TextStyle::headline(), &Skin::text));
    return card;
}

QWidget *pills(const QList<SkillDetailView::Tag> &tags, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *flow = new Flow(detailPillSpacing, box);
    flow->setContentsMargins({});
    for (const SkillDetailView::Tag &tag : tags) {
        auto *pill = new Pill(tag.text, tag.tone);
        // Fixed in both directions, so the layout moves a pill as a whole and does not stretch or
        // squeeze it.
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        flow->addWidget(pill);
    }
    return box;
}

// Numbered steps: the number in a narrow column at the trailing edge of its box, then the step.
QWidget *steps(const QStringList &list, const Tone &numberTone, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(6);
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins({});
        row->setSpacing(stepSpacing);
        // The index starts at 0 and the shown number at 1, so a list of three steps reads 1, 2, 3.
        QLabel *number = inked(
            QString::number(i + 1), TextStyle::weighted(TextStyle::caption2(), QFont::Bold), numberTone);
        number->setWordWrap(false);
        // One width for every number makes all the steps begin at the same edge, whether the
        // number has one digit or two.
        number->setFixedWidth(stepNumberWidth);
        // The trailing side follows the layout direction: right in English, left in Hebrew. In
        // both the number stands next to its step.
        number->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        row->addWidget(number, 0, Qt::AlignTop);
        // The step takes all the width the number leaves. Both are aligned to the top, so the
        // number stays beside the first line when the step wraps.
        row->addWidget(plainCutText(list[i], TextStyle::caption(), &Skin::text), 1, Qt::AlignTop);
        column->addLayout(row);
    }
    return box;
}

// A titled note: the title in its colour over the body.
QWidget *label(const QString &title, const QString &body, const Tone &tone)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(labelSpacing);
    column->addWidget(inked(title, TextStyle::semibold(TextStyle::caption()), tone));
    column->addWidget(plainCutText(body, TextStyle::caption(), &Skin::text));
    return box;
}

QWidget *example(const QString &message)
{
    auto *panel = new RoundedPanel([] { return Skins::current().raised; }, exampleRadius);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(examplePadding, examplePadding, examplePadding, examplePadding);
    column->addWidget(plainCutText(message, TextStyle::caption(), &Skin::dim));
    return panel;
}

// The pointer is a parameter by value, so it lives in the coroutine's own frame and does not
// depend on the callback that started it. A page destroyed before the task runs reads as null
// here, and the task ends without doing anything.
QCoro::Task<> reload(QPointer<SkillDetailView> page)
{
    if (page)
        co_await page->load();
}

} // namespace

// ---- the reply

SkillDetailPayload::Full SkillDetailPayload::Full::decode(const Json &json)
{
    Fields<Full> f(json);
    // The values fill the struct by position, so their order has to follow the order in which the
    // members are declared. Two texts or two counts swapped here would still compile and show up
    // under the wrong heading.
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"summary"_s),
        f.lax<qint64>(u"reuse"_s), f.lax<qint64>(u"reflections"_s), f.lax<qint64>(u"wins"_s),
        f.lax<qint64>(u"strikes"_s), f.lax<bool>(u"demoted"_s), f.lax<QString>(u"created"_s),
        f.lax<QString>(u"updated"_s), f.lax<QString>(u"pattern"_s), f.lax<bool>(u"injectable"_s),
        f.lax<QString>(u"when_to_use"_s), f.lax<QString>(u"full_summary"_s),
        f.lax<QStringList>(u"workflow"_s), f.lax<QStringList>(u"keywords"_s),
        f.lax<QStringList>(u"examples"_s)};
}

SkillDetailPayload::Maintainer SkillDetailPayload::Maintainer::decode(const Json &json)
{
    Fields<Maintainer> f(json);
    return {f.lax<QString>(u"trap"_s), f.lax<QStringList>(u"workaround"_s), f.lax<QString>(u"check"_s),
        f.lax<QString>(u"written_at"_s)};
}

SkillDetailPayload::Neighbour SkillDetailPayload::Neighbour::decode(const Json &json)
{
    Fields<Neighbour> f(json);
    // The id is the one field read with req: the row on the page is named by it and opens the
    // relative with it.
    return {f.req<QString>(u"id"_s), f.lax<double>(u"score"_s), f.lax<QString>(u"title"_s)};
}

SkillDetailPayload SkillDetailPayload::decode(const Json &json)
{
    Fields<SkillDetailPayload> f(json);
    // The pattern and the maintainer's page stay optional in the payload, and build makes a card
    // for each only when it is present.
    return {f.lax<Full>(u"skill"_s), f.opt<SkillPattern>(u"pattern"_s), f.opt<Maintainer>(u"maintainer"_s),
        f.lax<QList<Neighbour>>(u"neighbours"_s)};
}

// A field hashed here must also be one that equality compares, or two equal neighbours could get
// different hashes and a hash container would keep both.
size_t qHash(const SkillDetailPayload::Neighbour &neighbour, size_t seed)
{
    return qHashMulti(seed, neighbour.id, neighbour.score, neighbour.title);
}

// ---- the page

SkillDetailView::SkillDetailView(QString id, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_feed(itemPath(m_id))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.skill"_s);
    // The held skill stays, behind the failure, until a load succeeds.
    m_feed.setKeepsContentOnFailure(true);
    // A skill taken off the shelf meanwhile reads in the page's own words.
    m_feed.setRefusalWords([](const API::Failed &refusal) -> std::optional<QString> {
        if (refusal.reason == u"not_found"_s)
            return noLongerOnShelf();
        // No value means the page has no words of its own for this refusal; only "not_found" gets
        // them.
        return std::nullopt;
    });
    connect(&m_feed, &FeedBase::changed, this, &SkillDetailView::published);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_column->setSpacing(0);
    m_screen->setContent(content);
    // The refresh callback holds a guarded pointer, not this, so a refresh that starts after the
    // page is gone finds null in reload.
    QPointer self(this);
    m_screen->setRefresh([self] { return reload(self); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    published(); // the memo may already hold the record
}

SkillDetailView::~SkillDetailView() = default;

// Works from its argument alone, as the constructor calls it while the members are still being set
// up. An id that gives no path segment yields an empty path, and load takes that as the sign to
// send nothing.
QString SkillDetailView::itemPath(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    return segment ? itemPrefix + *segment : QString();
}

QString SkillDetailView::untitled()
{
    return L::t(u"כישור"_s, u"Skill"_s, u"Навык"_s);
}

QString SkillDetailView::title() const
{
    // The general word stands only until a record has arrived. From then on the record's own title
    // is used as it is, even an empty one.
    return m_payload ? m_payload->skill.title : untitled();
}

QList<SkillDetailView::Tag> SkillDetailView::headPills(const SkillDetailPayload::Full &skill)
{
    const Skin &skin = Skins::current();
    // Four pills are always there, and a demoted skill gets a fifth. Pulls and strikes fade to the
    // dim tone at zero while wins stay green: 3 pulls, 0 wins and 0 strikes give amber, green and
    // dim. Russian needs three forms of each noun, as in 1 извлечение, 3 извлечения, 5 извлечений.
    QList<Tag> tags {
        {Plural::text(skill.reuse, {.one = u"שליפה אחת"_s, .other = u"%1 שליפות"_s},
             {.one = u"%1 pull"_s, .other = u"%1 pulls"_s},
             {.one = u"%1 извлечение"_s, .few = u"%1 извлечения"_s, .many = u"%1 извлечений"_s}),
            skill.reuse > 0 ? Ink::amber() : skin.dim},
        {Plural::text(skill.wins, {.one = u"הצלחה אחת"_s, .other = u"%1 הצלחות"_s},
             {.one = u"%1 win"_s, .other = u"%1 wins"_s},
             {.one = u"%1 удача"_s, .few = u"%1 удачи"_s, .many = u"%1 удач"_s}),
            Ink::green()},
        {Plural::text(skill.strikes, {.one = u"פסילה אחת"_s, .other = u"%1 פסילות"_s},
             {.one = u"%1 strike"_s, .other = u"%1 strikes"_s},
             {.one = u"%1 промах"_s, .few = u"%1 промаха"_s, .many = u"%1 промахов"_s}),
            skill.strikes > 0 ? Ink::pink() : skin.dim},
        skill.injectable
            ? Tag {L::t(u"עשוי לתפוס מקום"_s, u"May take a slot"_s, u"Может занять место"_s), Ink::green()}
            : Tag {L::t(u"מוחזק בשער הקריאה"_s, u"Held by the read gate"_s, u"Задержан шлюзом чтения"_s),
                skin.dim},
    };
    if (skill.demoted)
        tags.append({L::t(u"הורד"_s, u"Demoted"_s, u"Понижен"_s), Ink::pink()});
    return tags;
}

QList<SkillDetailView::Tag> SkillDetailView::patternPills(const SkillPattern &pattern)
{
    const Skin &skin = Skins::current();
    return {
        {maturityLabel(pattern.status), maturityTone(pattern.status)},
        {Plural::text(pattern.memberCount, {.one = u"חבר אחד"_s, .other = u"%1 חברים"_s},
             {.one = u"%1 member"_s, .other = u"%1 members"_s},
             {.one = u"%1 участник"_s, .few = u"%1 участника"_s, .many = u"%1 участников"_s}),
            skin.accent},
        pattern.mayMint
            ? Tag {L::t(u"עובר את השער"_s, u"Passes the gate"_s, u"Проходит шлюз"_s), Ink::green()}
            : Tag {L::t(u"מתחת לשער"_s, u"Below the gate"_s, u"Ниже шлюза"_s), skin.dim},
    };
}

// All three texts are put together on every call and L::t picks one. One reflection reads "1
// reflection" and four read "4 reflections" in English; Hebrew writes a single one as a word, and
// Russian sets the number after a colon, where the noun need not agree with it.
QString SkillDetailView::datesLine(const SkillDetailPayload::Full &skill)
{
    const QString count = QString::number(skill.reflections);
    return L::t(u"נטבע "_s + isolatedInHebrew(skill.created) + u" · עודכן "_s
            + isolatedInHebrew(skill.updated) + u" · "_s
            + (skill.reflections == 1 ? u"הרהור אחד"_s : count + u" הרהורים"_s),
        u"Minted "_s + skill.created + u" · updated "_s + skill.updated + u" · "_s + count
            + (skill.reflections == 1 ? u" reflection"_s : u" reflections"_s),
        u"Создан "_s + skill.created + u" · обновлён "_s + skill.updated + u" · рефлексий: "_s + count);
}

QString SkillDetailView::scoreText(double score)
{
    // Two decimals are kept, so 0.876 shows as 0.88 and 0.5 as 0.50.
    return Numbers::format("%.2f", score);
}

QStringList SkillDetailView::sections() const
{
    QStringList names;
    // Before the first record there is no board, and the list stays empty.
    if (!m_sections)
        return names;
    // Only the board's direct children count, so a card nested inside a section would not be
    // listed. They come in the order in which build added them, which is their order on the page.
    for (const QWidget *section : m_sections->findChildren<Card *>(QString(), Qt::FindDirectChildrenOnly))
        names.append(section->objectName());
    return names;
}

void SkillDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. The page did not leave its place then, so no new load starts.
    if (event->spontaneous())
        return;
    // Nothing is left to do when the task ends: its outcome has already reached the page through
    // the feed's changed signal. Passing this as the context ties the callback to the page's life.
    QCoro::connect(reload(this), this, [] {});
}

void SkillDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen the load of this showing is cancelled: whatever it brings is dropped, and the
    // next showing loads afresh.
    if (!event->spontaneous())
        m_feed.cancel();
}

// With an empty path the feed is not asked, so the state that published otherwise copies from it
// is set by hand here. A refresh of such a page takes the same way and ends in the same failure.
QCoro::Task<> SkillDetailView::load()
{
    if (m_feed.path().isEmpty()) {
        // An id that cannot stand in a path names no skill; never sent.
        m_loading = false;
        m_failure = noLongerOnShelf();
        renderState();
        co_return;
    }
    // The reply is not read after the wait; published takes it from the feed.
    co_await m_feed.load();
}

void SkillDetailView::published()
{
    // The flag and the failure are copied on every change, even without a new record, so a failed
    // reload shows its failure while the cards already built stay.
    m_loading = m_feed.loading();
    m_failure = m_feed.failure();
    const SkillDetailPayload *payload = m_feed.value();
    // Whether there is something new is decided by the payload's address, not its content. The
    // same address means that only the loading flag or the failure changed, and rebuilding the
    // cards for that would be wasted work.
    if (!payload || payload == m_shownPayload) {
        renderState();
        return;
    }
    // The address is kept only for the comparison above. The record itself is copied, so the page
    // draws from its own copy and does not rely on how long the feed holds its value.
    m_shownPayload = payload;
    m_payload = *payload;
    render();
}

void SkillDetailView::renderState()
{
    // The page heads itself; the stack's bar over it holds only the way back.
    m_screen->setTitle(title());
    m_screen->setLoading(m_loading);
    m_screen->setFailure(m_failure);
}

void SkillDetailView::render()
{
    // The state goes first, as the title comes from the record just stored.
    renderState();
    // The old board is hidden and taken out of the page at once, and destroyed when the event loop
    // gets to it. Without the first two steps both boards would stand in the column until then.
    if (m_sections) {
        m_sections->hide();
        m_sections->setParent(nullptr);
        m_sections->deleteLater();
    }
    if (!m_payload)
        return;
    m_sections = build(*m_payload);
    m_column->addWidget(m_sections);
    m_sections->show(); // now, not once the event loop gets to it: the sections stand at once
}

// Only the head is always there. Every other card depends on its part of the record, so a sparse
// record gives a shorter page and no headings over nothing. The board is returned without a
// parent, and render puts it into the page's column.
QWidget *SkillDetailView::build(const SkillDetailPayload &payload)
{
    const SkillDetailPayload::Full &skill = payload.skill;
    auto *board = new QWidget;
    board->setObjectName(u"skill.sections"_s);
    auto *column = new QVBoxLayout(board);
    column->setContentsMargins({});
    column->setSpacing(detailSectionSpacing);
    column->addWidget(head(skill));
    if (!skill.whenToUse.isEmpty()) {
        Card *card
            = section(u"skill.when"_s, L::t(u"מתי הוא חל"_s, u"When it applies"_s, u"Когда применяется"_s));
        card->add(plainCutText(skill.whenToUse, TextStyle::caption(), &Skin::dim));
        column->addWidget(card);
    }
    if (!skill.workflow.isEmpty()) {
        Card *card = section(
            u"skill.steps"_s, L::t(u"הצעדים שנצפו"_s, u"The observed steps"_s, u"Наблюдаемые шаги"_s));
        card->add(steps(skill.workflow, Skins::current().accent, u"skill.steps.list"_s));
        column->addWidget(card);
    }
    if (payload.pattern)
        column->addWidget(patternCard(*payload.pattern));
    // Being present is enough for this card: a maintainer's page whose fields are all empty still
    // gets its heading.
    if (payload.maintainer)
        column->addWidget(maintainerCard(*payload.maintainer));
    if (!payload.neighbours.isEmpty())
        column->addWidget(relatives(payload.neighbours));
    if (!skill.keywords.isEmpty()) {
        Card *card = section(u"skill.keywords"_s, L::t(u"מילות מפתח"_s, u"Keywords"_s, u"Ключевые слова"_s));
        QList<Tag> tags;
        const Tone accent = Skins::current().accent;
        for (const QString &keyword : skill.keywords)
            tags.append({keyword, accent});
        card->add(pills(tags, u"skill.keywords.pills"_s));
        column->addWidget(card);
    }
    if (!skill.examples.isEmpty()) {
        Card *card = section(u"skill.examples"_s,
            L::t(u"ההודעות שלימדו אותו"_s, u"The messages that taught it"_s,
                u"Сообщения, которые его научили"_s));
        // Every message gets a panel of its own and is cut on its own, so the limit on shown text
        // holds for each message and not for the card as a whole.
        for (const QString &message : skill.examples)
            card->add(example(message));
        column->addWidget(card);
    }
    // The stretch takes up spare height, so a few short cards stay together at the top instead of
    // being spread over the page.
    column->addStretch(1);
    return board;
}

Card *SkillDetailView::head(const SkillDetailPayload::Full &skill)
{
    auto *card = new Card;
    card->setObjectName(u"skill.head"_s);
    card->add(plainCutText(skill.title, TextStyle::headline(), &Skin::text));
    // The head shows fullSummary; the record's other text, summary, is not used on this page.
    if (!skill.fullSummary.isEmpty())
        card->add(plainCutText(skill.fullSummary, TextStyle::caption(), &Skin::dim));
    card->add(pills(headPills(skill), u"skill.head.pills"_s));
    QLabel *dates = plainCutText(datesLine(skill), TextStyle::caption2(), &Skin::faint);
    dates->setObjectName(u"skill.head.dates"_s);
    card->add(dates);
    return card;
}

Card *SkillDetailView::patternCard(const SkillPattern &pattern)
{
    Card *card = section(u"skill.pattern"_s, L::t(u"האשכול שלו"_s, u"Its cluster"_s, u"Его кластер"_s));
    card->add(plainCutText(pattern.title, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    if (!pattern.summary.isEmpty())
        card->add(plainCutText(pattern.summary, TextStyle::caption(), &Skin::dim));
    card->add(pills(patternPills(pattern), u"skill.pattern.pills"_s));
    return card;
}

Card *SkillDetailView::maintainerCard(const SkillDetailPayload::Maintainer &maintainer)
{
    Card *card = section(u"skill.maintainer"_s,
        L::t(u"מה כתב מתחזק הוויקי"_s, u"What the wiki maintainer wrote"_s,
            u"Что написал сопровождающий вики"_s));
    if (!maintainer.trap.isEmpty())
        card->add(label(L::t(u"המלכודת"_s, u"The trap"_s, u"Ловушка"_s), maintainer.trap, Ink::pink()));
    // The workaround is a list, so its title is added separately over numbered steps, where the
    // trap and the check are single texts and fit one titled note. The step numbers take the
    // title's amber to show that they belong together.
    if (!maintainer.workaround.isEmpty()) {
        card->add(inked(L::t(u"הדרך לעקוף"_s, u"The workaround"_s, u"Обходной путь"_s),
            TextStyle::semibold(TextStyle::caption()), Ink::amber()));
        card->add(steps(maintainer.workaround, Ink::amber(), u"skill.maintainer.steps"_s));
    }
    if (!maintainer.check.isEmpty())
        card->add(label(L::t(u"הבדיקה"_s, u"The check"_s, u"Проверка"_s), maintainer.check, Ink::green()));
    if (!maintainer.writtenAt.isEmpty())
        card->add(plainCutText(
            L::t(u"נכתב "_s, u"Written "_s, u"Написано "_s) + isolatedInHebrew(maintainer.writtenAt),
            TextStyle::caption2(), &Skin::faint));
    return card;
}

Card *SkillDetailView::relatives(const QList<SkillDetailPayload::Neighbour> &neighbours)
{
    Card *card = section(
        u"skill.near"_s, L::t(u"הקרובים ביותר"_s, u"Closest relatives"_s, u"Ближайшие родственники"_s));
    card->add(plainCutText(L::t(u"אותו מדד שבנה את האשכולות: קוסינוס בין הווקטורים."_s,
                               u"The same measure that built the clusters: cosine between the vectors."_s,
                               u"Та же мера, что построила кластеры: косинус между векторами."_s),
        TextStyle::caption2(), &Skin::faint));
    const Tone accent2 = Skins::current().accent2;
    // The rows keep the order of the reply; nothing is sorted by score here.
    for (const SkillDetailPayload::Neighbour &neighbour : neighbours) {
        auto *row = new WholeButton;
        row->setObjectName(u"skill.near."_s + neighbour.id);
        row->setAccessibleName(neighbour.title);
        // The title is held to one line and takes the width left beside the score, so a long title
        // cannot push the score out of the row.
        auto *name = new ClampedText(TextStyle::caption(), &Skin::text, 1);
        name->setText(neighbour.title);
        // The title and the score let mouse events through to the row under them, so a click
        // anywhere on the row opens the relative.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *score = new Pill(scoreText(neighbour.score), accent2);
        score->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        score->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(name, 1, Qt::AlignVCenter);
        line->addWidget(score, 0, Qt::AlignVCenter);
        // The handler needs a copy of the id: the neighbour belongs to the record, which the next
        // successful load replaces while the row may still be there.
        const QString id = neighbour.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { openRelative(id); });
        card->add(row);
    }
    return card;
}

void SkillDetailView::openRelative(const QString &id)
{
    PageStack *stack = PageStack::of(this);
    // The stack is looked up before the page is made. Outside a stack nobody would take the new
    // page over, so a tap does nothing.
    if (!stack)
        return;
    // Every tap makes a new page, even for a skill already on the stack: going from one skill to a
    // relative and from there to the first again leaves three pages. The new page loads its record
    // when it is shown.
    auto *page = new SkillDetailView(id);
    stack->push(page, QString(), u"skill"_s);
}
