#pragma once

#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <stop_token>

#include "kit/design_view.h"
#include "app/mac_page.h"

class Session;
class SettingsStack;
class Sidebar;

// What the window shows while someone is signed in: the sidebar of the pages the account may
// open beside the current page. It alone turns MacNav's pick into the shown page (the chat page
// for a page the account may not open), and while it is on screen it runs the app's foreground
// work through ShellHooks.
class MacShell : public QWidget
{
    Q_OBJECT
public:
    explicit MacShell(QWidget *parent = nullptr);
    ~MacShell() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(const MacPage &page);
    void picked();
    void showPage(const MacPage &page);
    void renderDetail();
    void setOffers(bool claude, bool codex);
    Surface shownSurface(Surface surface) const;
    void restartForeground();
    QCoro::Task<> runForeground(QString user, bool active, std::stop_token stop);
    QCoro::Task<> checkOffers();

    Session &m_session;
    Sidebar *m_sidebar;
    QWidget *m_detail;
    QWidget *m_page = nullptr;
    SettingsStack *m_settings = nullptr;
    MacPage m_shown;
    std::optional<MacPage> m_built; // what m_page draws; a surface page is the surface shown
    QList<DesignRoute> m_settingsPath;
    bool m_claude = false;
    bool m_codex = false;
    QString m_foregroundKey;
    std::stop_source m_foreground;
};
