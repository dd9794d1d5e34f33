#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;
class WelcomePager;

// The four chapters shown before the first sign-in, each under its turning sphere; in a replay
// (from the settings) both the top and the account button only leave.
class Welcome : public QWidget
{
    Q_OBJECT
public:
    explicit Welcome(bool replay, QWidget *parent = nullptr);

    static constexpr int chapterCount = 4;
    int page() const { return m_page; }
    // Moves to `page`, sliding unless motion is reduced.
    void setPage(int page);
    bool replay() const { return m_replay; }

Q_SIGNALS:
    // `qv.onboarded` is now set.
    void onboarded();
    // A replay was closed.
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void leave();
    void showPlans();
    void setOnboarded();

    bool m_replay;
    int m_page = 0;
    WelcomePager *m_pager;
    QPushButton *m_top;
    QPushButton *m_main;
    QPushButton *m_account;
    QWidget *m_dots;
};
