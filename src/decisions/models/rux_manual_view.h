#pragma once

#include <QString>
#include <QWidget>

#include "decisions/records/rux_manual_records.h"
#include "net/feed.h"

class LazyRows;
class QVBoxLayout;
class Screen;

// The manual every new decision system is built by: the lede, the introduction, the sections
// with their numbered rules, and the checklist, from webapi/learning-loops/manual. The page reads
// left to right in every language but for its lede; it loads each time it is shown, never by a
// poll, and a failure takes the place of its content.
class RuxManualView : public QWidget
{
    Q_OBJECT
public:
    explicit RuxManualView(QWidget *parent = nullptr);

    static QString title();
    static QString path();
    static QString lede();
    static QString checklistHeading();
    // "1. " and the line, from one.
    static QString checklistLine(qsizetype index, const QString &line);

    const Feed<RuxManualPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    // The keys of the manual's rows, in order: "manual.intro", "manual.section", "manual.rule.<n>",
    // "manual.checklist-heading", "manual.checklist".
    QStringList keys() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    Feed<RuxManualPayload> m_feed;
    Screen *m_screen;
    QVBoxLayout *m_column;
    LazyRows *m_body = nullptr;
    std::optional<RuxManualPayload> m_drawn;
};
