#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "net/act.h"
#include "net/feed.h"
#include "system/marketing/marketing_device.h"
#include "system/marketing/marketing_frame.h"

class LazyRows;
class QVBoxLayout;

// One device's live work: who holds it, who waits, its last actions, its session log and the
// automations on it, with the queue's stop or resume and refresh. It reloads on every showing and
// every 5 seconds while shown; a queue write's reply becomes the page at once.
class DeviceWorkView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 5;

    explicit DeviceWorkView(QString id, QWidget *parent = nullptr);
    ~DeviceWorkView() override;

    // "webapi/marketing/devices/<id>", the id one segment; empty when it cannot be one.
    static QString pagePath(const QString &id);

    const QString &id() const { return m_id; }
    QString title() const;
    const Feed<MarketingDevicePage> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    Screen *screen() const { return m_frame.screen(); }
    QCoro::Task<> reload();
    // Sends one queue word ("stop", "resume", "refresh") and adopts the reply as the page.
    void press(const QString &word);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void refreshControls();
    QWidget *build(const MarketingDevicePage &page);

    QString m_id;
    Feed<MarketingDevicePage> m_feed;
    Act m_act;
    MarketingFrame m_frame;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_shown;
    LazyRows *m_waiters = nullptr;
    LazyRows *m_sessionRows = nullptr;
    const MarketingDevicePage *m_built = nullptr;
};
