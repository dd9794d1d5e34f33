#include "connect/machines/machine_view.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <limits>

#include "connect/accounts/account_parts.h"
#include "connect/machines/machine_activity.h"
#include "connect/machines/machine_counters.h"
#include "connect/machines/machine_health.h"
#include "connect/machines/machine_lists.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "core/since.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

const QString devicesPrefix = u"webapi/lodestar/devices/"_s;
const QString separator = u" \u00B7 "_s;

QString couldNotReachMachine()
{
    return L::t(u"לא הצלחנו להגיע למכונה."_s, u"Could not reach that machine."_s);
}

bool pull(const MachineDetail::Device &device)
{
    return device.transport == u"pull"_s;
}

QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

// The sum of the days' runs; a history of absurd counts must not overflow into a negative total.
qint64 totalRuns(const QList<MachineDetail::Day> &history)
{
    qint64 total = 0;
    for (const MachineDetail::Day &day : history) {
        if (__builtin_add_overflow(total, day.runs, &total))
            return day.runs > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return total;
}

QCoro::Task<> reload(QPointer<MachineView> page)
{
    if (page)
        co_await page->load();
}

} // namespace

MachineView::MachineView(const QString &id, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_name(name)
    , m_feed(machinePath(id))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.machine"_s);
    // Said even over a shown record: the page keeps it and shows the failure as a note.
    m_feed.setKeepsContentOnFailure(true);
    connect(&m_feed, &FeedBase::changed, this, &MachineView::published);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_column->setSpacing(0);
    m_screen->setContent(content);
    QPointer self(this);
    m_screen->setRefresh([self] { return reload(self); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    published(); // the memo may already hold the record
}

QString MachineView::machinePath(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    return segment ? devicesPrefix + *segment : QString();
}

QString MachineView::probePath(const QString &id)
{
    const QString path = machinePath(id);
    return path.isEmpty() ? QString() : path + u"/probe"_s;
}

QString MachineView::specLine(const MachineDetail::Device &device)
{
    return joined({device.model, device.cpu, device.os});
}

QString MachineView::machineLine(const MachineDetail::Device &device)
{
    QStringList parts;
    if (!device.host.isEmpty())
        parts.append(device.sshUser.isEmpty() ? device.host : device.sshUser + u'@' + device.host);
    if (device.cores > 0)
        parts.append(QString::number(device.cores) + (device.cores == 1 ? u" core"_s : u" cores"_s));
    if (device.ramGb > 0)
        parts.append(QString::number(device.ramGb) + u"GB"_s);
    parts.append(device.arch);
    return joined(parts);
}

QString MachineView::title() const
{
    if (m_data)
        // A machine without a label goes by its id, as its head does.
        return m_data->device.label.isEmpty() ? m_data->device.id : m_data->device.label;
    return m_name.isEmpty() ? m_id : m_name;
}

void MachineView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    QCoro::connect(reload(this), this, [] {});
}

QCoro::Task<> MachineView::load()
{
    QPointer self(this);
    if (m_feed.path().isEmpty()) {
        // An id that cannot stand in a path is never sent.
        m_loading = false;
        m_failure = Say::cannotReach();
        m_checkFailure.clear();
        render();
        co_return;
    }
    co_await m_feed.load();
    // An overtaken load changes nothing in the feed, and this settles the same state again.
    if (self)
        self->published();
}

void MachineView::published()
{
    m_loading = m_feed.loading();
    if (const MachineDetail *record = m_feed.value(); record && record != m_shownRecord) {
        m_shownRecord = record;
        m_data = *record;
    }
    if (m_feed.failure().isEmpty()) {
        m_failure = m_checkFailure;
    } else {
        m_failure = m_feed.failure();
        m_checkFailure.clear();
    }
    render();
}

void MachineView::probe()
{
    if (m_probing || (m_data && pull(m_data->device)))
        return;
    m_probing = true;
    showProbing();
    QCoro::connect(check(), this, [] {});
}

QCoro::Task<> MachineView::check()
{
    QPointer self(this);
    const QString path = probePath(m_id);
    std::optional<QString> failure;
    if (path.isEmpty()) {
        failure = couldNotReachMachine();
    } else {
        try {
            const QJsonObject nothing;
            const QJsonObject reply = co_await API::post(path, nothing);
            // The service answers a check it could not make with "ok": false; that is no success.
            if (reply.contains(u"ok"_s) && reply.value(u"ok"_s) != QJsonValue(true)) {
                const QJsonValue error = reply.value(u"error"_s);
                failure = error.isString() && !error.toString().isEmpty() ? error.toString()
                                                                          : couldNotReachMachine();
            }
        } catch (const API::Failed &refusal) {
            failure = refusal.text();
        } catch (...) {
            failure = couldNotReachMachine();
        }
    }
    if (!self)
        co_return;
    m_checkFailure = failure.value_or(QString());
    if (failure) {
        m_failure = *failure;
        render();
    }
    co_await load();
    if (!self)
        co_return;
    m_probing = false;
    showProbing();
}

void MachineView::showProbing()
{
    if (!m_probeButton)
        return;
    m_probeButton->setText(
        m_probing ? L::t(u"בודק…"_s, u"Checking…"_s) : L::t(u"בדוק עכשיו"_s, u"Check now"_s));
    m_probeButton->setAccessibleName(m_probeButton->text());
    m_probeButton->setEnabled(!m_probing && !(m_data && pull(m_data->device)));
    m_probeButton->updateGeometry();
}

void MachineView::render()
{
    m_screen->setTitle(title());
    m_screen->setLoading(m_loading && !m_data);
    m_screen->setFailure(m_data ? QString() : m_failure);
    m_screen->setNote(m_data ? m_failure : QString());
    if (m_dashboard) {
        m_dashboard->hide();
        m_dashboard->deleteLater();
    }
    if (!m_data)
        return;
    m_dashboard = dashboard(*m_data);
    m_column->addWidget(m_dashboard);
}

QWidget *MachineView::dashboard(const MachineDetail &detail)
{
    auto *board = new QWidget;
    board->setObjectName(u"machine.sections"_s);
    auto *column = new QVBoxLayout(board);
    column->setContentsMargins({});
    column->setSpacing(14);
    column->addWidget(head(detail));
    column->addWidget(MachineSections::counters(detail));
    if (MachineSections::showsHealth(detail.device))
        column->addWidget(MachineSections::health(detail.device));
    const QList<MachineDetail::Day> history = detail.history.value_or(QList<MachineDetail::Day> {});
    column->addWidget(MachineSections::activity(history, totalRuns(history)));
    if (detail.kinds && !detail.kinds->isEmpty())
        column->addWidget(MachineSections::mix(*detail.kinds));
    if (detail.recent && !detail.recent->isEmpty())
        column->addWidget(MachineSections::recent(*detail.recent));
    if (detail.failures && !detail.failures->isEmpty())
        column->addWidget(MachineSections::failures(*detail.failures));
    column->addWidget(MachineSections::knowledge(detail));
    if (detail.session && !detail.session->isEmpty())
        column->addWidget(MachineSections::session(*detail.session));
    column->addStretch(1);
    return board;
}

QWidget *MachineView::head(const MachineDetail &detail)
{
    const MachineDetail::Device &device = detail.device;
    auto *card = new Card;
    card->setObjectName(u"head"_s);

    // Identity: the state dot, then the name, the model line and the technical line.
    auto *identity = new QHBoxLayout;
    identity->setSpacing(10);
    const bool online = device.online;
    auto *dot = new ToneDot(10);
    dot->setToneFrom([online] { return online ? Ink::green() : Skins::current().faint; });
    dot->setObjectName(u"machine.dot"_s);
    auto *dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, 4, 0, 0);
    dotColumn->addWidget(dot);
    dotColumn->addStretch(1);
    identity->addLayout(dotColumn);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto *name = WrittenText::label(
        device.label.isEmpty() ? device.id : device.label, TextStyle::headline(), &Skin::text);
    name->setObjectName(u"machine.name"_s);
    lines->addWidget(name);
    auto *spec = WrittenText::label(specLine(device), TextStyle::caption(), &Skin::dim);
    spec->setObjectName(u"machine.spec"_s);
    lines->addWidget(spec);
    // Addresses, counts and units read left to right in every language.
    auto *technical
        = WrittenText::label(Bidi::isolated(machineLine(device), false), TextStyle::caption2(), &Skin::faint);
    technical->setObjectName(u"machine.line"_s);
    technical->setLayoutDirection(Qt::LeftToRight);
    if (machineLine(device).isEmpty())
        technical->hide(); // an empty isolate would still take a line
    lines->addWidget(technical);
    identity->addLayout(lines, 1);
    card->content()->addLayout(identity);

    // State: connection, role and transport, then the check.
    auto *state = new QHBoxLayout;
    state->setSpacing(6);
    auto *connection = online ? new Pill(L::t(u"מחובר"_s, u"Online"_s), Ink::green())
                              : new Pill(L::t(u"לא מחובר"_s, u"Offline"_s), Skins::current().faint);
    connection->setObjectName(u"machine.online"_s);
    state->addWidget(connection, 0, Qt::AlignVCenter);
    if (device.role && !device.role->isEmpty()) {
        auto *role = new Pill(Word::of(*device.role), Skins::current().accent);
        role->setObjectName(u"machine.role"_s);
        state->addWidget(role, 0, Qt::AlignVCenter);
    }
    Pill *transport = nullptr;
    if (pull(device))
        transport = new Pill(L::t(u"פעולות"_s, u"Actions"_s), Skins::current().accent2);
    else if (device.shell == 1)
        transport = new Pill(L::t(u"מעטפת"_s, u"Shell"_s), Ink::green());
    else
        transport = new Pill(L::t(u"בלי מעטפת"_s, u"No shell"_s), Ink::amber());
    transport->setObjectName(u"machine.transport"_s);
    state->addWidget(transport, 0, Qt::AlignVCenter);
    state->addStretch(1);
    auto *button = AccountParts::button(
        u"machine.probe"_s, {}, false, [] { return Skins::current().accent; }, TextStyle::caption(), 26, 10,
        u"arrow.clockwise"_s);
    connect(button, &QAbstractButton::clicked, this, &MachineView::probe);
    state->addWidget(button, 0, Qt::AlignVCenter);
    card->content()->addLayout(state);
    m_probeButton = button;
    showProbing();

    if (device.lastSeen && *device.lastSeen > 0) {
        auto *seen = WrittenText::label(Since::seen(*device.lastSeen), TextStyle::caption2(), &Skin::faint);
        seen->setObjectName(u"machine.seen"_s);
        card->add(seen);
    }
    return card;
}

QStringList MachineView::sections() const
{
    QStringList names;
    if (!m_dashboard || !m_dashboard->layout())
        return names;
    const QLayout *column = m_dashboard->layout();
    for (int i = 0; i < column->count(); ++i) {
        if (const QWidget *section = column->itemAt(i)->widget())
            names.append(section->objectName());
    }
    return names;
}
