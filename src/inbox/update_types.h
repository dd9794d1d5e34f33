#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

// What the updates page's type picker offers: "All types" (an empty key), then the reply's type
// keys in its order. A name is worked out only when the picker asks for that row, so a reply of
// thousands of types costs the rows a popup shows, not one entry per type.
class UpdateTypes final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Resets only for other keys.
    void setKeys(const QStringList &keys);
    const QStringList &keys() const { return m_keys; }
    // The row of a key ("" is "All types"), -1 when the picker does not hold it.
    int rowOf(const QString &key) const;
    // The name a row shows.
    QString name(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_keys;
};
