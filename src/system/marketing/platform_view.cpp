/*
 * Shows one platform's page: a section of devices, a section of automations and the sheet that
 * attaches another device. The feed's reply drives render(), which updates the counts and hands
 * both lists fresh rows with a maker that builds a button per row; a click on a button pushes that
 * record's page. Attaching runs from attach() through the sheet's callback to save(), which starts
 * postAttach() under one action key. That task writes, keeps or clears the unsent entries and
 * reloads the feed, which leads back to render().
 */
#include "system/marketing/platform_view.h"

#include <QHideEvent>
#include <QPoint>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/lazy_rows.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/screen.h"
#include "system/marketing/attach_device_sheet.h"
#include "system/marketing/automation_row.h"
#include "system/marketing/automation_view.h"
#include "system/marketing/device_row.h"
#include "system/marketing/device_work_view.h"
#include "system/marketing/marketing_add_button.h"
#include "system/marketing/marketing_text.h"

using namespace Qt::StringLiterals;

namespace platform_view {

const QString platformsPrefix = u"webapi/marketing/platforms/"_s;
const QString attachKey = u"attach"_s;

// The parameters are taken by value because the coroutine outlives the call that starts it. View
// and feed are guarded pointers, since the page may be destroyed while the post is awaited; each
// is tested again before use.
QCoro::Task<> postAttach(
    QPointer<PlatformView> view, QPointer<FeedBase> feed, QString path, QString device, QString role)
{
    QJsonObject body;
    body.insert(u"device"_s, device);
    body.insert(u"role"_s, role);
    try {
        co_await API::post(path, body);
    } catch (...) {
        // The pick and the role wait for the next opening of the sheet.
        if (view)
            view->keepUnsent(PlatformView::Unsent {device, role});
        // Rethrown so that whoever runs the task still learns that the write failed; the reload
        // below is then skipped.
        throw;
    }
    // The entries are cleared before the reload, so a reload that fails does not bring back a pick
    // that was already written.
    if (view)
        view->keepUnsent(std::nullopt);
    if (feed)
        co_await feed->load();
}

// A titled group with its list of rows under the title, spaced as the page's lists are.
struct Section
{
    QWidget *group;
    QVBoxLayout *column;
    QWidget *title;
    LazyRows *list;
};

// The list is returned without being placed in the column. The caller adds it, which lets the
// automations section put its empty card between the title and the list.
Section section(const QString &name, const QString &title)
{
    auto *group = new QWidget;
    group->setObjectName(name);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins({});
    column->setSpacing(10);
    // The 0 is a given count, not an absent one. It makes sectionTitle create the count label,
    // which setCount() needs to find.
    QWidget *heading = Marketing::sectionTitle(title, 0);
    column->addWidget(heading);
    // A platform may list thousands of devices and automations: only the rows near sight are made.
    auto *list = new LazyRows;
    list->setObjectName(name + u".list"_s);
    list->setSpacing(10);
    return {group, column, heading, list};
}

// The count beside a section's title; the title stays, so a poll does not relayout the page.
void setCount(QWidget *title, qsizetype count)
{
    // The title must come from sectionTitle with a count given: the lookup result is used without
    // a null test.
    title->findChild<QLabel *>(u"marketing.section.count"_s)->setText(QString::number(count));
}

} // namespace platform_view

using namespace platform_view;

// Takes ownership of the row by making it a child. The stack is looked up at click time, so the
// button can be built before it is placed in a page; outside any stack a click does nothing.
OpeningRowButton::OpeningRowButton(QWidget *row, Open open, QWidget *parent)
    : WholeButton(parent)
    , m_row(row)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setCursor(Qt::PointingHandCursor);
    row->setParent(this);
    // The row lets mouse events through, so a press anywhere on it reaches the button around it.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(row);
    connect(this, &QAbstractButton::clicked, this, [this, open = std::move(open)] {
        if (PageStack *stack = PageStack::of(this))
            open(*stack);
    });
}

void OpeningRowButton::name(const QString &id, const QString &spoken)
{
    if (objectName() != id)
        setObjectName(id);
    setAccessibleName(spoken);
}

DeviceButton::DeviceButton(QWidget *parent)
    : OpeningRowButton(
        new DeviceRow,
        [this](PageStack &stack) {
            // The id is read from the row when the click comes, so after another setDevice() the
            // button opens the device it shows now.
            auto *page = new DeviceWorkView(row()->device().id);
            stack.push(page, page->title(), u"device"_s, PageStack::Bar::BackOnly);
        },
        parent)
{ }

DeviceRow *DeviceButton::row() const
{
    // The cast holds because the constructor passes a DeviceRow to the base and nothing replaces
    // it. AutomationButton::row() relies on the same rule with its own row type.
    return static_cast<DeviceRow *>(rowWidget());
}

void DeviceButton::setDevice(const MarketingDevice &device)
{
    row()->setDevice(device);
    name(u"device-"_s + device.id, Marketing::he(device.nameHe, device.name));
}

AutomationButton::AutomationButton(QWidget *parent)
    : OpeningRowButton(
        new AutomationRow,
        [this](PageStack &stack) {
            auto *page = new AutomationView(row()->automation().id);
            stack.push(page, page->title(), u"automation"_s, PageStack::Bar::BackOnly);
        },
        parent)
{ }

AutomationRow *AutomationButton::row() const
{
    return static_cast<AutomationRow *>(rowWidget());
}

void AutomationButton::setAutomation(const MarketingAutomation &automation)
{
    // The last-run age moves on with every redraw, so the row is always given the record.
    row()->setAutomation(automation);
    name(u"automation-"_s + automation.id, Marketing::he(automation.nameHe, automation.name));
}

// The order of members in the header matters here: m_id is declared before m_feed, whose path is
// built from it, and m_feed before m_frame, which receives it. The path uses m_id because the id
// parameter has already been moved from.
PlatformView::PlatformView(QString id, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_feed(pagePath(m_id), pollEvery)
    , m_frame(this, m_feed)
    , m_content(new QWidget)
    , m_devicesGroup(nullptr)
    , m_devices(nullptr)
    , m_automationsGroup(nullptr)
    , m_emptyAutomations(nullptr)
    , m_automations(nullptr)
{
    setObjectName(u"platform.page"_s);
    m_frame.screen()->follow(m_act);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins({});
    column->setSpacing(12);

    const Section devices = section(u"devices"_s, L::t(u"מכשירים"_s, u"Devices"_s, u"Устройства"_s));
    m_devicesGroup = devices.column;
    m_devicesTitle = devices.title;
    m_devices = devices.list;
    m_devicesGroup->addWidget(m_devices);
    auto *addDevice
        = new MarketingAddButton(u"device-add"_s, L::t(u"הוספת מכשיר"_s, u"Add device"_s, u"Add device"_s),
            TextStyle::weighted(TextStyle::caption(), QFont::Medium), 9, 12, devices.group);
    connect(addDevice, &QAbstractButton::clicked, this, &PlatformView::attach);
    m_devicesGroup->addWidget(addDevice);
    column->addWidget(devices.group);

    const Section automations
        = section(u"automations"_s, L::t(u"אוטומציות"_s, u"Automations"_s, u"Автоматизации"_s));
    m_automationsGroup = automations.column;
    m_automationsTitle = automations.title;
    m_automations = automations.list;
    auto *empty = new Card;
    empty->setObjectName(u"automations.empty"_s);
    empty->add(WrittenText::label(
        L::t(
            u"אין עדיין אוטומציות בפלטפורמה הזו. אפשר לבקש בצ'אט לבנות אחת, והיא תופיע כאן עם כל הלוג שלה."_s,
            u"No automations on this platform yet. Ask in chat to build one and it shows up here with its full log."_s,
            u"No automations on this platform yet. Ask in chat to build one and it shows up here with its full log."_s),
        TextStyle::caption(), &Skin::dim));
    m_emptyAutomations = empty;
    // The card and the list both stay in the column for the page's whole life; render() shows the
    // card only while the list is empty.
    m_automationsGroup->addWidget(empty);
    // The last-run age moves on with every redraw, so the rows in sight are remade at each one.
    m_automations->setRemakeOnSetRows(true);
    m_automationsGroup->addWidget(m_automations);
    column->addWidget(automations.group);
    column->addStretch(1);
    m_frame.setContent(m_content);

    connect(&m_feed, &FeedBase::changed, this, &PlatformView::render);
    // The sheet is guarded because it deletes itself on closing while the action may still run and
    // report changes.
    connect(&m_act, &Act::changed, this, [this] {
        if (m_sheet)
            m_sheet->setBusy(m_act.isBusy(attachKey));
    });
    // This must stay last: render() uses the lists, titles and empty card created above.
    render(); // the memo may already hold the page
}

PlatformView::~PlatformView() = default;

QString PlatformView::pagePath(const QString &id)
{
    return MarketingFrame::pagePath(platformsPrefix, id);
}

QString PlatformView::titleOf(const MarketingPlatform *page, const QString &id)
{
    return page && page->platform ? page->platform->name : id;
}

QString PlatformView::title() const
{
    return titleOf(m_feed.value(), m_id);
}

QCoro::Task<> PlatformView::reload()
{
    return m_frame.reload();
}

// Runs at construction and at each change of the feed. Without a reply it hides the content and
// works on empty lists, so both counts become 0 and no rows remain.
void PlatformView::render()
{
    const MarketingPlatform *page = m_feed.value();
    m_frame.showState(page != nullptr, title());
    m_content->setVisible(page != nullptr);
    // These are static so that the references below can bind to a lasting empty list when there is
    // no page.
    static const QList<MarketingDevice> noDevices;
    static const QList<MarketingAutomation> noAutomations;
    const QList<MarketingDevice> &devices = page ? page->devices : noDevices;
    const QList<MarketingAutomation> &automations = page ? page->automations : noAutomations;

    setCount(m_devicesTitle, devices.size());
    setCount(m_automationsTitle, automations.size());
    m_emptyAutomations->setVisible(automations.isEmpty());

    // One maker per list reads the reply's own list, shared, not copied.
    QList<LazyRows::Row> deviceRows;
    deviceRows.reserve(devices.size());
    for (const MarketingDevice &device : devices)
        deviceRows.append({deviceKey(device.id), qHash(device), {}});
    // The capture is by value, so the maker keeps the list these rows were counted from even after
    // the feed holds a newer reply. Index 3 thus still means the record whose key was appended
    // fourth.
    m_devices->setRows(std::move(deviceRows), [list = m_devices, devices](int row) {
        auto *button = new DeviceButton(list);
        button->setDevice(devices.at(row));
        return button;
    });
    QList<LazyRows::Row> automationRows;
    automationRows.reserve(automations.size());
    for (const MarketingAutomation &automation : automations)
        automationRows.append({automationKey(automation.id), qHash(automation), {}});
    m_automations->setRows(std::move(automationRows), [list = m_automations, automations](int row) {
        auto *button = new AutomationButton(list);
        button->setAutomation(automations.at(row));
        return button;
    });
}

QString PlatformView::deviceKey(const QString &id)
{
    // The key depends on the id alone, so a device keeps it when its name or state changes; the
    // hash passed beside it reflects the content. Id "7" gives "device:7".
    return u"device:"_s + id;
}

QString PlatformView::automationKey(const QString &id)
{
    return u"automation:"_s + id;
}

namespace platform_view {

// Collects the row buttons that exist now. findChildren does not return them in their order on the
// page, so they are sorted by their top edge measured in the list: tops at 120, 0 and 60 come out
// as 0, 60 and 120.
template <typename Button> QList<Button *> madeRows(const LazyRows *list)
{
    QList<Button *> made;
    for (Button *button : list->findChildren<Button *>())
        if (button->isVisibleTo(list))
            made.append(button);
    std::sort(made.begin(), made.end(),
        [list](Button *a, Button *b) { return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y(); });
    return made;
}

} // namespace platform_view

QList<DeviceButton *> PlatformView::deviceRows() const
{
    return madeRows<DeviceButton>(m_devices);
}

QList<AutomationButton *> PlatformView::automationRows() const
{
    return madeRows<AutomationButton>(m_automations);
}

AttachDeviceSheet *PlatformView::sheet() const
{
    // A closed sheet can outlive its closing for a moment, so a live pointer alone does not mean
    // that it is open.
    return m_sheet && m_sheet->isVisible() ? m_sheet.data() : nullptr;
}

void PlatformView::attach()
{
    // A sheet that was closed may wait a turn of the event loop to go; a new one opens meanwhile.
    if (m_sheet && m_sheet->isVisible())
        return;
    const MarketingPlatform *page = m_feed.value();
    QPointer self(this);
    // Before the first reply there is no page, and the sheet opens with no choices.
    auto *sheet = new AttachDeviceSheet(
        page ? page->deviceChoices : QList<MarketingPlatform::Choice> {},
        [self](const QString &device, const QString &role) {
            if (self)
                self->save(device, role);
        },
        this);
    // Deleting on close also resets m_sheet, a QPointer, once the sheet is gone.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (m_unsent) {
        // The unsent pick only while it is still offered.
        if (page
            && std::any_of(page->deviceChoices.cbegin(), page->deviceChoices.cend(),
                [this](const MarketingPlatform::Choice &choice) { return choice.id == m_unsent->device; }))
            sheet->setPick(m_unsent->device);
        // The role comes back even when the device is no longer offered: an unsent {"7", "x"} with
        // no choice "7" left restores only "x".
        sheet->setRole(m_unsent->role);
    }
    // A write started from an earlier sheet may still be running, and its last change signal may
    // have come before this sheet existed, so the busy state is set by hand here.
    sheet->setBusy(m_act.isBusy(attachKey));
    m_sheet = sheet;
    sheet->open();
}

void PlatformView::save(const QString &device, const QString &role)
{
    // Save waits while a write runs, so a tap that comes anyway changes nothing.
    if (m_act.isBusy(attachKey) || m_feed.path().isEmpty())
        return;
    if (m_sheet)
        m_sheet->close();
    QPointer self(this);
    QPointer<FeedBase> feed(&m_feed);
    // For platform "7" this is "webapi/marketing/platforms/7/devices".
    const QString path = m_feed.path() + u"/devices"_s;
    // The lambda copies everything it needs, as the references device and role are not bound to
    // last beyond this call. The key must be the one that isBusy() is asked about, or a second
    // save would not be held back.
    m_act.run(
        attachKey, [self, feed, path, device, role] { return postAttach(self, feed, path, device, role); });
}

void PlatformView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frame.pageShown(event);
}

void PlatformView::hideEvent(QHideEvent *event)
{
    // The frame is told before the base class here and after it in showEvent(), so the two
    // handlers mirror each other.
    m_frame.pageHidden(event);
    QWidget::hideEvent(event);
}
