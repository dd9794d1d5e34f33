#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"

class QVBoxLayout;

// The rules the status, versions, timeline and quality sections of a system's page share, and
// the context, versions and timeline cards themselves.
namespace LoopHistory {

// The words of the two scores and of the quality chart.
QString scoreWord();
QString holdoutWord();
QString qualityWord();

// "v3" for the number 3, a name unchanged.
QString label(const LoopVersion &version);
// The version as its row names it: the number without the "v", or the name.
QString value(const LoopVersion &version);
// `label`, or the unknown text when absent.
QString label(const std::optional<LoopVersion> &version);
// A count in plain digits without grouping, or the unknown text.
QString count(std::optional<qint64> value);

// The state word of an event: its phase, else its kind, else nothing.
std::optional<QString> eventWord(const LearningLoopPayload::Event &event);
// "System timeline" for a reply with a `system` record, else "Improvement timeline".
QString timelineTitle(bool system);

QWidget *context(const LearningLoopPayload &reply);
QWidget *timeline(const LearningLoopPayload &reply);

} // namespace LoopHistory

// The versions card: newest first, each row a disclosure that shows the version's date, its
// decisions and its instructions. A row keeps its open state by its version across replies.
class LoopVersionsCard : public QWidget
{
    Q_OBJECT
public:
    explicit LoopVersionsCard(QWidget *parent = nullptr);

    void setData(const LearningLoopPayload &reply);
    // Opens or closes the row of `value` (LoopHistory::value), as its button does.
    void toggle(const QString &value);
    bool isOpen(const QString &value) const { return m_open.contains(value); }

private:
    void render();

    std::optional<LearningLoopPayload> m_reply;
    QSet<QString> m_open;
    QWidget *m_body = nullptr;
    class LoopVersionColumn *m_column = nullptr;
};
