#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "decisions/records/rux_router_records.h"
#include "kit/skin.h"
#include "net/feed.h"

class QFont;
class QLabel;
class QVBoxLayout;
class Screen;

// The message router's learning page: what the plugin does, how it learns, its learning passes
// and the latest route votes, all from one reply (webapi/plugins/rux-router, no query). It loads
// when shown, on its refresh button and on pull to refresh; nothing polls. A failed reload keeps
// the last good reply on screen with the failure above it.
class RuxRouterPluginView : public QWidget
{
    Q_OBJECT
public:
    explicit RuxRouterPluginView(QWidget *parent = nullptr);

    // The page's fixed name.
    static QString name();

    static QWidget *hero(const RuxRouterPlugin &plugin);
    static QWidget *features(const QList<RuxRouterPlugin::Words> &items);
    static QWidget *process(const QList<RuxRouterPlugin::Step> &steps);
    static QWidget *stage(const QString &number, const QString &title, const QString &detail);
    static QWidget *passes(const QList<RuxRouterPlugin::Pass> &passes);
    static QWidget *pass(const RuxRouterPlugin::Pass &pass);
    static QWidget *votes(const QList<RuxRouterPlugin::Vote> &votes);
    static QWidget *voteRow(const RuxRouterPlugin::Vote &vote);
    // A machine-written text: task chains isolated, each line marked with its direction, plain
    // and selectable, laid out in the direction the text leans.
    static QLabel *serverText(const QString &text, const QFont &font, Tone Skin::*tone);

    const Feed<RuxRouterPluginPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    int revision() const { return m_revision; }
    QCoro::Task<> reload();

private:
    void render();
    void bump();

    Feed<RuxRouterPluginPayload> m_feed;
    Screen *m_screen;
    int m_revision = 0;
    std::optional<RuxRouterPluginPayload> m_drawn;
};
