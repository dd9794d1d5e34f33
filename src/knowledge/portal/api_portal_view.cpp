/*
 * Shows the sites of one rail at a time as cards, drawn from a feed that is polled while the page
 * is on screen. All changes to what is shown, such as a new payload, another rail, a folded
 * section or a new session, pass through render(), which counts, filters and hands the cards fresh
 * looks. Presses on a card come back as signals and start coroutines that run an action, put its
 * outcome in the note and load the feed again. Folding is remembered by the page, not the cards,
 * and so outlives any single card.
 */
#include "knowledge/portal/api_portal_view.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "app/segmented_picker.h"
#include "app/session.h"
#include "knowledge/portal/site_card.h"
#include "knowledge/portal/site_connect_sheet.h"

using namespace Qt::StringLiterals;

namespace {

// Takes the pointer as a parameter so that the coroutine holds its own copy; a capture would live
// in the lambda object, which may be gone when the coroutine resumes.
QCoro::Task<> reloadOf(QPointer<APIPortalView> page)
{
    if (page)
        co_await page->reload();
}

// Starts a task of the page that nobody waits for.
void start(QObject *owner, QCoro::Task<> task)
{
    // The owner only guards the empty callback. Its destruction does not stop the task, so a task
    // that touches the page after an await has to check for itself that the page still exists.
    QCoro::connect(std::move(task), owner, [] {});
}

} // namespace

// The icon, the explainer and the placeholder are made from m_rail, so the class has to declare
// m_rail ahead of them. The picker, the list and the column need the layout first and are filled
// in below.
APIPortalView::APIPortalView(QWidget *parent)
    : QWidget(parent)
    , m_feed(SiteApis::path(), pollEvery)
    , m_screen(new Screen(this))
    , m_rail(SiteApis::browserRail())
    , m_picker(nullptr)
    , m_explainerIcon(new SymbolView(railIcon(m_rail), 12, [] { return Skins::current().dim; }))
    , m_explainer(WrittenText::label(railExplainer(m_rail), TextStyle::caption(), &Skin::dim))
    , m_empty(new Placeholder(
          railIcon(m_rail), L::t(u"עדיין אין כאן ממשקים"_s, u"No APIs here yet"_s, u"Здесь пока нет API"_s)))
    , m_column(nullptr)
    , m_list(nullptr)
{
    setObjectName(u"page.apiPortal"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> { co_await reloadOf(self); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *header = new Card;
    header->setObjectName(u"portal.header"_s);
    auto *headline = new QHBoxLayout;
    headline->setSpacing(8);
    headline->addWidget(
        new SymbolView(u"point.3.connected.trianglepath.dotted"_s, 18, [] { return Skins::current().text; }),
        0, Qt::AlignVCenter);
    headline->addWidget(
        WrittenText::label(title(), TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), &Skin::text),
        1);
    header->content()->addLayout(headline);
    header->add(WrittenText::label(
        L::t(u"כל ממשק שהמערכת מריצה, עם התהליך המלא שלו. פעולה מסומנת כמוכנה רק אחרי שרצה "
             u"עד הסוף. ה־MCP נמצאים בחיבורים."_s,
            u"Every API the system runs, with its full workflow. An action is marked ready only "
            u"after it ran to the end. MCPs live in Connections."_s,
            u"Каждый API, который запускает система, с полным процессом. Действие отмечается "
            u"готовым, только когда оно прошло до конца. MCP находятся в разделе «Подключения»."_s),
        TextStyle::subheadline(), &Skin::dim));
    column->addWidget(header);

    // The segments start at a count of 0; the render() at the end of the constructor writes the
    // real numbers.
    QList<SegmentedPicker::Choice> choices;
    for (const QString &rail : rails())
        choices.append({rail, segmentText(rail, 0)});
    m_picker = new SegmentedPicker(choices, u"portal.rail"_s);
    m_picker->setValue(m_rail);
    connect(m_picker, &SegmentedPicker::picked, this, &APIPortalView::setRail);
    column->addWidget(m_picker);

    auto *explainer = new QHBoxLayout;
    explainer->setSpacing(6);
    m_explainerIcon->setObjectName(u"portal.explainer.icon"_s);
    explainer->addWidget(m_explainerIcon, 0, Qt::AlignTop);
    m_explainer->setObjectName(u"portal.explainer"_s);
    explainer->addWidget(m_explainer, 1);
    column->addLayout(explainer);

    m_empty->setObjectName(u"portal.empty"_s);
    m_empty->setVisible(false);
    column->addWidget(m_empty);

    // Rows are matched by site id, and the hash from m_versions tells whether a row has changed.
    // Widgets come from cardFor() without any content, which setLook() then supplies, so a card
    // must not depend on which site it was made for.
    m_list = new KeyedRows<SiteCard, SiteCard::Look>([](const SiteCard::Look &look) { return look.site.id; },
        [this](const SiteCard::Look &look) { return m_versions.hash(look.site.id); },
        [this] { return cardFor(); },
        [](SiteCard *card, const SiteCard::Look &look) { card->setLook(look); });
    m_list->setObjectName(u"portal.sites"_s);
    m_list->setSpacing(12);
    m_list->setFirstGuess(220);
    column->addWidget(m_list);
    column->addStretch(1);
    // Kept for renderCards(), which activates this layout, so it must be set before the first
    // render().
    m_column = column;
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &APIPortalView::render);
    // The write hint's command line and the token mode follow who is signed in.
    connect(&Session::shared(), &Session::changed, this, &APIPortalView::render);
    render(); // the memo may already hold the page
}

APIPortalView::~APIPortalView()
{
    m_feed.stopWatching();
}

QString APIPortalView::title()
{
    return L::t(u"פורטל API"_s, u"API Portal"_s, u"Портал API"_s);
}

// The order here is the order of the segments, and setRail() accepts only names in this list. A
// further rail would also need its own title, explainer and icon, because those functions treat
// whatever is not the browser rail as the direct one.
QStringList APIPortalView::rails()
{
    return {SiteApis::browserRail(), SiteApis::directRail()};
}

QString APIPortalView::railTitle(const QString &rail)
{
    if (rail == SiteApis::browserRail())
        return L::t(u"ממשקי דפדפן"_s, u"Browser APIs"_s, u"API через браузер"_s);
    return L::t(u"ממשקים ישירים"_s, u"Direct APIs"_s, u"Прямые API"_s);
}

QString APIPortalView::railExplainer(const QString &rail)
{
    if (rail == SiteApis::browserRail())
        return L::t(u"מחשב נכנס לאתר בדפדפן אמיתי, כמו שאדם היה עושה: סיסמה, קוד במייל, לחיצות. לאתרים בלי "
                    u"ממשק רשמי."_s,
            u"A computer signs in to the site in a real browser, like a person would: password, emailed "
            u"code, "
            u"clicks. For sites with no official API."_s,
            u"Компьютер входит на сайт в настоящем браузере, как это сделал бы человек: пароль, код из "
            u"письма, клики. Для сайтов без официального API."_s);
    return L::t(u"קריאה ישירה לממשק הרשמי של השירות עם טוקן, בלי דפדפן. מהיר ויציב."_s,
        u"A direct call to the service's official API with a token, no browser. Fast and steady."_s,
        u"Прямой вызов официального API сервиса с токеном, без браузера. Быстро и стабильно."_s);
}

QString APIPortalView::railIcon(const QString &rail)
{
    return rail == SiteApis::browserRail() ? u"macwindow.and.cursorarrow"_s : u"bolt.horizontal.fill"_s;
}

QString APIPortalView::segmentText(const QString &rail, qsizetype count)
{
    // A count of 3 on the browser rail reads "Browser APIs (3)" in English.
    return railTitle(rail) + u" ("_s + QString::number(count) + u')';
}

void APIPortalView::setRail(const QString &rail)
{
    // Unknown names and the rail already shown are ignored. A real change needs no request, as the
    // payload holds the sites of both rails.
    if (!rails().contains(rail) || rail == m_rail)
        return;
    m_rail = rail;
    render();
}

QList<SiteCard *> APIPortalView::cards() const
{
    return m_list->widgets();
}

ParameterDialog *APIPortalView::asking() const
{
    return m_asking;
}

SiteConnectSheet *APIPortalView::connecting() const
{
    return m_connecting;
}

QCoro::Task<> APIPortalView::reload()
{
    return m_feed.load();
}

void APIPortalView::setNote(const QString &note)
{
    m_note = note;
    m_screen->setNote(note);
}

// The arguments are taken by value because the caller's objects may be gone by the time the
// request returns. The request goes on if the page is destroyed meanwhile; only the note and the
// reload are skipped.
QCoro::Task<> APIPortalView::run(SiteApis::SiteRow site, SiteApis::Action action, QStringList answers)
{
    QPointer self(this);
    const QString failure = co_await SiteApis::attempt(SiteApis::runBody(site.id, action, answers));
    if (!self)
        co_return;
    // The last run to end has the last word; a success clears an earlier failure.
    setNote(failure);
    // Loads after a failure too, so the cards show what the service now reports instead of waiting
    // for the next poll.
    co_await m_feed.load();
}

QCoro::Task<> APIPortalView::check(SiteApis::SiteRow site)
{
    // The pointer is used with the coroutine's own copy of the site, so a payload replaced by a
    // poll cannot pull it away. A site without such an action ends here quietly.
    const SiteApis::Action *verify = site.verifyAction();
    if (!verify)
        co_return;
    co_await run(site, *verify, QStringList());
}

void APIPortalView::runPressed(const SiteApis::SiteRow &site, const SiteApis::Action &action)
{
    // This comes before the check for an open dialog, so an action without parameters runs at once
    // even while another one is asking for its values.
    if (action.params.isEmpty()) {
        start(this, run(site, action, QStringList()));
        return;
    }
    // One dialog at a time: m_answers is shared, and a second opening would reset it. Further
    // presses are ignored until the first dialog is gone.
    if (m_asking)
        return;
    // Every opening starts with empty fields, one per parameter.
    m_answers = QStringList(action.params.size(), QString());
    auto *dialog = new ParameterDialog(action, m_answers, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself when closed and nothing here resets m_asking, so the member has to
    // be a pointer that clears itself; otherwise the check above would refuse each later opening.
    m_asking = dialog;
    // Site and action are copied into the handler, since the references came with a press and the
    // feed may replace its payload while the dialog is open. The dialog itself is still alive
    // here, because deletion on close waits for the event loop.
    connect(dialog, &QDialog::accepted, this, [this, dialog, site, action] {
        m_answers = dialog->answers();
        start(this, run(site, action, m_answers));
    });
    // Returns at once without waiting for the user; the answer arrives through the accepted
    // signal, and a cancelled dialog runs nothing.
    dialog->open();
}

void APIPortalView::connectTo(const SiteApis::SiteRow &site)
{
    // As with the parameter dialog, a second press does nothing while a sheet is up. Whether the
    // user is the owner is read once, when the sheet is made.
    if (m_connecting)
        return;
    auto *sheet = new SiteConnectSheet(site, Session::shared().isOwner(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_connecting = sheet;
    // The sheet's text replaces whatever note was there, and the reload lets the cards take up the
    // new connection.
    connect(sheet, &SiteConnectSheet::saved, this, [this](const QString &text) {
        setNote(text);
        start(this, m_feed.load());
    });
    sheet->open();
}

void APIPortalView::render()
{
    const SiteApis *payload = m_feed.value();
    // A lasting empty list lets the reference below bind to either side without copying the sites.
    // It also makes the time before the first payload an ordinary case with zero counts and no
    // cards.
    static const QList<SiteApis::SiteRow> none;
    const QList<SiteApis::SiteRow> &sites = payload ? payload->sites : none;

    QHash<QString, qsizetype> counts;
    QList<SiteApis::SiteRow> shown;
    for (const SiteApis::SiteRow &site : sites) {
        const QString rail = site.railKey();
        // Each site is counted but only those of the chosen rail are kept: with 5 browser sites, 2
        // direct ones and the direct rail chosen, the segments read 5 and 2 and two cards are
        // shown.
        ++counts[rail];
        if (rail == m_rail)
            shown.append(site);
    }
    for (const QString &rail : rails())
        m_picker->setTitle(rail, segmentText(rail, counts.value(rail)));
    m_picker->setValue(m_rail);
    m_explainerIcon->setName(railIcon(m_rail));
    m_explainer->setText(railExplainer(m_rail));
    m_empty->setIcon(railIcon(m_rail));
    // Nothing to say before the first page: the frame shows that it is loading.
    m_empty->setVisible(payload && shown.isEmpty());
    renderCards(shown, Session::shared().isOwner());
}

void APIPortalView::renderCards(const QList<SiteApis::SiteRow> &sites, bool owner)
{
    const QString language = L::code();
    QList<SiteCard::Look> looks;
    looks.reserve(sites.size());
    for (const SiteApis::SiteRow &site : sites) {
        // A look has to carry whatever the card draws, because a change is noticed by comparing
        // looks. That is why the owner flag and the language are in it: without the language, a
        // switch would leave the old texts standing.
        SiteCard::Look look;
        look.site = site;
        look.owner = owner;
        look.opened = m_opened.contains(site.id);
        // Only keys of actions the site has now are copied, so a key left from an action that has
        // since vanished does not alter the look.
        for (const SiteApis::Action &action : site.actions) {
            const QString key = SiteCard::lineKey(site.id, action.name);
            if (m_unfolded.contains(key))
                look.unfolded.insert(key);
        }
        look.language = language;
        looks.append(std::move(look));
    }
    // A card whose look changed is measured again; the others keep their heights.
    m_versions.take(looks, [](const SiteCard::Look &look) { return look.site.id; });
    // Must follow the call above: the rows read their hashes from m_versions, and the move gives
    // the looks away.
    m_list->setRows(std::move(looks));
    // Laid out at once, so that the cards in sight are made before the page paints again.
    if (isVisible())
        m_column->activate();
}

SiteCard *APIPortalView::cardFor()
{
    auto *card = new SiteCard;
    // No connection names a site; each signal brings its own site or key, so the handlers stay
    // right whichever look the card is given.
    connect(card, &SiteCard::runPressed, this, &APIPortalView::runPressed);
    connect(card, &SiteCard::checkPressed, this,
        [this](const SiteApis::SiteRow &site) { start(this, check(site)); });
    connect(card, &SiteCard::connectPressed, this, &APIPortalView::connectTo);
    connect(card, &SiteCard::workflowToggled, this, [this](const QString &site) {
        // remove() tells whether the id was there, so one press opens the workflow and the next
        // closes it. The set belongs to the page, which keeps the choice across polls and changes
        // of rail.
        if (!m_opened.remove(site))
            m_opened.insert(site);
        render();
    });
    connect(card, &SiteCard::linesToggled, this, [this](const QString &key) {
        if (!m_unfolded.remove(key))
            m_unfolded.insert(key);
        render();
    });
    return card;
}

void APIPortalView::follow()
{
    m_feed.start();
}

void APIPortalView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cards of a page held already (the stored copy) are made now, laid out as the page came
    // on screen, rather than a turn later: the first paint shows them.
    if (!m_list->rows().isEmpty())
        m_list->setRows(m_list->rows());
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. hideEvent() ignores the matching ones, so the feed is still being watched and need
    // not be started again.
    if (!event->spontaneous())
        follow();
}

void APIPortalView::hideEvent(QHideEvent *event)
{
    // Only a hide made by the application, such as moving to another page, stops the polling. The
    // value already loaded stays, and the next show draws it while a new one is fetched.
    if (!event->spontaneous()) {
        m_feed.stopWatching();
    }
    QWidget::hideEvent(event);
}
