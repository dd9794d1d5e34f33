/*
 * Builds the whole page once in the constructor, then keeps it current through renderState(),
 * which reads the catalogue and session afresh and ends in renderCards(). Changes in either one
 * and a pick of another period all lead there. Showing the page starts arrive(), which waits for
 * the plans and settles which one to centre, while centreSoon() scrolls to it after a short pause.
 * Both are coroutines that can wake late, so each carries a number and gives up when m_visit or
 * m_centreTicket has moved on.
 */
#include "welcome/plans_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "app/segmented_picker.h"
#include "app/session.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "welcome/plans_card.h"
#include "welcome/plans_carousel.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_rules.h"

#ifndef HOLLOWQUAY_TERMS_URL
// A build may define this itself; it has to be a narrow string literal, because termsAddress()
// decodes it as UTF-8.
#define HOLLOWQUAY_TERMS_URL "https://palivondra.com/terms"
#endif
#ifndef HOLLOWQUAY_PRIVACY_URL
#define HOLLOWQUAY_PRIVACY_URL "https://palivondra.com/privacy"
#endif

using namespace Qt::StringLiterals;

namespace {

// Read once by the constructor and written by setYearly(), so the choice of period carries over to
// the next page that is built.
const QString yearlyKey = u"qv.plan.yearly"_s;

// The role is a pointer to a member of Skin, so callers name a tone and not a fixed colour. The
// label has no parent yet; it gets one when its layout is attached to a widget.
QLabel *centred(const QString &text, const QFont &font, Tone Skin::*role, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    Tint::text(label, role);
    return label;
}

// Parentless like centred(): the layout that takes the button gives it its owner.
QPushButton *linkButton(const QString &text, const QString &name, const QFont &font)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    Tint::text(button, &Skin::accent);
    return button;
}

// Inside is the one gate state that counts; in every other state the person is treated as a
// visitor and keeps the sign-in link.
bool signedIn()
{
    return Session::shared().gate().kind == Session::Gate::Kind::Inside;
}

} // namespace

QString PlansView::title()
{
    return L::t(u"מסלולים"_s, u"Plans"_s);
}

QUrl PlansView::termsAddress()
{
    return QUrl(QString::fromUtf8(HOLLOWQUAY_TERMS_URL));
}

QUrl PlansView::privacyAddress()
{
    return QUrl(QString::fromUtf8(HOLLOWQUAY_PRIVACY_URL));
}

PlansView::PlansView(std::function<void()> onSignIn, QWidget *parent)
    : QWidget(parent)
    , m_onSignIn(std::move(onSignIn))
    , m_yearly(Defaults::flag(yearlyKey))
{
    setObjectName(u"plans.page"_s);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);

    auto *body = new QWidget;
    body->setObjectName(u"plans.body"_s);
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(18);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(26, 0, 26, 0);
    header->setSpacing(8);
    header->addWidget(centred(L::t(u"בחר תקרה, לא חבילת טוקנים."_s, u"Pick a ceiling, not a token bundle."_s),
        TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), &Skin::text, u"plans.header"_s));
    header->addWidget(centred(
        L::t(u"התמחור לפי שימוש. תשובה קצרה שווה מעט, רינדור וידאו שווה הרבה. Starter הוא השימוש הרגיל, Pro "
             u"פי עשרה "
             u"ממנו, Max פי עשרים. לא הודעה, לא טוקן, לא מושב."_s,
            u"Priced on usage. A short answer spends a little, a video render spends a lot. Starter is the "
            u"regular usage, Pro is ten times it, Max twenty. Not a message, not a token, not a seat."_s,
            u"Оплата по использованию. Короткий ответ стоит мало, рендер видео — много. Starter — обычное "
            u"использование, Pro — в десять раз больше, Max — в двадцать. Не сообщение, не токен, не место."_s),
        TextStyle::footnote(), &Skin::dim, u"plans.explain"_s));
    column->addLayout(header);

    m_period = new SegmentedPicker({{u"monthly"_s, L::t(u"חודשי"_s, u"Monthly"_s, u"Ежемесячно"_s)},
                                       {u"yearly"_s, L::t(u"שנתי"_s, u"Yearly"_s, u"Ежегодно"_s)}},
        u"plans.period"_s);
    // Set before the signal is connected, so the stored choice cannot come back through
    // setYearly() as if the user had picked it.
    m_period->setValue(m_yearly ? u"yearly"_s : u"monthly"_s);
    connect(m_period, &SegmentedPicker::picked, this,
        [this](const QString &value) { setYearly(value == u"yearly"_s); });
    auto *periodRow = new QHBoxLayout;
    periodRow->setContentsMargins(20, 0, 20, 0);
    periodRow->addWidget(m_period);
    column->addLayout(periodRow);

    // This, m_failed and m_loaded share one column, and renderState() shows exactly one of the
    // three at a time.
    m_loading = new Placeholder(
        u"creditcard"_s, L::t(u"טוען מסלולים…"_s, u"Loading plans…"_s, u"Загружаем тарифы…"_s));
    m_loading->setObjectName(u"plans.loading"_s);
    m_failed = new Placeholder(
        u"exclamationmark.triangle"_s, L::t(u"המסלולים לא נטענו"_s, u"The plans did not load"_s));
    m_failed->setObjectName(u"plans.failed"_s);
    column->addWidget(m_loading);
    column->addWidget(m_failed);

    m_loaded = new QWidget;
    m_loaded->setObjectName(u"plans.loaded"_s);
    auto *loadedColumn = new QVBoxLayout(m_loaded);
    loadedColumn->setContentsMargins({});
    loadedColumn->setSpacing(18);
    m_carousel = new PlansCarousel;
    loadedColumn->addWidget(m_carousel);

    column->addWidget(m_loaded);
    auto *footnote = new QVBoxLayout;
    footnote->setContentsMargins(30, 0, 30, 20);
    footnote->setSpacing(10);
    m_footnote = centred(L::t(u"ללא חריגה וללא חשבונית מפתיעה. נגמרה התקרה, העבודה ממתינה עד שהיא מתפנה, או "
                              u"שמשדרגים."_s,
                             u"No overage and no surprise invoice. Hit the ceiling and work waits until it "
                             u"clears, or you upgrade."_s),
        TextStyle::caption(), &Skin::faint, u"plans.footnote"_s);
    footnote->addWidget(m_footnote);
    m_signIn = linkButton(
        L::t(u"כבר יש לי חשבון"_s, u"I already have an account"_s), u"plans.signin"_s, TextStyle::footnote());
    // The callback is empty by default, and calling an empty std::function throws, hence the test.
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (m_onSignIn)
            m_onSignIn();
    });
    footnote->addWidget(m_signIn, 0, Qt::AlignHCenter);
    m_links = new QWidget;
    auto *links = new QHBoxLayout(m_links);
    links->setContentsMargins({});
    links->setSpacing(6);
    auto *terms = linkButton(L::t(u"תנאי שימוש"_s, u"Terms of Use"_s, u"Условия использования"_s),
        u"plans.terms"_s, TextStyle::caption());
    connect(terms, &QPushButton::clicked, this, [] { openAddress(termsAddress()); });
    auto *privacy
        = linkButton(L::t(u"מדיניות פרטיות"_s, u"Privacy Policy"_s, u"Политика конфиденциальности"_s),
            u"plans.privacy"_s, TextStyle::caption());
    connect(privacy, &QPushButton::clicked, this, [] { openAddress(privacyAddress()); });
    links->addStretch(1);
    links->addWidget(terms);
    links->addWidget(privacy);
    links->addStretch(1);
    footnote->addWidget(m_links);
    column->addLayout(footnote);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"plans.scroll"_s);
    // The body follows the width of the viewport, so with the horizontal bar off long texts wrap
    // instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(scroll);

    // Passing this as the receiver ends both connections with the page, although the catalogue and
    // the session are shared objects.
    connect(&Catalogue::shared(), &Catalogue::changed, this, &PlansView::renderState);
    connect(&Session::shared(), &Session::changed, this, &PlansView::renderState);
    Tint::repaint(this);
    // The first state is drawn here, as neither signal need fire before the page is shown.
    renderState();
}

// The early return keeps a repeated pick from writing the default and rendering again. m_yearly
// has to change before renderState(), because the switch and the cards are both drawn from it.
void PlansView::setYearly(bool yearly)
{
    if (yearly == m_yearly)
        return;
    m_yearly = yearly;
    Defaults::set(yearlyKey, yearly);
    renderState();
}

// Plans in hand win over everything else: with three plans and a failure text, the cards stay and
// the failure is not shown. With no plans, the failed notice needs a failure text and no request
// under way; otherwise the loading notice stands.
void PlansView::renderState()
{
    const Catalogue &catalogue = Catalogue::shared();
    const bool held = !catalogue.plans().isEmpty();
    // A catalogue not yet asked has no failure to show: the page asks as it is shown.
    const bool failed = !held && !catalogue.loading() && !catalogue.failure().isEmpty();
    m_loading->setVisible(!held && !failed);
    m_failed->setVisible(failed);
    m_failed->setDetail(catalogue.failure());
    m_loaded->setVisible(held);
    m_footnote->setVisible(held);
    m_links->setVisible(held);
    // A visitor keeps the way to the sign-in page whatever the catalogue did: the page has no
    // close button for them.
    m_signIn->setVisible(!signedIn());
    m_period->setValue(m_yearly ? u"yearly"_s : u"monthly"_s);
    renderCards();
}

void PlansView::renderCards()
{
    // The string sums up what the cards depend on: the user's plan, the period, the plans and the
    // language. A user on "pro" with yearly prices and three plans in Hebrew gives "pro|y|", the
    // hash, then "|3he". Something new that a card shows has to be added here, or the old cards
    // will stay.
    const QList<Plan> &plans = Catalogue::shared().plans();
    // Rebuilt only when something a card shows has changed.
    const QString shows = Session::shared().plan() + (m_yearly ? u"|y|"_s : u"|m|"_s)
        + QString::number(qHash(plans)) + u'|' + QString::number(qsizetype(plans.size()))
        + (L::current() == L::Language::He ? u"he"_s : u""_s);
    // The first call always gets past this, since the string contains "|y|" or "|m|" and
    // m_cardsFor starts out empty.
    if (shows == m_cardsFor)
        return;
    m_cardsFor = shows;
    QList<PlanCard *> cards;
    // The cards keep this callback, so it holds a guarded pointer and does nothing once the page
    // is gone.
    QPointer self(this);
    for (const Plan &plan : plans) {
        cards.append(new PlanCard(plan, m_yearly, plan.key == Session::shared().plan(), std::nullopt, [self] {
            if (self)
                TaskRules::present(self);
        }));
    }
    m_carousel->setCards(cards);
    // Only a new number of cards asks for centring, so switching between monthly and yearly does
    // not start one. The count is stored even while the page is hidden; showEvent() centres then.
    if (plans.size() != m_cardCount) {
        m_cardCount = plans.size();
        if (isVisible() && !plans.isEmpty())
            centreSoon(++m_centreTicket);
    }
}

void PlansView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The returned tasks are dropped on purpose: a QCoro task starts at once and runs on without
    // its handle.
    arrive(++m_visit);
    if (!Catalogue::shared().plans().isEmpty())
        centreSoon(++m_centreTicket);
}

void PlansView::hideEvent(QHideEvent *event)
{
    // The page's own waits end with it; the catalogue's request does not.
    ++m_visit;
    // Raising the numbers is the whole cancellation: a wait begun under the old number still
    // wakes, sees the difference and returns.
    ++m_centreTicket;
    QWidget::hideEvent(event);
}

QCoro::Task<> PlansView::arrive(int visit)
{
    QPointer self(this);
    try {
        co_await Catalogue::shared().load();
    } catch (...) {
        // The catalogue publishes its own failure.
    }
    // The pointer is tested first because m_visit is itself read through this. If showing made the
    // visit 1 and hiding made it 2, the call that began with 1 stops here.
    if (!self || visit != m_visit)
        co_return;
    // The second plan, whatever the user's own: the carousel centres it once laid out.
    const QList<Plan> &plans = Catalogue::shared().plans();
    // Chosen once and then kept across later visits. With fewer than two plans it stays empty, and
    // centreSoon() then does nothing.
    if (m_chosen.isEmpty() && plans.size() >= 2)
        m_chosen = plans.at(1).key;
}

// The newest call wins: when tickets 1 and 2 are issued within the same quarter second, the first
// wakes to find 2 and leaves the scrolling to the second.
QCoro::Task<> PlansView::centreSoon(int ticket)
{
    QPointer self(this);
    try {
        co_await Clock::shared().sleep(0.25);
    } catch (...) {
        // A wait that fails ends without centring, so the carousel stays where it is.
        co_return;
    }
    // m_chosen is read after the pause and not before it, because the cards can arrive before
    // arrive() has resumed and set it.
    if (!self || ticket != m_centreTicket || m_chosen.isEmpty())
        co_return;
    m_carousel->centre(m_chosen);
}

void PlansView::paintEvent(QPaintEvent *)
{
    // The colour is looked up at every paint, so a repaint is enough to take on another skin.
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
