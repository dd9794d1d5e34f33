#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "app/mac_page.h"
#include "app/surface.h"

class QVBoxLayout;
class SidebarRow;
class Session;

// The shell's list of pages: the brand and the daily pages, one section per group of the pages
// the account may open, the settings row and the footer with the version (and, for the owner,
// the build log). It shows the selection it is given and announces the row the user chose.
class Sidebar : public QWidget
{
    Q_OBJECT
public:
    explicit Sidebar(const Session &session, QWidget *parent = nullptr);

    // The Claude and Codex rows close the System group when offered, whatever the access rule.
    void setOffers(bool claude, bool codex);
    void setSelection(const std::optional<MacPage> &page);
    // Lists the rows again from the session.
    void render();

    // The allowed daily pages, and a group's allowed pages (plus the offered account rows).
    QList<Surface> daily() const;
    QList<Surface> rows(SurfaceGroup group) const;

    // "Palivondra <version> (<build>)", then " · " and the label when there is one.
    static QString versionText(const QString &label);

Q_SIGNALS:
    void chosen(MacPage page);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addRow(QVBoxLayout *column, const MacPage &page, const QString &icon, const QString &title,
        const QString &id);
    void addHeader(QVBoxLayout *column, const QString &title, const QString &id);
    QWidget *brand(QWidget *parent) const;
    QWidget *footer(QWidget *parent);
    void refreshBadges();

    const Session &m_session;
    QWidget *m_content = nullptr;
    QList<std::pair<MacPage, SidebarRow *>> m_rows;
    std::optional<MacPage> m_selection;
    QStringList m_listed;
    bool m_claude = false;
    bool m_codex = false;
};
