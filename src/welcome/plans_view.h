#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class Placeholder;
class PlansCarousel;
class QLabel;
class QPushButton;
class SegmentedPicker;

// The service's plans as information: how they are priced, the monthly or yearly switch, the
// carousel of plan cards with the user's own plan marked, the ceiling rule and the legal links.
// Each time it shows it asks the catalogue for the plans, which fetches only while it has none.
class PlansView : public QWidget
{
    Q_OBJECT
public:
    // `onSignIn` is what "I already have an account" does, offered while nobody is signed in.
    explicit PlansView(std::function<void()> onSignIn = {}, QWidget *parent = nullptr);

    static QString title();
    static QUrl termsAddress();
    static QUrl privacyAddress();

    // The key of the plan the carousel centres; empty until plans have arrived.
    const QString &chosen() const { return m_chosen; }
    bool yearly() const { return m_yearly; }
    PlansCarousel *carousel() const { return m_carousel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderState();
    void renderCards();
    void setYearly(bool yearly);
    QCoro::Task<> arrive(int visit);
    QCoro::Task<> centreSoon(int ticket);

    std::function<void()> m_onSignIn;
    bool m_yearly = false;
    QString m_chosen;
    int m_visit = 0;
    int m_centreTicket = 0;
    qsizetype m_cardCount = -1;
    QString m_cardsFor;
    SegmentedPicker *m_period;
    Placeholder *m_loading;
    Placeholder *m_failed;
    QWidget *m_loaded;
    PlansCarousel *m_carousel;
    QLabel *m_footnote;
    QWidget *m_links;
    QPushButton *m_signIn;
};
