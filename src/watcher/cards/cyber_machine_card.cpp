/*
 * Shows one machine as a glass card: a head row, a middle with gauges, details and status, and two
 * buttons. The head and the buttons are built once and restyled in place by follow(), while the
 * middle is thrown away and rebuilt when what it draws has changed. refresh() compares the new
 * record with the kept one and picks the cheapest path: the subtitle alone, new gauge readings, or
 * a rebuild. Clicks go to the page with the kept record, and the page's change signal leads back
 * to follow(), which enables or disables the buttons. Static functions derive the words and looks
 * from a record alone.
 */
#include "watcher/cards/cyber_machine_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/clock.h"
#include "core/lang.h"
#include "core/since.h"
#include "kit/app_error_note.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/soft_shadow.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "watcher/cards/cyber_details.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/actions/cyber_page.h"

using namespace Qt::StringLiterals;

namespace {

// The longest name a card lays out: a label of thousands of characters is cut long before it
// reaches the one line it has.
constexpr qsizetype longestName = 200;

// The head row's badge: a ring in the machine's tone, the spinner inside it while the machine
// works, and the machine's symbol.
class MachineBadge : public QWidget
{
public:
    explicit MachineBadge(QWidget *parent)
        : QWidget(parent)
    {
        // The fixed size is what the drawing below counts on: the spinner takes its side from
        // width(), and the symbol's box is placed by numbers.
        setFixedSize(46, 46);
        setObjectName(u"cyber.machine.badge"_s);
    }

    // Called at every follow(), so it must cost nothing when nothing changed: the ring is
    // repainted only for a new tone or icon, and the spinner is made or removed only when busy
    // turns.
    void present(const QColor &tone, const QString &icon, bool busy)
    {
        if (tone != m_tone || icon != m_icon) {
            m_tone = tone;
            m_icon = icon;
            update();
        }
        if (busy && !m_spinner) {
            // The colour function reads m_tone through the badge, so a tone that changes while the
            // machine works reaches the running spinner without making a new one.
            m_spinner = new Spinner(
                width(), [this] { return Tone(m_tone, m_tone); }, Spinner::Look::Arc, this);
            m_spinner->setObjectName(u"cyber.machine.spinner"_s);
            m_spinner->move(0, 0);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            m_spinner->show();
        } else if (!busy && m_spinner) {
            // Deleting the spinner also takes it out of the badge's children; the pointer must
            // then be cleared, since it doubles as the sign that a spinner exists.
            delete m_spinner;
            m_spinner = nullptr;
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Tone::faded(m_tone, 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the ellipse, so an inset of 1 puts its outer edge
        // exactly on the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The symbol is centred by its numbers: 14 + 18 + 14 = 46, the badge's side.
        Symbols::paint(painter, QRectF(14, 14, 18, 18), m_icon, CyberDrawing::night(Skins::current().text),
            layoutDirection());
    }

private:
    QColor m_tone;
    QString m_icon;
    Spinner *m_spinner = nullptr;
};

} // namespace

CyberCardButton::CyberCardButton(const QString &icon, const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_icon(icon)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle::semibold(TextStyle::subheadline()));
}

// Both parts are compared first, because follow() sets the label again at every change of the
// record or of the running writes.
void CyberCardButton::setLabel(const QString &icon, const QString &text)
{
    if (icon == m_icon && text == this->text())
        return;
    m_icon = icon;
    setText(text);
    // The size hint depends on the words and on whether there is an icon. setText does nothing
    // when the words are the same, so a change of icon alone relies on these two calls.
    updateGeometry();
    update();
}

void CyberCardButton::setLook(const Look &look)
{
    if (look == m_look)
        return;
    // Stored before anything below runs: sizeHint() and the shadow's colour function both read
    // m_look.
    m_look = look;
    setSizePolicy(look.wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The shadow is one blurred image under the button, cast by a sibling: rings drawn inside the
    // button's own box read as a second band under it.
    if (look.shadow.alpha() && !m_shadow) {
        // The shadow is made at the first look that has a visible one, and kept from then on. A
        // capsule's corner is half its height, 15 for a button 30 high.
        m_shadow = SoftShadow::cast(this,
            {14, QPoint(0, 3), look.capsule ? double(sizeHint().height()) / 2 : look.radius,
                [this] { return m_look.shadow; }});
    } else if (m_shadow) {
        // A later look, even one with a transparent shadow, goes through the same object, whose
        // colour function reads m_look anew.
        m_shadow->restyle();
    }
    updateGeometry();
    update();
}

// With a font 16 high and words 60 wide, a button with an icon asks for 12 + 21 + 60 + 14 = 107,
// and a capsule for a height of 7 + 16 + 7 = 30. A wide button asks for a flat 200, since its
// layout stretches it. The bottom margin is added here and taken off again in parts().
QSize CyberCardButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int glyph = metrics.height();
    const int width = m_look.wide
        ? 200
        : 12 + (m_icon.isEmpty() ? 0 : glyph + 5) + metrics.horizontalAdvance(text()) + 14;
    const int height = m_look.capsule ? 7 + glyph + 7 : m_look.height;
    return {width, height + contentsMargins().bottom()};
}

QSize CyberCardButton::minimumSizeHint() const
{
    // A wide button may shrink to 80 and elide its words. The others keep their full hint as the
    // minimum, so a tight row does not cut them.
    return m_look.wide ? QSize(80, sizeHint().height()) : sizeHint();
}

void CyberCardButton::setSymbolHidden(bool hidden)
{
    if (hidden == m_symbolHidden)
        return;
    m_symbolHidden = hidden;
    update();
}

// The one place where the button's geometry is worked out, shared by painting and symbolBox(), so
// both agree on where the symbol stands. It starts from the current size and does not ask whether
// the symbol is hidden, so hiding the symbol does not move the words.
CyberCardButton::Parts CyberCardButton::parts() const
{
    Parts parts;
    parts.shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - contentsMargins().bottom());
    const QFontMetrics metrics(font());
    const int glyph = m_icon.isEmpty() ? 0 : metrics.height() - 2;
    const int space = m_icon.isEmpty() ? 0 : 5;
    // For the button 107 wide of the example in sizeHint(), the shape is 106 wide and the glyph
    // 14, which leaves 106 - 24 - 14 - 5 = 63 for words of 60: they fit without an ellipsis. The
    // 24 keeps 12 free at each end.
    const int room = int(parts.shape.width()) - 24 - glyph - space;
    // A button narrower than its paddings gives a negative room, which is raised to 0.
    parts.words = metrics.elidedText(text(), Qt::ElideRight, std::max(0, room));
    const int whole = glyph + space + metrics.horizontalAdvance(parts.words);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Symbol and words are centred as one block: in the same example 14 + 5 + 60 = 79 wide,
    // starting at 0.5 + 27 / 2 = 14.
    const double left = parts.shape.left() + (parts.shape.width() - whole) / 2;
    // In a right-to-left layout the symbol stands at the right end of the block and the words
    // start at its left edge.
    parts.symbol = QRectF(
        rightToLeft ? left + whole - glyph : left, parts.shape.center().y() - glyph / 2.0, glyph, glyph);
    parts.text = QRectF(rightToLeft ? left : left + glyph + space, parts.shape.top(), whole - glyph - space,
        parts.shape.height());
    return parts;
}

QRectF CyberCardButton::symbolBox() const
{
    // Gives the symbol's place even while the symbol is hidden. It follows the size and the label,
    // so it must be asked again after either changes.
    return parts().symbol;
}

// The base class paints nothing here, so the fill, the border, the symbol, the words and the sign
// of keyboard focus all have to be drawn below.
void CyberCardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Parts drawn = parts();
    const double radius = m_look.capsule ? drawn.shape.height() / 2 : m_look.radius;
    // A fully transparent border means no pen at all.
    painter.setPen(m_look.border.alpha() ? QPen(m_look.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(m_look.fill);
    painter.drawRoundedRect(drawn.shape, radius, radius);

    const QColor label = m_look.label;
    if (!m_icon.isEmpty() && !m_symbolHidden)
        Symbols::paint(painter, drawn.symbol, m_icon, label, layoutDirection());
    painter.setPen(label);
    painter.setFont(font());
    // The rectangle is exactly as wide as the elided words, so its position, not the alignment
    // flag, decides where they stand.
    painter.drawText(drawn.text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, drawn.words);
    if (hasFocus()) {
        painter.setPen(QPen(Tone::faded(label, 0.6), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The focus line lies 2 inside the shape, and its radius is 2 smaller so that both corners
        // share a centre.
        painter.drawRoundedRect(drawn.shape.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
}

// The line tone passed to the base is a start value; follow() sets the real one before the
// constructor ends. The page may be null: the card then shows its record, and its buttons do
// nothing.
CyberMachineCard::CyberMachineCard(CyberPage *page, const CyberMachine &machine, QWidget *parent)
    : CyberGlass(Skins::current().line, parent)
    , m_page(page)
    , m_machine(machine)
{
    content()->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    m_badge = new MachineBadge(this);
    head->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new ClampedText(TextStyle::headline(), &Skin::text, 1, this);
    m_name->setFixedTone(
        Tone(CyberDrawing::night(Skins::current().text), CyberDrawing::night(Skins::current().text)));
    m_name->setObjectName(u"cyber.machine.name"_s);
    // A long name is cut at the card's width rather than widening the page.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(m_name);
    m_subtitle = new QLabel(this);
    m_subtitle->setFont(TextStyle::caption());
    m_subtitle->setObjectName(u"cyber.machine.subtitle"_s);
    names->addWidget(m_subtitle);
    head->addLayout(names, 1);
    head->addSpacing(6);
    // The watch button starts without words; follow() gives it its label, look and name.
    m_watch = new CyberCardButton(u"eye"_s, QString(), this);
    m_watch->setFont(TextStyle::semibold(TextStyle::caption()));
    head->addWidget(m_watch, 0, Qt::AlignVCenter);
    content()->addLayout(head);

    m_command = new CyberCardButton(
        u"wand.and.stars"_s, L::t(u"מה לעשות?"_s, u"What should we do?"_s, u"Что будем делать?"_s), this);
    content()->addWidget(m_command);
    m_check = new CyberCardButton(
        u"waveform.path.ecg"_s, L::t(u"לבדוק עכשיו"_s, u"Check now"_s, u"Проверить сейчас"_s), this);
    content()->addWidget(m_check);

    // The handlers read m_machine at the time of the click, so they act on the latest record and
    // refresh() need not connect them again. The wish sent here is the opposite of the state
    // shown.
    connect(m_watch, &QPushButton::clicked, this, [this] {
        if (m_page)
            m_page->watch(m_machine, !m_machine.watched);
    });
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_page)
            m_page->check(m_machine);
    });
    connect(m_command, &QPushButton::clicked, this, [this] {
        if (m_page)
            m_page->setCommand(CyberCommand {CyberCommand::Mode::Now, m_machine.deviceId, QString()});
    });
    if (m_page)
        connect(&m_page->act(), &Act::changed, this, &CyberMachineCard::follow);

    // The head row and both buttons must already be in the content: the middle is inserted at
    // index 1, between them.
    rebuildMiddle();
    follow();
}

void CyberMachineCard::refresh(const CyberMachine &machine)
{
    if (machine == m_machine) {
        // The record is the same but time went on: the last-seen phrase may read otherwise.
        m_subtitle->setText(subtitle(m_machine, Clock::shared().now()));
        return;
    }
    // These are the fields the middle is built from. A change elsewhere, such as a new label or a
    // later last-seen time, is left to follow().
    const bool middleChanged = machine.busy != m_machine.busy || machine.lastCheck != m_machine.lastCheck
        || machine.lastAction != m_machine.lastAction || machine.watched != m_machine.watched
        || machine.kind != m_machine.kind || machine.online != m_machine.online
        || machine.platform != m_machine.platform;
    // The new record has to be in place before the calls below, since they read m_machine; the old
    // one is kept only for the comparison.
    const CyberMachine before = std::exchange(m_machine, machine);
    if (middleChanged && !loadsOnly(before, machine))
        rebuildMiddle();
    else if (middleChanged)
        showLoads();
    // Runs after either path, because the head row and the buttons depend on the same record.
    follow();
}

bool CyberMachineCard::loadsOnly(const CyberMachine &before, const CyberMachine &after)
{
    // The same machine but for the three loads its gauges show, with the same gauges present.
    const auto steady = [](CyberMachine machine) {
        // The record is taken by value, so zeroing the loads touches a copy.
        if (machine.lastCheck && machine.lastCheck->vitals) {
            CyberVitals &vitals = *machine.lastCheck->vitals;
            // A load that is present becomes 0 and an absent one stays absent. CPU going from 20
            // to 35 compares as equal, while CPU going from absent to 35 does not, since that
            // needs another ring.
            for (std::optional<double> *load : {&vitals.cpuPct, &vitals.memFreePct, &vitals.diskUsedPct}) {
                if (*load)
                    *load = 0;
            }
        }
        return machine;
    };
    if (steady(before) != steady(after))
        return false;
    // showLoads() pairs readings and rings by index, so the number of gauges and their labels must
    // match one by one.
    const QList<Gauge> was = gauges(before);
    const QList<Gauge> now = gauges(after);
    if (was.size() != now.size())
        return false;
    for (qsizetype i = 0; i < was.size(); ++i) {
        if (was.at(i).label != now.at(i).label)
            return false;
    }
    return true;
}

void CyberMachineCard::showLoads()
{
    // Gauges take a new reading in place: a poll that moves a load relays nothing out.
    const QList<Gauge> shown = gauges(m_machine);
    // The rings were created as children of the middle in the order of gauges(), so the same index
    // means the same load. The loop stops at the shorter list.
    const QList<CyberGauge *> rings = m_middle->findChildren<CyberGauge *>();
    for (qsizetype i = 0; i < shown.size() && i < rings.size(); ++i)
        rings.at(i)->setValue(shown.at(i).value);
}

QString CyberMachineCard::displayName(const CyberMachine &machine)
{
    // A machine without a label is shown by its id, so the name is empty only if both are.
    return machine.label.isEmpty() ? machine.deviceId : machine.label;
}

// Being online wins over the last-seen time, and a time of 0 or less means the machine has not
// connected yet.
QString CyberMachineCard::subtitle(const CyberMachine &machine, double now)
{
    if (machine.online)
        return L::t(u"מחובר"_s, u"Online"_s, u"В сети"_s);
    if (machine.lastSeen > 0)
        return Since::seen(machine.lastSeen, now);
    return L::t(u"עוד לא התחבר"_s, u"Not connected yet"_s, u"Ещё не подключался"_s);
}

// The order is fixed as processor, memory, disk, and a load without a reading is left out, so the
// list may be empty even when vitals exist.
QList<CyberMachineCard::Gauge> CyberMachineCard::gauges(const CyberMachine &machine)
{
    QList<Gauge> out;
    if (!machine.lastCheck || !machine.lastCheck->vitals)
        return out;
    const CyberVitals &vitals = *machine.lastCheck->vitals;
    if (vitals.cpuPct)
        out.append({L::t(u"מעבד"_s, u"CPU"_s, u"ЦП"_s), *vitals.cpuPct});
    // The record holds free memory but the ring shows used memory: 30 free becomes 70.
    if (vitals.memFreePct)
        out.append({L::t(u"זיכרון"_s, u"Memory"_s, u"Память"_s), 100 - *vitals.memFreePct});
    if (vitals.diskUsedPct) {
        const QString label = machine.kind == u"phone"_s ? L::t(u"אחסון"_s, u"Storage"_s, u"Хранилище"_s)
                                                         : L::t(u"דיסק"_s, u"Disk"_s, u"Диск"_s);
        out.append({label, *vitals.diskUsedPct});
    }
    return out;
}

// Busy comes first, so a machine at work shows that even if it has an earlier check. Checked is
// returned only with a lastCheck and Busy only with a busy value; statusBlock() relies on this
// when it dereferences them.
CyberMachineCard::Status CyberMachineCard::status(const CyberMachine &machine)
{
    if (machine.busy)
        return Status::Busy;
    if (!machine.lastCheck)
        return Status::NeverChecked;
    return Status::Checked;
}

// Speaks only when a healthy check came without a summary. Another status without a summary gives
// nothing, and the verdict pill stands alone.
std::optional<QString> CyberMachineCard::quietLine(const CyberCheck &check)
{
    if (check.summary.isEmpty() && check.status == u"healthy"_s)
        return L::t(
            u"לא נמצא שום דבר חריג."_s, u"Nothing unusual found."_s, u"Ничего необычного не найдено."_s);
    return std::nullopt;
}

QString CyberMachineCard::firstCheckLine(const CyberMachine &machine)
{
    if (machine.watched)
        return L::t(u"הבדיקה הראשונה תתחיל בקרוב."_s, u"The first check starts soon."_s,
            u"Первая проверка скоро начнётся."_s);
    return L::t(u"הפעילו שמירה כדי לבדוק אותו כל חצי שעה."_s, u"Turn on Watch to check it every half hour."_s,
        u"Включите наблюдение, чтобы проверять его каждые полчаса."_s);
}

bool CyberMachineCard::hasCommand(const CyberMachine &machine)
{
    // A machine that is neither watched nor checked yet gets no command button.
    return machine.watched || machine.lastCheck.has_value();
}

// Holds the machine's name, which the visible word on the button leaves out, so that a screen
// reader can tell the cards' buttons apart.
QString CyberMachineCard::watchLabel(const CyberMachine &machine)
{
    const QString name = displayName(machine);
    return machine.watched ? L::t(u"שומר על "_s, u"Watching "_s, u"Под наблюдением: "_s) + name
                           : L::t(u"לשמור על "_s, u"Watch "_s, u"Наблюдать: "_s) + name;
}

bool CyberMachineCard::canCheck(const CyberMachine &machine, bool checkRunning)
{
    // All three must hold; the running check comes from the page's writes and the other two from
    // the record.
    return machine.online && !machine.busy && !checkRunning;
}

// In trouble the button is filled red, casts a shadow and is 46 high; otherwise it is an outline
// in the Autonomy glow, 40 high. The step in height is why setLook() asks for a new layout.
CyberCardButton::Look CyberMachineCard::commandLook(const CyberMachine &machine)
{
    CyberCardButton::Look look;
    if (machine.inTrouble()) {
        const QColor tone = CyberDrawing::night(Ink::red());
        look.label = Qt::black;
        look.fill = tone;
        look.border = Qt::transparent;
        look.shadow = Tone::faded(tone, 0.45);
        look.height = 46;
    } else {
        const QColor tone = CyberWorlds::sky(CyberWorld::Autonomy).glow;
        look.label = tone;
        look.fill = Tone::faded(tone, 0.1);
        look.border = Tone::faded(tone, 0.5);
        look.shadow = Qt::transparent;
        look.height = 40;
    }
    return look;
}

CyberCardButton::Look CyberMachineCard::checkLook(bool enabled)
{
    CyberCardButton::Look look;
    look.label
        = enabled ? CyberDrawing::night(Skins::current().text) : CyberDrawing::night(Skins::current().faint);
    // The shares are cut to whole alphas: 255 * 0.07 gives 17 for the fill, and 255 * 0.12 gives
    // 30 for the border.
    look.fill = QColor(255, 255, 255, int(255 * 0.07));
    look.border = QColor(255, 255, 255, int(255 * 0.12));
    look.shadow = Qt::transparent;
    look.height = 40;
    return look;
}

CyberCardButton::Look CyberMachineCard::watchLook(const CyberMachine &machine)
{
    const QColor tone = CyberWorlds::sky(CyberWorld::Machines).glow;
    CyberCardButton::Look look;
    // A capsule takes its height from the font, so this look sets no height. Not being wide, the
    // button is only as broad as its icon and words.
    look.capsule = true;
    look.wide = false;
    look.shadow = Qt::transparent;
    if (machine.watched) {
        look.label = Qt::black;
        look.fill = tone;
        look.border = Qt::transparent;
    } else {
        look.label = tone;
        look.fill = Tone::faded(tone, 0.12);
        look.border = Tone::faded(tone, 0.6);
    }
    return look;
}

// Everything that follows the record or the running writes but is cheap to set again.
void CyberMachineCard::follow()
{
    const CyberMachine &m = m_machine;
    const Tone tone = m.tone();
    // The glass takes the machine's tone only while it is watched; the badge below shows that tone
    // either way.
    setTone(m.watched ? tone : Skins::current().line);
    setObjectName(u"cyber.machine."_s + m.deviceId);
    // The cast holds because the constructor puts a MachineBadge into m_badge and the class is
    // known to this file alone.
    static_cast<MachineBadge *>(m_badge)->present(CyberDrawing::night(tone), m.icon(), m.busy.has_value());
    m_name->setText(displayName(m).left(longestName));
    m_subtitle->setText(subtitle(m, Clock::shared().now()));
    CyberDrawing::textColour(m_subtitle,
        m.online ? CyberDrawing::night(Ink::green()) : CyberDrawing::night(Skins::current().faint));

    // Without a page there are no writes to ask about, and the tests below then count as not
    // running.
    const Act *act = m_page ? &m_page->act() : nullptr;
    m_watch->setLabel(m.watched ? u"eye.fill"_s : u"eye"_s,
        m.watched ? L::t(u"שומר"_s, u"Watching"_s, u"Наблюдаю"_s)
                  : L::t(u"שמירה"_s, u"Watch"_s, u"Наблюдать"_s));
    m_watch->setLook(watchLook(m));
    // The button waits only for this machine's own watch write, found by a key made of a prefix
    // and the device id. The key must match the one the write is started under, or the button
    // stays enabled while it runs.
    m_watch->setEnabled(!(act && act->isBusy(u"watch-"_s + m.deviceId)));
    m_watch->setAccessibleName(watchLabel(m));
    m_watch->setObjectName(u"cyber.watch."_s + m.deviceId);

    m_command->setVisible(hasCommand(m));
    m_command->setLook(commandLook(m));
    m_command->setObjectName(u"cyber.command."_s + m.deviceId);

    const bool checkable = canCheck(m, act && act->isBusy(u"check-"_s + m.deviceId));
    m_check->setEnabled(checkable);
    // The look leaves the running write out: during the card's own check request the button is
    // disabled but keeps its full label colour.
    m_check->setLook(checkLook(m.online && !m.busy));
    m_check->setObjectName(u"cyber.check."_s + m.deviceId);
}

void CyberMachineCard::rebuildMiddle()
{
    ++m_rebuilds;
    // While the machine works its middle keeps the height it had: the busy line is shorter than a
    // verdict with its summary and last action, and a card that shrank under the user's pointer
    // pulled the cards below it up, another computer then standing where they were reading.
    int held = 0;
    if (m_machine.busy && m_middle) {
        // A middle that is not shown may not have been laid out yet, and its height is then no
        // measure of its content, so it counts as 0.
        const int laidOut = m_middle->testAttribute(Qt::WA_WState_Visible) ? m_middle->height() : 0;
        // The minimum carries the held height through several rebuilds while busy: held at 180 and
        // rebuilt before it is shown, it gives max(0, 180) = 180. Once the work ends, held stays 0
        // and the card takes its natural height.
        held = std::max(laidOut, m_middle->minimumHeight());
    }
    // The old middle goes at once with its children and leaves the layout by itself; at the first
    // build the pointer is null and nothing happens. Since the deletion is immediate, this must
    // not be called from a signal of a widget inside the middle.
    delete m_middle;
    m_middle = new QWidget(this);
    m_middle->setMinimumHeight(held);
    m_middle->setObjectName(u"cyber.machine.middle"_s);
    auto *rows = new QVBoxLayout(m_middle);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);

    const QList<Gauge> shown = gauges(m_machine);
    if (!shown.isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(4);
        for (const Gauge &gauge : shown)
            line->addWidget(new CyberGauge(gauge.label, gauge.value, m_middle));
        rows->addLayout(line);
    }
    // Asked apart from the gauges: vitals may be present with none of the three loads, and the
    // details are still added.
    if (m_machine.lastCheck && m_machine.lastCheck->vitals) {
        auto *details = new CyberDetails(m_machine, *m_machine.lastCheck->vitals, m_middle);
        details->setObjectName(u"cyber.machine.details"_s);
        rows->addWidget(details);
    }
    rows->addWidget(statusBlock(m_middle));
    // While the machine works, the report of the previous action is left out.
    if (m_machine.lastAction && !m_machine.busy) {
        auto *action = new CyberActionLine(*m_machine.lastAction, m_middle);
        action->setObjectName(u"cyber.machine.action"_s);
        rows->addWidget(action);
    }
    if (held > 0)
        rows->addStretch(1); // the busy line stays where the verdict was
    // The middle stands between the head row and the buttons.
    content()->insertWidget(1, m_middle);
}

// Builds the part of the middle that depends on the status, in one of three forms. The "form"
// property names the one built, so it can be told from outside without looking at the words.
QWidget *CyberMachineCard::statusBlock(QWidget *parent) const
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"cyber.machine.status"_s);
    const QColor tone = CyberDrawing::night(m_machine.tone());
    switch (status(m_machine)) {
    case Status::Busy: {
        block->setProperty("form", u"busy"_s);
        auto *row = new QHBoxLayout(block);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The tone is captured by value, because the spinner lives on after this function has
        // returned.
        auto *spinner = new Spinner(
            16, [tone] { return Tone(tone, tone); }, block);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        auto *words = new QLabel(CyberPhrases::busyWords(*m_machine.busy), block);
        words->setFont(TextStyle::subheadline());
        words->setObjectName(u"cyber.machine.busy"_s);
        CyberDrawing::textColour(words, CyberDrawing::night(Skins::current().dim));
        row->addWidget(words, 1, Qt::AlignVCenter);
        break;
    }
    case Status::NeverChecked: {
        block->setProperty("form", u"never"_s);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        auto *words = new QLabel(firstCheckLine(m_machine), block);
        words->setWordWrap(true);
        words->setFont(TextStyle::subheadline());
        words->setObjectName(u"cyber.machine.first"_s);
        CyberDrawing::textColour(words, CyberDrawing::night(Skins::current().dim));
        column->addWidget(words);
        break;
    }
    case Status::Checked: {
        block->setProperty("form", u"checked"_s);
        const CyberCheck &check = *m_machine.lastCheck;
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *verdict = new QHBoxLayout;
        verdict->setSpacing(6);
        // The pill gets the night colour for both appearances, as the glass around it is dark by
        // day too.
        auto *pill = new Pill(CyberPhrases::verdictWord(check.status), Tone(tone, tone), block);
        pill->setObjectName(u"cyber.machine.verdict"_s);
        verdict->addWidget(pill, 0, Qt::AlignVCenter);
        auto *checked
            = new QLabel(L::t(u"נבדק "_s, u"Checked "_s, u"Проверено "_s) + Since::when(check.at), block);
        checked->setFont(TextStyle::caption());
        checked->setObjectName(u"cyber.machine.checked"_s);
        CyberDrawing::textColour(checked, CyberDrawing::night(Skins::current().faint));
        verdict->addWidget(checked, 1, Qt::AlignVCenter);
        column->addLayout(verdict);
        const std::optional<QString> quiet = quietLine(check);
        // An unhealthy check without a summary has neither text, so no empty label is left in the
        // column.
        if (!check.summary.isEmpty() || quiet) {
            // A summary of a megabyte is cut to what a card can hold, by the label.
            QLabel *words = check.summary.isEmpty()
                ? new QLabel(*quiet, block)
                : new CyberAuthored(check.summary, block, CyberAuthored::inCard);
            // Set for both kinds of label: the plain one for the quiet line does not wrap by
            // itself.
            words->setWordWrap(true);
            words->setFont(TextStyle::subheadline());
            words->setObjectName(u"cyber.machine.summary"_s);
            CyberDrawing::textColour(words, CyberDrawing::night(Skins::current().text));
            column->addWidget(words);
        }
        // The error is added under whatever stands above it, so a check can show a summary and an
        // error together.
        if (check.error)
            column->addWidget(new AppErrorNote(*check.error, block));
        break;
    }
    }
    return block;
}
