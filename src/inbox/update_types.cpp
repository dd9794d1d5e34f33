/*
 * Serves the picker's rows straight from a list of type keys, shifted by one: row 0 stands for all
 * types and row n for key n - 1.
 */
#include "inbox/update_types.h"

#include "core/lang.h"
#include "kit/measure_cut.h"
#include "work/records/project_app_records.h"

using namespace Qt::StringLiterals;

void UpdateTypes::setKeys(const QStringList &keys)
{
    if (keys == m_keys)
        return;
    beginResetModel();
    m_keys = keys;
    endResetModel();
}

int UpdateTypes::rowOf(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    // With keys "a" and "b", "b" is found at 1 and gives row 2.
    const qsizetype at = m_keys.indexOf(key);
    return at < 0 ? -1 : int(at) + 1;
}

QString UpdateTypes::name(int row) const
{
    if (row == 0)
        return L::t(u"כל הסוגים"_s, u"All types"_s);
    return UpdateReport::categoryName(m_keys.value(row - 1));
}

int UpdateTypes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size()) + 1;
}

QVariant UpdateTypes::data(const QModelIndex &index, int role) const
{
    // A row equal to the key count is still valid, because of the extra first row.
    if (!index.isValid() || index.row() > m_keys.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return MeasureCut::head(name(index.row()));
    case Qt::UserRole:
        return index.row() == 0 ? QString() : m_keys.at(index.row() - 1);
    default:
        return {};
    }
}
