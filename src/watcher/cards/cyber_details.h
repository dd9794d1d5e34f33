#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "kit/tone.h"

struct CyberMachine;
struct CyberVitals;

// One entry of a machine's details block: a symbol, a short text and the colour of that text.
struct CyberDetailRow
{
    QString icon;
    QString text;
    Tone tone;

    bool operator==(const CyberDetailRow &) const = default;
};

class QGridLayout;

// A machine's details block: the vitals of its latest check as short entries in two columns. It
// hides itself when the vitals give no entry.
class CyberDetails : public QWidget
{
    Q_OBJECT
public:
    CyberDetails(const CyberMachine &machine, const CyberVitals &vitals, QWidget *parent = nullptr);
    // A new feed value for the same machine.
    void refresh(const CyberMachine &machine, const CyberVitals &vitals);

    // The entries of the block in their fixed order (model and system, battery, cores, memory, free
    // disk, uptime). A vital that is missing, or whose whole number does not fit 64 bits, leaves
    // only its own entry out; a machine with no entry gets no block at all.
    static QList<CyberDetailRow> rows(const CyberMachine &machine, const CyberVitals &vitals);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGridLayout *m_grid;
    QList<CyberDetailRow> m_shown;
};
