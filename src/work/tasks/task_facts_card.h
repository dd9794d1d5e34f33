#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "kit/card.h"

class QVBoxLayout;

// The "Details" card of the task page: label–value rows of the task's times, duration, engine,
// effort, origin, follow-ups and, when the service sent usage, its cost and tokens. It reads the
// task as loose JSON (a field of another kind counts as missing) and fetches nothing.
class TaskFactsCard : public Card
{
    Q_OBJECT
public:
    struct Row
    {
        QString label;
        QString value;
        bool operator==(const Row &) const = default;
    };

    TaskFactsCard(QJsonObject task, std::optional<QJsonObject> usage, QWidget *parent = nullptr);

    // Shows another reply of the same task; rows that stay the same are not laid out again.
    void set(QJsonObject task, std::optional<QJsonObject> usage);
    const QList<Row> &shown() const { return m_rows; }

    // The rows in their order, with "ago" phrases as seen at `now` (seconds since 1970).
    // Figures beyond 64 bits read as the nearest 64-bit whole number.
    static QList<Row> rows(const QJsonObject &task, const std::optional<QJsonObject> &usage, double now);
    static QString title();

private:
    QVBoxLayout *m_list;
    QList<Row> m_rows;
};
