/*
 * Shows one coaching session and keeps the page in step with the feed that loads it. The
 * constructor builds the widgets once and connects the feed's change signal to render(), which
 * rewrites texts, tones and visibility from the feed's state. Loads start when the page is shown
 * or refreshed, and both ways ask the owner check first. An id that cannot be turned into a
 * request path leaves the page without a feed, and render() then shows the stored reason.
 */
#include "coach/coach_session_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "app/session.h"
#include "coach/coach_api.h"
#include "coach/coach_text.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "net/api.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace coach_session_detail {

// A free coroutine, so its frame holds its own copy of the guarded pointer. A feed that is null or
// already destroyed makes the task finish without a request.
QCoro::Task<> loadDetail(QPointer<FeedBase> feed)
{
    if (feed)
        co_await feed->load();
}

} // namespace coach_session_detail

// Matches the whole text. Anything else, the empty text included, passes through unchanged.
QString CoachSessionDetail::listFailure(const QString &failure)
{
    if (failure == u"HTTP 403")
        return CoachText::ownerOnly();
    // A failure with status 404 is made up here only to borrow the wording CoachText keeps for it.
    if (failure == u"HTTP 404")
        return CoachText::failure(API::Failed(404, {}, {}));
    return failure;
}

// An empty `owner` is replaced by the session's check, so m_owner can be called without a test. It
// is asked again at every render and load, so a change of account counts from the next one.
CoachSessionDetail::CoachSessionDetail(QString id, Owner owner, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_owner(owner ? std::move(owner) : Owner([] { return Session::shared().isOwner(); }))
{
    setObjectName(u"live-coach.detail"_s);
    // A refused id must not stop construction: m_feed stays null, and every later use of it checks
    // for that.
    try {
        m_feed = std::make_unique<Feed<CoachSession>>(CoachAPI::sessionPath(m_id), 0);
    } catch (const std::exception &refused) {
        m_refused = CoachText::failure(refused); // the unexpected-shape text naming the id
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_screen = new Screen(this);
    m_screen->setTitle(L::t(u"שיחה"_s, u"Session"_s, u"Сессия"_s));
    column->addWidget(m_screen);

    // The frame's own refresh is the page's: one refresh in the bar, with its spinner while it
    // runs.
    m_refresh = m_screen->findChild<QToolButton *>(u"screen.refresh"_s);
    // Renamed only after the lookup, since findChild goes by the object name.
    m_refresh->setObjectName(u"live-coach.detail.refresh"_s);

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 16, 16, 16);
    auto *card = new Card(content);
    card->setObjectName(u"live-coach.detail.header"_s);
    m_header = card;
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(new Pill(CoachText::experimental(), Ink::amber(), card));
    m_status = new Pill(QString(), Ink::green(), card);
    m_status->setObjectName(u"live-coach.detail.status"_s);
    pills->addWidget(m_status);
    m_language = new Pill(QString(), Skins::current().dim, card);
    m_language->setObjectName(u"live-coach.detail.language"_s);
    pills->addWidget(m_language);
    pills->addStretch();
    card->content()->addLayout(pills);
    m_goal = new QLabel(card);
    m_goal->setObjectName(u"live-coach.detail.goal"_s);
    // The goal is text from outside. Without this, QLabel would guess the format and could render
    // markup found in it.
    m_goal->setTextFormat(Qt::PlainText);
    m_goal->setWordWrap(true);
    m_goal->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_goal->setFont(TextStyle::headline());
    Tint::text(m_goal, &Skin::text);
    card->add(m_goal);
    m_date = new QLabel(card);
    m_date->setObjectName(u"live-coach.detail.date"_s);
    m_date->setFont(TextStyle::caption());
    Tint::text(m_date, &Skin::dim);
    card->add(m_date);
    contentColumn->addWidget(card);
    contentColumn->addStretch();
    m_screen->setContent(content);
    // This lambda is no coroutine itself; it hands its captured pointer to loadDetail, whose frame
    // keeps a copy, so the running load does not depend on the closure staying alive.
    m_screen->setRefresh([this, feed = QPointer<FeedBase>(m_feed.get())]() -> QCoro::Task<> {
        // A null feed gives the caller a task to await that completes without asking the service.
        if (!m_owner())
            return coach_session_detail::loadDetail(nullptr);
        return coach_session_detail::loadDetail(feed);
    });
    if (m_feed)
        connect(m_feed.get(), &FeedBase::changed, this, &CoachSessionDetail::render);
    // Nothing has been loaded yet, so this first pass sets the state before any change signal: the
    // header is hidden, or the owner or refusal text is up.
    render();
}

CoachSessionDetail::~CoachSessionDetail() = default;

void CoachSessionDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // only a show made by the application loads again.
    if (!event->spontaneous())
        reload();
}

void CoachSessionDetail::reload()
{
    if (!m_owner() || !m_feed)
        return;
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    // Its outcome reaches the page through the feed's changed signal.
    coach_session_detail::loadDetail(m_feed.get());
}

// The order of the checks matters: ownership comes first, so a non-owner sees the owner text even
// when the id was refused, and past the second check m_feed is known to exist.
void CoachSessionDetail::render()
{
    const bool owner = m_owner();
    m_refresh->setEnabled(owner);
    if (!owner) {
        m_screen->setLoading(false);
        m_screen->setFailure(CoachText::ownerOnly());
        return;
    }
    if (!m_feed) {
        m_screen->setLoading(false);
        m_screen->setFailure(m_refused);
        return;
    }
    m_screen->setLoading(m_feed->loading());
    m_screen->setFailure(listFailure(m_feed->failure()));
    const CoachSession *session = m_feed->value();
    // Visibility depends on the value alone, so a session the feed still holds stays on screen
    // beside a failure text.
    m_header->setVisible(session != nullptr);
    if (!session)
        return;
    // An absent status is not equal to "ended", so it takes the green tone, as does a status this
    // page does not know.
    const bool ended = session->status == u"ended";
    m_status->setText(CoachText::status(session->status));
    m_status->setTone(ended ? Skins::current().dim : Ink::green());
    m_language->setText(CoachText::language(session->language));
    m_language->setTone(Skins::current().dim);
    // Only an absent goal falls back to the id; an empty one is shown empty.
    m_goal->setText(session->goal ? *session->goal : session->id);
    m_date->setText(CoachText::date(session->createdAt));
}
