#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "kit/lazy_column.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/feed.h"
#include "plugins/records/motion_qa_records.h"
#include "plugins/records/plugin_records.h"

class OnOffSwitch;
class Placeholder;
class Screen;

// The hub's card of motion-design QA: whether it is on, what it checks and its counters; the
// whole card opens the plugin's page. A missing `enabled` counts as on.
class MotionQARow : public WholeButton
{
    Q_OBJECT
public:
    explicit MotionQARow(const PluginsPayload::Plugin &card, QWidget *parent = nullptr);

    static QString title();

private:
    void open();
};

// The checked films, each a card that opens its film page; only the cards near the visible part
// exist, so a list of thousands opens at once.
class MotionQAFilmList : public LazyColumn
{
    Q_OBJECT
public:
    explicit MotionQAFilmList(QWidget *parent = nullptr);

    void setFilms(QList<MotionQAFilm> films);
    const QList<MotionQAFilm> &films() const { return m_films; }
    // The button of the film `id` while it exists.
    QWidget *button(const QString &id) const { return rowWidget(id); }

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<MotionQAFilm> m_films;
};

// The motion-design QA plugin: what it checks, its switch and the films it checked. Reads
// webapi/plugins without the language query each time it comes on screen, on refresh and after a
// switch write went through; nothing polls. The switch shows only what the last reply says.
class MotionQAView : public QWidget
{
    Q_OBJECT
public:
    explicit MotionQAView(QWidget *parent = nullptr);

    // One film's card: verdict, title, date, the pills of its checks and its first defect.
    static QWidget *filmRow(const MotionQAFilm &film);
    // The card of the plugin in a reply; none before a reply or without the plugin.
    static std::optional<MotionQACard> cardOf(const MotionQAPayload *payload);
    // The switch's post and the reload after it, as one action under the key "motion".
    void flip(bool on);

    const Feed<MotionQAPayload> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    Screen *screen() const { return m_screen; }
    OnOffSwitch *onOff() const { return m_switch; }
    MotionQAFilmList *films() const { return m_films; }
    QCoro::Task<> reload();

private:
    void render();

    Feed<MotionQAPayload> m_feed;
    Act m_act;
    Screen *m_screen;
    QWidget *m_body;
    OnOffSwitch *m_switch;
    Placeholder *m_empty;
    MotionQAFilmList *m_films;
};
