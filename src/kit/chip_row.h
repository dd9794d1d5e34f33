#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "kit/capsule_chip.h"

class QHBoxLayout;
class QMenu;

// A row of chips for a set the service sends, one of which is chosen. Work follows what is shown,
// not what was sent: the first `shownMost` entries are chips, kept across changes of their looks
// and made only when the set grows, and the rest wait one step away behind a last chip whose menu
// holds them in groups, filled only when opened. An ordinary row (up to `shownMost`) looks as a
// plain row of chips.
class ChipRow : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        QString key;
        QString id; // the chip's objectName and accessible identity
        CapsuleChip::Look look;
        bool operator==(const Entry &) const = default;
    };

    static constexpr qsizetype shownMost = 40;
    // Entries in one menu before they fold into groups.
    static constexpr qsizetype perMenu = 30;

    // `moreId`: the objectName of the chip that opens the rest; `spacing`: between a chip's parts.
    ChipRow(QString moreId, int spacing, QWidget *parent = nullptr);

    void setEntries(QList<Entry> entries);
    const QList<Entry> &entries() const { return m_entries; }
    // Checks the chip of `key`, or the last chip when `key` is among the rest.
    void setChosen(const QString &key);
    // The chip of `key` while it is shown as one.
    CapsuleChip *chip(const QString &key) const;
    // The last chip, while there are more entries than chips.
    CapsuleChip *more() const { return m_more; }
    // The menu of the rest, filled for the entries as they are now; its groups fill when shown.
    QMenu *restMenu();

    // The chips' height, also before any chip is shown.
    int rowHeight() const;

Q_SIGNALS:
    void chosen(const QString &key);

private:
    void fill(QMenu *menu, qsizetype first, qsizetype last);
    void group(QMenu *menu, qsizetype first, qsizetype last);
    QString menuText(const Entry &entry) const;

    QList<Entry> m_entries;
    QList<CapsuleChip *> m_chips;
    CapsuleChip *m_more = nullptr;
    QPointer<QMenu> m_menu;
    bool m_menuFresh = false;
    QString m_chosen;
    QHBoxLayout *m_row;
    int m_spacing;
    QString m_moreId;
};
