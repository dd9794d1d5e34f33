#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "watcher/records/cyber_phrases.h"
#include "watcher/records/cyber_records.h"

class ClampedText;
class CyberGlass;
class QLabel;
class QVBoxLayout;

// The header that opens every section of the watcher page but the tower: a round badge with the
// section's symbol, its title, an optional count and a rule that fades away from the title.
class CyberWorldHeader : public QWidget
{
    Q_OBJECT
public:
    CyberWorldHeader(CyberWorld world, std::optional<qint64> count, QWidget *parent = nullptr);

    void setCount(std::optional<qint64> count);
    // The badge's symbol of each section.
    static QString symbol(CyberWorld world);

private:
    QLabel *m_count;
};

// The Watcher's checks of the service's own server: the latest run's verdict, what it changed and
// what is still open, and a strip of every run the server reported.
class CyberServerWorld : public QWidget
{
    Q_OBJECT
public:
    explicit CyberServerWorld(const QList<CyberServerRun> &runs, QWidget *parent = nullptr);

    // A new feed value: the card is rebuilt only when the runs changed.
    void refresh(const QList<CyberServerRun> &runs);

    // The instant of a run's `at` in seconds since 1970, when it is a date, "T", a time to the
    // whole second and a zone; none for any other text.
    static std::optional<double> checkedAt(const QString &at);
    // Which capsules of the strip stand tall and whole: those of the runs sharing the latest `at`.
    static QList<bool> tall(const QList<CyberServerRun> &runs);
    // "Last 3 checks", with the number first in Hebrew and last in Russian.
    static QString stripLabel(qsizetype count);

private:
    void rebuild();

    QList<CyberServerRun> m_runs;
    CyberGlass *m_card;
    QWidget *m_body = nullptr;
};
