/*
 * Shows the catalogue of apps as a scroll of framed panels and opens an app's page when its panel
 * is clicked. The catalogue is a plain list built on request, and each entry decides from the
 * session whether it is open or locked. That decision is taken when a panel is made and stays
 * fixed in it. A change of the session therefore throws the panels away and builds new ones, while
 * the title card and the footer around them stay.
 */
#include "welcome/app_store_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include "app/session.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/screen.h"
#include "welcome/palivondra_apps_card.h"

using namespace Qt::StringLiterals;

// The list is built anew at each call, so its texts follow the current language. The values are
// positional and must keep the order of StoreApp's fields; the closing bool is ownerOnly. The id
// also goes into the panel's object name and into the push onto the page stack, so two entries
// should not share one.
QList<StoreApp> StoreApp::apps()
{
    return {
        {u"cyber-ai-watcher"_s, Surface(Surface::CyberWatcher), u"shield.lefthalf.filled"_s,
            u"Dizuz-ER Udezaru"_s,
            L::t(
                u"שומר על המחשבים שלך: בודק בריאות ואבטחה כל חצי שעה דרך Lodestar, מסביר מה מצא ומתקן רק באישורך."_s,
                u"Guards your computers: checks health and security every half hour through Lodestar, "
                u"explains what "
                u"it finds, and fixes only when you approve."_s,
                u"Охраняет ваши компьютеры: каждые полчаса проверяет здоровье и безопасность через Lodestar, "
                u"объясняет находки и исправляет только с вашего согласия."_s),
            false},
        {u"live-coach"_s, Surface(Surface::LiveCoach), u"earbuds"_s,
            L::t(u"סוכן אוזנייה"_s, u"Earpiece Agent"_s, u"Агент в наушнике"_s),
            L::t(u"מאזין לשיחה שלך ולוחש לאוזנייה מה לומר עכשיו. מערכת Rux שלומדת תוך כדי."_s,
                u"Listens to your conversation and whispers the next line into your earbud. A Rux system "
                u"that learns "
                u"as you go."_s,
                u"Слушает разговор и шепчет в наушник, что сказать дальше. Система Rux, которая учится на ходу."_s),
            true},
        {u"mobile-transcription-agent"_s, Surface(Surface::MobileAgent), u"phone.badge.waveform"_s,
            L::t(u"סוכן תמלול סלולרי"_s, u"Mobile Transcription Agent"_s, u"Мобильный агент расшифровки"_s),
            L::t(u"חיוג מוקלט מה-050 שלך. כל שיחה מוקלטת משני הצדדים, מתומללת ומסוכמת."_s,
                u"Recorded calls from your own 050. Every call is recorded on both sides, transcribed and "
                u"summarised."_s,
                u"Записанные звонки с вашего номера. Обе стороны записываются, расшифровываются и кратко "
                u"излагаются."_s),
            true},
        {u"mobile-voice-agent"_s, Surface(Surface::VoiceAgent), u"phone.bubble.fill"_s,
            L::t(u"סוכן קול סלולרי"_s, u"Mobile Voice Agent"_s, u"Мобильный голосовой агент"_s),
            L::t(u"הסוכן מתקשר בעצמו ומדבר דרך מערכת הקול. מחייגים, כותבים מה רוצים מהשיחה, ומקבלים תמלול. "
                 u"הדקות "
                 u"יורדות מעמוד הקול."_s,
                u"The agent places the call and talks through the Voice system. Dial, write what you want "
                u"from the "
                u"call, get the transcript. Minutes come off the Voice page."_s,
                u"Агент сам звонит и говорит через голосовую систему. Наберите номер, напишите цель звонка и "
                u"получите расшифровку. Минуты списываются со страницы «Голос»."_s),
            true},
    };
}

// The order matters: an entry without a surface stops at the first test, before the dereference.
// ownerOnly narrows what the surface allows and never widens it, so a listed user who is not the
// owner still finds such an entry locked.
bool StoreApp::opens(const Session &session) const
{
    // Surface::allowed is the owner-or-listed rule followed by the page key.
    return surface && surface->allowed(session) && (!ownerOnly || session.isOwner());
}

namespace {

// The small capsule of an entry's state, with an optional symbol before its text.
class StatePill : public QWidget
{
public:
    // The tone is a pointer to a member of Skin, not a colour, so it is looked up in the current
    // skin at each paint. The fixed size policy makes sizeHint the pill's actual size.
    StatePill(QString text, QString icon, Tone Skin::*tone, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_icon(std::move(icon))
        , m_tone(tone)
    {
        setObjectName(u"store.pill"_s);
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const QString &text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Mirrors paintEvent: 24 and 12 are its side and top-and-bottom insets, and 5 is the gap
        // after the icon. With an icon 13 high and a text 40 wide the width is 24 + 18 + 40 = 82,
        // and painting takes off the same 24 and 18, leaving 40 for the text.
        const QFontMetrics text(TextStyle::semibold(TextStyle::caption()));
        const int icon = m_icon.isEmpty() ? 0 : QFontMetrics(TextStyle::caption2()).height() + 5;
        return {24 + icon + text.horizontalAdvance(m_text), 12 + text.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tone = (Skins::current().*m_tone).resolve();
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, Tone::faded(tone, 0.16));
        QRect inner = rect().adjusted(12, 6, -12, -6);
        if (!m_icon.isEmpty()) {
            const int side = QFontMetrics(TextStyle::caption2()).height();
            // AlignLeading puts the icon at the left, or at the right in a right-to-left layout.
            // The text's box then has to give up room on that same side, which is what the branch
            // below does.
            const QRect iconBox = QStyle::alignedRect(
                layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter, QSize(side, side), inner);
            Symbols::paint(painter, iconBox, m_icon, tone, layoutDirection());
            if (layoutDirection() == Qt::RightToLeft)
                inner.setRight(inner.right() - side - 5);
            else
                inner.setLeft(inner.left() + side + 5);
        }
        painter.setFont(TextStyle::semibold(TextStyle::caption()));
        painter.setPen(tone);
        painter.drawText(inner, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QString m_icon;
    Tone Skin::*m_tone;
};

// One entry's framed panel: a click on an open one opens its page.
class AppPanel : public QWidget
{
public:
    // The panel keeps its own copy of the entry, because the list it comes from is a temporary
    // that is gone once render's loop ends.
    AppPanel(const StoreApp &app, bool open, QWidget *parent)
        : QWidget(parent)
        , m_app(app)
        , m_open(open)
    {
        setObjectName(u"store.app."_s + app.id);
        setAccessibleName(app.title);
        setProperty("open", open);
        if (open)
            setCursor(Qt::PointingHandCursor);
        auto *tile = new QLabel(this);
        tile->setFixedSize(44, 44);
        tile->setAlignment(Qt::AlignCenter);
        const QColor accent = Skins::current().accent.resolve();
        tile->setPixmap(Symbols::pixmap(app.icon, 20, accent, devicePixelRatioF()));
        // HexArgb keeps the faded colour's alpha in the style sheet; the default form of name()
        // drops it and would give a solid tile.
        tile->setStyleSheet(
            u"background: %1; border-radius: 13px;"_s.arg(Tone::faded(accent, 0.14).name(QColor::HexArgb)));
        auto *title = new QLabel(app.title, this);
        title->setFont(TextStyle::semibold(TextStyle::subheadline()));
        title->setWordWrap(true);
        // An explicit minimum replaces the one the label works out from its text, so a long word
        // in the title cannot force the panel wider than the page.
        title->setMinimumWidth(1);
        Tint::text(title, &Skin::text);
        // An open entry gets the accent colour and no symbol; a locked one gets the dim colour and
        // a lock, so the state does not rest on colour alone.
        auto *pill = open
            ? new StatePill(L::t(u"פתח"_s, u"Open"_s, u"Открыть"_s), {}, &Skin::accent, this)
            : new StatePill(L::t(u"בקרוב"_s, u"Coming soon"_s, u"Скоро"_s), u"lock.fill"_s, &Skin::dim, this);
        auto *blurb = new QLabel(app.blurb, this);
        blurb->setObjectName(u"store.app.blurb"_s);
        blurb->setFont(TextStyle::footnote());
        blurb->setWordWrap(true);
        blurb->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        Tint::text(blurb, &Skin::dim);

        auto *header = new QHBoxLayout;
        header->setSpacing(12);
        header->addWidget(tile, 0, Qt::AlignVCenter);
        header->addWidget(title, 1, Qt::AlignVCenter);
        header->addSpacing(8);
        header->addWidget(pill, 0, Qt::AlignVCenter);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        column->addLayout(header);
        column->addWidget(blurb);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        painter.fillPath(shape, Skins::current().panel.resolve());
        painter.setPen(QPen(Skins::current().line.resolve(), 1));
        painter.drawPath(shape);
    }
    // Acts on release, as buttons do. Qt sends the release to the widget that took the press even
    // when the pointer has moved away, so the test against the rectangle lets the user cancel by
    // dragging off.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_open || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // The stack is looked up at the click, not at construction, when the panel may not stand
        // in one yet. Without a stack the click does nothing. An open entry has a surface by the
        // rule in opens, and the test keeps the dereferences below valid on their own.
        PageStack *stack = PageStack::of(this);
        if (!stack || !m_app.surface)
            return;
        // Each app's page heads itself: the bar only leads back, named after the catalogue.
        stack->push(m_app.surface->view(), m_app.surface->title(), m_app.id, PageStack::Bar::BackOnly);
    }
    // An open panel claims the press so that the release comes to it. A locked one leaves the
    // press ignored, and Qt passes it on to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(m_open); }

private:
    StoreApp m_app;
    bool m_open;
};

} // namespace

// Takes the name from the title card's class, so that it is written in one place.
QString AppStoreView::title()
{
    return PalivondraAppsCard::name();
}

AppStoreView::AppStoreView(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(u"store.page"_s);
    // Made without a parent; adding it to this view's layout at the end of the constructor gives
    // it one, and with that an owner.
    auto *screen = new Screen;
    screen->setTitle(title());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);
    column->addWidget(
        new PalivondraAppsCard(L::t(u"אפליקציות שנבנו על Palivondra"_s, u"Apps built on Palivondra"_s,
                                   u"Приложения на Palivondra"_s),
            L::t(u"שימושיות גם הרחק מחוץ ל-Palivondra."_s, u"Useful far beyond Palivondra."_s,
                u"Полезны далеко за пределами Palivondra."_s),
            96, content));
    column->addSpacing(12);
    // The panels get a widget and layout of their own, so render can empty m_rows completely
    // without touching the title card, the footer or the spacings.
    auto *rows = new QWidget(content);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins({});
    m_rows->setSpacing(12);
    column->addWidget(rows);
    column->addSpacing(12);
    auto *footer = new QLabel(
        L::t(u"אפליקציות חדשות יגיעו לכאן ככל שנבנה אותן."_s, u"More apps land here as we build them."_s,
            u"Новые приложения появятся здесь по мере того, как мы их создаём."_s),
        content);
    footer->setObjectName(u"store.footer"_s);
    footer->setFont(TextStyle::footnote());
    footer->setWordWrap(true);
    footer->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Tint::text(footer, &Skin::dim);
    column->addWidget(footer);
    column->addStretch(1);
    screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(screen);
    // With this view as the receiver, Qt drops the connection when the view is destroyed. The
    // session is held by reference and not owned.
    connect(&m_session, &Session::changed, this, &AppStoreView::render);
    // The signal reports later changes only, so the first panels are built here, once m_rows
    // exists.
    render();
}

// Rebuilds the whole list at each change without comparing, so it may run any number of times and
// leaves one panel per entry.
void AppStoreView::render()
{
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted. The loop ends when takeAt(0) returns null, which it does at
    // once on the first run.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The right to open is asked for here, once per panel. The new panels are children of the rows
    // widget, which deletes them along with the page.
    for (const StoreApp &app : StoreApp::apps())
        m_rows->addWidget(new AppPanel(app, app.opens(m_session), m_rows->parentWidget()));
}
