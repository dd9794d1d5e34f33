/*
 * Draws the server section of the cyber page: a header with badge, title, optional count and
 * fading rule, and under it one glass card that tells of the newest run. CyberServerWorld keeps
 * the list of runs, and both its constructor and refresh() lead to rebuild(), which throws away
 * the card's body and builds it again from that list. The runs must come oldest first, because the
 * last one supplies the tone, word, summary, actions and follow-ups, while the strip at the bottom
 * draws one capsule for each run. Colours are resolved while the widgets are built, so those
 * already built keep the colours they got.
 */
#include "watcher/worlds/cyber_server_world.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/qv_date.h"
#include "core/since.h"
#include "core/plural.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tone_dot.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/cards/cyber_glass.h"

using namespace Qt::StringLiterals;

namespace {

// The header's badge: the symbol on a faint disc of the tone with a ring of it.
class HeaderBadge : public QWidget
{
public:
    HeaderBadge(const QString &symbol, const QColor &tone, QWidget *parent)
        : QWidget(parent)
        , m_tone(tone)
    {
        setFixedSize(32, 32);
        auto *icon = new SymbolView(
            symbol, 15, [tone] { return Tone(tone, tone); }, this);
        // A 16 point box at offset 8 sits in the middle of the 32 point badge: (32 - 16) / 2 = 8.
        // No layout is involved, so a change to the badge's size needs new numbers here.
        icon->setGeometry(8, 8, 16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Tone::faded(m_tone, 0.5), 1));
        painter.setBrush(Tone::faded(m_tone, 0.16));
        // The one point pen is centred on the outline, so without the half point inset the outer
        // half of the ring would fall outside the widget and be clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor m_tone;
};

// A one-point rule, bright next to the title and gone at the far end, on the reading side.
class HeaderRule : public QWidget
{
public:
    HeaderRule(const QColor &tone, QWidget *parent)
        : QWidget(parent)
        , m_tone(tone)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        // The gradient starts where reading starts: from x = 0 to the width in a left-to-right
        // layout, from the width back to 0 in a right-to-left one. The bright end thus stays
        // beside the title when the row is mirrored.
        QLinearGradient fade(rightToLeft ? width() : 0, 0, rightToLeft ? 0 : width(), 0);
        fade.setColorAt(0, Tone::faded(m_tone, 0.6));
        fade.setColorAt(1, Tone::faded(m_tone, 0));
        painter.fillRect(rect(), fade);
    }

private:
    QColor m_tone;
};

// One capsule per run, oldest on the left in every language; the latest stands tall and whole.
class RunStrip : public QWidget
{
public:
    RunStrip(const QList<CyberServerRun> &runs, QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // One flag per run in the same order, so the loop below can read both lists by the same
        // index.
        const QList<bool> tall = CyberServerWorld::tall(runs);
        m_capsules.reserve(runs.size());
        for (qsizetype i = 0; i < runs.size(); ++i)
            m_capsules.append({runs.at(i).tone().resolve(true), tall.at(i)});
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without runs there is nothing to draw, and the count divides the width below.
        if (m_capsules.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        constexpr double gap = 6;
        const double count = double(m_capsules.size());
        // A thousand runs share the width: the gaps shrink with the capsules rather than push
        // them out of the card.
        const double space = std::min(gap, double(width()) / (2 * count));
        // The gaps take at most about half of the width, so a capsule's width stays above zero. At
        // width 300, five runs get gaps of 6 and capsules of (300 - 24) / 5 = 55.2; a thousand
        // runs get gaps of 0.15 and capsules of about 0.15.
        const double each = (double(width()) - space * (count - 1)) / count;
        for (qsizetype i = 0; i < m_capsules.size(); ++i) {
            const Capsule &capsule = m_capsules.at(i);
            const double high = capsule.latest ? 14 : 9;
            const QRectF shape(double(i) * (each + space), (height() - high) / 2, each, high);
            painter.setBrush(capsule.latest ? capsule.tone : Tone::faded(capsule.tone, 0.55));
            // Half of the shorter side gives round ends to a wide capsule and keeps the radius
            // within the shape when many runs make it narrower than it is high.
            const double radius = std::min(shape.width(), shape.height()) / 2;
            painter.drawRoundedRect(shape, radius, radius);
        }
    }

private:
    struct Capsule
    {
        QColor tone;
        bool latest;
    };
    QList<Capsule> m_capsules;
};

QLabel *smallHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyle::semibold(TextStyle::caption()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Skins::current().dim.resolve(true));
    label->setPalette(palette);
    return label;
}

// One line of a list: the icon in a fixed 16 point column, so that the texts of successive bullets
// start at the same place, and aligned to the top so that it stays by the first line of a longer
// text.
QWidget *bullet(const QString &text, const QString &icon, const Tone &tone, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *mark = new SymbolView(
        icon, 11, [tone] { return tone; }, row);
    mark->setFixedWidth(16);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto *words = new CyberAuthored(text, row, CyberAuthored::inCard);
    words->setFont(TextStyle::caption());
    QPalette palette = words->palette();
    palette.setColor(QPalette::WindowText, Skins::current().dim.resolve(true));
    words->setPalette(palette);
    line->addWidget(words, 1);
    return row;
}

} // namespace

CyberWorldHeader::CyberWorldHeader(CyberWorld world, std::optional<qint64> count, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"cyber.header."_s + CyberWorlds::rawValue(world));
    const QColor tone = CyberWorlds::sky(world).glow;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 26, 0, 0);
    row->setSpacing(10);
    row->addWidget(new HeaderBadge(symbol(world), tone, this), 0, Qt::AlignVCenter);
    auto *title
        = new ClampedText(TextStyle::weighted(TextStyle::title3(), QFont::Bold), &Skin::text, 1, this);
    title->setFixedTone(Tone(Skins::current().text.resolve(true), Skins::current().text.resolve(true)));
    title->setShrinkLimit(0.8);
    title->setText(CyberWorlds::title(world));
    title->setObjectName(u"cyber.header.title"_s);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(title, 0, Qt::AlignVCenter);
    m_count = new QLabel(this);
    m_count->setFont(TextStyle::semibold(TextStyle::subheadline()));
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::WindowText, tone);
    m_count->setPalette(palette);
    m_count->setObjectName(u"cyber.header.count"_s);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addWidget(new HeaderRule(tone, this), 1, Qt::AlignVCenter);
    // Comes last because setCount() writes to m_count, which has to exist by then.
    setCount(count);
}

// No value hides the label, while a count of zero is still shown as "0". The digits are not
// grouped: 1234 reads "1234".
void CyberWorldHeader::setCount(std::optional<qint64> count)
{
    m_count->setVisible(count.has_value());
    m_count->setText(count ? QString::number(*count) : QString());
}

// Tower has no symbol of its own in the switch: it breaks out to the return at the end, which also
// serves a value that no case names.
QString CyberWorldHeader::symbol(CyberWorld world)
{
    switch (world) {
    case CyberWorld::Server:
        return u"server.rack"_s;
    case CyberWorld::Machines:
        return u"laptopcomputer.and.iphone"_s;
    case CyberWorld::Threats:
        return u"exclamationmark.shield.fill"_s;
    case CyberWorld::Guardian:
        return u"lock.shield.fill"_s;
    case CyberWorld::Autonomy:
        return u"bolt.shield.fill"_s;
    case CyberWorld::Tower:
        break;
    }
    return u"dot.radiowaves.left.and.right"_s;
}

// The header gets no count, so its number stays hidden. The card must be in place before
// rebuild(), which sets its tone and fills it.
CyberServerWorld::CyberServerWorld(const QList<CyberServerRun> &runs, QWidget *parent)
    : QWidget(parent)
    , m_runs(runs)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new CyberWorldHeader(CyberWorld::Server, std::nullopt, this));
    m_card = new CyberGlass(Skins::current().faint, this);
    m_card->setObjectName(u"server"_s);
    column->addWidget(m_card);
    rebuild();
}

// An equal list leaves the present widgets untouched; any difference replaces the whole body.
void CyberServerWorld::refresh(const QList<CyberServerRun> &runs)
{
    if (runs == m_runs)
        return;
    m_runs = runs;
    rebuild();
}

// Seconds since the epoch with the milliseconds as a fraction, so 1500 ms becomes 1.5. Text that
// does not parse as a date gives no value.
std::optional<double> CyberServerWorld::checkedAt(const QString &at)
{
    const std::optional<QDateTime> read = QVDate::parse(at);
    if (!read)
        return std::nullopt;
    return double(read->toMSecsSinceEpoch()) / 1000.0;
}

// Runs are matched to the last one by their time, not by position, so times A, B, B give false,
// true, true. An empty list never enters the loop, which is why last() is not reached there.
QList<bool> CyberServerWorld::tall(const QList<CyberServerRun> &runs)
{
    QList<bool> out;
    out.reserve(runs.size());
    for (const CyberServerRun &run : runs)
        out.append(run.at == runs.last().at);
    return out;
}

QString CyberServerWorld::stripLabel(qsizetype count)
{
    return Plural::text(count, {.one = u"הבדיקה האחרונה"_s, .other = u"%1 הבדיקות האחרונות"_s},
        {.one = u"Last %1 check"_s, .other = u"Last %1 checks"_s}, {.other = u"Последние проверки: %1"_s});
}

void CyberServerWorld::rebuild()
{
    // Deleting the body also deletes every label, bullet and strip inside it and takes it out of
    // the card's layout, so no pointer to those may be kept across a rebuild. On the first call
    // m_body must already be null, which delete accepts.
    delete m_body;
    m_body = new QWidget(m_card);
    auto *rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    // Points into m_runs, so it holds only as long as that list is unchanged. It is null when
    // there are no runs, and the card then shows just the title, a faint dot and pulse, and an
    // empty strip.
    const CyberServerRun *latest = m_runs.isEmpty() ? nullptr : &m_runs.last();
    const Tone tone = latest ? latest->tone() : Skins::current().faint;
    m_card->setTone(tone);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *dot = new ToneDot(9, tone, 0, m_body);
    dot->setHalo(latest ? ToneDot::Halo::Glow : ToneDot::Halo::None, 5); // only a run glows
    head->addWidget(dot, 0, Qt::AlignVCenter);
    auto *title = new QLabel(L::t(u"השרת הזה"_s, u"This server"_s, u"Этот сервер"_s), m_body);
    title->setFont(TextStyle::headline());
    head->addWidget(title, 0, Qt::AlignVCenter);
    head->addStretch(1);
    if (latest) {
        auto *pill = new Pill(latest->word(), tone, m_body);
        pill->setObjectName(u"cyber.server.word"_s);
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    rows->addLayout(head);
    rows->addWidget(new CyberPulse(tone.resolve(true), m_body));

    if (latest) {
        // A time that cannot be read drops only this line; the summary and the lists below still
        // appear.
        if (const std::optional<double> at = checkedAt(latest->at)) {
            auto *checked
                = new QLabel(L::t(u"נבדק "_s, u"Checked "_s, u"Проверено "_s) + Since::when(*at), m_body);
            checked->setFont(TextStyle::caption());
            checked->setObjectName(u"cyber.server.checked"_s);
            QPalette palette = checked->palette();
            palette.setColor(QPalette::WindowText, Skins::current().faint.resolve(true));
            checked->setPalette(palette);
            rows->addWidget(checked);
        }
        // A summary of a megabyte is cut to what a card can hold.
        auto *summary = new CyberAuthored(latest->summary, m_body, CyberAuthored::inCard);
        summary->setFont(TextStyle::subheadline());
        summary->setObjectName(u"cyber.server.summary"_s);
        rows->addWidget(summary);
        if (!latest->actions.isEmpty()) {
            rows->addWidget(
                smallHeading(L::t(u"מה הוא שינה"_s, u"What it changed"_s, u"Что изменено"_s), m_body));
            // At most the first four actions are shown; mid() returns what there is when the list
            // is shorter.
            for (const QString &action : latest->actions.mid(0, 4)) {
                QWidget *line = bullet(action, u"wrench.and.screwdriver"_s, Ink::green(), m_body);
                line->setObjectName(u"cyber.server.action"_s);
                rows->addWidget(line);
            }
        }
        if (!latest->followups.isEmpty()) {
            rows->addWidget(smallHeading(L::t(u"עדיין פתוח"_s, u"Still open"_s, u"Ещё открыто"_s), m_body));
            // The same for follow-ups, with a limit of three.
            for (const QString &followup : latest->followups.mid(0, 3)) {
                QWidget *line = bullet(followup, u"flag"_s, Ink::amber(), m_body);
                line->setObjectName(u"cyber.server.followup"_s);
                rows->addWidget(line);
            }
        }
    }

    auto *strip = new RunStrip(m_runs, m_body);
    strip->setObjectName(u"cyber.server.strip"_s);
    strip->setLayoutDirection(Qt::LeftToRight);
    // The capsules are only painted, so this name is what tells a screen reader how many checks
    // the strip stands for.
    strip->setAccessibleName(stripLabel(m_runs.size()));
    rows->addWidget(strip);
    m_card->content()->addWidget(m_body);
}
