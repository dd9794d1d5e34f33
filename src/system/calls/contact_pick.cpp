#include "system/calls/contact_pick.h"

#include <QApplication>
#include <QDialog>
#include <QFuture>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "system/calls/contact_sync.h"

using namespace Qt::StringLiterals;

namespace contact_pick {

const char *const numbersOf = "contactRow";

QList<ContactsSource::Card> withNumbers(std::shared_ptr<const ContactsSource> source)
{
    QList<ContactsSource::Card> kept;
    for (ContactsSource::Card &card : source->enumerate().cards) {
        if (!card.numbers.isEmpty())
            kept.append(std::move(card));
    }
    return kept;
}

QWidget *hostWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !qobject_cast<QDialog *>(top) && top->isWindow())
            return top;
    }
    return nullptr;
}

} // namespace contact_pick

ContactPick &ContactPick::shared()
{
    static ContactPick *pick = new ContactPick;
    return *pick;
}

void ContactPick::open(std::function<void(QString number)> done)
{
    m_done = std::move(done);
    QWidget *host = contact_pick::hostWindow();
    if (!host)
        return;
    if (m_picker)
        m_picker->close();
    auto *picker = new QDialog(host);
    picker->setObjectName(u"calls.contacts.picker"_s);
    picker->setAccessibleName(u"calls.contacts.picker"_s);
    picker->setWindowModality(Qt::WindowModal);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = L::t(u"אנשי קשר"_s, u"Contacts"_s, u"Контакты"_s);
    picker->setWindowTitle(title);
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 12);
    QPushButton *cancel = sheetBarButton(u"calls.contacts.cancel"_s, CommonWords::cancel());
    connect(cancel, &QPushButton::clicked, picker, &QDialog::reject);
    column->addWidget(sheetBar(cancel, title, nullptr));
    auto *list = new QListWidget;
    list->setObjectName(u"calls.contacts.list"_s);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setFont(TextStyle::body());
    column->addWidget(list, 1);
    QPointer<QDialog> shown(picker);
    QPointer<QListWidget> rows(list);
    connect(list, &QListWidget::itemActivated, picker,
        [this, shown, rows](QListWidgetItem *item) { choose(shown, rows, rows->row(item)); });
    connect(list, &QListWidget::itemClicked, picker,
        [this, shown, rows](QListWidgetItem *item) { choose(shown, rows, rows->row(item)); });
    picker->resize(420, 520);
    m_picker = picker;
    picker->open();
    QCoro::connect(fill(shown, rows), picker, [] {});
}

QCoro::Task<> ContactPick::fill(QPointer<QDialog> picker, QPointer<QListWidget> list)
{
    QPointer<ContactPick> self(this);
    QList<ContactsSource::Card> cards;
    try {
        // The worker keeps its own share: a picker cancelled mid-read, or the app's end, leaves
        // the pass reading a source that still exists.
        const std::shared_ptr<ContactsSource> source = ContactsSource::shared();
        if (source->status() == ContactsSource::Status::NotDetermined)
            co_await source->requestAccess();
        if (source->status() == ContactsSource::Status::Authorized) {
            QFuture<QList<ContactsSource::Card>> reading
                = QtConcurrent::run(&contact_pick::withNumbers, source);
            cards = co_await reading;
        }
    } catch (const std::exception &) {
        // An address book that cannot be read lists nobody.
    }
    if (!self || !picker || !list || m_picker != picker)
        co_return;
    m_cards = std::move(cards);
    list->setUpdatesEnabled(false);
    for (int i = 0; i < m_cards.size(); ++i) {
        const ContactsSource::Card &card = m_cards.at(i);
        QString name = ContactSync::nameOf(card);
        if (name.isEmpty())
            name = card.numbers.first();
        auto *item = new QListWidgetItem(name, list);
        item->setData(Qt::UserRole, i);
        item->setData(Qt::UserRole + 1, QString());
    }
    list->setUpdatesEnabled(true);
}

void ContactPick::choose(QPointer<QDialog> picker, QPointer<QListWidget> list, int row)
{
    // A click that also activates the row chooses once.
    if (!picker || !list || row < 0 || !picker->isVisible())
        return;
    QListWidgetItem *item = list->item(row);
    const QString number = item->data(Qt::UserRole + 1).toString();
    if (!number.isEmpty()) {
        pick(picker, number);
        return;
    }
    const int at = item->data(Qt::UserRole).toInt();
    if (at < 0 || at >= m_cards.size())
        return;
    const ContactsSource::Card card = m_cards.at(at);
    if (card.numbers.size() == 1) {
        pick(picker, card.numbers.first());
        return;
    }
    // Several numbers: the contact's card, where one number is picked.
    list->clear();
    for (const QString &one : card.numbers) {
        auto *entry = new QListWidgetItem(one, list);
        entry->setData(Qt::UserRole, -1);
        entry->setData(Qt::UserRole + 1, one);
        entry->setTextAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    }
    list->setProperty(contact_pick::numbersOf, at);
}

void ContactPick::pick(QPointer<QDialog> picker, const QString &number)
{
    if (picker)
        picker->accept();
    m_cards.clear();
    if (m_done)
        m_done(number);
}
