/*
 * Draws one person's page out of a usage page that a shared loader holds. Every change of the
 * loader leads to render(), which looks the person up by key again, empties the column and builds
 * the header card, the table of days and the closing lines anew. No widget of the column is
 * updated in place, so pointers to them do not outlast a render. The static helpers take the page
 * as an argument and keep no state, and the loader must outlive the page, which holds it by
 * reference.
 */
#include "system/admin/usage_user_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "core/lang.h"
#include "core/numbers.h"
#include "core/since.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/screen.h"
#include "system/admin/plan_usage_section.h"
#include "system/admin/usage_account_card.h"
#include "system/admin/usage_meter.h"
#include "system/admin/usage_text.h"
#include "system/admin/workspace_member_view.h"

using namespace Qt::StringLiterals;

namespace usage_user_view {

// Differs from a label made directly in two ways: the text is cut before the label measures it,
// and it is set as plain text, so tags in a name or a label show as typed.
QLabel *viewLabel(const QString &shown, const QFont &font, std::function<Tone()> tone)
{
    // A label measures all it holds: the service's text is cut to what a page can show.
    auto *out = new QLabel(MeasureCut::head(shown, MeasuredLabel::shownMost));
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    Tint::text(out, std::move(tone));
    return out;
}

// The role is a pointer to a member of Skin, so the returned function reads the colour from
// whichever skin is current when it is called.
std::function<Tone()> viewSkin(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

QWidget *divider()
{
    auto *line = new RoundedPanel([] { return Skins::current().line; }, 0);
    line->setFixedHeight(1);
    return line;
}

} // namespace usage_user_view

using namespace usage_user_view;

// The render at the end is needed because the loader may already hold a page, and then no change
// would come to fill the column. The person is kept by key and not by pointer, since the records
// belong to the loader's page.
UsageUserView::UsageUserView(QString key, Feed<PlanUsageFeed> &feed, QWidget *parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_feed(feed)
    , m_screen(new Screen(this))
{
    setObjectName(u"admin.usage.person"_s);
    // A refresh reloads the shared loader, so its other listeners see the new page as well.
    m_screen->setRefresh([this] { return m_feed.load(); });
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &UsageUserView::render);
    render();
}

// The result points into page.users and is good only while that page stands; null means nobody
// matches. Both tests are made on one person before the next, so an earlier match by identity()
// wins over a later match by scope.
const UsageUserView::User *UsageUserView::find(const PlanUsageFeed &page, const QString &key)
{
    for (const User &user : page.users) {
        if (user.scope == key || user.identity() == key)
            return &user;
    }
    return nullptr;
}

// The first account with the id decides. None covers three cases: the page has no such account,
// the account has no weekly record, or the record cannot tell what remains.
std::optional<double> UsageUserView::left(const PlanUsageFeed &page, const Ref &ref)
{
    for (const PlanUsageFeed::Account &account : page.accounts) {
        if (account.id == ref.id)
            return account.weekly ? account.weekly->remaining() : std::nullopt;
    }
    return std::nullopt;
}

// Two sources are tried in order: the account's own list of users, then the person's
// quotaByAccount. If the account lists the person with 12 percent, 12 is returned and the second
// list is not read; if the entry has no percent, or the person is not listed there, the second
// list answers.
std::optional<double> UsageUserView::share(const PlanUsageFeed &page, const User &user, const Ref &ref)
{
    for (const PlanUsageFeed::Account &account : page.accounts) {
        if (account.id != ref.id)
            continue;
        for (const PlanUsageFeed::Share &entry : account.users) {
            if (entry.scope == user.scope) {
                if (entry.sharePercent)
                    return entry.sharePercent;
                // Leaves just the list of users; the break after it leaves the accounts, and the
                // search goes on in the person's own list.
                break;
            }
        }
        break;
    }
    for (const PlanUsageFeed::Part &part : user.quotaByAccount) {
        if (part.id == ref.id)
            return part.percent;
    }
    return std::nullopt;
}

QString UsageUserView::tokensCell(std::optional<double> tokens)
{
    return tokens ? UsageAccountCard::tokens(*tokens) : u"—"_s;
}

// Infinite and not-a-number costs are shown as missing, like none.
QString UsageUserView::costCell(std::optional<double> cost)
{
    if (!cost || !std::isfinite(*cost))
        return u"—"_s;
    // Rounding first sends halves away from zero. Adding 0.0 turns a negative zero into a plain
    // one: -0.001 becomes -0.1 in cents, rounds to -0.0, and would print with a minus sign without
    // the addition.
    return Numbers::format("$%.2f", std::round(*cost * 100) / 100 + 0.0);
}

// Until the page is there, or when the person is not on it, the key itself stands as the title.
QString UsageUserView::title() const
{
    const PlanUsageFeed *page = m_feed.value();
    const User *user = page ? find(*page, m_key) : nullptr;
    if (!user)
        return m_key;
    return user->username.isEmpty() ? user->scope : user->username;
}

// Runs on every change of the loader, also when a load merely starts or fails, so it has to cope
// with no page, with a page that lacks the person, and with being run again over its own widgets.
void UsageUserView::render()
{
    const PlanUsageFeed *page = m_feed.value();
    // Once a page is there, a failed reload is the console's to say, not this page's.
    m_screen->setLoading(!page && m_feed.loading());
    m_screen->setFailure(page ? QString() : m_feed.failure());
    m_screen->setTitle(title());
    if (PageStack *stack = PageStack::of(this))
        stack->setTitle(this, title());

    // takeAt() hands the item over, so it is deleted here, while its widget is a separate object
    // and needs its own deletion. That one is deferred, so a widget whose signal led to this
    // render is not destroyed while its handler is still running. The stretch at the end has no
    // widget.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const User *user = page ? find(*page, m_key) : nullptr;
    // Reached with no page at all as well as with a page that does not list the person.
    if (!user) {
        auto *missing = new Placeholder(u"person.crop.circle.badge.questionmark"_s,
            L::t(u"המשתמש לא נמצא."_s, u"User not found."_s, u"Пользователь не найден."_s));
        missing->setObjectName(u"admin.usage.person.missing"_s);
        m_column->addWidget(missing);
        m_column->addStretch(1);
        return;
    }
    m_column->addWidget(header(*user, *page));
    QWidget *table = days(*user);
    m_column->addWidget(table);
    const QString kind = user->kind.value_or(QString());
    if (kind == u"swe" || kind == u"design") {
        auto *button = new ToneButton(
            {u"text.bubble"_s, false, [] { return Skins::current().accent; }, TextStyle::callout(), 34, 12});
        const QString text
            = L::t(u"פרטי סביבת העבודה"_s, u"Workspace details"_s, u"Детали рабочего пространства"_s);
        button->setText(text);
        button->setAccessibleName(text);
        button->setObjectName(u"admin.usage.workspace"_s);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The record lies in the loader's page, which a reload may replace before the click; the
        // handler therefore holds a copy and not the pointer.
        const User chosen = *user;
        connect(button, &QAbstractButton::clicked, this, [this, chosen] { pushMember(chosen); });
        m_column->addWidget(button);
    }
    if (const std::optional<QString> line = PlanUsageSection::metered(page->meteredSince)) {
        QLabel *note = viewLabel(*line, TextStyle::caption2(), viewSkin(&Skin::faint));
        note->setObjectName(u"admin.usage.person.metered"_s);
        note->setWordWrap(true);
        m_column->addWidget(note);
    }
    m_column->addStretch(1);
}

// Outside a page stack the click does nothing. The new page gets the scope for its requests and
// the name as the title to show until its own answer brings one.
void UsageUserView::pushMember(const User &user)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *member = new WorkspaceMemberView(user.scope, user.username.isEmpty() ? user.scope : user.username);
    stack->push(member, member->who(), u"admin.member"_s);
}

// The accounts come from the person's record, while what is left, the state and the reset time
// come from the page's account with the same id. An account the page does not know still gets its
// block, with "—" for what is left.
QWidget *UsageUserView::header(const User &user, const PlanUsageFeed &page)
{
    auto *card = new Card;
    card->setObjectName(u"admin.usage.person.header"_s);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel *name = viewLabel(
        user.username.isEmpty() ? user.scope : user.username, TextStyle::headline(), viewSkin(&Skin::text));
    name->setObjectName(u"admin.usage.person.name"_s);
    top->addWidget(name);
    if (const std::optional<QString> kind = UsageText::kind(user.kind)) {
        // A kind that has a name but is neither the owner nor one of the two amber ones, such as
        // "test", falls to the dim tone.
        const Tone tone = user.kind == u"owner"_s                 ? Ink::green()
            : (user.kind == u"swe"_s || user.kind == u"design"_s) ? Ink::amber()
                                                                  : Skins::current().dim;
        auto *pill = new Pill(*kind, tone);
        pill->setObjectName(u"admin.usage.person.kind"_s);
        top->addWidget(pill);
    }
    top->addStretch(1);
    card->content()->addLayout(top);

    QStringList about;
    if (user.workspace && !user.workspace->isEmpty())
        about.append(*user.workspace);
    // Three cases: no value adds nothing, zero or less says the person has not been active, and a
    // positive value is told as a time.
    if (user.lastActive)
        about.append(*user.lastActive > 0 ? Since::when(*user.lastActive)
                                          : L::t(u"עוד לא כתב"_s, u"Not active yet"_s, u"Ещё не писал"_s));
    if (!about.isEmpty()) {
        QLabel *line = viewLabel(about.join(u" · "_s), TextStyle::caption(), viewSkin(&Skin::dim));
        line->setObjectName(u"admin.usage.person.about"_s);
        card->add(line);
    }
    if (user.accounts.isEmpty()) {
        QLabel *none = viewLabel(L::t(u"בלי חשבון"_s, u"No account"_s, u"Без аккаунта"_s),
            TextStyle::caption(), viewSkin(&Skin::faint));
        none->setObjectName(u"admin.usage.person.noAccount"_s);
        card->add(none);
    }
    for (const Ref &ref : user.accounts) {
        auto *block = new QWidget;
        block->setObjectName(u"admin.usage.person.account."_s + ref.id);
        auto *stack = new QVBoxLayout(block);
        stack->setContentsMargins({});
        stack->setSpacing(5);
        // One value drives the text, its tone and the meter below, so the three cannot disagree.
        const std::optional<double> remaining = left(page, ref);
        const std::function<Tone()> tone = UsageAccountCard::leftTone(remaining);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *engine = new Pill(
            UsageText::engine(ref.engine), ref.engine == u"codex"_s ? Ink::green() : Skins::current().accent);
        row->addWidget(engine);
        QLabel *account = viewLabel(ref.label.value_or(ref.id), TextStyle::caption(), viewSkin(&Skin::text));
        account->setObjectName(u"admin.usage.person.accountName"_s);
        account->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        row->addWidget(account, 1);
        row->addSpacing(4);
        QLabel *leftText
            = viewLabel(UsageText::percent(remaining) + L::t(u" נשאר"_s, u" left"_s, u" осталось"_s),
                TextStyle::semibold(TextStyle::caption()), tone);
        leftText->setObjectName(u"admin.usage.person.left"_s);
        row->addWidget(leftText);
        stack->addLayout(row);
        // The meter takes a fraction where the text takes percent: 37 left becomes 0.37. None is
        // passed on as none and not as 0, which would stand for a used-up week.
        auto *meter
            = new UsageMeter(remaining ? std::optional<double>(*remaining / 100) : std::nullopt, tone);
        stack->addWidget(meter);
        QStringList parts;
        if (const std::optional<double> part = share(page, user, ref))
            parts.append(L::t(u"שלו השבוע: "_s, u"Theirs this week: "_s, u"Его доля за неделю: "_s)
                + UsageText::percent(part));
        const PlanUsageFeed::Account *found = nullptr;
        for (const PlanUsageFeed::Account &candidate : page.accounts) {
            if (candidate.id == ref.id) {
                found = &candidate;
                break;
            }
        }
        // Falls to none when the account was not found or has no week, so the two lookups below
        // need no test of their own.
        const std::optional<PlanUsageFeed::Weekly> weekly = found ? found->weekly : std::nullopt;
        if (const std::optional<QString> status = UsageText::status(weekly ? weekly->status : std::nullopt))
            parts.append(*status);
        // An instant that does not read gives none, and the part is left out, so "Resets" does not
        // appear without a time after it.
        if (const std::optional<QString> when = UsageText::when(weekly ? weekly->resetsAt : std::nullopt))
            parts.append(L::t(u"מתאפס "_s, u"Resets "_s, u"Сброс "_s) + *when);
        if (!parts.isEmpty()) {
            QLabel *line = viewLabel(parts.join(u" · "_s), TextStyle::caption2(), viewSkin(&Skin::faint));
            line->setObjectName(u"admin.usage.person.accountLine"_s);
            line->setWordWrap(true);
            stack->addWidget(line);
        }
        card->add(block);
    }
    return card;
}

// The heads, the days and the week share one grid, so their columns line up whatever the width of
// the figures.
QWidget *UsageUserView::days(const User &user)
{
    auto *card = new Card;
    card->setObjectName(u"admin.usage.days"_s);
    card->add(viewLabel(L::t(u"7 הימים האחרונים"_s, u"Last 7 days"_s, u"Последние 7 дней"_s),
        TextStyle::semibold(TextStyle::subheadline()), viewSkin(&Skin::text)));
    auto *gridBox = new QWidget;
    auto *grid = new QGridLayout(gridBox);
    grid->setContentsMargins({});
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(7);
    const QFont cells = TextStyle::caption();
    const QFont heads = TextStyle::semibold(TextStyle::caption2());
    const QStringList titles {L::t(u"יום"_s, u"Day"_s, u"День"_s), L::t(u"הודעות"_s, u"Msgs"_s, u"Сообщ."_s),
        L::t(u"ריצות"_s, u"Runs"_s, u"Запуски"_s), L::t(u"טוקנים"_s, u"Tokens"_s, u"Токены"_s), u"$"_s,
        L::t(u"% מכסה"_s, u"% quota"_s, u"% квоты"_s)};
    // The next free grid row. With seven days the heads take row 0, the divider 1, the days 2 to
    // 8, the second divider 9 and the week 10; with no days the notice takes row 2, the divider 3
    // and the week 4.
    int line = 0;
    for (int c = 0; c < titles.size(); ++c) {
        QLabel *head = viewLabel(titles[c], heads, viewSkin(&Skin::faint));
        grid->addWidget(head, line, c, c == 0 ? Qt::AlignLeading : Qt::AlignTrailing);
    }
    grid->addWidget(divider(), ++line, 0, 1, 6);
    ++line;
    // Writes one line and moves the counter on. A tally that is none, as for a person without a
    // week, still fills its cells, with "—" for the figures. The order of the texts must follow
    // that of the titles, and the tones below go by column number.
    const auto row = [&](const QString &label, const std::optional<PlanUsageFeed::Tally> &tally,
                         bool strong) {
        const QFont font = strong ? TextStyle::semibold(cells) : cells;
        const QStringList texts {label, UsageText::count(tally ? tally->messages : std::nullopt),
            UsageText::count(tally ? tally->runs : std::nullopt),
            tokensCell(tally ? tally->tokens : std::nullopt), costCell(tally ? tally->costUsd : std::nullopt),
            UsageText::percent(tally ? tally->quotaPercent : std::nullopt)};
        for (int c = 0; c < texts.size(); ++c) {
            std::function<Tone()> tone = viewSkin(&Skin::text);
            // Column 0 is the label and column 5 the share of the quota; the week's line lifts the
            // first from dim to text and the second from text to accent.
            if (c == 0)
                tone = viewSkin(strong ? &Skin::text : &Skin::dim);
            else if (c == 5)
                tone = viewSkin(strong ? &Skin::accent : &Skin::text);
            QLabel *cell = viewLabel(texts[c], font, tone);
            cell->setObjectName(strong ? u"admin.usage.week.cell"_s : u"admin.usage.day.cell"_s);
            grid->addWidget(cell, line, c, c == 0 ? Qt::AlignLeading : Qt::AlignTrailing);
        }
        ++line;
    };
    if (user.daily.isEmpty()) {
        QLabel *none = viewLabel(
            L::t(u"אין נתונים לימים האלה."_s, u"No days recorded yet."_s, u"Данных по дням пока нет."_s),
            cells, viewSkin(&Skin::dim));
        none->setObjectName(u"admin.usage.days.none"_s);
        grid->addWidget(none, line++, 0, 1, 6, Qt::AlignLeading);
    }
    for (const PlanUsageFeed::Tally &tally : user.daily)
        row(UsageText::day(tally.day), tally, false);
    grid->addWidget(divider(), line++, 0, 1, 6);
    row(L::t(u"השבוע"_s, u"Week"_s, u"Неделя"_s), user.week, true);
    // The spare width goes to the label column, which keeps the figures together at the trailing
    // edge.
    grid->setColumnStretch(0, 1);
    card->add(gridBox);
    QLabel *note = viewLabel(
        L::t(u"% מכסה: חלק מתוכנית שבועית אחת. מעל 100% בשבוע = יותר מתוכנית שלמה ב־7 ימים."_s,
            u"% quota: share of one weekly plan. Over 100% for the week = more than a whole plan in 7 days."_s,
            u"% квоты: доля одного недельного тарифа. Больше 100% за неделю = больше целого тарифа за 7 дней."_s),
        TextStyle::caption2(), viewSkin(&Skin::faint));
    note->setObjectName(u"admin.usage.days.note"_s);
    note->setWordWrap(true);
    card->add(note);
    return card;
}
