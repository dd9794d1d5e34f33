/*
 * Builds the guard's panel once in the constructor and then only refills it: a glass card with the
 * switch, counters and model box, followed by the lists of blocked sources and recent cuts.
 * refresh copies the incoming card into m_card, and the lazy rows read m_card by row index through
 * callbacks, so the copy has to come before setCount. Taps go out as writes through
 * CyberGuardWrites, and the shown on or off state changes only when a later refresh brings it.
 * Act's changed signal updates the busy look of the switch and of the release buttons, without
 * touching the data.
 */
#include "watcher/worlds/cyber_guard_panel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>

#include "core/lang.h"
#include "core/numbers.h"
#include "core/since.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/motion.h"
#include "kit/pill.h"
#include "kit/spinner.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/tone_dot.h"
#include "net/act.h"
#include "watcher/cards/cyber_glass.h"

using namespace Qt::StringLiterals;

namespace CyberGuardWords {

// A missing count prints as 0, so on screen it cannot be told from a real zero.
QString count(const std::optional<qint64> &value)
{
    return Numbers::regionInteger(value.value_or(0), QLocale());
}

// Makes evidence fit for display: cut to length, flattened to one paragraph and put in curly
// quotes. Empty evidence would come out as a bare pair of quotes, which is why
// CyberGuardPiece::refresh checks for it first.
QString quoted(const QString &evidence)
{
    // Three lines of a narrow card hold far fewer characters; laying out the rest costs time.
    constexpr qsizetype kept = 1200;
    QString text = evidence.left(kept);
    for (QChar &c : text) {
        // Line breaks and tabs are control characters too, so evidence full of line breaks cannot
        // use up the few visible lines with blank ones.
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return u"\u201c"_s + text + u"\u201d"_s;
}

// Tells whether a cut gets a dividing rule above it. The comparison is with the first cut, not
// with the one before: for identities A, B, A the three rows answer false, true, false. An index
// outside the list answers false.
bool separated(const QList<CyberGuard::Cut> &cuts, qsizetype index)
{
    if (index <= 0 || index >= cuts.size())
        return false;
    return cuts.at(index).identity() != cuts.first().identity();
}

} // namespace CyberGuardWords

namespace {

// A tile or box on the glass: white at a low opacity in a rounded rectangle.
class Frosted : public QWidget
{
public:
    // The alpha runs from 0 to 255, so the 15 used for the tiles is about 6 percent white.
    Frosted(int alpha, QWidget *parent)
        : QWidget(parent)
        , m_alpha(alpha)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, QColor(255, 255, 255, m_alpha));
    }

private:
    int m_alpha;
};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyle::semibold(TextStyle::subheadline()));
    label->setContentsMargins(0, 4, 0, 0);
    return label;
}

// Adds one counter box to the row and returns its value label, still empty, for refresh to fill.
// The stretch of 1 gives the boxes equal shares of the width. Inside this function the parameter
// hides the caption function above.
QLabel *tile(const QString &caption, const QString &id, QHBoxLayout *row, QWidget *parent)
{
    auto *box = new Frosted(15, parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(4, 10, 4, 10);
    column->setSpacing(2);
    auto *value = new QLabel(box);
    value->setFont(TextStyle::monospaced(TextStyle::weighted(TextStyle::title3(), QFont::Bold)));
    value->setAlignment(Qt::AlignCenter);
    value->setObjectName(id);
    column->addWidget(value);
    auto *text = new QLabel(caption, box);
    text->setFont(TextStyle::caption2());
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    row->addWidget(box, 1);
    return value;
}

} // namespace

// A list of the panel as the rows of a lazy column: a guard that blocked two thousand sources
// builds the few cards on screen, not two thousand. A row is refilled in place when it keeps its
// key, so a card keeps its widget (and its focus) across reloads.
class CyberGuardRows final : public LazyColumn
{
public:
    using Key = std::function<QString(int row)>;
    using Hash = std::function<size_t(int row)>;
    using Fill = std::function<QWidget *(int row, QWidget *reused)>;

    // The callbacks get nothing but a row index, so the owner must have its list in place before
    // calling setCount, and must live as long as these rows do.
    CyberGuardRows(int spacing, int estimate, Key key, Hash hash, Fill fill, QWidget *parent)
        : LazyColumn(parent)
        , m_key(std::move(key))
        , m_hash(std::move(hash))
        , m_fill(std::move(fill))
        , m_estimate(estimate)
    {
        setSpacing(spacing);
    }

    // Reloads even when the count is unchanged, because the entries behind the same number of rows
    // may be different ones.
    void setCount(int count)
    {
        m_count = count;
        reload();
    }
    QList<QWidget *> widgets() const { return rowWidgets(); }

protected:
    int rowCount() const override { return m_count; }
    QString rowKey(int row) const override { return m_key(row); }
    size_t rowHash(int row) const override { return m_hash(row); }
    int estimateRow(int, int) const override { return m_estimate; }
    QWidget *fillRow(int row, QWidget *reused) override { return m_fill(row, reused); }

private:
    Key m_key;
    Hash m_hash;
    Fill m_fill;
    int m_estimate;
    int m_count = 0;
};

namespace {

// What a piece's height depends on: its texts and whether it shows a time.
size_t pieceHash(const QString &source, const std::optional<QString> &family, const std::optional<double> &at,
    const std::optional<QString> &evidence)
{
    // Only the presence of a time goes in: two cuts at different times hash alike, while a time of
    // 0 counts as none, as it does in CyberGuardPiece::refresh. Evidence goes in as it is shown,
    // so a difference beyond the kept 1200 characters changes nothing.
    return qHashMulti(0, source, CyberGuard::family(family), at && *at > 0,
        evidence ? CyberGuardWords::quoted(*evidence) : QString());
}

} // namespace

namespace {

constexpr int guardSwitchIcon = 13; // the shield, and the smallest spinner
constexpr int guardSwitchGap = 5;
constexpr int guardSwitchPadX = 12;
constexpr int guardSwitchPadY = 7;

QString guardSwitchText(bool on)
{
    // When on, the text names the state; when off, it names what a tap will do.
    return on ? L::t(u"פועל"_s, u"On"_s, u"Вкл."_s) : L::t(u"להפעיל"_s, u"Turn on"_s, u"Включить"_s);
}

QFont guardSwitchFont()
{
    return TextStyle::semibold(TextStyle::caption());
}

} // namespace

CyberGuardSwitch::CyberGuardSwitch(Tone glow, QWidget *parent)
    : QAbstractButton(parent)
    , m_glow(std::move(glow))
{
    setObjectName(u"cyber.guard.switch"_s);
    setAccessibleName(u"cyber.guard.switch"_s);
    // Checkable so that screen readers hear on or off; nextCheckState keeps a click from
    // flipping it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(guardSwitchFont());
    setText(guardSwitchText(false));
    // Since nextCheckState does nothing, isChecked still gives the shown state here and its
    // opposite is what the user wants: a tap while on emits turned(false). A tap during a running
    // write is dropped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_busy)
            Q_EMIT turned(!isChecked());
    });
    // The reduced motion setting can change while the spinner turns, so the timer is started or
    // stopped again at that moment.
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] { follow(); });
    Tint::repaint(this);
}

// Takes the state that refresh read from the card. setChecked does not emit clicked, so showing a
// new state never sends a write back.
void CyberGuardSwitch::setOn(bool on)
{
    setChecked(on);
    setText(guardSwitchText(on));
    updateGeometry();
    update();
}

void CyberGuardSwitch::setBusy(bool busy)
{
    // showBusy calls this on every change in Act, most of which leave the switch as it was, so an
    // equal value ends here without a repaint.
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Refused, not disabled: a disabled widget would hand the keyboard's focus to the next one
    // while the write runs.
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    follow();
    update();
}

// Empty while busy, when paintEvent draws the spinner in the icon's place.
QString CyberGuardSwitch::symbol() const
{
    if (m_busy)
        return {};
    return isChecked() ? u"checkmark.shield.fill"_s : u"shield.slash"_s;
}

QSize CyberGuardSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The wider of the two texts, so that the header does not move when the state changes.
    const int text = std::max(
        metrics.horizontalAdvance(guardSwitchText(true)), metrics.horizontalAdvance(guardSwitchText(false)));
    // The icon sets the height only when the font is lower than it. With a font 15 high and a
    // wider text of 40, the hint is 15 + 14 = 29 high and 24 + 13 + 5 + 40 = 82 wide.
    const int height = std::max(metrics.height(), guardSwitchIcon) + 2 * guardSwitchPadY;
    return {2 * guardSwitchPadX + guardSwitchIcon + guardSwitchGap + text, height};
}

void CyberGuardSwitch::nextCheckState()
{
    // The shown state follows the service, not the click.
}

// The one place that decides whether the spinner's timer runs: busy, visible and motion not
// reduced. With reduced motion the spinner is still painted, but stands still at its current step.
void CyberGuardSwitch::follow()
{
    if (m_busy && isVisible() && !Motion::reduced()) {
        // A timer that already runs is left alone; starting it again would put off the next step.
        if (!m_turn.isActive())
            m_turn.start(Spinner::turnEveryMs, this);
    } else {
        m_turn.stop();
    }
}

void CyberGuardSwitch::showEvent(QShowEvent *event)
{
    // Qt marks a widget visible before it sends the show event, so this starts the turn for a
    // switch that became busy while hidden.
    follow();
    QAbstractButton::showEvent(event);
}

void CyberGuardSwitch::hideEvent(QHideEvent *event)
{
    // Nobody sees the steps of a hidden switch. m_step is kept, so the turn goes on from there
    // when the switch is shown again.
    m_turn.stop();
    QAbstractButton::hideEvent(event);
}

void CyberGuardSwitch::timerEvent(QTimerEvent *event)
{
    // QAbstractButton runs timers of its own, for auto-repeat and animated clicks, and they must
    // still reach it.
    if (event->timerId() != m_turn.timerId()) {
        QAbstractButton::timerEvent(event);
        return;
    }
    // Wraps around, so the step stays between 0 and spokes - 1.
    m_step = (m_step + 1) % Spinner::spokes;
    update();
}

void CyberGuardSwitch::focusInEvent(QFocusEvent *event)
{
    // A ring only for keyboard focus, as elsewhere in the app; a click needs no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Focus that returns because the window became active again has another reason, so the ring
    // stays off until the next Tab or Shift+Tab.
    QAbstractButton::focusInEvent(event);
}

void CyberGuardSwitch::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

QColor CyberGuardSwitch::face() const
{
    return CyberGlass::resolve(m_glow, this);
}

QColor CyberGuardSwitch::ink() const
{
    // The capsule is filled with the glow when on, which calls for black on top; when off it is
    // only tinted, so the glow itself is the ink.
    return isChecked() ? QColor(Qt::black) : face();
}

void CyberGuardSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QColor glow = face();
    // Half a pixel in on each side puts the one pixel outline on whole pixels and keeps it from
    // being cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    if (on) {
        painter.fillPath(capsule, glow);
    } else {
        painter.fillPath(capsule, Tone::faded(glow, 0.12));
        painter.strokePath(capsule, QPen(Tone::faded(glow, 0.6), 1));
    }
    if (hasFocus() && m_keyboardFocus) {
        QPainterPath ring;
        const QRectF around = box.adjusted(1.5, 1.5, -1.5, -1.5);
        ring.addRoundedRect(around, around.height() / 2.0, around.height() / 2.0);
        painter.strokePath(ring, QPen(on ? QColor(Qt::black) : glow, 1.5, Qt::DotLine));
    }
    const QColor ink = this->ink();
    const QFontMetrics metrics(font());
    // Measures the text now shown, not the wider one from sizeHint. In a width of 82 with a text
    // of 20, content is 38 and left is 22: left to right the icon is at 22 and the text at 40,
    // right to left the text is at 22 and the icon at 47.
    const int content = guardSwitchIcon + guardSwitchGap + metrics.horizontalAdvance(text());
    // The row is centred in the capsule; the icon leads, so it sits on the right right to left.
    const qreal left = (width() - content) / 2.0;
    const bool rtl = isRightToLeft();
    const qreal iconX = rtl ? left + content - guardSwitchIcon : left;
    const QRectF icon(iconX, (height() - guardSwitchIcon) / 2.0, guardSwitchIcon, guardSwitchIcon);
    // The busy case has to come first, because symbol() is empty then and gives Symbols::paint
    // nothing to draw.
    if (m_busy)
        Spinner::paint(painter, icon, ink, m_step);
    else
        Symbols::paint(painter, icon, symbol(), ink, layoutDirection());
    const qreal textX = rtl ? left : left + guardSwitchIcon + guardSwitchGap;
    painter.setPen(ink);
    painter.setFont(font());
    // The rectangle is already placed for the reading direction; AlignAbsolute stops Qt from
    // mirroring the alignment a second time.
    painter.drawText(QRectF(textX, 0, content - guardSwitchIcon - guardSwitchGap, height()),
        Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, text());
}

// Creates the parts without content; refresh fills them, and may do so many times, since the lazy
// rows reuse the widget for other entries.
CyberGuardPiece::CyberGuardPiece(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_source = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 1, this);
    // A source is a name or an address: it reads in its own direction (left to right for an
    // address) while it keeps to the interface's leading edge.
    m_source->setOwnDirection(true);
    top->addWidget(m_source, 1);
    top->addSpacing(6);
    m_at = new QLabel(this);
    m_at->setFont(TextStyle::caption());
    top->addWidget(m_at, 0);
    column->addLayout(top);
    m_family = new Pill(QString(), Ink::red(), this);
    column->addWidget(m_family, 0, Qt::AlignLeading);
    m_evidence = new ClampedText(TextStyle::caption(), &Skin::dim, 3, this);
    m_evidence->setOwnDirection(true);
    column->addWidget(m_evidence);
}

// Each optional part is either filled or hidden on every call, because a reused piece still holds
// what the previous entry left in it.
void CyberGuardPiece::refresh(const QString &source, const std::optional<QString> &family,
    const std::optional<double> &at, const std::optional<QString> &evidence)
{
    m_source->setText(source);
    // A time of zero or less counts as no time, and the label is hidden rather than showing a
    // date.
    const bool timed = at && *at > 0;
    m_at->setVisible(timed);
    if (timed)
        m_at->setText(Since::when(*at));
    m_family->setText(CyberGuard::family(family));
    const bool quoted = evidence && !evidence->isEmpty();
    m_evidence->setVisible(quoted);
    m_evidence->setText(quoted ? CyberGuardWords::quoted(*evidence) : QString());
}

// Until refresh runs at the end, m_card is empty and both lists count zero rows, so none of the
// row callbacks can index into it while the panel is being built.
CyberGuardPanel::CyberGuardPanel(const CyberGuard &card, Act &act, CyberGuardWrites::Reload reload,
    CyberGuardWrites::Say say, Tone glow, QWidget *parent)
    : QWidget(parent)
    , m_act(&act)
    , m_reload(std::move(reload))
    , m_say(std::move(say))
    , m_glow(std::move(glow))
{
    auto *blocks = new QVBoxLayout(this);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(10);

    // From here on only the member may be used: the glow parameter was moved from in the
    // initializer list.
    m_glass = new CyberGlass(m_glow, this);
    m_glass->setObjectName(u"cyber.guard"_s);
    QVBoxLayout *content = m_glass->content();
    content->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *dot = new ToneDot(9, {}, 0, m_glass);
    dot->setHalo(ToneDot::Halo::Glow, 5);
    m_dot = dot;
    header->addWidget(dot, 0, Qt::AlignVCenter);
    m_title = new ClampedText(TextStyle::headline(), &Skin::text, 1, m_glass);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    m_switch = new CyberGuardSwitch(m_glow, m_glass);
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    content->addLayout(header);
    // Asks for the wanted state and leaves the switch as it is. If the write does not change the
    // service's state, there is nothing to turn back on screen.
    connect(m_switch, &CyberGuardSwitch::turned, this, [this](bool wanted) {
        if (m_act)
            CyberGuardWrites::flip(*m_act, wanted, m_reload, m_say);
    });

    auto *explanation = new ClampedText(TextStyle::subheadline(), &Skin::dim, 12, m_glass);
    explanation->setText(L::t(
        u"כל מה שהסוכנים שלך קוראים מבחוץ (דפי אינטרנט, דואר, כלים, מודעות עבודה) נבדק לפני שהוא מגיע אליהם. טקסט שמנסה לתת להם פקודות נחתך והמקור שלו נחסם."_s,
        u"Everything your agents read from outside (web pages, mail, tools, job posts) is checked before it reaches them. Text that tries to give them orders is cut out and its source is blocked."_s,
        u"Всё, что ваши агенты читают извне (веб-страницы, почта, инструменты, вакансии), проверяется до того, как попадёт к ним. Текст, который пытается отдавать им приказы, вырезается, а его источник блокируется."_s));
    content->addWidget(explanation);

    m_warning = new QWidget(m_glass);
    auto *warning = new QHBoxLayout(m_warning);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(6);
    warning->addWidget(new SymbolView(
                           u"exclamationmark.triangle.fill"_s, 12, [] { return Ink::amber(); }, m_warning),
        0, Qt::AlignTop);
    auto *warningText = new ClampedText(TextStyle::caption(), &Skin::dim, 4, m_warning);
    warningText->setFixedTone(Ink::amber());
    warningText->setText(L::t(u"המודל של השומר חסר בשרת, הוא פועל על כללים בלבד."_s,
        u"The guard's model is missing on the server, it runs on rules alone."_s,
        u"Модель защиты отсутствует на сервере, она работает только по правилам."_s));
    warning->addWidget(warningText, 1);
    content->addWidget(m_warning);

    auto *counters = new QHBoxLayout;
    counters->setSpacing(8);
    m_checked
        = tile(L::t(u"נבדקו"_s, u"Checked"_s, u"Проверено"_s), u"cyber.guard.checked"_s, counters, m_glass);
    m_cut = tile(L::t(u"נחתכו"_s, u"Cut"_s, u"Вырезано"_s), u"cyber.guard.cut"_s, counters, m_glass);
    m_day = tile(
        L::t(u"ב־24 שעות"_s, u"In 24 hours"_s, u"За 24 часа"_s), u"cyber.guard.day"_s, counters, m_glass);
    content->addLayout(counters);

    m_model = new Frosted(15, m_glass);
    m_model->setObjectName(u"cyber.guard.model"_s);
    auto *model = new QVBoxLayout(m_model);
    model->setContentsMargins(12, 12, 12, 12);
    model->setSpacing(4);
    auto *modelHead = new QHBoxLayout;
    modelHead->setSpacing(6);
    m_modelIcon = new SymbolView(
        u"brain"_s, 14, [] { return Ink::amber(); }, m_model);
    modelHead->addWidget(m_modelIcon, 0, Qt::AlignVCenter);
    auto *modelName = new QLabel(u"OpenCorvane Firewall 1"_s, m_model);
    modelName->setFont(TextStyle::semibold(TextStyle::subheadline()));
    // A label aligns by its text's direction: the Latin name keeps to the interface's leading edge.
    modelName->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
        | (modelName->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    modelHead->addWidget(modelName, 1);
    model->addLayout(modelHead);
    m_modelText = new ClampedText(TextStyle::caption(), &Skin::dim, 8, m_model);
    model->addWidget(m_modelText);
    content->addWidget(m_model);
    blocks->addWidget(m_glass);

    m_blockedCaption
        = caption(L::t(u"מקורות חסומים"_s, u"Blocked sources"_s, u"Заблокированные источники"_s), this);
    blocks->addWidget(m_blockedCaption);
    // The source itself is the row's key, so a card follows its source when the list changes
    // around it. The callbacks look into m_card at the time of the call and need no rewiring after
    // a refresh.
    m_blocked = new CyberGuardRows(
        10, 180, [this](int row) { return m_card.blocked.at(row).source; },
        [this](int row) {
            const CyberGuard::Blocked &entry = m_card.blocked.at(row);
            return pieceHash(entry.source, entry.family, entry.at, entry.evidence);
        },
        [this](int row, QWidget *reused) { return blockedCard(row, reused); }, this);
    m_blocked->setObjectName(u"cyber.guard.blocked"_s);
    blocks->addWidget(m_blocked);

    m_recentCaption = caption(L::t(u"נחתכו לאחרונה"_s, u"Cut most recently"_s, u"Вырезано недавно"_s), this);
    blocks->addWidget(m_recentCaption);
    m_recentGlass = new CyberGlass(Skins::current().faint, this);
    m_recentGlass->setObjectName(u"cyber.guard.recent"_s);
    m_recent = new CyberGuardRows(
        10, 110, [this](int row) { return m_card.recent.at(row).identity(); },
        [this](int row) {
            const CyberGuard::Cut &cut = m_card.recent.at(row);
            // Whether the rule shows is part of the hash because it changes the height: a row that
            // moves to the top loses the rule's 1 pixel and the 10 of spacing below it.
            return qHashMulti(pieceHash(cut.source.value_or(QString()), cut.family, cut.at, cut.evidence),
                CyberGuardWords::separated(m_card.recent, row));
        },
        [this](int row, QWidget *reused) { return cutRow(row, reused); }, m_recentGlass);
    m_recentGlass->content()->addWidget(m_recent);
    blocks->addWidget(m_recentGlass);

    // showBusy has two overloads; qOverload picks the one without arguments, which covers the
    // switch and the built cards.
    connect(&act, &Act::changed, this, qOverload<>(&CyberGuardPanel::showBusy));
    refresh(card);
}

void CyberGuardPanel::refresh(const CyberGuard &card)
{
    m_card = card;
    const bool on = card.on();
    // An inactive guard takes the faint tone on the glass and the dot, while the switch keeps its
    // own glow as an invitation to turn it on.
    const Tone tone = on ? m_glow : Skins::current().faint;
    m_glass->setTone(tone);
    static_cast<ToneDot *>(m_dot)->setTone(tone);
    m_title->setText(on ? L::t(u"שומר עכשיו"_s, u"Guarding now"_s, u"Защищает"_s)
                        : L::t(u"כבוי"_s, u"Off"_s, u"Выключено"_s));
    m_switch->setOn(on);
    m_switch->setAccessibleName(on ? L::t(u"מגן ההזרקות פועל, לכבות"_s, u"Injection Guard is on, turn off"_s,
                                    u"Защита от инъекций включена, выключить"_s)
                                   : L::t(u"להפעיל את מגן ההזרקות"_s, u"Turn the Injection Guard on"_s,
                                       u"Включить защиту от инъекций"_s));
    // Only the presence of an engine value counts here; what it says is not looked at.
    m_warning->setVisible(!card.engine.has_value());
    const CyberGuard::Stats stats = card.stats.value_or(CyberGuard::Stats {});
    // The field names differ from the captions above them: runs is shown as Checked, answered as
    // Cut, and fixes24h as In 24 hours.
    m_checked->setText(CyberGuardWords::count(stats.runs));
    m_cut->setText(CyberGuardWords::count(stats.answered));
    m_day->setText(CyberGuardWords::count(stats.fixes24h));

    // There are three cases: no model hides the box, an online model shows its counts, and a model
    // that is offline or does not say is shown as not answering.
    m_model->setVisible(card.model.has_value());
    if (card.model) {
        const CyberGuard::Model &model = *card.model;
        const bool online = model.online.value_or(false);
        m_modelIcon->setName(online ? u"brain"_s : u"exclamationmark.triangle.fill"_s);
        const Tone glow = m_glow;
        // The function is kept and called after this method has returned, so it holds copies of
        // online and glow and not references to them.
        m_modelIcon->setTone([online, glow] { return online ? glow : Ink::amber(); });
        if (online) {
            using CyberGuardWords::count;
            m_modelText->setFixedTone(Skins::current().dim);
            m_modelText->setText(L::t(u"המודל שלנו קורא כל בדיקה לצד השומר: "_s + count(model.checked)
                    + u" נקראו, הסכים על "_s + count(model.agreed) + u", סימן "_s + count(model.flaggedAlone)
                    + u" לבד. הוא לא חותך כלום, ועדיין מסמן יותר מדי דפים נקיים."_s,
                u"Our own model reads every check beside the guard: "_s + count(model.checked)
                    + u" read, agreed on "_s + count(model.agreed) + u", flagged "_s
                    + count(model.flaggedAlone)
                    + u" alone. It cuts nothing, it still flags too many clean pages."_s,
                u"Наша собственная модель читает каждую проверку рядом с защитой: прочитано "_s
                    + count(model.checked) + u", согласна в "_s + count(model.agreed) + u", сама отметила "_s
                    + count(model.flaggedAlone)
                    + u". Она ничего не вырезает и пока отмечает слишком много чистых страниц."_s));
        } else {
            m_modelText->setFixedTone(Ink::amber());
            m_modelText->setText(L::t(u"המודל שלנו לא עונה בשרת. השומר ממשיך לעבוד בלעדיו."_s,
                u"Our own model is not answering on the server. The guard keeps working without it."_s,
                u"Наша модель не отвечает на сервере. Защита продолжает работать без неё."_s));
        }
        // Read back from the label, so a screen reader gets the same sentence, in the same
        // language, as the one on screen.
        m_model->setAccessibleName(m_modelText->text());
    }

    m_blockedCaption->setVisible(!card.blocked.isEmpty());
    // Called for an empty list too, so that rows of the previous card do not stay behind the
    // hidden caption.
    m_blocked->setCount(int(card.blocked.size()));
    m_recentCaption->setVisible(!card.recent.isEmpty());
    m_recentGlass->setVisible(!card.recent.isEmpty());
    m_recent->setCount(int(card.recent.size()));
    // Comes after both setCount calls so that it reaches the cards now on screen. On the first
    // call, from the constructor, it also picks up a write that was already running.
    showBusy();
}

// Builds a card when there is none to reuse, then fills it in either case. The cast relies on the
// reused widget having come from this same method.
QWidget *CyberGuardPanel::blockedCard(int row, QWidget *reused)
{
    auto *glass = static_cast<CyberGlass *>(reused);
    if (!glass) {
        glass = new CyberGlass(Ink::red(), m_blocked);
        glass->content()->addWidget(new CyberGuardPiece(glass));
        ToneButton::Look look;
        look.symbol = u"lock.open"_s;
        look.tone = [] { return Skins::current().text; };
        look.font = TextStyle::semibold(TextStyle::subheadline());
        look.height = 40;
        auto *button = new ToneButton(look, glass);
        button->setText(
            L::t(u"לשחרר את המקור הזה"_s, u"Release this source"_s, u"Разблокировать источник"_s));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        glass->content()->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, glass] {
            // The source is read from the card at the time of the tap. The card may have been
            // refilled since it was built, and a source captured back then would release the wrong
            // entry.
            if (m_act)
                CyberGuardWrites::release(*m_act, glass->property("source").toString(), m_reload, m_say);
        });
    }
    const CyberGuard::Blocked &entry = m_card.blocked.at(row);
    // Must be set before showBusy(glass), which builds the busy key from this property.
    glass->setProperty("source", entry.source);
    glass->findChild<CyberGuardPiece *>()->refresh(entry.source, entry.family, entry.at, entry.evidence);
    // The search is by type, so a second ToneButton inside the card would make this lookup, and
    // the one in showBusy, ambiguous.
    glass->findChild<ToneButton *>()->setObjectName(u"cyber.guard.release."_s + entry.source);
    showBusy(glass);
    return glass;
}

// Works like blockedCard, but the row has nothing to tap and so keeps no source property. A cut
// without a source is shown with an empty title.
QWidget *CyberGuardPanel::cutRow(int row, QWidget *reused)
{
    QWidget *line = reused;
    if (!line) {
        line = new QWidget(m_recent);
        auto *column = new QVBoxLayout(line);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *rule = new Frosted(20, line);
        rule->setObjectName(u"line"_s);
        rule->setFixedHeight(1);
        column->addWidget(rule);
        column->addWidget(new CyberGuardPiece(line));
    }
    const CyberGuard::Cut &cut = m_card.recent.at(row);
    // Decided again on every fill, since a reused row may have moved to or from the top of the
    // list.
    line->findChild<QWidget *>(u"line"_s)->setVisible(CyberGuardWords::separated(m_card.recent, row));
    line->findChild<CyberGuardPiece *>()->refresh(
        cut.source.value_or(QString()), cut.family, cut.at, cut.evidence);
    return line;
}

// The key includes the card's own source, so a running release greys out the button by source.
// Unlike the switch, which stays enabled and ignores taps, this button is really disabled.
void CyberGuardPanel::showBusy(QWidget *card)
{
    if (m_act)
        card->findChild<ToneButton *>()->setEnabled(
            !m_act->isBusy(CyberGuardWrites::releaseKey(card->property("source").toString())));
}

void CyberGuardPanel::showBusy()
{
    if (!m_act)
        return;
    m_switch->setBusy(m_act->isBusy(CyberGuardWrites::switchKey));
    // Goes through the cards that exist as widgets. A card built later, while scrolling, gets its
    // state from blockedCard.
    for (QWidget *card : m_blocked->widgets())
        showBusy(card);
}
