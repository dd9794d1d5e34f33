/*
 * Shows the plan usage: a card per connected account, the people with their figures, a folding
 * group of test accounts and a note on when counting began. The section only reads the feed it is
 * given, and a change in that feed, like a flip of the test group, runs render(). That discards
 * the body except for the accounts' list and builds it again from the feed's value, a spinner or a
 * failure card. What must outlive a rebuild is held in members: whether the tests are open, which
 * gauges have started and the account versions.
 */
#include "system/admin/plan_usage_section.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "system/admin/usage_account_card.h"
#include "system/admin/usage_meter.h"
#include "system/admin/usage_text.h"
#include "system/admin/usage_user_row.h"
#include "system/admin/usage_user_view.h"

using namespace Qt::StringLiterals;

namespace plan_usage_section {

// The tone comes as a function, not a colour, so it can be asked for again later. Wrapping is on
// by default; callers with a one-line label turn it off afterwards. Plain text makes any markup in
// the service's words show as written.
QLabel *sectionLabel(const QString &shown, const QFont &font, std::function<Tone()> tone)
{
    // A label measures all it holds: the service's text is cut to what a page can show.
    auto *out = new QLabel(MeasureCut::head(shown, MeasuredLabel::shownMost));
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    out->setWordWrap(true);
    Tint::text(out, std::move(tone));
    return out;
}

// The skin is looked up when the function runs, so it gives the role's tone in the skin of that
// moment, not in the one current when the label was made.
std::function<Tone()> sectionSkin(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

// The group of test accounts opens and closes on this flat row.
class Disclosure : public QAbstractButton
{
public:
    // The chevron is chosen once, from the state given here. A toggle leads to a render, which
    // replaces this row with a new one made in the other state, so nothing here has to turn the
    // chevron.
    Disclosure(const QString &text, bool open, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setChecked(open);
        setText(text);
        setAccessibleName(text);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(6);
        const int size = QFontMetrics(TextStyle::caption()).height();
        // "chevron.forward" mirrors in a right-to-left interface.
        m_chevron = new SymbolView(
            open ? u"chevron.down"_s : u"chevron.forward"_s, size, sectionSkin(&Skin::faint));
        m_chevron->setObjectName(u"admin.usage.tests.chevron"_s);
        row->addWidget(m_chevron);
        QLabel *label = sectionLabel(
            text, TextStyle::weighted(TextStyle::caption(), QFont::Medium), sectionSkin(&Skin::dim));
        label->setObjectName(u"admin.usage.tests.label"_s);
        label->setWordWrap(false);
        row->addWidget(label);
        row->addStretch(1);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves this pure, so it must be defined. It paints nothing because the
    // chevron and the label are child widgets that draw themselves.
    void paintEvent(QPaintEvent *) override { }

private:
    SymbolView *m_chevron;
};

} // namespace plan_usage_section

using namespace plan_usage_section;

// The feed belongs to the caller and must live as long as the section uses it. It is also handed
// on to the person pages opened from here.
PlanUsageSection::PlanUsageSection(Feed<PlanUsageFeed> &feed, QWidget *parent)
    : QWidget(parent)
    , m_feed(feed)
{
    setObjectName(u"admin.usage.section"_s);
    if (qEnvironmentVariableIsSet("QV_ADMIN_USAGE_USER"))
        m_openUser = qEnvironmentVariable("QV_ADMIN_USAGE_USER");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(12);
    QLabel *heading = WrittenText::label(title(), TextStyle::headline(), &Skin::text);
    heading->setObjectName(u"admin.usage"_s);
    column->addWidget(heading);
    auto *body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins({});
    m_body->setSpacing(12);
    // The list has the body as parent but is in no layout yet. It stays hidden until content() has
    // accounts to put in it.
    m_accounts = new LazyRows(body);
    m_accounts->setObjectName(u"admin.usage.accounts"_s);
    m_accounts->setSpacing(12);
    m_accounts->setFirstGuess(190);
    m_accounts->hide();
    column->addWidget(body);
    connect(&m_feed, &FeedBase::changed, this, &PlanUsageSection::render);
    render();
}

QString PlanUsageSection::title()
{
    return L::t(u"שימוש בתוכנית"_s, u"Plan usage"_s, u"Использование тарифа"_s);
}

// Makes the note from whichever of the two dates can be read. With both, they are joined by " · ";
// with one, it stands alone; with neither, there is no note at all, rather than an opening phrase
// with nothing after it.
std::optional<QString> PlanUsageSection::metered(const std::optional<PlanUsageFeed::Metered> &metered)
{
    if (!metered)
        return std::nullopt;
    QStringList parts;
    if (const std::optional<QString> claude = UsageText::date(metered->claudeSeats))
        parts.append(u"Claude "_s + *claude);
    if (const std::optional<QString> codex = UsageText::date(metered->codexScope))
        parts.append(u"Codex "_s + *codex);
    if (parts.isEmpty())
        return std::nullopt;
    return L::t(u"החלוקה לפי אדם נספרת מ־"_s, u"Per-person attribution counts from "_s,
               u"Учёт по людям ведётся с "_s)
        + parts.join(u" · "_s);
}

void PlanUsageSection::setShowTests(bool show)
{
    // Setting the state it already has would only rebuild the body for nothing.
    if (m_showTests == show)
        return;
    // Stored before the render, which reads it to choose the chevron and to decide whether the
    // group is built.
    m_showTests = show;
    render();
}

// Without a page stack around the section a click does nothing. The page gets the person's key and
// the feed, not a copy of the person.
void PlanUsageSection::open(const QString &key)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *page = new UsageUserView(key, m_feed);
    stack->push(page, page->title(), u"admin.usage.user"_s, PageStack::Bar::BackOnly);
}

void PlanUsageSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The preset waits for a show at which a stack exists. The flag goes up before the push, so a
    // show event arriving during it can't push a second page.
    if (m_openUser && !m_userPushed && PageStack::of(this)) {
        m_userPushed = true;
        PageStack *stack = PageStack::of(this);
        auto *page = new UsageUserView(*m_openUser, m_feed);
        // Going back clears the preset's person.
        connect(page, &QObject::destroyed, this, [this] { m_openUser.reset(); });
        stack->push(page, page->title(), u"admin.usage.user"_s, PageStack::Bar::BackOnly);
    }
}

void PlanUsageSection::render()
{
    // The accounts' column stays across renders (it keeps the cards of unchanged accounts); the
    // rest of the body is made anew.
    m_accounts->hide();
    // Each item is deleted here, as takeAt() gives it away, but the accounts' list itself is
    // spared and only loses its place in the layout. The other widgets go by deleteLater(), so one
    // that is still handling an event is not destroyed under it.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget != m_accounts)
            widget->deleteLater();
        delete item;
    }
    // A value comes before loading and failure: once a page has been received, a reload neither
    // replaces it with the spinner nor, on failure, with the failure card.
    if (const PlanUsageFeed *page = m_feed.value()) {
        content(*page);
        return;
    }
    if (m_feed.loading()) {
        auto *box = new QWidget;
        box->setObjectName(u"admin.usage.loading"_s);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 12, 0, 12);
        row->addWidget(new Spinner(20, [] { return Skins::current().accent; }), 0, Qt::AlignHCenter);
        m_body->addWidget(box);
        return;
    }
    auto *card = new Card;
    card->setObjectName(u"admin.usage.failure"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(new SymbolView(u"exclamationmark.triangle"_s, QFontMetrics(TextStyle::caption()).height(),
                       [] { return Ink::pink(); }),
        0, Qt::AlignTop);
    // A failure without words of its own gets a general one, so the card is not left blank.
    const QString failure = m_feed.failure().isEmpty()
        ? L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Сервер недоступен."_s)
        : m_feed.failure();
    QLabel *text = sectionLabel(failure, TextStyle::caption(), [] { return Ink::pink(); });
    text->setObjectName(u"admin.usage.failure.text"_s);
    row->addWidget(text, 1);
    card->content()->addLayout(row);
    m_body->addWidget(card);
}

// Gauges are made anew by renders and by the lists, so the fact that one has started is kept here
// under its key. A later gauge with the same key is told at once through setGrown(). The key is
// stored on the started signal, not on creation, so a gauge that was made but never started is not
// counted. A null gauge, or one of another class, is passed over.
void PlanUsageSection::remember(QWidget *gauge, const QString &key)
{
    // The key is captured by value, since the signal comes after this call has returned.
    const auto grown = [this, key] { m_grown.insert(key); };
    if (auto *meter = qobject_cast<UsageMeter *>(gauge)) {
        if (m_grown.contains(key))
            meter->setGrown();
        connect(meter, &UsageMeter::started, this, grown);
    } else if (auto *bars = qobject_cast<UsageBars *>(gauge)) {
        if (m_grown.contains(key))
            bars->setGrown();
        connect(bars, &UsageBars::started, this, grown);
    }
}

void PlanUsageSection::content(const PlanUsageFeed &page)
{
    // Here a failure means that the last reload went wrong while an older page is still held. It
    // is told in one line above that page.
    if (!m_feed.failure().isEmpty()) {
        QLabel *failure = sectionLabel(m_feed.failure(), TextStyle::caption2(), [] { return Ink::pink(); });
        failure->setObjectName(u"admin.usage.reloadFailure"_s);
        m_body->addWidget(failure);
    }
    if (page.accounts.isEmpty()) {
        auto *card = new Card;
        card->setObjectName(u"admin.usage.noAccounts"_s);
        card->add(sectionLabel(L::t(u"אין עדיין חשבונות מחוברים."_s, u"No connected accounts yet."_s,
                                   u"Подключённых аккаунтов пока нет."_s),
            TextStyle::caption(), sectionSkin(&Skin::dim)));
        m_body->addWidget(card);
    }
    // The versions must take in the new accounts before hash() is asked for below, or the rows
    // would carry the hashes of the page before.
    m_accountVersions.take(page.accounts, [](const PlanUsageFeed::Account &account) { return account.id; });
    QList<LazyRows::Row> rows;
    rows.reserve(page.accounts.size());
    for (const PlanUsageFeed::Account &account : page.accounts)
        rows.append({account.id, m_accountVersions.hash(account.id), {}});
    // The page belongs to the feed and may be replaced while the list still makes cards. The maker
    // therefore shares ownership of its own list of accounts.
    const auto accounts = std::make_shared<const QList<PlanUsageFeed::Account>>(page.accounts);
    m_accounts->setRows(std::move(rows), [this, accounts](int row) -> QWidget * {
        const PlanUsageFeed::Account &account = accounts->at(row);
        auto *made = new UsageAccountCard(account);
        remember(made->meter(), u"account:"_s + account.id);
        return made;
    });
    // The rows are set even when there are none, which clears old cards, but only a list with
    // accounts goes back into the layout. Otherwise it stays hidden, as render() left it.
    if (!page.accounts.isEmpty()) {
        m_body->addWidget(m_accounts);
        m_accounts->show();
    }

    auto *people = new QWidget;
    auto *column = new QVBoxLayout(people);
    column->setContentsMargins({});
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    QLabel *heading = sectionLabel(L::t(u"אנשים"_s, u"People"_s, u"Люди"_s),
        TextStyle::semibold(TextStyle::subheadline()), sectionSkin(&Skin::text));
    heading->setObjectName(u"admin.usage.people"_s);
    heading->setWordWrap(false);
    head->addWidget(heading, 0, Qt::AlignVCenter);
    head->addStretch(1);
    QLabel *figures = sectionLabel(L::t(u"היום · 7 ימים"_s, u"Today · 7 days"_s, u"Сегодня · 7 дней"_s),
        TextStyle::caption2(), sectionSkin(&Skin::faint));
    figures->setWordWrap(false);
    head->addWidget(figures, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // These point into the page and are good only during this call. peopleColumn() copies the
    // people it needs for later.
    QList<const PlanUsageFeed::User *> persons;
    QList<const PlanUsageFeed::User *> tests;
    // Only the kind "test" goes to the folding group. Any other kind, an unknown one included, is
    // listed among the people.
    for (const PlanUsageFeed::User &user : page.users)
        (user.kind == u"test"_s ? tests : persons).append(&user);
    if (persons.isEmpty()) {
        QLabel *none
            = sectionLabel(L::t(u"אין עדיין משתמשים."_s, u"No users yet."_s, u"Пользователей пока нет."_s),
                TextStyle::caption(), sectionSkin(&Skin::dim));
        none->setObjectName(u"admin.usage.noUsers"_s);
        column->addWidget(none);
    }
    LazyRows *listed = peopleColumn(persons, 0);
    listed->setObjectName(u"admin.usage.list"_s);
    column->addWidget(listed);
    if (!tests.isEmpty()) {
        const QString label = L::t(u"חשבונות בדיקה"_s, u"Test accounts"_s, u"Тестовые аккаунты"_s) + u" ("_s
            + QString::number(tests.size()) + u')';
        auto *toggle = new Disclosure(label, m_showTests);
        toggle->setObjectName(u"admin.usage.tests"_s);
        // Queued, because setShowTests() renders and so discards the very button that sends the
        // signal. The click is finished before that begins.
        connect(
            toggle, &QAbstractButton::toggled, this, &PlanUsageSection::setShowTests, Qt::QueuedConnection);
        column->addWidget(toggle);
        if (m_showTests) {
            auto *group = new QWidget;
            group->setObjectName(u"admin.usage.tests.group"_s);
            auto *list = new QVBoxLayout(group);
            list->setContentsMargins(0, 6, 0, 0);
            list->setSpacing(8);
            // Positions run on from the people: with 3 people at 0, 1 and 2, the first test
            // account gets 3. The two groups thus never share a position, which link() uses in its
            // keys.
            list->addWidget(peopleColumn(tests, int(persons.size())));
            column->addWidget(group);
        }
    }
    m_body->addWidget(people);

    if (const std::optional<QString> line = metered(page.meteredSince)) {
        QLabel *note = sectionLabel(*line, TextStyle::caption2(), sectionSkin(&Skin::faint));
        note->setObjectName(u"admin.usage.metered"_s);
        m_body->addWidget(note);
    }
}

// Each row's maker owns a copy of its person, so it does not depend on the list of pointers passed
// in, nor on the page behind it.
LazyRows *PlanUsageSection::peopleColumn(const QList<const PlanUsageFeed::User *> &users, int first)
{
    auto *column = new LazyRows;
    column->setSpacing(8);
    column->setFirstGuess(76);
    QList<LazyRows::Row> rows;
    rows.reserve(users.size());
    int position = first;
    for (const PlanUsageFeed::User *user : users) {
        // The identity names the row and the hash stands for its contents, so a person whose
        // figures change keeps the key while the hash moves.
        rows.append({user->identity(), qHash(*user),
            [this, person = *user, position] { return link(person, position); }});
        ++position;
    }
    column->setRows(std::move(rows));
    return column;
}

QWidget *PlanUsageSection::link(const PlanUsageFeed::User &user, int position)
{
    auto *row = new UsageUserRow(user);
    const QString key = user.identity();
    // The position is part of the key, as in "bars:k#3". Two rows with the same identity are
    // remembered apart, and a person who moves from 3 to 1 counts as a new gauge.
    remember(row->bars(), u"bars:"_s + key + u'#' + QString::number(position));
    // Only the key is captured, by value, so the click needs nothing of the user passed in here.
    connect(row, &QAbstractButton::clicked, this, [this, key] { open(key); });
    return row;
}
