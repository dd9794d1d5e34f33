#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include "plugins/records/plugin_records.h"

class Pill;
class Tone;
struct Skin;

// The rows and sections of the neighbouring subsystems that the plugins hub places: plain
// versions that name what they stand for and open a page of their own, until those subsystems
// bring their full views.

// A card row that opens a page: a symbol, a title over a line, an optional state pill and a
// chevron; the whole row takes the click. The page opened is "page.<id>", titled like the row.
class PluginPageRow : public QWidget
{
    Q_OBJECT
public:
    PluginPageRow(const QString &id, const QString &icon, const QString &title, const QString &line,
        QWidget *parent = nullptr);
    // The same with the symbol in the skin colour `iconTone` instead of accent2.
    PluginPageRow(const QString &id, const QString &icon, Tone Skin::*iconTone, const QString &title,
        const QString &line, QWidget *parent = nullptr);

    // A state pill after the text; none until set.
    void setPill(const QString &text, const Tone &tone);
    const QString &pageId() const { return m_id; }

protected:
    // Pushes the row's page on the nearest page stack.
    virtual void open();

private:
    QString m_id;
    QString m_icon;
    QString m_title;
    Pill *m_pill = nullptr;
};

// The owner's row to the message router's learning page: the page that the decisions feature
// sets up as the router page, or a plain page while none is set. Its line states the fixed
// schedule and never reads a reply.
class RuxRouterPluginRow : public PluginPageRow
{
    Q_OBJECT
public:
    explicit RuxRouterPluginRow(QWidget *parent = nullptr);

    // The page's fixed name, also its title when the reply brings none.
    static QString title();
    static QString line();

protected:
    void open() override;
};

// The hub's last section: every system that runs on a Claude model, one card per model family,
// after a warning card with the code files that call a model but belong to no system. Drawn from
// the block of the hub's reply as given. Only the family cards in or near sight exist as widgets,
// so a reply with thousands of systems draws and scrolls like a short one.
class ModelSystemsSection : public QWidget
{
    Q_OBJECT
public:
    explicit ModelSystemsSection(const ModelSystems &payload, QWidget *parent = nullptr);

    // Remembered per width until the section's own layout changes: the hub lays itself out anew
    // whenever one of its cards changes, and measuring thousands of rows again each time would
    // stall it. The rows sit in a column of their own, since a layout of the section itself would
    // be measured around these.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_column;
    mutable QHash<int, int> m_heights;
};
