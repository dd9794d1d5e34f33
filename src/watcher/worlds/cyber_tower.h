#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "kit/tone.h"
#include "watcher/records/cyber_records.h"

class CyberCardButton;
class CyberRadar;
class CyberPage;
class LodestarExplainer;
class QLabel;

namespace CyberTower {

// The tower's one line on how the devices do, and its colour; none: the skin's text colour.
struct Headline
{
    QString text;
    std::optional<Tone> tone;

    bool operator==(const Headline &) const = default;
};
Headline headline(const CyberFeed *feed);
// No feed value, or one without machines.
bool noMachines(const CyberFeed *feed);

} // namespace CyberTower

// The first section: the radar of every machine, the headline, what the Watcher does and, with no
// machine yet, the way to connect the first one and the machines feature explained.
class CyberTowerWorld : public QWidget
{
    Q_OBJECT
public:
    CyberTowerWorld(CyberPage *page, QWidget *parent = nullptr);
    void refresh(const CyberFeed *feed);

    QLabel *headline() const { return m_headline; }
    CyberRadar *radar() const { return m_radar; }

private:
    QPointer<CyberPage> m_page;
    CyberRadar *m_radar;
    QLabel *m_headline;
    CyberCardButton *m_first;
    LodestarExplainer *m_explainer;
    QList<CyberMachine> m_machines;
};

// The card at the foot of the page that connects another computer. With no machines it keeps its
// place but is not drawn and not offered to assistive technology.
class CyberConnectCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CyberConnectCard(QWidget *parent = nullptr);
    void setShown(bool shown);
    bool shown() const { return m_shown; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QString title();
    static QString detail();
    bool m_shown = true;
};
