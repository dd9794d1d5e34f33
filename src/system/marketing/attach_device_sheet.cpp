/*
 * Lets the user pick one device from a list and describe its role, then passes both to a callback.
 * The picked id, not the list's current row, is the state that counts: a row change goes through
 * setPick(), which stores the id and calls refresh(). That method brings the check mark, the
 * current row and the Save button in line with the id. It has to run after any change to the pick
 * or the busy flag.
 */
#include "system/marketing/attach_device_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "system/marketing/marketing_text.h"

using namespace Qt::StringLiterals;

namespace attach_device_sheet {

constexpr QSize attachSheetSize {520, 420};
// Holds the choice's id on its list item, so refresh() can match rows without going back to the
// choices.
constexpr int choiceIdRole = Qt::UserRole + 1;

QLabel *header(const QString &text)
{
    QLabel *label = WrittenText::label(text, TextStyle::caption(), &Skin::dim);
    label->setObjectName(u"device-attach.header"_s);
    return label;
}

} // namespace attach_device_sheet

using namespace attach_device_sheet;

AttachDeviceSheet::AttachDeviceSheet(QList<MarketingPlatform::Choice> choices, Save save, QWidget *parent)
    : QDialog(parent)
    , m_choices(std::move(choices))
    , m_save(std::move(save))
    , m_list(new QListWidget)
    , m_role(new QLineEdit)
    , m_saveButton(sheetBarButton(u"device-attach.save"_s, L::t(u"שמירה"_s, u"Save"_s, u"Сохранить"_s)))
{
    setObjectName(u"device-attach.sheet"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title());
    resize(attachSheetSize);
    Tint::repaint(this);

    auto *cancel = sheetBarButton(u"device-attach.cancel"_s, CommonWords::cancel());
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    frame->addWidget(sheetBar(cancel, title(), m_saveButton));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(20, 12, 20, 20);
    form->setSpacing(8);
    form->addWidget(header(L::t(u"מכשיר"_s, u"Device"_s, u"Device"_s)));
    m_list->setObjectName(u"device-attach.choices"_s);
    m_list->setAccessibleName(L::t(u"מכשיר"_s, u"Device"_s, u"Device"_s));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(3);
    // The check mark tells the picked row; a highlight in the accent would hide the mark.
    QPalette plain = m_list->palette();
    plain.setColor(QPalette::Highlight, Qt::transparent);
    // With the highlight transparent, the selected row's name needs the ordinary text colour to
    // stay readable.
    plain.setColor(QPalette::HighlightedText, plain.color(QPalette::Text));
    m_list->setPalette(plain);
    m_list->setFont(TextStyle::body());
    for (const MarketingPlatform::Choice &choice : std::as_const(m_choices)) {
        // Passing the list as parent appends the item and gives the list ownership. Rows therefore
        // follow the order of m_choices, which the row handler relies on when it uses a row as an
        // index.
        auto *item = new QListWidgetItem(Marketing::he(choice.nameHe, choice.name), m_list);
        item->setData(choiceIdRole, choice.id);
    }
    form->addWidget(m_list, 1);
    form->addWidget(header(L::t(
        u"מה הוא עושה בפלטפורמה"_s, u"What it does on this platform"_s, u"What it does on this platform"_s)));
    m_role->setObjectName(u"device-attach.role"_s);
    m_role->setPlaceholderText(
        L::t(u"למשל: לייקים ונתונים"_s, u"For example: likes and data"_s, u"For example: likes and data"_s));
    m_role->setAccessibleName(m_role->placeholderText());
    m_role->setFont(TextStyle::body());
    form->addWidget(m_role);
    frame->addLayout(form, 1);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports row -1 when it has no current item; the pick then stays as it was.
        if (row >= 0 && row < m_choices.size())
            setPick(m_choices.at(row).id);
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        if (!m_saveButton->isEnabled() || !m_save)
            return;
        // The role is passed as typed and may be empty, because Save depends on the pick and not
        // on this field.
        m_save(m_pick, m_role->text());
    });
    // Runs once the rows exist, so the first one gets its check mark at once.
    if (!m_choices.isEmpty())
        setPick(m_choices.first().id);
    // With no choices the block above is skipped, and this call is what disables Save.
    refresh();
}

QString AttachDeviceSheet::title()
{
    return L::t(u"הוספת מכשיר"_s, u"Add device"_s, u"Add device"_s);
}

void AttachDeviceSheet::setPick(const QString &id)
{
    m_pick = id;
    refresh();
}

QString AttachDeviceSheet::role() const
{
    return m_role->text();
}

void AttachDeviceSheet::setRole(const QString &role)
{
    m_role->setText(role);
}

void AttachDeviceSheet::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AttachDeviceSheet::refresh()
{
    // The picked row carries the check mark; ids may repeat, so the first row of the id is it.
    const QIcon check = Symbols::icon(u"checkmark"_s, Skins::current().accent.resolve());
    // An empty mark of the same size keeps every name at one edge.
    QPixmap blank(m_list->iconSize().isValid() ? m_list->iconSize() : QSize(16, 16));
    // A new pixmap's pixels are uninitialised, so it must be cleared before it serves as an empty
    // mark.
    blank.fill(Qt::transparent);
    const QIcon none(blank);
    bool marked = false;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        // With ids a, b, a and a pick of "a", row 0 is marked and row 2 is not, since marked is
        // already true by then. The empty check keeps a choice without an id from matching when
        // nothing is picked.
        const bool picked = !marked && item->data(choiceIdRole).toString() == m_pick && !m_pick.isEmpty();
        marked = marked || picked;
        item->setIcon(picked ? check : none);
        if (picked && m_list->currentRow() != row) {
            // Moving the current row would emit currentRowChanged and re-enter setPick() and this
            // method in the middle of the loop. The move is needed when a click lands on a
            // repeated id: choosing row 2 of a, b, a brings the current row back to 0, where the
            // mark is.
            const QSignalBlocker quiet(m_list);
            m_list->setCurrentRow(row);
        }
    }
    // Both conditions are needed: a pick alone must not enable Save during a running write, and
    // the end of a write must not enable it without a pick.
    m_saveButton->setEnabled(!m_busy && !m_pick.isEmpty());
}

void AttachDeviceSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
