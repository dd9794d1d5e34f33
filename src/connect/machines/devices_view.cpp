#include "connect/machines/devices_view.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/clock.h"
#include "core/lang.h"
#include "core/since.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "connect/accounts/account_parts.h"
#include "connect/machines/add_machine_flow.h"
#include "connect/machines/lodestar_explainer.h"
#include "connect/machines/machine_view.h"

using namespace Qt::StringLiterals;

namespace {

const QString fleetPath = u"webapi/lodestar/fleet"_s;
constexpr double pollEvery = 30;

QCoro::Task<> reloadOf(QPointer<DevicesView> page)
{
    if (page)
        co_await page->reload();
}

// A card's lines never wrap: the beginning of a text of megabytes is all they can show, and
// all they measure.
constexpr qsizetype longestLine = 300;

QString nameOf(const Machine &machine)
{
    return (machine.label.isEmpty() ? machine.id : machine.label).left(longestLine);
}

// The wide add button: its symbol and text in the skin's shell colour on an accent fill.
class AddButton : public QAbstractButton
{
public:
    explicit AddButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(u"machines.add"_s);
        setText(L::t(u"הוספת מחשב"_s, u"Add a machine"_s, u"Добавить машину"_s));
        setAccessibleName(text());
        setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + symbolSize + gap + 32, 46};
    }
    QSize minimumSizeHint() const override { return {symbolSize + 32, 46}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), 12, 12);
        QColor accent = skin.accent.resolve();
        if (isDown())
            accent = accent.darker(115);
        painter.fillPath(fill, accent);
        const QColor ink = skin.shell.resolve();
        const QFontMetrics metrics = fontMetrics();
        const int room = width() - 32 - symbolSize - gap;
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, std::max(room, 0));
        const int whole = symbolSize + gap + metrics.horizontalAdvance(shown);
        const int start = (width() - whole) / 2;
        // The symbol leads: on the left, or on the right when the page runs right to left.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const int symbolX = rightToLeft ? width() - start - symbolSize : start;
        const int textX = rightToLeft ? start : start + symbolSize + gap;
        Symbols::paint(painter, QRectF(symbolX, (height() - symbolSize) / 2.0, symbolSize, symbolSize),
            u"plus.circle.fill"_s, ink, layoutDirection());
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRect(textX, 0, metrics.horizontalAdvance(shown), height()),
            Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, shown);
        paintFocusRing(this, 12);
    }

private:
    static constexpr int symbolSize = 16;
    static constexpr int gap = 6;
};

} // namespace

OneLine::OneLine(const QFont &font, Tone Skin::*tone, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    Tint::text(this, tone);
}

QSize OneLine::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void OneLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // The leading edge: the right in a right-to-left page, whatever the text's own direction.
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(room, Qt::AlignAbsolute | side | Qt::AlignVCenter, shown);
}

MachineCard::MachineCard(QWidget *parent)
    : WholeButton(parent)
    , m_dot(new ToneDot(9))
    , m_name(new OneLine(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text))
    , m_os(new OneLine(TextStyle::caption2(), &Skin::faint))
    , m_role(new Pill(QString(), Skins::current().accent))
    , m_chevron(new SymbolView(L::current() == L::Language::He ? u"chevron.left"_s : u"chevron.right"_s, 11,
          [] { return Skins::current().faint; }))
    , m_seen(new QLabel)
{
    // A button's width policy is its hint at least: a long name would widen the whole page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *card = new Card(this);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_dot->setToneFrom([this] { return m_machine.online ? Ink::green() : Skins::current().faint; });
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name->setObjectName(u"machines.card.name"_s);
    m_os->setObjectName(u"machines.card.os"_s);
    names->addWidget(m_name);
    names->addWidget(m_os);
    row->addLayout(names, 1);
    m_role->setObjectName(u"machines.card.role"_s);
    row->addWidget(m_role, 0, Qt::AlignVCenter);
    m_chevron->setObjectName(u"machines.card.chevron"_s);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);

    m_seen->setObjectName(u"machines.card.seen"_s);
    m_seen->setTextFormat(Qt::PlainText);
    m_seen->setFont(TextStyle::caption2());
    m_seen->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(m_seen, &Skin::faint);
    card->add(m_seen);

    connect(this, &QAbstractButton::clicked, this, &MachineCard::open);
}

void MachineCard::setMachine(const Machine &machine, double now)
{
    const QString seen
        = machine.lastSeen && *machine.lastSeen > 0 ? Since::seen(*machine.lastSeen, now) : QString();
    if (m_shown && machine == m_machine && seen == m_seen->text())
        return;
    const bool first = !m_shown;
    m_shown = true;
    if (first || machine.id != m_machine.id)
        setObjectName(u"machines.card."_s + machine.id);
    const QString name = nameOf(machine);
    if (first || name != m_name->text())
        m_name->setText(name);
    if (const QString os = machine.os.left(longestLine); first || os != m_os->text()) {
        m_os->setText(os);
        m_os->setVisible(!machine.os.isEmpty());
    }
    const QString role = machine.role.value_or(QString()).left(longestLine);
    if (first || role != m_machine.role.value_or(QString())) {
        m_role->setText(Word::of(role));
        m_role->setVisible(!role.isEmpty());
    }
    if (first || machine.online != m_machine.online)
        m_dot->update();
    m_chevron->setVisible(machine.enrolled);
    // Only an enrolled machine has a page to open.
    setCursor(machine.enrolled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(machine.enrolled ? Qt::StrongFocus : Qt::NoFocus);
    if (first || seen != m_seen->text()) {
        m_seen->setText(seen);
        m_seen->setVisible(!seen.isEmpty());
    }
    m_machine = machine;
    QStringList spoken {name};
    if (!machine.os.isEmpty())
        spoken.append(machine.os);
    if (!seen.isEmpty())
        spoken.append(seen);
    setAccessibleName(spoken.join(u", "_s));
}

void MachineCard::open()
{
    if (!m_machine.enrolled)
        return;
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    // The dashboard heads itself: the bar shows only the way back.
    stack->push(new MachineView(m_machine.id, m_machine.label), QString(), u"machine"_s);
}

MachineList::MachineList(QWidget *parent)
    : KeyedRows([](const Machine &machine) { return machine.id; },
        // Every line of a card is one line high; the system's line and the last-seen line come and go.
        [](const Machine &machine) {
            return qHashMulti(0, machine.os.isEmpty(), machine.lastSeen && *machine.lastSeen > 0);
        },
        [this] { return new MachineCard(this); },
        [this](MachineCard *card, const Machine &machine) { card->setMachine(machine, m_now); }, parent)
{
    setObjectName(u"machines.list"_s);
    setSpacing(10);
}

void MachineList::setMachines(const QList<Machine> &machines, double now)
{
    m_now = now;
    if (!m_guessed && !machines.isEmpty()) {
        // The rows not yet shown are guessed as tall as a card of the first machine: a fleet's
        // cards mostly are, so the list's length hardly moves under the reader as rows come in.
        m_guessed = true;
        MachineCard sample;
        sample.setMachine(machines.first(), now);
        const QWidget &measured = sample;
        const int height = measured.heightForWidth(std::max(1, width()));
        setFirstGuess(height >= 0 ? height : measured.sizeHint().height());
    }
    setRows(machines);
}

DevicesView::DevicesView(QWidget *parent)
    : QWidget(parent)
    , m_feed(fleetPath, pollEvery)
    , m_screen(new Screen(this))
    , m_column(nullptr)
    , m_empty(new Placeholder(u"laptopcomputer"_s,
          L::t(u"עדיין אין מחשבים מחוברים."_s, u"No machines connected yet."_s,
              u"Пока нет подключённых машин."_s)))
    , m_counts(new QLabel)
    , m_list(new MachineList)
{
    setObjectName(u"page.devices"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> { co_await reloadOf(self); });

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    auto *addButton = new AddButton(content);
    connect(addButton, &QAbstractButton::clicked, this, &DevicesView::add);
    m_column->addWidget(addButton);
    m_empty->setObjectName(u"machines.empty"_s);
    m_column->addWidget(m_empty);
    m_counts->setObjectName(u"machines.counts"_s);
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(TextStyle::caption());
    m_counts->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(m_counts, &Skin::faint);
    m_column->addWidget(m_counts);
    m_column->addWidget(m_list);
    m_column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &DevicesView::render);
    render(); // the memo may already hold the fleet
}

DevicesView::~DevicesView()
{
    m_feed.stopWatching();
}

QString DevicesView::title()
{
    return L::t(u"מכונות"_s, u"Machines"_s);
}

QString DevicesView::counts(const QList<Machine> &machines)
{
    const qsizetype total = machines.size();
    const qsizetype online
        = std::count_if(machines.cbegin(), machines.cend(), [](const Machine &m) { return m.online; });
    const QString t = QString::number(total);
    const QString o = QString::number(online);
    const QString machinesPart = total == 1 ? L::t(u"מכונה אחת"_s, u"1 machine"_s, u"1 машина"_s)
                                            : L::t(t + u" מכונות"_s, t + u" machines"_s, u"Машин: "_s + t);
    const QString onlinePart = online == 1 ? L::t(u"אחת מחוברת"_s, u"1 online"_s, u"онлайн: 1"_s)
                                           : L::t(o + u" מחוברות"_s, o + u" online"_s, u"онлайн: "_s + o);
    return machinesPart + u" · "_s + onlinePart;
}

QCoro::Task<> DevicesView::reload()
{
    return m_feed.load();
}

void DevicesView::render()
{
    const FleetFeed *fleet = m_feed.value();
    static const QList<Machine> none;
    const QList<Machine> &machines = fleet ? fleet->devices : none;
    const bool empty = machines.isEmpty();
    // The explainer stays open while there is no machine; its own toggle otherwise, closed
    // afresh whenever the list stops being empty.
    if (!m_explainer || m_explainer->expanded() != empty) {
        delete m_explainer;
        m_explainer = new LodestarExplainer(empty);
        m_column->insertWidget(0, m_explainer);
        m_explainer->show(); // a widget added to a shown page stays hidden until told
    }
    m_empty->setVisible(empty);
    m_counts->setVisible(!empty);
    if (!empty)
        m_counts->setText(counts(machines));
    m_list->setMachines(machines, Clock::shared().now());
}

void DevicesView::follow()
{
    m_feed.start();
}

void DevicesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    render(); // last-seen ages have moved on while the page was away
    follow();
}

void DevicesView::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        m_feed.stopWatching();
    }
    QWidget::hideEvent(event);
}

AddMachineFlow *DevicesView::adding() const
{
    return m_adding;
}

void DevicesView::add()
{
    if (m_adding)
        return;
    QPointer self(this);
    // Every close of the sheet reloads the fleet once, so a new machine shows before the next poll.
    auto *sheet = new AddMachineFlow(
        [self] {
            if (self)
                QCoro::connect(self->reload(), self.data(), [] {});
        },
        this);
    m_adding = sheet;
    sheet->open();
}
