/*
 * Turns one Call::FastAnswer into a live card. setAnswer() stores the answer, pushes it into the
 * child widgets, then calls tick() for the clock's text and follow() to decide which timers run.
 * While the card is visible and the answer is running, m_tick rewrites the elapsed time and
 * m_pulse drives m_glow, which the bolt's shadow shows. The static helpers derive texts, steps and
 * tone from an answer alone, so the step bar uses them too without holding the card. Everything
 * reads m_answer, so it has to be stored before tick() and follow() run.
 */
#include "call/lightning_search_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

#include "call/fast_answer_parts.h"
#include "core/clock.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace lightningCard {

// The position in this list is the progress that reached() compares. "starting" stands first and
// is not among steps(), so a search that has only begun lights no capsule.
const QStringList stageOrder {u"starting"_s, u"searching"_s, u"searched"_s, u"writing"_s, u"done"_s};

// The bolt on its tone, with a shadow that swells with the glow.
class BoltIcon final : public QWidget
{
public:
    explicit BoltIcon(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // The 40-unit square sits in a 56-unit frame, which leaves 8 units on each side for the
        // shadow.
        setFixedSize(56, 56);
    }
    void set(Tone tone, double glow)
    {
        m_tone = tone;
        m_glow = glow;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(8, 8, 40, 40);
        // At glow 0 the shadow has opacity 0.35 and radius 6, at glow 1 opacity 0.9 and radius 14.
        const double opacity = 0.35 + (0.9 - 0.35) * m_glow;
        const double radius = 6 + (14 - 6) * m_glow;
        // A soft shadow of rings fading outwards, as far as the radius reaches within the frame.
        const int rings = 6;
        for (int ring = rings; ring >= 1; --ring) {
            // The frame has 8 units to spare, so the spread stops there. The radius passes 8 at
            // glow 0.25, and from then on the swell shows in the opacity alone.
            const double spread = std::min(radius, 8.0) * ring / rings;
            QPainterPath halo;
            halo.addRoundedRect(square.adjusted(-spread, -spread, spread, spread), 12 + spread, 12 + spread);
            // Each ring is a filled shape that covers the smaller ones, so the layers pile up
            // towards the square and the shadow is densest there. The strength is therefore split
            // among them: at glow 1 each ring gets 0.9 / 6 / 1.5 = 0.1.
            painter.fillPath(halo, m_tone.opacity(opacity / rings / 1.5).resolve());
        }
        QPainterPath box;
        box.addRoundedRect(square, 12, 12);
        painter.fillPath(box, m_tone.resolve());
        Symbols::paint(
            painter, square.adjusted(10, 10, -10, -10), u"bolt.fill"_s, Skins::current().shell.resolve());
    }

private:
    Tone m_tone;
    double m_glow = 0;
};

// Four capsules sharing the width, each with its label under it.
class StepBar final : public QWidget
{
public:
    explicit StepBar(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFont(TextStyle::caption2());
        // This comes to the font's height plus 12: labels start at 8, under the 4-unit capsules,
        // and keep 4 units beyond the font's height.
        setFixedHeight(4 + 14 + QFontMetrics(font()).height() - 6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void set(const Call::FastAnswer &answer)
    {
        m_answer = answer;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        const auto steps = LightningSearchCard::steps();
        const int gap = 6;
        // Three gaps of 6 lie between four capsules: a width of 318 gives (318 - 18) / 4 = 75
        // each, starting at 0, 81, 162 and 243.
        const double each = (width() - gap * (steps.size() - 1)) / double(steps.size());
        const Tone tone = LightningSearchCard::tone(m_answer);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < steps.size(); ++i) {
            const bool reached = LightningSearchCard::reached(m_answer, steps.at(i).first);
            // Painting does not mirror by itself, so in a right-to-left layout the first step is
            // moved to the last place by hand.
            const int place = rtl ? int(steps.size()) - 1 - i : i;
            const QRectF capsule(place * (each + gap), 0, each, 4);
            QPainterPath path;
            path.addRoundedRect(capsule, 2, 2);
            painter.fillPath(path, reached ? tone.resolve() : Skins::current().line.resolve());
            painter.setPen(reached ? Skins::current().text.resolve() : Skins::current().faint.resolve());
            // The label's box is 120 wide whatever the capsule's width, so a word longer than its
            // capsule still stands centred under it.
            const QRectF label(capsule.center().x() - 60, 8, 120, height() - 8);
            painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, steps.at(i).second);
        }
    }

private:
    Call::FastAnswer m_answer;
};

// The running clock: repainted ten times a second without asking the page for a new layout,
// which it does only when the text gets longer or shorter.
class TimerText final : public QWidget
{
public:
    explicit TimerText(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFont(TextStyle::monospaced(TextStyle::weighted(TextStyle::title3(), QFont::Bold)));
    }
    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        // The tick comes more often than the text has to change, and a finished answer gives the
        // same text again, so an equal text costs no repaint.
        if (text == m_text)
            return;
        // In a monospaced font the character count stands for the width. From "9.8 s" to "9.9 s"
        // only a repaint is needed, while "10.0 s" has one character more and asks for a new
        // layout.
        const bool resized = text.size() != m_text.size();
        m_text = text;
        // The text is painted by hand, so a screen reader learns it only through this name.
        setAccessibleName(text);
        if (resized)
            updateGeometry();
        update();
    }
    void setTone(Tone tone)
    {
        m_tone = tone;
        update();
    }
    QSize sizeHint() const override
    {
        // Measures as many zeros as the text has characters, not the text itself. The hint thus
        // depends on the length alone, which is what lets setText() skip the layout while the
        // length stays the same.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(QString(m_text.size(), u'0')) + 2, metrics.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_tone.resolve());
        painter.setFont(font());
        painter.drawText(rect(), int(Qt::AlignVCenter | Qt::AlignTrailing), m_text);
    }

private:
    QString m_text;
    Tone m_tone;
};

} // namespace lightningCard

// Builds every fixed widget once; setAnswer() later fills, shows or hides them, and only the
// phrase rows are made anew. The widgets start without a parent and come to belong to the card as
// the layouts take them in. m_icon, m_timer and m_bar are declared as plain QWidget because their
// classes live in this source file, so the static casts elsewhere rely on the exact types created
// here.
LightningSearchCard::LightningSearchCard(QWidget *parent)
    : QWidget(parent)
    , m_icon(new lightningCard::BoltIcon)
    , m_stage(new QLabel)
    , m_timer(new lightningCard::TimerText)
    , m_bar(new lightningCard::StepBar)
    , m_query(new QLabel)
    , m_backup(new QWidget)
    , m_queries(new QWidget)
    , m_queryRows(new QVBoxLayout(m_queries))
    , m_text(new FastAnswerText)
    , m_error(new QLabel)
    , m_sources(new FastSources([] { return Ink::amber(); }))
    , m_badge(new FastBadge)
    , m_pulse(new QVariantAnimation(this))
{
    setObjectName(u"voice.lightning"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(L::t(u"חיפוש מהיר"_s, u"Quick search"_s, u"Быстрый поиск"_s));
    title->setFont(TextStyle::headline());
    Tint::text(title, &Skin::text);
    m_stage->setObjectName(u"voice.lightning.stage"_s);
    m_stage->setFont(TextStyle::semibold(TextStyle::caption()));
    texts->addWidget(title);
    texts->addWidget(m_stage);
    m_timer->setObjectName(u"voice.lightning.timer"_s);
    // The negative margins let the icon's 8-unit shadow frame reach into the card's padding. In a
    // left-to-right row the visible square then lines up with the content below, and the header is
    // no taller for the shadow.
    header->setContentsMargins(-8, -8, 0, -8);
    header->addWidget(m_icon);
    header->addLayout(texts, 1);
    header->addSpacing(8);
    header->addWidget(m_timer);
    stack->addLayout(header);

    stack->addWidget(m_bar);

    m_query->setObjectName(u"voice.lightning.query"_s);
    m_query->setFont(TextStyle::semibold(TextStyle::subheadline()));
    m_query->setWordWrap(true);
    // A QLabel guesses by default whether its text is rich. Plain format shows any markup in the
    // query as typed characters; the phrases and the error are set the same way.
    m_query->setTextFormat(Qt::PlainText);
    Tint::text(m_query, &Skin::text);
    stack->addWidget(m_query);

    m_backup->setObjectName(u"voice.lightning.backup"_s);
    auto *backupRow = new QHBoxLayout(m_backup);
    backupRow->setContentsMargins(0, 0, 0, 0);
    backupRow->setSpacing(6);
    auto *branch = new SymbolView(u"arrow.triangle.branch"_s, 12, [] { return Skins::current().dim; });
    auto *backupText = new QLabel(L::t(u"חיפוש גיבוי רץ במקביל"_s, u"A backup search is running too"_s,
        u"Параллельно идёт резервный поиск"_s));
    backupText->setFont(TextStyle::caption());
    Tint::text(backupText, &Skin::dim);
    backupRow->addWidget(branch);
    backupRow->addWidget(backupText, 1);
    stack->addWidget(m_backup);

    m_queries->setObjectName(u"voice.lightning.queries"_s);
    m_queryRows->setContentsMargins(0, 0, 0, 0);
    m_queryRows->setSpacing(4);
    stack->addWidget(m_queries);

    m_text->setObjectName(u"voice.lightning.answer"_s);
    m_text->setFont(TextStyle::body());
    Tint::text(m_text, &Skin::text);
    stack->addWidget(m_text);
    m_error->setFont(TextStyle::caption());
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    Tint::text(m_error, &Skin::dim);
    stack->addWidget(m_error);

    m_sources->setObjectName(u"voice.lightning.sources"_s);
    stack->addWidget(m_sources);
    m_badge->setObjectName(u"voice.lightning.model"_s);
    stack->addWidget(m_badge, 0, Qt::AlignLeading);

    // A tenth of a second matches the one decimal that seconds() prints.
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, &LightningSearchCard::tick);
    // A sine's swell and ebb: 0.7 s each way, for as long as the pulse runs.
    m_pulse->setStartValue(0.0);
    // The value runs evenly from 0 to 1 and the cosine below shapes it. The glow is 0 at value 0,
    // 0.5 at 0.25, 1 at 0.5 and 0 again at 1, so the endless loop joins without a jump.
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1400);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_glow = (1 - std::cos(2 * std::numbers::pi * value.toDouble())) / 2;
        // A soft shadow's swell reads as smooth at 30 frames a second, at half the drawing.
        if (m_pulseFrame.isValid() && m_pulseFrame.elapsed() < 33)
            return;
        // The frame clock restarts only when a frame is drawn. m_glow is already updated by then,
        // so glow() stays current through the skipped frames.
        m_pulseFrame.start();
        static_cast<lightningCard::BoltIcon *>(m_icon)->set(tone(m_answer), m_glow);
    });
    // A change of the motion setting must start or stop the pulse at once, without waiting for the
    // next answer.
    connect(&Motion::changes(), &Motion::Changes::changed, this, &LightningSearchCard::follow);
}

void LightningSearchCard::setAnswer(const Call::FastAnswer &answer)
{
    // m_filled lets the first call through even when the given answer equals the default one;
    // otherwise the texts and visibility would never be set for it. Later equal answers change
    // nothing.
    if (m_filled && answer == m_answer)
        return;
    m_filled = true;
    m_answer = answer;
    const Tone toneNow = tone(answer);
    const bool running = answer.state == u"running"_s;
    m_stage->setText(stageText(answer));
    Tint::text(m_stage, toneNow);
    // The clock has its own colours: the plain text tone while running, pink after a failure,
    // amber for any other end. tone() would give amber for a running answer.
    static_cast<lightningCard::TimerText *>(m_timer)->setTone(running ? Skins::current().text
            : answer.state == u"failed"_s                             ? Ink::pink()
                                                                      : Ink::amber());
    static_cast<lightningCard::StepBar *>(m_bar)->set(answer);
    m_query->setText(answer.query);
    // The backup note speaks of the present, so it goes away when the answer stops running, even
    // if the backup flag stays set.
    m_backup->setVisible(answer.backup && running);
    // Rows are rebuilt only when the phrases differ from those last shown, as an answer can change
    // many times while its phrases stay the same.
    if (answer.queries != m_queriesShown) {
        m_queriesShown = answer.queries;
        // takeAt() hands the layout item to the caller, and deleting the item leaves its widget
        // alive, so both are deleted. The row's symbol and label go with it as its children.
        while (QLayoutItem *item = m_queryRows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &phrase : answer.queries) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            auto *glass = new SymbolView(u"magnifyingglass"_s, 11, [] { return Skins::current().dim; });
            auto *text = new QLabel;
            text->setFont(TextStyle::caption());
            text->setTextFormat(Qt::PlainText);
            // The phrase is cut at 480 pixels so that a long one cannot widen the card; the
            // tooltip keeps it whole.
            text->setText(QFontMetrics(text->font()).elidedText(phrase, Qt::ElideRight, 480));
            text->setToolTip(phrase);
            Tint::text(text, &Skin::dim);
            line->addWidget(glass);
            line->addWidget(text, 1);
            m_queryRows->addWidget(row);
        }
    }
    m_queries->setVisible(!answer.queries.isEmpty());
    m_text->setAnswer(answer.answer);
    m_text->setVisible(!answer.answer.isEmpty());
    m_error->setText(answer.error);
    // The error shows only for a failed answer that has an error text and no answer text. A
    // failure that still brought some answer shows that answer instead.
    m_error->setVisible(answer.answer.isEmpty() && answer.state == u"failed"_s && !answer.error.isEmpty());
    m_sources->setSources(answer.sources);
    m_badge->setText(badge(answer));
    // The clock's text is set here once because follow() stops the timer for a finished answer,
    // and no later tick would write the final time.
    tick();
    follow();
    update();
}

QList<QPair<QString, QString>> LightningSearchCard::steps()
{
    // Each id must also stand in stageOrder, in the same order, since reached() looks it up there.
    return {{u"searching"_s, L::t(u"חיפוש"_s, u"Search"_s, u"Поиск"_s)},
        {u"searched"_s, L::t(u"תוצאות"_s, u"Results"_s, u"Результаты"_s)},
        {u"writing"_s, L::t(u"ניסוח"_s, u"Writing"_s, u"Ответ"_s)},
        {u"done"_s, L::t(u"נענה"_s, u"Answered"_s, u"Готово"_s)}};
}

QString LightningSearchCard::stageText(const Call::FastAnswer &answer)
{
    // The final states are tested before the stage, so a finished answer gets its closing text
    // whatever stage it stopped at.
    if (answer.state == u"done"_s)
        return L::t(u"נענה"_s, u"Answered"_s, u"Готово"_s);
    if (answer.state == u"agent"_s)
        return L::t(u"הועבר לסוכן של פליבונדרה"_s, u"Handed to a Palivondra sub-agent"_s,
            u"Передано субагенту Palivondra"_s);
    if (answer.state == u"failed"_s)
        return L::t(u"לא נמצאה תשובה מאומתת"_s, u"No verified answer"_s, u"Нет проверенного ответа"_s);
    if (answer.stage == u"searching"_s)
        return L::t(u"מחפש ברשת…"_s, u"Searching the web…"_s, u"Ищу в сети…"_s);
    if (answer.stage == u"searched"_s)
        return L::t(u"קורא את התוצאות…"_s, u"Reading the results…"_s, u"Читаю результаты…"_s);
    if (answer.stage == u"writing"_s)
        return L::t(u"מנסח תשובה…"_s, u"Writing the answer…"_s, u"Формулирую ответ…"_s);
    // Reached for "starting" and for any stage not named above.
    return L::t(u"מתחיל חיפוש…"_s, u"Starting the search…"_s, u"Начинаю поиск…"_s);
}

// Tells whether a step's capsule is lit. While running, the step's place is compared with the
// stage's: at "searched", place 2, the steps "searching" (1) and "searched" (2) are lit and
// "writing" (3) is not. After a failure all but "done" are lit, and any other state lights them
// all, a handover to an agent included.
bool LightningSearchCard::reached(const Call::FastAnswer &answer, const QString &step)
{
    if (answer.state == u"running"_s) {
        // An unknown stage gives -1 and is raised to 0, the same as "starting".
        const qsizetype current = std::max<qsizetype>(0, lightningCard::stageOrder.indexOf(answer.stage));
        const qsizetype found = lightningCard::stageOrder.indexOf(step);
        // An unknown step counts as place 9, beyond the last place of 4, so it stays unlit while
        // the answer runs.
        return current >= (found < 0 ? 9 : found);
    }
    if (answer.state == u"failed"_s)
        return step != u"done"_s;
    return true;
}

QString LightningSearchCard::seconds(const Call::FastAnswer &answer, const QDateTime &now)
{
    const bool running = answer.state == u"running"_s;
    // The end is the finish time if there is one, the given moment for a running answer, and
    // otherwise the start plus the latency.
    const QDateTime end = answer.finishedAt ? *answer.finishedAt
        : running                           ? now
                                            : answer.startedAt.addMSecs(answer.latencyMS);
    double elapsed = 0;
    // A settled answer with a positive latency shows that latency: 2340 ms reads 2.3. A running
    // one, or one without a latency, is measured between its times, and 0 is the floor if the end
    // falls before the start.
    if (answer.latencyMS <= 0 || running)
        elapsed = std::max<double>(0, double(answer.startedAt.msecsTo(end)) / 1000.0);
    else
        elapsed = answer.latencyMS / 1000.0;
    return Numbers::format("%.1f", elapsed) + L::t(u" שנ׳"_s, u" s"_s, u" с"_s);
}

QString LightningSearchCard::badge(const Call::FastAnswer &answer)
{
    return FastAnswerParts::badgeLead() + FastAnswerParts::modelLabel(answer.model) + u" · "_s
        + L::t(u"לא סוכן, בלי משימה"_s, u"not a sub-agent, no task"_s, u"не субагент, без задачи"_s);
}

Tone LightningSearchCard::tone(const Call::FastAnswer &answer)
{
    return answer.state == u"failed"_s ? Ink::pink() : Ink::amber();
}

QString LightningSearchCard::timerText() const
{
    return static_cast<const lightningCard::TimerText *>(m_timer)->text();
}

bool LightningSearchCard::glowing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void LightningSearchCard::tick()
{
    // The shared clock counts in seconds, while the date is built from whole milliseconds.
    const auto now = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000));
    static_cast<lightningCard::TimerText *>(m_timer)->setText(seconds(m_answer, now));
}

// The one place that starts the tick and the pulse. It works from the present state alone, so it
// may be called after any change of answer, visibility or motion setting.
void LightningSearchCard::follow()
{
    const bool running = m_answer.state == u"running"_s;
    // Only a running answer's clock moves, and only a running answer's shadow differs with the glow.
    if (isVisible() && running)
        m_tick.start();
    else
        m_tick.stop();
    if (isVisible() && running && !Motion::reduced()) {
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else {
        // A stopped animation sends no closing value, so the glow is reset by hand; otherwise the
        // shadow would stay at the strength of its last frame.
        m_pulse->stop();
        m_glow = 0;
    }
    // Hands the icon its tone and resting glow even when no pulse runs, as under reduced motion.
    static_cast<lightningCard::BoltIcon *>(m_icon)->set(tone(m_answer), running ? m_glow : 0);
}

void LightningSearchCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer stood still while the card was hidden, so the text is brought up to date before
    // the first paint.
    tick();
    follow();
}

void LightningSearchCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopped directly and not through follow(): a minimised window also sends a hide event while
    // isVisible() stays true, and follow() would then keep both running.
    m_tick.stop();
    m_pulse->stop();
}

void LightningSearchCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 pen, so the whole border falls inside the widget and is not
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, 20, 20);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The amber corner is the one where reading starts, so the gradient is mirrored in a
    // right-to-left layout.
    QLinearGradient ground(rtl ? box.topRight() : box.topLeft(), rtl ? box.bottomLeft() : box.bottomRight());
    ground.setColorAt(0, Ink::amber().opacity(0.16).resolve());
    ground.setColorAt(1, Skins::current().panel.resolve());
    // The gradient begins with amber at only 0.16, so the panel colour goes under it; otherwise
    // whatever lies behind the card would show through.
    painter.fillPath(shape, Skins::current().panel.resolve());
    painter.fillPath(shape, ground);
    painter.setPen(QPen(tone(m_answer).opacity(m_answer.state == u"running"_s ? 0.9 : 0.45).resolve(), 1.5));
    painter.drawPath(shape);
}
