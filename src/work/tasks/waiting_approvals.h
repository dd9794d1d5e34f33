#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "core/run_records.h"
#include "kit/tone.h"
#include "net/act.h"
#include "net/feed.h"

class Pill;
class QLabel;
class QVariantAnimation;
class Session;
class SymbolView;
class WholeButton;

// The actions the agent asks the account's owner to approve, at the top of the main tasks list:
// the first one waiting (every one on request), each approved or rejected in place. Only the owner's
// board is loaded and polled, and only while the section is on screen; with nothing waiting the
// section hides itself, so it leaves no gap in the page, and keeps polling while the page shows.
class WaitingApprovals : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingApprovals(QWidget *parent = nullptr);
    ~WaitingApprovals() override;

    // Seconds between two loads of the board.
    static constexpr double every = 15;
    // Only the exact word "high" takes the colour of a failure; "High" and any other word wait.
    static Tone riskTone(const QString &risk);

    // The page's own show and hide; the section adds its own hiding while nothing waits.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class ApprovalCard;
    class Fold;

    bool owner() const;
    bool onScreen() const;
    void render();
    void renderCards(const QList<Approval> &pending);
    void applyVisibility();
    void follow();
    void ownerChanged();
    void watchHost();
    void decide(const QString &id, const QString &decision);
    QCoro::Task<> send(QString id, QString decision);
    void toggle();
    void folded();

    Feed<BoardFeed> m_feed;
    Act m_act;
    QPointer<Session> m_session;
    QPointer<QWidget> m_host;
    bool m_wanted = true; // the page shows the section
    bool m_drawn = false; // something waits
    bool m_selfHidden = false;
    bool m_owner = false;
    bool m_active = false; // loading and polling
    bool m_all = false;
    bool m_folding = false; // the cards beyond the first stay until the list has folded

    QWidget *m_header;
    Pill *m_count;
    QLabel *m_failure;
    Fold *m_fold;
    WholeButton *m_more;
    SymbolView *m_chevron;
    QLabel *m_moreText;
    QVariantAnimation *m_foldMotion;
    QHash<QString, ApprovalCard *> m_shown;
};
