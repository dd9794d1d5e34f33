#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "net/act.h"
#include "net/feed.h"
#include "plugins/records/plugin_records.h"

class QVBoxLayout;
class Screen;

// The plugins hub: every plugin the service runs on its own side as a card with its switch, the
// seat plugins, the owner's router and benchmark rows, the learned procedures and the model
// systems. It reads webapi/plugins in the interface language once each time it comes on screen
// and never polls; a switch posts its new state and then reloads the whole reply, its key busy
// until that reload ends. A reply that changes one card leaves the others as they are.
class PluginsView : public QWidget
{
    Q_OBJECT
public:
    explicit PluginsView(QWidget *parent = nullptr);
    ~PluginsView() override;

    static QString title();
    static QString introTitle();
    static QString introText();
    static QString heading();
    static QString emptyText();
    // "webapi/plugins?lang=<language>".
    static QString path(const QString &language);

    const Feed<PluginsPayload> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    Screen *screen() const { return m_screen; }

    // The switches: each posts {"enabled": on} under its own key, then reloads the reply. A turn
    // while its key is busy is dropped; a failure is the note above the page.
    void flip(bool on);
    void flipWatcher(bool on);
    void flipRanker(bool on);
    void flipAlive(bool on);
    void flipSeat(const QString &id, bool on);
    void flipProcedure(const QString &id, bool on);

    // What stands under the heading, in order: "reliability", "motion-qa", "watcher", "ranker",
    // "alive", "meter", "plugin.<seat id>", "empty", "router", "benchmarks", "procedures",
    // "procedure.<id>", "model-systems".
    QStringList shownKeys() const;
    // The widget drawn for the first item with that key, or null.
    QWidget *shown(const QString &key) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Row;
    class Item;

    void render();
    void turn(const QString &key, const QString &id, bool on);
    QWidget *build(const Row &row);

    Feed<PluginsPayload> m_feed;
    Act m_act;
    Screen *m_screen;
    QVBoxLayout *m_items;
    QList<Item *> m_shown;
};
