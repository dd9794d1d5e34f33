#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "net/feed.h"
#include "system/marketing/marketing_frame.h"
#include "system/marketing/marketing_records.h"

class QVBoxLayout;

// One automation's page: its facts, what it delivered, the device sessions it held and its log.
// Read only; it reloads on every showing and every 20 seconds while shown, and a failed reload
// leaves the last good page as it was.
class AutomationView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 20;

    // The page's reply: the automation, or none.
    struct Wrapper
    {
        static constexpr const char *decodeName = "Wrapper";
        std::optional<MarketingAutomation> automation;
        static Wrapper decode(const Json &json);
    };

    explicit AutomationView(QString id, QWidget *parent = nullptr);
    ~AutomationView() override;

    // "webapi/marketing/automations/<id>", the id one segment; empty when it cannot be one.
    static QString pagePath(const QString &id);
    // The facts of the head card, label and value, each under its condition, in order.
    static QList<std::pair<QString, QString>> facts(const MarketingAutomation &automation);

    const QString &id() const { return m_id; }
    QString title() const;
    const Feed<Wrapper> &feed() const { return m_feed; }
    Screen *screen() const { return m_frame.screen(); }
    QCoro::Task<> reload();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    QWidget *build(const MarketingAutomation &automation);

    QString m_id;
    Feed<Wrapper> m_feed;
    MarketingFrame m_frame;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_shown;
    const Wrapper *m_built = nullptr;
};
