#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "kit/whole_button.h"
#include "net/act.h"
#include "net/feed.h"
#include "system/marketing/marketing_frame.h"
#include "system/marketing/marketing_records.h"

class AttachDeviceSheet;
class PageStack;
class AutomationRow;
class DeviceRow;
class LazyRows;
class QLabel;
class QVBoxLayout;

// A row as a whole button that pushes its record's page, which heads itself: the bar shows only
// the way back.
class OpeningRowButton : public WholeButton
{
protected:
    using Open = std::function<void(PageStack &stack)>;
    OpeningRowButton(QWidget *row, Open open, QWidget *parent);
    QWidget *rowWidget() const { return m_row; }
    // The button's identifier, which changes only with the record, and its spoken name.
    void name(const QString &id, const QString &spoken);

private:
    QWidget *m_row;
};

// A device row as a whole button that opens the device's page.
class DeviceButton : public OpeningRowButton
{
    Q_OBJECT
public:
    explicit DeviceButton(QWidget *parent = nullptr);
    DeviceRow *row() const;
    void setDevice(const MarketingDevice &device);
};

// An automation row as a whole button that opens the automation's page.
class AutomationButton : public OpeningRowButton
{
    Q_OBJECT
public:
    explicit AutomationButton(QWidget *parent = nullptr);
    AutomationRow *row() const;
    void setAutomation(const MarketingAutomation &automation);
};

// One platform's page: the devices that work on it and the automations that post on it, and the
// way to attach another device. It reloads on every showing and every 15 seconds while shown; a
// failed reload leaves the last good page as it was.
class PlatformView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 15;

    explicit PlatformView(QString id, QWidget *parent = nullptr);
    ~PlatformView() override;

    // "webapi/marketing/platforms/<id>", the id one segment; empty when the id cannot be one.
    static QString pagePath(const QString &id);
    // The head's name when the reply has a head (an empty name too), else the id.
    static QString titleOf(const MarketingPlatform *page, const QString &id);

    const QString &id() const { return m_id; }
    QString title() const;
    const Feed<MarketingPlatform> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    Screen *screen() const { return m_frame.screen(); }
    // The rows made so far, in the order they stand: those in or near sight of the scroll area.
    QList<DeviceButton *> deviceRows() const;
    QList<AutomationButton *> automationRows() const;
    // Every row of a list, made or not.
    LazyRows *deviceList() const { return m_devices; }
    LazyRows *automationList() const { return m_automations; }
    // The key of a record's row in its list, for LazyRows::made.
    static QString deviceKey(const QString &id);
    static QString automationKey(const QString &id);
    // The attach-device sheet while it is open.
    AttachDeviceSheet *sheet() const;

    // Opens the attach-device sheet, with the entries of a write that failed.
    void attach();
    // The sheet's Save: closes the sheet and attaches the device, unless a write runs.
    void save(const QString &device, const QString &role);
    QCoro::Task<> reload();

    // The entries of the last attach that failed, until one succeeds.
    struct Unsent
    {
        QString device;
        QString role;
    };
    const std::optional<Unsent> &unsent() const { return m_unsent; }
    void keepUnsent(std::optional<Unsent> unsent) { m_unsent = std::move(unsent); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    QString m_id;
    Feed<MarketingPlatform> m_feed;
    Act m_act;
    std::optional<Unsent> m_unsent;
    MarketingFrame m_frame;
    QWidget *m_content;
    QVBoxLayout *m_devicesGroup;
    QWidget *m_devicesTitle = nullptr;
    LazyRows *m_devices;
    QVBoxLayout *m_automationsGroup;
    QWidget *m_automationsTitle = nullptr;
    QWidget *m_emptyAutomations;
    LazyRows *m_automations;
    QPointer<AttachDeviceSheet> m_sheet;
};
