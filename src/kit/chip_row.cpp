/*
 * Shows a list of entries as chips and folds what exceeds shownMost into a menu. Chip i stands for
 * entry i, and setEntries() restores that pairing before it reapplies the choice, which lets the
 * other methods index both lists alike. A click on a chip or a menu entry only emits chosen();
 * m_chosen changes through setChosen() alone. The menu is built lazily: setEntries() marks it
 * stale, restMenu() rebuilds it, and fill() and group() call each other to nest submenus as they
 * are opened.
 */
#include "kit/chip_row.h"

#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

#include "core/lang.h"
#include "kit/measure_cut.h"

using namespace Qt::StringLiterals;

ChipRow::ChipRow(QString moreId, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_spacing(spacing)
    , m_moreId(std::move(moreId))
{
    m_row->setContentsMargins({});
    m_row->setSpacing(8);
    // The stretch stays the last item, since chips are inserted by index before it, and so keeps
    // them together at the leading edge.
    m_row->addStretch(1);
}

int ChipRow::rowHeight() const
{
    // Measures a temporary chip with sample texts, so the height is known while the row is still
    // empty.
    return CapsuleChip({{}, {}, u"All"_s, u"0"_s}, m_spacing).sizeHint().height();
}

void ChipRow::setEntries(QList<Entry> entries)
{
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    m_menuFresh = false;
    const qsizetype shown = std::min(m_entries.size(), shownMost);
    // Chips are kept by place and only take the new look: a reply that changes a count moves no
    // widget, and the row is laid out once, after all of them changed.
    while (m_chips.size() > shown)
        delete m_chips.takeLast();
    for (qsizetype at = 0; at < shown; ++at) {
        const Entry &entry = m_entries.at(at);
        CapsuleChip *chip = at < m_chips.size() ? m_chips.at(at) : nullptr;
        if (!chip) {
            chip = new CapsuleChip(entry.look, m_spacing, this);
            chip->setCheckable(true);
            connect(chip, &QAbstractButton::clicked, this, [this, chip] {
                // The place is looked up at the click and the key read from the entries of that
                // moment, because a kept chip may stand for another entry by then.
                const qsizetype place = m_chips.indexOf(chip);
                if (place >= 0 && place < m_entries.size())
                    Q_EMIT chosen(m_entries.at(place).key);
            });
            // Inserting at the chip's own index puts it after the earlier chips and ahead of the
            // last chip and the stretch.
            m_row->insertWidget(int(at), chip);
            m_chips.append(chip);
        } else {
            chip->setLook(entry.look);
        }
        chip->setObjectName(entry.id);
        chip->setAccessibleName(entry.look.trailing.isEmpty()
                ? chip->look().title
                : chip->look().title + u' ' + entry.look.trailing);
    }
    const qsizetype rest = m_entries.size() - shown;
    // With 45 entries, 40 are chips and the last chip shows 5; with 40 or fewer the last chip is
    // removed.
    if (rest > 0) {
        const CapsuleChip::Look look {
            u"chevron.down"_s, {}, L::t(u"עוד"_s, u"More"_s, u"Ещё"_s), QString::number(rest)};
        if (!m_more) {
            m_more = new CapsuleChip(look, m_spacing, this);
            m_more->setCheckable(true);
            m_more->setObjectName(m_moreId);
            connect(m_more, &QAbstractButton::clicked, this,
                [this] { restMenu()->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
            m_row->insertWidget(int(m_chips.size()), m_more);
        } else {
            m_more->setLook(look);
        }
        m_more->setAccessibleName(look.title + u' ' + look.trailing);
    } else if (m_more) {
        delete m_more;
        m_more = nullptr;
    }
    // Kept chips still carry the check mark of the entry they stood for before, so the choice is
    // applied again to the new entries.
    setChosen(m_chosen);
}

void ChipRow::setChosen(const QString &key)
{
    m_chosen = key;
    bool shown = false;
    // Every shown chip whose entry has the key is checked, so a duplicate key checks several,
    // while chip() returns just the first.
    for (qsizetype at = 0; at < m_chips.size(); ++at) {
        const bool mine = m_entries.at(at).key == key;
        m_chips.at(at)->setChecked(mine);
        shown = shown || mine;
    }
    if (m_more) {
        // m_more exists only while there are more than shownMost entries, which keeps the start of
        // this search inside the list.
        const bool among = !shown
            && std::any_of(m_entries.cbegin() + shownMost, m_entries.cend(),
                [&key](const Entry &entry) { return entry.key == key; });
        m_more->setChecked(among);
    }
}

CapsuleChip *ChipRow::chip(const QString &key) const
{
    for (qsizetype at = 0; at < m_chips.size(); ++at) {
        if (m_entries.at(at).key == key)
            return m_chips.at(at);
    }
    return nullptr;
}

QMenu *ChipRow::restMenu()
{
    if (!m_menu)
        m_menu = new QMenu(this);
    if (!m_menuFresh) {
        m_menu->clear();
        // The groups are the menu's children, not its actions' owners: clear() leaves them.
        qDeleteAll(m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
        if (m_entries.size() > shownMost)
            fill(m_menu, shownMost, m_entries.size());
        m_menuFresh = true;
    }
    return m_menu;
}

QString ChipRow::menuText(const Entry &entry) const
{
    const QString title = MeasureCut::head(entry.look.title, CapsuleChip::titleMost);
    return entry.look.trailing.isEmpty() ? title : title + u" · "_s + entry.look.trailing;
}

void ChipRow::fill(QMenu *menu, qsizetype first, qsizetype last)
{
    // 30 entries are listed directly; 31 are split into groups.
    if (last - first > perMenu) {
        group(menu, first, last);
        return;
    }
    for (qsizetype at = first; at < last; ++at) {
        // The action holds its own copy of the key, so it does not depend on m_entries when
        // triggered.
        const QString key = m_entries.at(at).key;
        QAction *action
            = menu->addAction(menuText(m_entries.at(at)), this, [this, key] { Q_EMIT chosen(key); });
        action->setObjectName(m_entries.at(at).id);
        action->setCheckable(true);
        action->setChecked(key == m_chosen);
    }
}

void ChipRow::group(QMenu *menu, qsizetype first, qsizetype last)
{
    // Groups of perMenu, perMenu², … entries: the smallest size that needs no more than perMenu
    // groups, so a menu stays short however long the set is.
    qsizetype size = perMenu;
    // The division rounds up. For 1000 entries the rest is 960: size 30 would need 32 groups, so
    // size becomes 900 and two groups remain, of 900 and 60. Opened, the first splits again into
    // 30 groups of 30.
    while ((last - first + size - 1) / size > perMenu)
        size *= perMenu;
    for (qsizetype from = first; from < last; from += size) {
        const qsizetype to = std::min(last, from + size);
        // Named by the first and last entry it holds.
        const QString opening = MeasureCut::head(m_entries.at(from).look.title, 24);
        QMenu *inner = menu->addMenu(to - from == 1
                ? opening
                : opening + u" – "_s + MeasureCut::head(m_entries.at(to - 1).look.title, 24));
        // A group is filled the first time it is shown; the isEmpty() check keeps a second opening
        // from adding its entries twice.
        connect(inner, &QMenu::aboutToShow, this, [this, inner, from, to] {
            if (inner->isEmpty())
                fill(inner, from, to);
        });
    }
}
