#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// What the usage card reads of the free-form usage object: each key only when it has its type.
struct UsageFigures
{
    qint64 used = 0;
    std::optional<qint64> allowance;
    std::optional<QString> state;
    // Largest first; equal counts keep the object's order.
    QList<std::pair<QString, qint64>> byClass;
    // Both dates or neither.
    std::optional<std::pair<QString, QString>> cycle;

    static UsageFigures of(const QJsonObject &usage);
};

// How much of the usage cycle is spent: the figure against the allowance, the state, the use by
// class and the cycle's dates.
class UsageCard : public QWidget
{
    Q_OBJECT
public:
    explicit UsageCard(const QJsonObject &usage, QWidget *parent = nullptr);
};
