/*
 * Builds and paints a score card from one checklist: a ring with the percentage, a count with a
 * cheering line, sections for a finished session, totals and recent days, and a finish button when
 * there is an action for it. setList drops an equal list and otherwise stores it and calls
 * rebuild, which updates the fixed parts in place and remakes a section only when its data differs
 * from what Parts remembers. The static helpers bannerParts, tiles and chips reduce the list to
 * plain values, and those values serve both the comparison and the widgets.
 */
#include "work/project_app/checklist_score.h"

#include <QConicalGradient>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/dates.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/project_app/finish_button.h"

using namespace Qt::StringLiterals;

namespace checklist_score_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int scorePadding = 16;
constexpr int scoreSectionGap = 14;
constexpr qreal cardRadius = 22;
constexpr int ringSize = 96;
constexpr qreal ringLine = 11;
constexpr int ringMillis = 450;

// A number from the service as a percentage we can hold; absurd values stay absurd, not wrapped.
int clampedPercent(double value)
{
    // NaN would pass through the clamp unchanged, and converting it to int is undefined in C++.
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    // The clamp comes before the conversion because a double outside int's range has no defined
    // int value. 66.67 becomes 67, and 1e12 becomes 2147483647.
    return int(std::clamp(std::round(value), low, high));
}

QString percentText(qint64 percent)
{
    return QString::number(percent) + u'%';
}

const Tone &chipTone(int percent)
{
    // Tested from the top down: 80 and more is green, 40 to 79 amber, the rest faint. Values below
    // 0 or above 100 are possible here, since clampedPercent limits only to int's range.
    if (percent >= 80)
        return Ink::green();
    if (percent >= 40)
        return Ink::amber();
    return Skins::current().faint;
}

QLabel *scoreLabel(const QString &text, const QFont &font, std::function<Tone()> tone)
{
    // Made without a parent: the caller must put the label into a layout, which gives it one and
    // with it an owner.
    auto *made = new QLabel(text);
    made->setFont(font);
    made->setTextFormat(Qt::PlainText);
    Tint::text(made, std::move(tone));
    return made;
}

QLabel *scoreLabel(const QString &text, const QFont &font, Tone Skin::*role, double opacity = 1.0)
{
    // The role is looked up in the current skin at each call, so the label is not tied to the skin
    // in force when it was made.
    return scoreLabel(text, font, [role, opacity] { return (Skins::current().*role).opacity(opacity); });
}

QFont weighted(const QFont &font, QFont::Weight weight)
{
    return TextStyle::weighted(font, weight);
}

// Takes a widget out of the card at once and deletes it once its events have returned.
void retireFromCard(QWidget *widget)
{
    // Null on the first build and whenever the section had nothing to show before.
    if (!widget)
        return;
    widget->hide();
    // Losing its parent also takes the widget out of the card's layout, so its successor can be
    // inserted in the same pass without the old one holding space until it is deleted.
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

// The day's ring: a faint track, the coloured arc of the score from the top clockwise, and the
// percentage in the middle. Always drawn left to right.
class ScoreRing : public QWidget
{
public:
    explicit ScoreRing(int score, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_motion(new QVariantAnimation(this))
        , m_target(score)
        , m_shown(score)
    {
        setFixedSize(ringSize, ringSize);
        setLayoutDirection(Qt::LeftToRight);
        setAttribute(Qt::WA_TranslucentBackground);
        m_motion->setDuration(ringMillis);
        // A spring with a little bounce: the arc may pass its mark a touch and settle back.
        QEasingCurve spring(QEasingCurve::OutBack);
        // Qt's default overshoot is about 1.7, so this swings past the target by less than a plain
        // OutBack would.
        spring.setOvershoot(0.9);
        m_motion->setEasingCurve(spring);
        connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toReal();
            update();
        });
        connect(m_motion, &QVariantAnimation::finished, this, [this] {
            // Pins the ring to the exact score at the end of a run, whatever last value the easing
            // gave.
            m_shown = m_target;
            update();
        });
        Tint::repaint(this);
    }

    qreal shown() const { return m_shown; }

    void setScore(int score)
    {
        // rebuild calls this for every changed list, also when the score stayed the same.
        // Comparing with the target and not with the shown value lets a run already heading there
        // go on undisturbed.
        if (score == m_target)
            return;
        // Stopping first holds m_shown at the value on screen, and the new run sets out from it. A
        // run from 40 to 60 that is broken off at 50 by a score of 80 goes on from 50 to 80,
        // without a jump.
        m_motion->stop();
        m_from = m_shown;
        m_target = score;
        // With reduced motion, or while nobody can see the ring, the score is taken over at once.
        if (Motion::reduced() || !isVisible()) {
            m_shown = score;
            update();
            return;
        }
        m_motion->setStartValue(m_shown);
        // Cast because QVariantAnimation interpolates only between two values of the same type,
        // and the start value is a qreal.
        m_motion->setEndValue(qreal(score));
        m_motion->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen straddles its path, so the circle lies half a line width inside the widget, 5.5
        // pixels here; on the edge itself, the outer half of the stroke would be cut off.
        const qreal inset = ringLine / 2;
        const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

        painter.setPen(QPen(skin.frost.opacity(0.08).resolve(), ringLine));
        painter.drawEllipse(circle);

        // The arc never exceeds one turn: a bounce past 100 or a score above it draws a full ring,
        // and a value of 0 or less leaves the bare track.
        const qreal share = std::clamp<qreal>(m_shown / 100.0, 0, 1);
        if (share > 0) {
            // The gradient runs clockwise from the top, the way the arc grows; Qt's conical
            // gradient turns counter-clockwise from three o'clock, so its stops run backwards.
            QConicalGradient sweep(circle.center(), 90);
            // Read clockwise, the colours go from accent through amber at a third and green at two
            // thirds back to accent. Equal first and last stops leave no seam at the top.
            sweep.setColorAt(0, skin.accent.resolve());
            sweep.setColorAt(1.0 / 3, Ink::green().resolve());
            sweep.setColorAt(2.0 / 3, Ink::amber().resolve());
            sweep.setColorAt(1, skin.accent.resolve());
            QPen arc(QBrush(sweep), ringLine, Qt::SolidLine, Qt::RoundCap);
            painter.setPen(arc);
            // A full turn is a closed ellipse, without the round caps of an arc's ends. Otherwise
            // drawArc counts in sixteenths of a degree, starting at 90 * 16 for the top and
            // negative for clockwise: a share of 0.25 spans -1440, a quarter turn.
            if (share >= 1)
                painter.drawEllipse(circle);
            else
                painter.drawArc(circle, 90 * 16, -int(std::round(share * 360 * 16)));
        }

        // The number settles on the score itself; a bounce past it shows on the arc only.
        const qreal low = std::min<qreal>(m_from, m_target);
        const qreal high = std::max<qreal>(m_from, m_target);
        // On the way from 40 to 60, an arc that swings to 61 still prints 60%. The bounds are
        // sorted by min and max because a falling score puts the target below the start, and
        // std::clamp needs its low bound first. Before any change they run between 0 and the first
        // score, which already contains the shown value.
        const qint64 number = std::llround(std::clamp(m_shown, low, high));
        const QFont big = TextStyle::weighted(TextStyle::title2(), QFont::ExtraBold);
        const QFont small = TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold);
        const QFontMetricsF bigMetrics(big);
        const QFontMetricsF smallMetrics(small);
        const qreal stack = bigMetrics.height() + smallMetrics.height();
        // The two lines are centred as one block, so the percentage itself sits a little above the
        // ring's middle.
        const qreal top = (height() - stack) / 2;
        QTextOption centred(Qt::AlignCenter);
        centred.setWrapMode(QTextOption::NoWrap);
        painter.setFont(big);
        painter.setPen(skin.text.resolve());
        painter.drawText(QRectF(0, top, width(), bigMetrics.height()), percentText(number), centred);
        painter.setFont(small);
        painter.setPen(skin.dim.resolve());
        painter.drawText(QRectF(0, top + bigMetrics.height(), width(), smallMetrics.height()),
            L::t(u"ציון"_s, u"score"_s, u"счёт"_s), centred);
    }

private:
    QVariantAnimation *m_motion;
    // The score last asked for, which during a run is not yet the one on screen.
    int m_target;
    // Where the latest run set out; together with m_target it bounds the printed number.
    qreal m_from = 0;
    // What the ring draws now. It can lie beyond m_target while the spring bounces.
    qreal m_shown;
};

namespace {

// Wrapping a note of many thousand characters freezes the window for seconds at each layout; the
// banner shows its beginning, and the finish sheet still holds the whole note.
QString bannerNote(const QString &note)
{
    return Graphemes::shortened(note, 1000);
}

// A rounded ground whose fill is chosen by the caller each time it paints.
QWidget *panel(std::function<Tone()> fill, qreal radius)
{
    return new RoundedPanel(std::move(fill), radius);
}

} // namespace

} // namespace checklist_score_file

using namespace checklist_score_file;

// The widgets rebuild has to reach again, with the data behind them. banner, stats and chips are
// null while their section has nothing to show, and finish is null on a card without an action.
// The pointers own nothing: once laid out, the widgets belong to the card through Qt's parent
// link.
struct ChecklistScore::Parts
{
    QVBoxLayout *stack = nullptr;
    ScoreRing *ring = nullptr;
    QLabel *count = nullptr;
    QLabel *cheer = nullptr;
    QWidget *banner = nullptr;
    QWidget *stats = nullptr;
    QWidget *chips = nullptr;
    FinishButton *finish = nullptr;
    // What the sections were built from, so that a tick that changes none of them keeps them
    // (and the chips' scroll position) as they are.
    std::optional<QStringList> bannerShown;
    // Unset until the first rebuild and therefore unequal to any list, even an empty one.
    // bannerShown works differently: there, unset also means that no session is finished, which
    // agrees with a null banner.
    std::optional<QList<Tile>> tilesShown;
    std::optional<QList<Chip>> chipsShown;
};

ChecklistScore::ChecklistScore(ProjectChecklist list, std::function<void()> finish, QWidget *parent)
    : QWidget(parent)
    , m_list(std::move(list))
    , m_finish(std::move(finish))
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(u"project.app.score"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    Parts &parts = *m_parts;
    parts.stack = new QVBoxLayout(this);
    parts.stack->setContentsMargins(scorePadding, scorePadding, scorePadding, scorePadding);
    parts.stack->setSpacing(scoreSectionGap);

    auto *progress = new QHBoxLayout;
    progress->setSpacing(18);
    // Starting with the list's score, the ring shows it without a run from 0; the setScore in the
    // first rebuild then finds nothing to change.
    parts.ring = new ScoreRing(m_list.score());
    progress->addWidget(parts.ring, 0, Qt::AlignVCenter);
    auto *today = new QVBoxLayout;
    today->setSpacing(5);
    today->addWidget(scoreLabel(L::t(u"היום"_s, u"Today"_s, u"Сегодня"_s),
        weighted(TextStyle::caption(), QFont::DemiBold), &Skin::dim));
    // This label and the cheer start empty; the rebuild at the end of the constructor gives them
    // their text.
    parts.count = scoreLabel(QString(), weighted(TextStyle::title3(), QFont::Bold), &Skin::text);
    today->addWidget(parts.count);
    parts.cheer = scoreLabel(QString(), weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::accent);
    parts.cheer->setWordWrap(true);
    today->addWidget(parts.cheer);
    progress->addLayout(today, 1);
    parts.stack->addLayout(progress);

    if (m_finish) {
        parts.finish = new FinishButton(m_list, [this] {
            // The call goes through a copy, so the function stays alive until it returns even if
            // it destroys the card and m_finish with it.
            const std::function<void()> finish = m_finish;
            if (finish)
                finish();
        });
        parts.stack->addWidget(parts.finish);
    }

    // Comes after the ring's row and the button are in the stack, because the places for the
    // sections are counted from them.
    rebuild();
    Tint::repaint(this);
}

ChecklistScore::~ChecklistScore() = default;

void ChecklistScore::setList(ProjectChecklist list)
{
    if (list == m_list)
        return;
    m_list = std::move(list);
    rebuild();
}

qreal ChecklistScore::shownScore() const
{
    // During a run this is the moving value, not the list's score, and the spring can carry it
    // past that score.
    return m_parts->ring->shown();
}

QString ChecklistScore::cheer(int score)
{
    // The bands build on one another: exactly 0, then up to 33, up to 66, up to 99, and from 100
    // on the last text. A new band has to go in at its place in this order.
    if (score == 0)
        return L::t(u"יאללה מתחילים! סמן את הראשון"_s, u"Let's go! Tick the first one"_s,
            u"Поехали! Отметь первое"_s);
    if (score <= 33)
        return L::t(u"התחלה טובה, ממשיכים"_s, u"Good start, keep going"_s, u"Хорошее начало, продолжай"_s);
    if (score <= 66)
        return L::t(u"באמצע הדרך 🔥"_s, u"Halfway there 🔥"_s, u"Половина пути 🔥"_s);
    if (score <= 99)
        return L::t(u"כמעט שם, עוד קצת 💪"_s, u"Almost there 💪"_s, u"Почти готово 💪"_s);
    return L::t(u"מושלם! 🏆"_s, u"Perfect! 🏆"_s, u"Идеально! 🏆"_s);
}

QString ChecklistScore::chipLabel(const QString &day, const QString &today, bool closed)
{
    QString text;
    if (day == today) {
        text = L::t(u"היום"_s, u"Today"_s, u"Сегодня"_s);
    } else {
        // The last piece is put first and the middle one after it, and the first is dropped: a day
        // ending in "-03-05" becomes "5.3". A text that does not give three pieces is shown as it
        // came.
        const QStringList pieces = day.split(u'-', Qt::SkipEmptyParts);
        if (pieces.size() == 3) {
            // Read as numbers so that leading zeros vanish; what is not a number counts as 0.
            const auto number = [](const QString &piece) {
                bool ok = false;
                const qlonglong value = piece.toLongLong(&ok, 10);
                return ok ? value : 0;
            };
            text = QString::number(number(pieces.at(2))) + u'.' + QString::number(number(pieces.at(1)));
        } else {
            text = day;
        }
    }
    if (closed)
        text += u" ✓"_s;
    return text;
}

QColor ChecklistScore::chipColour(int percent)
{
    return chipTone(percent).resolve();
}

QList<ChecklistScore::Chip> ChecklistScore::chips(const ProjectChecklist &list)
{
    QList<Chip> made;
    // One recorded session is enough to replace the whole day history. Chips from sessions carry
    // the tick and take their score as it is given; chips from history have no tick and work out
    // their percentage.
    if (!list.sessions.isEmpty()) {
        for (const auto &session : list.sessions) {
            const int percent = clampedPercent(double(session.score));
            made.append(Chip {session.day, chipLabel(session.day, list.day, true), percent, true});
        }
        return made;
    }
    for (const auto &entry : list.history) {
        // A total of 0 or less gives 0 and avoids the division. The division is done in doubles,
        // so 2 of 3 gives 66.67 and shows as 67 instead of being cut to 0.
        const int percent
            = entry.total <= 0 ? 0 : clampedPercent(double(entry.done) / double(entry.total) * 100.0);
        made.append(Chip {entry.day, chipLabel(entry.day, list.day, false), percent, false});
    }
    return made;
}

QList<ChecklistScore::Tile> ChecklistScore::tiles(const ProjectChecklist &list)
{
    // An empty result is what makes rebuild leave the row out.
    if (!list.stats || list.stats->count < 1)
        return {};
    const auto &stats = *list.stats;
    QList<Tile> made {
        {QString::number(stats.count), L::t(u"סה״כ"_s, u"total"_s, u"всего"_s)},
        {QString::number(stats.week), L::t(u"ב-7 ימים"_s, u"7 days"_s, u"за 7 дней"_s)},
        {QString::number(stats.streak), L::t(u"ברצף"_s, u"streak"_s, u"подряд"_s)},
        {percentText(stats.avgScore), L::t(u"ממוצע"_s, u"average"_s, u"среднее"_s)},
    };
    // A fifth tile appears only for a volume above 0 with a word to name it; the first entry of
    // amounts serves as that word.
    if (stats.volume > 0 && !list.amounts.isEmpty())
        made.append(Tile {QString::number(stats.volume), list.amounts.first()});
    return made;
}

QStringList ChecklistScore::bannerParts(const ProjectChecklist &list)
{
    // The pieces come in the order they are read, and minutes or volume of 0 are left out. With 45
    // minutes, a volume of 1200 and "kg" as the first amount, the joined English line ends in "45
    // min · 1200 kg".
    if (!list.finished)
        return {};
    const auto &session = *list.finished;
    QStringList parts;
    const QLocale locale = L::locale();
    const QString time = Dates::fixed(session.finishedAt, locale.timeFormat(QLocale::ShortFormat), locale);
    // Empty only for a moment beyond any calendar; then the line starts with what there is.
    if (!time.isEmpty())
        parts.append(time);
    if (session.minutes > 0) {
        const QString minutes = QString::number(session.minutes);
        parts.append(L::t(minutes + u" דק׳"_s, minutes + u" min"_s, minutes + u" мин"_s));
    }
    if (session.volume > 0 && !list.amounts.isEmpty())
        parts.append(QString::number(session.volume) + u' ' + list.amounts.first());
    return parts;
}

void ChecklistScore::rebuild()
{
    // Each section below takes the same course: work out its data, compare with what was last
    // shown, on a difference retire the old widget and make a new one, and finally place whatever
    // widget there is. The order of the sections in this code is their order on the card.
    Parts &parts = *m_parts;
    const int score = m_list.score();
    parts.ring->setScore(score);
    parts.count->setText(
        L::t(u"%1 מתוך %2"_s, u"%1 of %2"_s, u"%1 из %2"_s).arg(m_list.done.size()).arg(m_list.keys.size()));
    parts.cheer->setText(cheer(score));
    if (parts.finish)
        parts.finish->setList(m_list);

    // Sections go in above the finish button, in the card's order.
    int at = 1;
    // Index 0 is the ring's row, so the first section goes to 1. Kept sections are placed again
    // too, since a banner that comes or goes above them shifts their index. Taking one out of the
    // layout and putting it back leaves the widget itself untouched, and removeWidget does nothing
    // for a new one.
    const auto place = [&](QWidget *widget) {
        parts.stack->removeWidget(widget);
        parts.stack->insertWidget(at, widget);
        ++at;
    };

    std::optional<QStringList> banner;
    if (m_list.finished) {
        // The label and the note are added for the comparison because the banner shows them as
        // well; without them, a change in the note alone would leave the old text standing. The
        // whole note is compared, although only its beginning is shown.
        banner = bannerParts(m_list);
        banner->prepend(m_list.finished->note);
        banner->prepend(m_list.finishLabel());
    }
    if (banner != parts.bannerShown) {
        // The exchange empties the pointer before the old widget goes, so it does not dangle when
        // no new banner follows. The other two sections do the same.
        retireFromCard(std::exchange(parts.banner, nullptr));
        parts.bannerShown = banner;
        if (banner) {
            parts.banner = panel([] { return Ink::green().opacity(0.1); }, 14);
            parts.banner->setObjectName(u"project.app.finished"_s);
            auto *stack = new QVBoxLayout(parts.banner);
            stack->setContentsMargins(12, 12, 12, 12);
            stack->setSpacing(4);
            auto *title = new QHBoxLayout;
            title->setSpacing(6);
            const QFont titleFont = weighted(TextStyle::subheadline(), QFont::Bold);
            const int symbol = int(std::round(QFontMetricsF(titleFont).height()));
            title->addWidget(new SymbolView(u"checkmark.seal.fill"_s, symbol, [] { return Ink::green(); }));
            title->addWidget(
                scoreLabel(m_list.finishLabel() + u" ✓"_s, titleFont, [] { return Ink::green(); }), 1);
            stack->addLayout(title);
            stack->addWidget(
                scoreLabel(bannerParts(m_list).join(u" · "_s), TextStyle::caption(), &Skin::dim));
            const QString &note = m_list.finished->note;
            if (!note.isEmpty()) {
                auto *written = scoreLabel(bannerNote(note), TextStyle::footnote(), &Skin::text, 0.85);
                written->setWordWrap(true);
                stack->addWidget(written);
            }
        }
    }
    if (parts.banner)
        place(parts.banner);

    const QList<Tile> tileList = tiles(m_list);
    if (tileList != parts.tilesShown) {
        retireFromCard(std::exchange(parts.stats, nullptr));
        parts.tilesShown = tileList;
        if (!tileList.isEmpty()) {
            parts.stats = new QWidget;
            parts.stats->setObjectName(u"project.app.stats"_s);
            auto *row = new QHBoxLayout(parts.stats);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            for (const auto &tile : tileList) {
                auto *ground = panel([] { return Skins::current().frost.opacity(0.05); }, 12);
                // Ties number and word together as one name for the tile, such as "12 total".
                ground->setAccessibleName(tile.value + u' ' + tile.label);
                auto *stack = new QVBoxLayout(ground);
                stack->setContentsMargins(4, 8, 4, 8);
                stack->setSpacing(1);
                auto *value
                    = scoreLabel(tile.value, weighted(TextStyle::headline(), QFont::ExtraBold), &Skin::text);
                auto *name
                    = scoreLabel(tile.label, weighted(TextStyle::caption2(), QFont::DemiBold), &Skin::dim);
                for (QLabel *line : {value, name}) {
                    line->setAlignment(Qt::AlignCenter);
                    // A long unit word must not widen its tile past the equal share.
                    line->setMinimumWidth(1);
                    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                    stack->addWidget(line);
                }
                // Equal stretch gives each tile the same width, whether there are four or five.
                row->addWidget(ground, 1);
            }
        }
    }
    if (parts.stats)
        place(parts.stats);

    const QList<Chip> chipList = chips(m_list);
    if (chipList != parts.chipsShown) {
        retireFromCard(std::exchange(parts.chips, nullptr));
        parts.chipsShown = chipList;
        if (!chipList.isEmpty()) {
            parts.chips = new QWidget;
            auto *section = new QVBoxLayout(parts.chips);
            section->setContentsMargins(0, 0, 0, 0);
            section->setSpacing(8);
            section->addWidget(scoreLabel(L::t(u"ימים אחרונים"_s, u"Recent days"_s, u"Последние дни"_s),
                weighted(TextStyle::caption(), QFont::DemiBold), &Skin::dim));
            auto *strip = new QWidget;
            strip->setAttribute(Qt::WA_TranslucentBackground);
            auto *row = new QHBoxLayout(strip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            for (const auto &chip : chipList) {
                // The tone functions below outlive chipList, so they capture this copy of the
                // number and nothing of the loop's reference.
                const int percent = chip.percent;
                auto *ground = panel([percent] { return chipTone(percent).opacity(0.12); }, 12);
                ground->setAccessibleName(chip.label + u' ' + percentText(percent));
                auto *stack = new QVBoxLayout(ground);
                stack->setContentsMargins(12, 7, 12, 7);
                stack->setSpacing(2);
                auto *day
                    = scoreLabel(chip.label, weighted(TextStyle::caption2(), QFont::DemiBold), &Skin::dim);
                auto *value
                    = scoreLabel(percentText(percent), weighted(TextStyle::subheadline(), QFont::ExtraBold),
                        [percent] { return chipTone(percent); });
                for (QLabel *line : {day, value}) {
                    line->setAlignment(Qt::AlignCenter);
                    stack->addWidget(line);
                }
                row->addWidget(ground, 0, Qt::AlignVCenter);
            }
            // The strip is widened to the viewport when the chips are fewer than fit; the stretch
            // takes up the rest and keeps them together at the leading side.
            row->addStretch();
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            // Turning the bars off only hides them; a strip wider than the card can still be
            // scrolled.
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Lets the strip grow with the viewport but not shrink below its minimum, and that is
            // what makes a long row scroll instead of being squeezed.
            scroll->setWidgetResizable(true);
            scroll->setWidget(strip);
            strip->setAutoFillBackground(false); // setWidget turned it on; the card's wash shows through
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setAutoFillBackground(false);
            // Measured after the chips are in, since the hint depends on them. Without a fixed
            // height the scroll area would ask for a height of its own, unrelated to one row of
            // chips.
            scroll->setFixedHeight(strip->sizeHint().height());
            section->addWidget(scroll);
        }
    }
    if (parts.chips)
        place(parts.chips);
}

void ChecklistScore::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        update(); // the gradient runs from the leading corner
}

void ChecklistScore::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the one-pixel outline covers whole pixels and is not cut off at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath ground;
    ground.addRoundedRect(box, cardRadius, cardRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the wash starts at the top right and ends at the bottom left.
    QLinearGradient wash(rtl ? box.topRight() : box.topLeft(), rtl ? box.bottomLeft() : box.bottomRight());
    wash.setColorAt(0, skin.accent.opacity(0.16).resolve());
    wash.setColorAt(1, skin.raised.resolve());
    painter.fillPath(ground, wash);
    // The outline is drawn after the fill, which would otherwise cover its inner half.
    painter.setPen(QPen(skin.accent.opacity(0.28).resolve(), 1));
    painter.drawPath(ground);
}
