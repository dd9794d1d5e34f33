#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "plugins/reliability/reliability_shot.h"

class FeedBase;
class Screen;
class ShotSheet;

// What the page of one plugin run with screenshots is made of, whichever plugin ran it: the run
// read by its id as exactly one path segment each time the page comes on screen and on refresh,
// never polled (an id that cannot be one segment requests nothing), inside a Screen that follows
// the read; and one screenshot sheet open over the page at a time.
class ShotRunPage : public QWidget
{
public:
    ~ShotRunPage() override;

    // `prefix` with the id as exactly one segment; none for an id that cannot be one.
    static std::optional<QString> pathOf(const QString &prefix, const QString &id);

    const QString &id() const { return m_id; }
    Screen *screen() const { return m_screen; }
    const std::optional<ReliabilityShotRef> &shown() const { return m_shown; }
    // Opens the sheet of `ref` over the page; one at a time.
    void open(const ReliabilityShotRef &ref);
    QCoro::Task<> reload();

protected:
    using MakeSheet = std::function<ShotSheet *(const ReliabilityShotRef &ref, QWidget *parent)>;
    ShotRunPage(QString id, const QString &prefix, MakeSheet makeSheet, QWidget *parent);

    // The run's feed, once the page has made it; the screen follows it from then on.
    void follow(FeedBase &feed);
    bool refused() const { return m_refused; }
    // The page's content, in the screen under its title.
    void setContent(const QString &title, QWidget *content);
    ShotSheet *openSheet() const { return m_sheet; }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_id;
    bool m_refused;
    MakeSheet m_makeSheet;
    FeedBase *m_feed = nullptr;
    Screen *m_screen;
    std::optional<ReliabilityShotRef> m_shown;
    QPointer<ShotSheet> m_sheet;
};
