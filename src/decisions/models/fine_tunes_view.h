#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "decisions/records/fine_tunes_records.h"
#include "net/feed.h"

class LazyRows;
class Screen;

// The fine-tuned decision models beside the decision engine: the service's rule of measuring in
// a card, then one card per model in the service's order, from webapi/learning-loops/finetunes.
// It loads each time it is shown, never by a poll; before the first page the frame's loading and
// failure are all that shows. Only the cards near the visible part exist.
class FineTunesView : public QWidget
{
    Q_OBJECT
public:
    explicit FineTunesView(QWidget *parent = nullptr);

    static QString path();
    // The fixed sentence under the rule.
    static QString sameCases();

    const Feed<FineTunesPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    // The keys of the column: "rule" and "model.<id>", in order.
    QStringList keys() const;
    LazyRows *rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    static QCoro::Task<> reload(QPointer<FineTunesView> self);

    Feed<FineTunesPayload> m_feed;
    Screen *m_screen;
    LazyRows *m_rows;
    std::optional<FineTunesPayload> m_drawn;
    size_t m_generation = 0;
};
