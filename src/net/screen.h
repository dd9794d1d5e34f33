#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

class Act;
class FeedBase;
class Placeholder;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TitleBar;

// The titled, scrolling frame of a data screen: a note above everything, then exactly one of a
// spinner (first load), the failure in place of the content, or the content. A screen that keeps
// its content on a failure shows the failure as a line above the content instead. It offers a
// refresh (the refresh key, or the button in the bar) and can bring one row into view after the
// screen opens.
class Screen : public QWidget
{
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    explicit Screen(QWidget *parent = nullptr);
    ~Screen() override;

    void setTitle(const QString &title);
    // The screen's bar, for controls of the page at either end.
    TitleBar *bar() const { return m_bar; }
    void setLoading(bool loading);
    void setFailure(const QString &failure);
    void setNote(const QString &note);
    void setRefresh(Refresh refresh);
    // The objectName of a row of the content to scroll to, 2.5, 6.5 and 12.5 s after the
    // screen appears (a row that comes with a later page is still found).
    void setJump(const std::optional<QString> &jump);
    // The screen's own content; the screen takes ownership.
    void setContent(QWidget *content);
    // For pages designed to keep the last good page on screen when a reload fails: the failure
    // is a line above the content, and the content stays. Off by default.
    void setKeepsContentOnFailure(bool keeps);
    bool keepsContentOnFailure() const { return m_keepsContent; }

    // Loading and failure follow these feeds from now on: loading while any is loading, the
    // failure of the first that has one.
    void follow(FeedBase &feed);
    // The note follows the action runner's failure.
    void follow(Act &act);

    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    const QString &note() const { return m_note; }
    bool refreshing() const { return m_refreshing; }

    // Runs the refresh action to its end (at once without one), even when the screen goes away
    // meanwhile; the bar shows a spinner until then.
    QCoro::Task<> refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void followed();
    void startRefresh();
    void scrollToJump();
    QCoro::Task<> jumpLater(std::stop_token stop);

    TitleBar *m_bar;
    QToolButton *m_refreshButton;
    QWidget *m_refreshSpinner;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QWidget *m_noteBox;
    QLabel *m_noteText;
    QWidget *m_spinnerBox;
    Placeholder *m_failureBox;
    QWidget *m_failureLine;
    QLabel *m_failureLineText;
    QPointer<QWidget> m_content;
    bool m_keepsContent = false;

    bool m_loading = false;
    QString m_failure;
    QString m_note;
    Refresh m_refresh;
    bool m_refreshing = false;
    std::optional<QString> m_jump;
    std::stop_source m_jumping;
    QList<QPointer<FeedBase>> m_feeds;
    QList<QPointer<Act>> m_acts;
};
