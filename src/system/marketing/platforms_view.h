#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "kit/whole_button.h"
#include "kit/keyed_rows.h"
#include "net/act.h"
#include "net/feed.h"
#include "system/marketing/marketing_records.h"

class AddPlatformSheet;
class AppIcon;
class ClampedText;
class Pill;
class QLabel;
class QVBoxLayout;
class Screen;
class SymbolView;

// One platform of the list: its logo or letter, name, account, how many automations run now, its
// counts and the devices working on it. Clicking it opens the platform's page.
class PlatformCard : public WholeButton
{
    Q_OBJECT
public:
    using Platform = MarketingOverview::Platform;

    explicit PlatformCard(QWidget *parent = nullptr);

    const Platform &platform() const { return m_platform; }
    // Redraws only what differs from the platform shown.
    void setPlatform(const Platform &platform);

    // "5 automations · 2 active"; `running` is not part of it.
    static QString counts(const Platform &platform);
    // The tile's letter without a logo: the name's first character, upper-cased.
    static QString letter(const QString &name);
    // The device names joined by " · ", in Hebrew from `devices_he` when it has any; empty when
    // `devices` is.
    static QString devicesLine(const Platform &platform);
    // "3 running", or nothing for none.
    static QString runningText(qint64 running);

private:
    void open();

    Platform m_platform;
    bool m_shown = false;
    AppIcon *m_logo;
    QWidget *m_tile;
    ClampedText *m_name;
    ClampedText *m_account;
    Pill *m_running;
    SymbolView *m_chevron;
    QLabel *m_counts;
    ClampedText *m_devices;
};

// The platforms' cards in the service's order, kept by id: a poll that changes one count touches
// one card, and a list of hundreds is not rebuilt for it.
// Only the cards near the visible part exist: a reply of thousands costs a screenful.
class PlatformList : public KeyedRows<PlatformCard, MarketingOverview::Platform>
{
public:
    explicit PlatformList(QWidget *parent = nullptr);

    void setPlatforms(const QList<MarketingOverview::Platform> &platforms);
    QList<PlatformCard *> cards() const { return widgets(); }
};

// The marketing pages' entry: every platform as a card, in the service's order, and the way to
// add one. The list reloads on every showing and every 20 seconds while the page is shown.
class PlatformsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 20;

    explicit PlatformsView(QWidget *parent = nullptr);
    ~PlatformsView() override;

    static QString title();

    const Feed<MarketingOverview> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    Screen *screen() const { return m_screen; }
    QList<PlatformCard *> cards() const;
    // The add-platform sheet while it is open.
    AddPlatformSheet *sheet() const;

    // Opens the add-platform sheet, filled with the texts of a write that failed.
    void add();
    // The sheet's Save: closes the sheet and writes the platform, unless a write runs.
    void save(const QString &name, const QString &url);
    QCoro::Task<> reload();

    // The texts of the last add that failed, until one succeeds.
    struct Unsent
    {
        QString name;
        QString url;
    };
    const std::optional<Unsent> &unsent() const { return m_unsent; }
    void keepUnsent(std::optional<Unsent> unsent) { m_unsent = std::move(unsent); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    Feed<MarketingOverview> m_feed;
    Act m_act;
    std::optional<Unsent> m_unsent;
    Screen *m_screen;
    PlatformList *m_list;
    QPointer<AddPlatformSheet> m_sheet;
};
