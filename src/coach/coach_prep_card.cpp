/*
 * Shows how far the preparation of the session's lines has come, with a bar that eases towards the
 * engine's progress instead of jumping to it. The engine's changed() signal and the ticks of
 * ease() both lead to render(), which reads the engine's flags and the eased value in m_bar.shown.
 * Showing the card starts the ticking and hiding or destroying it stops it, through the stop
 * source in m_easing.
 */
#include "coach/coach_prep_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "coach/coach_engine.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// The bar waits here while the preparation runs, however high the reported progress, so it fills
// only after the engine has stopped preparing.
constexpr double prepCeiling = 0.95;

} // namespace

// One tick of the bar. With 0.2 shown and 0.6 reported, the step is 0.4 * 0.05 = 0.02 and the
// creep 0.75 / 400, about 0.0019; the larger wins and gives 0.22. Once preparing is over, each
// tick adds 0.25, so 0.3 is full after three.
double CoachPrepBar::next(double shown, bool preparing, double progress)
{
    if (!preparing)
        return std::min(1.0, shown + 0.25);
    // An unknown (NaN) or negative progress counts as 0, which leaves the creep alone to move the
    // bar.
    const double target = std::isnan(progress) || progress < 0 ? 0.0 : std::min(progress, prepCeiling);
    // A target behind the bar gives a step of 0, not a negative one, so a drop in reported
    // progress does not pull the bar back.
    const double step = std::max(target - shown, 0.0) * 0.1 * 0.5;
    const double creep = (prepCeiling - shown) * 0.1 / 40.0;
    // A bar already above the ceiling, full from an earlier preparation, falls back to 0.95 when
    // preparing starts again.
    return std::min(prepCeiling, shown + std::max(step, creep));
}

QString CoachPrepBar::percent(double shown)
{
    const QLocale locale;
    return locale.toString(shown * 100.0, 'f', 0) + locale.percent();
}

CoachPrepCard::CoachPrepCard(CoachEngine &engine, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
{
    setObjectName(u"live-coach.prep"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new Card(this);
    outer->addWidget(card);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_icon = new SymbolView(
        u"sparkles"_s, 22, [] { return Skins::current().text; }, card);
    titleRow->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_title = new QLabel(card);
    m_title->setObjectName(u"live-coach.prep.title"_s);
    m_title->setFont(TextStyle::semibold(TextStyle::title3()));
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1);
    titleRow->addSpacing(4);
    m_figure = new QLabel(card);
    m_figure->setObjectName(u"live-coach.prep.percent"_s);
    m_figure->setFont(TextStyle::monospaced(TextStyle::body()));
    Tint::text(m_figure, &Skin::dim);
    titleRow->addWidget(m_figure, 0, Qt::AlignVCenter);
    card->content()->addLayout(titleRow);

    m_text = new QLabel(card);
    m_text->setWordWrap(true);
    m_text->setFont(TextStyle::body());
    Tint::text(m_text, &Skin::dim);
    card->add(m_text);

    m_progress = new ThinBar([this] { return m_prepared ? Ink::green() : Skins::current().accent; }, card);
    m_progress->setObjectName(u"live-coach.prep.bar"_s);
    m_progress->setFixedHeight(6);
    card->add(m_progress);

    connect(&m_engine, &CoachEngine::changed, this, &CoachPrepCard::render);
    render();
}

CoachPrepCard::~CoachPrepCard()
{
    stopEasing();
}

void CoachPrepCard::render()
{
    // While a new preparation runs, an earlier finished one does not count, so the card's words
    // agree with the way next() moves the bar.
    m_prepared = m_engine.prepared() && !m_engine.preparing();
    m_icon->setName(m_prepared ? u"checkmark.circle.fill"_s : u"sparkles"_s);
    m_icon->setTone(m_prepared ? std::function<Tone()>([] { return Ink::green(); })
                               : std::function<Tone()>([] { return Skins::current().text; }));
    m_title->setText(m_prepared
            ? L::t(u"מוכן"_s, u"Ready"_s, u"Готово"_s)
            : L::t(u"מכין את השיחה"_s, u"Preparing your conversation"_s, u"Готовлю разговор"_s));
    if (m_prepared)
        Tint::text(m_title, Ink::green());
    else
        Tint::text(m_title, &Skin::text);
    m_text->setText(m_prepared
            ? L::t(u"השורות שלך מוכנות."_s, u"Your lines are ready."_s, u"Ваши реплики готовы."_s)
            : L::t(u"הסוכן כותב עכשיו את השורות שמתאימות לנושא שלך. זה לוקח פחות מדקה."_s,
                u"The agent is writing the lines that fit your topic. This takes under a minute."_s,
                u"Агент пишет реплики под вашу тему. Это займёт меньше минуты."_s));
    m_figure->setText(CoachPrepBar::percent(m_bar.shown));
    m_progress->setFraction(m_bar.shown);
    // The colour depends on m_prepared as well, so a repaint is requested even if the fraction
    // stayed the same.
    m_progress->update();
}

void CoachPrepCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window, and keeps the
    // bar where it was; a show from the program starts again at 0.
    if (!event->spontaneous()) {
        m_bar.shown = 0;
        render();
    }
    // Any earlier loop is stopped first, since two running together would move the bar at double
    // speed.
    stopEasing();
    m_easing = std::stop_source();
    ease(m_easing.get_token());
}

void CoachPrepCard::hideEvent(QHideEvent *event)
{
    stopEasing();
    QWidget::hideEvent(event);
}

void CoachPrepCard::stopEasing()
{
    // The source is taken out before the stop is requested and replaced by one without a state, so
    // a repeated call, such as hiding and then destroying, does nothing.
    std::stop_source stopping = std::exchange(m_easing, std::stop_source(std::nostopstate));
    if (stopping.stop_possible())
        stopping.request_stop();
}

QCoro::Task<> CoachPrepCard::ease(std::stop_token stop)
{
    QPointer self(this);
    try {
        while (!stop.stop_requested()) {
            co_await Clock::shared().sleep(tickEvery, stop);
            // The card may have been destroyed during the wait, so the pointer is checked before
            // any member is touched; the token lives in the coroutine itself.
            if (!self || stop.stop_requested())
                co_return;
            m_bar.shown = CoachPrepBar::next(m_bar.shown, m_engine.preparing(), m_engine.prepProgress());
            render();
        }
    } catch (...) {
        // the clock's wait does not fail; nothing is left to undo
    }
}
