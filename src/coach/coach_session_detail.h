#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "coach/coach_session_records.h"
#include "net/feed.h"

class QLabel;
class QToolButton;
class Screen;
class Pill;

// One session of the recent list, read from the service for the owner only: a header card with
// the experimental, status and language pills, the goal (or the id) as selectable text and when it
// was made, and a Refresh in the bar. Anyone else sees the owner text and nothing is asked.
class CoachSessionDetail : public QWidget
{
    Q_OBJECT
public:
    using Owner = std::function<bool()>;
    // `owner` answers whether the signed-in account is the owner (the session's, by default).
    explicit CoachSessionDetail(QString id, Owner owner = {}, QWidget *parent = nullptr);
    ~CoachSessionDetail() override;

    // The feed's failure in the page's words: the owner and not-available texts for 403 and 404.
    static QString listFailure(const QString &failure);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void reload();

    QString m_id;
    Owner m_owner;
    std::unique_ptr<Feed<CoachSession>> m_feed; // none when the id cannot be sent
    QString m_refused; // why the id cannot be sent
    int m_revision = 0;
    Screen *m_screen;
    QToolButton *m_refresh;
    QWidget *m_header;
    Pill *m_status;
    Pill *m_language;
    QLabel *m_goal;
    QLabel *m_date;
};
