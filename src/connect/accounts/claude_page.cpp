/*
 * Shows a pool of Claude accounts as cards and sends the user's changes to the service. An answer
 * reaches take(), which keeps the pool and its scope, and fill() builds the page from that copy. A
 * change goes through write(), which adds the scope of the pool on screen; a reload follows,
 * except that a refused routing change only redraws. m_busy names the slot being written and
 * drives the spinners and routing pickers. The writing coroutines hold a QPointer to the page and
 * test it after a wait before touching members, since the page can be destroyed meanwhile.
 */
#include "connect/accounts/claude_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "connect/accounts/account_parts.h"
#include "core/dates.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/page_offer.h"
#include "net/query_value.h"
#include "app/segmented_picker.h"
#include "kit/spinner.h"
#include "connect/accounts/claude_sheet.h"

using namespace Qt::StringLiterals;

namespace {

// The query has already begun here, so poolPath() joins the scope with an ampersand.
const QString ownPath = u"webapi/claude-accounts?usage=1"_s;
const QString claudeAccountsPath = u"webapi/claude-accounts"_s;
const QString middleDot = u" · "_s;
const QString ownerScope = u"owner"_s;

QString claudeTitle()
{
    return L::t(u"חשבונות Claude"_s, u"Claude accounts"_s);
}

QLabel *caption(const QString &text)
{
    return WrittenText::label(text, TextStyle::caption(), &Skin::faint);
}

Tone dotTone(const QString &status)
{
    // An empty slot takes the faint tone without asking Ink::state(). There "walled" goes in as
    // "warn", and other words go in as they came.
    if (status == u"empty"_s)
        return Skins::current().faint;
    return Ink::state(status == u"walled"_s ? u"warn"_s : status);
}

// The full-width "Add another account": accent text and symbol on the panel, outlined.
class AddAccountButton : public QAbstractButton
{
public:
    AddAccountButton()
    {
        setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    QSize sizeHint() const override
    {
        // The 40 includes the 6-pixel gap between symbol and text, so at the hinted width 17
        // pixels are left on either side.
        return {fontMetrics().horizontalAdvance(text()) + symbolSize + 40, fontMetrics().height() + 22};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the one-pixel outline inside the widget; on the bare edge
        // half of it would be cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        QColor fill = skin.panel.resolve();
        if (isDown())
            fill = fill.darker(106);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(skin.line.resolve(), 1));
        painter.drawPath(shape);
        const QColor ink = skin.accent.resolve();
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Symbol, gap and text are centred as one group. With a width of 200 and a text of 100,
        // start is (200 - 120) / 2 = 40: left to right the symbol is at 40 and the text at 60,
        // right to left the text is at 40 and the symbol at 146.
        const int start = (width() - (symbolSize + gap + textWidth)) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int symbolX = rtl ? start + textWidth + gap : start;
        const int textX = rtl ? start : start + symbolSize + gap;
        Symbols::paint(painter, QRectF(symbolX, (height() - symbolSize) / 2.0, symbolSize, symbolSize),
            u"plus"_s, ink, layoutDirection());
        painter.setPen(ink);
        painter.drawText(QRect(textX, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static constexpr int symbolSize = 14;
    static constexpr int gap = 6;
};

// The slot's own buttons: small, medium weight.
ToneButton *toneButton(const QString &id, const QString &text, bool prominent, std::function<Tone()> tone)
{
    return AccountParts::button(id, text, prominent, std::move(tone),
        TextStyle::weighted(TextStyle::footnote(), QFont::Medium), 26, 10);
}

} // namespace

// The decoder handed to the base must stay the one for ClaudePool, because the casts here and in
// take() are unchecked. With nothing stored m_pool stays empty, and fill() then builds just the
// header and the add button.
ClaudeAccountsView::ClaudeAccountsView(QWidget *parent)
    : AccountPage(
        u"page.claude"_s, claudeTitle(), ownPath, Decoder::of<ClaudePool>(), Reads::EachShowing, parent)
{
    // The page's own pool from an earlier visit shows at once while the service is asked again;
    // its scope is not taken, so the first read is of the caller's own pool.
    if (const auto cached = std::static_pointer_cast<const ClaudePool>(stored()))
        m_pool = *cached;
    showStored();
}

ClaudeConnect *ClaudeAccountsView::sheet() const
{
    // The downcast is unchecked and rests on openSheet() making nothing but a ClaudeConnect.
    return static_cast<ClaudeConnect *>(sheetDialog());
}

QCoro::Task<bool> ClaudeAccountsView::visible()
{
    return offeredBy<ClaudePool>(claudeAccountsPath);
}

QString ClaudeAccountsView::poolPath(const QString &scope)
{
    // An empty scope sends no scope parameter at all, which is how the caller's own pool is asked
    // for.
    if (scope.isEmpty())
        return ownPath;
    // One query value whatever the scope holds: "&", "=", "#" or "+" never add or cut a parameter.
    return ownPath + u"&scope="_s + queryValue(scope);
}

QString ClaudeAccountsView::shareSuffix(const ClaudeSlot &slot)
{
    if (!slot.teamShare) {
        // Without a share, a slot that is the system's or runs the system says so. A share that is
        // present but unusable gives no suffix, even for such a slot.
        if (slot.system || slot.runsSystem)
            return middleDot + L::t(u"מריץ את כל המשתמשים"_s, u"runs every seat"_s);
        return {};
    }
    const double share = *slot.teamShare;
    // Not a number, nothing or a share too large to print as a whole percentage: no suffix.
    if (!std::isfinite(share) || share <= 0)
        return {};
    // A share is a fraction: 0.256 becomes 25.6 and prints as 26%, while 0.002 rounds to 0 and is
    // raised to 1%, so a slot that takes some work never reads as taking none.
    const double rounded = std::round(share * 100);
    // The bound lies just under the largest qint64, so the conversion below stays defined. It also
    // catches a finite share that became infinite when multiplied by 100.
    if (rounded >= 9.0e18)
        return {};
    const QString percent = QString::number(std::max<qint64>(qint64(rounded), 1));
    // Put together before the language is chosen, so the Russian is found by the whole text.
    return middleDot
        + L::t(u"מקבל "_s + percent + u"% מהעבודה של הצוות"_s,
            u"takes "_s + percent + u"% of the team's runs"_s);
}

QString ClaudeAccountsView::backAt(qint64 seconds, const QDateTime &now)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QLocale locale(L::code()); // the interface language's, not the device's
    // The test is on the local calendar day, not on the hours left: at 23:30 a slot that is back
    // at 00:15 is given with its day.
    if (moment.date() == now.toLocalTime().date())
        return locale.toString(moment.time(), Dates::shortTimeFormat(locale));
    return Dates::abbreviatedMoment(moment, locale);
}

QString ClaudeAccountsView::subtitle(const ClaudeSlot &slot, const QDateTime &now)
{
    // Tested before the connection, so a walled slot shows its return time whatever connected
    // says.
    if (slot.status == u"walled"_s)
        return L::t(u"נגמרה המכסה. חוזר ב-"_s, u"Out of quota. Back at "_s) + backAt(slot.walledUntil, now)
            + shareSuffix(slot);
    if (!slot.connected)
        return L::t(u"לא מחובר"_s, u"Not connected"_s);
    // A connected slot with plan "max" and a share of 0.25 reads "Claude MAX · takes 25% of the
    // team's runs"; with no plan the first part is just "Connected".
    const QString plan
        = slot.plan.isEmpty() ? L::t(u"מחובר"_s, u"Connected"_s) : u"Claude "_s + slot.plan.toUpper();
    return plan + shareSuffix(slot);
}

int ClaudeAccountsView::ownSlots(const std::optional<ClaudePool> &pool)
{
    if (!pool)
        return 0;
    // Empty slots count as well, as long as they are not the system's.
    return int(std::count_if(
        pool->slots.cbegin(), pool->slots.cend(), [](const ClaudeSlot &slot) { return !slot.system; }));
}

int ClaudeAccountsView::addLimit(const std::optional<ClaudePool> &pool)
{
    // A missing pool and a max_slots of 0, 1 or less all give 1, so a first account can be added
    // before any answer has come.
    return pool && pool->maxSlots > 1 ? pool->maxSlots : 1;
}

QString ClaudeAccountsView::writeScope() const
{
    // pickSeat() moves m_scope before the new pool arrives. Until then the cards still belong to
    // the old pool, so a write made from them must name that pool's scope and not the picked one.
    return m_pool ? m_pool->scope : m_scope;
}

QCoro::Task<> ClaudeAccountsView::load(QString scope)
{
    // m_scope is left alone here; take() sets it from the answer.
    return loadPool(poolPath(scope));
}

QCoro::Task<> ClaudeAccountsView::reload()
{
    // Uses m_scope and not writeScope(), so a reload after a pick asks for the picked seat even
    // while the earlier pool is still on screen.
    return load(m_scope);
}

void ClaudeAccountsView::take(const Erased &pool)
{
    // A null pool changes nothing, so the last one stays. The scope is taken from the answer: a
    // read with no scope may come back with a named one, and later reloads then ask for it by
    // name.
    if (const auto shown = std::static_pointer_cast<const ClaudePool>(pool)) {
        m_pool = *shown;
        m_scope = shown->scope;
    }
}

QCoro::Task<bool> ClaudeAccountsView::write(QString path, QJsonObject body)
{
    // Path and body are taken by value because the coroutine can outlive the caller's variables.
    // After the wait no member is touched until this pointer has been tested.
    QPointer self(this);
    setNote({});
    // Added before the wait, so the write names the pool that was on screen when the user acted,
    // even if another one is shown before the answer.
    body.insert(u"scope"_s, writeScope());
    const Written written = co_await post(std::move(path), std::move(body));
    if (!self)
        co_return false;
    if (written.error) {
        // Some errors have no text to show. The note then stays empty, but the caller still gets
        // false.
        if (const auto failure = Say::failure(written.error))
            setNote(*failure);
    }
    co_return !written.error;
}

QCoro::Task<> ClaudeAccountsView::setMode(QString mode)
{
    QPointer self(this);
    QJsonObject body;
    body.insert(u"mode"_s, mode);
    co_await write(u"webapi/claude-accounts/mode"_s, body);
    // Refused or not, the page shows the mode the service now holds.
    if (self)
        co_await self->reload();
}

QCoro::Task<> ClaudeAccountsView::setRouting(int slot, QString routing)
{
    QPointer self(this);
    m_busy = slot;
    // Updates the standing cards in place: this slot's spinner appears and the routing pickers are
    // disabled until the write is settled.
    renderBusy();
    QJsonObject body;
    body.insert(u"slot"_s, slot);
    body.insert(u"routing"_s, routing);
    const bool written = co_await write(u"webapi/claude-accounts/routing"_s, body);
    if (!self)
        co_return;
    if (!written) {
        // Cleared before the redraw, because slotCard() reads m_busy to decide on the spinner and
        // whether the picker is enabled.
        m_busy.reset();
        // No reload: the pickers show the routing of the pool on screen again.
        renderContent();
        co_return;
    }
    // m_busy stays set through the reload, so the routing pickers remain disabled until the read
    // is over.
    co_await self->reload();
    if (!self)
        co_return;
    m_busy.reset();
    renderBusy();
}

QCoro::Task<> ClaudeAccountsView::removeAccount(int slot)
{
    QPointer self(this);
    m_busy = slot;
    renderBusy();
    QJsonObject body;
    body.insert(u"slot"_s, slot);
    // The result is not needed: write() has already put a refusal in the note, and both outcomes
    // end in a reload.
    co_await write(u"webapi/claude-accounts/disconnect"_s, body);
    if (!self)
        co_return;
    // Refused or not, the page shows the slots the service now holds.
    m_busy.reset();
    // Unlike setRouting(), this path clears m_busy before the reload, so the spinner stops and the
    // pickers are enabled again while the fresh pool is being read.
    render();
    renderBusy();
    co_await self->reload();
}

void ClaudeAccountsView::pickSeat(const QString &scope)
{
    // Set ahead of the answer so that a picker built meanwhile already selects the new seat.
    m_scope = scope;
    QCoro::connect(load(scope), this, [] {});
}

void ClaudeAccountsView::fill(QVBoxLayout *column)
{
    column->addWidget(header());
    if (m_pool && m_pool->admin && !m_pool->seats.isEmpty())
        column->addWidget(seatPicker(m_pool->seats));
    // The mode "system" gets no picker, since there is no seat whose accounts could be chosen.
    if (m_pool && m_pool->admin && m_pool->mode != u"system"_s)
        column->addWidget(modePicker(m_pool->mode));
    if (m_pool) {
        QList<LazyRows::Row> rows;
        rows.reserve(m_pool->slots.size());
        for (const ClaudeSlot &slot : m_pool->slots)
            rows.append({slotKey(u"claude"_s, slot), slotHash(slot), {}});
        // The card maker keeps its own list because it can run later, when a card scrolls into
        // sight. By then take() may have replaced m_pool, and a row number applied to the new list
        // could name another slot or none.
        const auto slots = std::make_shared<const QList<ClaudeSlot>>(m_pool->slots);
        column->addWidget(
            slotRows(std::move(rows), [this, slots](int row) { return slotCard(slots->at(row)); }));
    }
    // With max_slots 3, a pool of the system slot and two own ones has 2 < 3 and offers the
    // button; a third own slot removes it.
    if (ownSlots(m_pool) < addLimit(m_pool))
        column->addWidget(addButton());
    renderBusy();
}

void ClaudeAccountsView::renderBusy()
{
    // Widgets are found by the object names slotCard() gives them, so the prefixes must match
    // there and here. The mode picker has another name and stays enabled.
    for (auto *picker : content()->findChildren<SegmentedPicker *>()) {
        if (picker->objectName().startsWith(u"claude-routing-"_s))
            picker->setEnabled(!m_busy);
    }
    // The whole name is compared, so slot 1 being busy does not start the spinner of slot 12. When
    // nothing is busy, no spinner matches.
    const QString shown = m_busy ? u"claude-busy-"_s + QString::number(*m_busy) : QString();
    for (auto *spinner : content()->findChildren<Spinner *>()) {
        if (spinner->objectName().startsWith(u"claude-busy-"_s))
            spinner->setVisible(spinner->objectName() == shown);
    }
}

QWidget *ClaudeAccountsView::header() const
{
    const bool admin = m_pool && m_pool->admin;
    const bool byo = m_pool && m_pool->mode == u"byo"_s;
    QString heading = claudeTitle();
    // An administrator looking at a seat's own pool sees its scope in the heading, while another
    // user with own accounts is addressed directly. Any other mode, and a page with no pool yet,
    // keeps the general title and the text about the system account.
    if (admin && byo)
        heading = claudeTitle() + middleDot + m_pool->scope;
    else if (byo)
        heading = L::t(u"החשבונות שלך ב-Claude"_s, u"Your Claude accounts"_s);
    Card *card = AccountPage::header(u"claude"_s, u"ANTHROPIC · CLAUDE CODE"_s, heading);
    QString explanation;
    if (admin && byo)
        explanation = L::t(u"העבודה של המושב הזה רצה על החשבונות שלו בלבד, אף פעם לא על שלנו."_s,
            u"This seat's work runs on its own accounts only, never on ours."_s);
    else if (byo)
        explanation = L::t(u"העבודה שלך רצה על החשבונות שלך. כשאחד נגמר, הבא בתור לוקח."_s,
            u"Your work runs on your own accounts. When one runs out, the next one takes over."_s);
    else
        explanation
            = L::t(u"החשבון שכל העבודה של כל המשתמשים רצה עליו. חשבון גיבוי כאן מכסה את כולם כשהוא נגמר."_s,
                u"The account every seat's work runs on. Spares here cover everyone when it runs out."_s);
    QLabel *explanationLine = WrittenText::label(explanation, TextStyle::caption(), &Skin::dim);
    explanationLine->setObjectName(u"claude-explanation"_s);
    card->add(explanationLine);
    return card;
}

QWidget *ClaudeAccountsView::seatPicker(const QList<ClaudeSeat> &seats)
{
    auto *card = new Card;
    card->setObjectName(u"claude-seats"_s);
    const QString showing = L::t(u"מציג"_s, u"Showing"_s);
    card->add(caption(showing));
    auto *box = new QComboBox;
    box->setObjectName(u"claude-seat-pick"_s);
    box->setAccessibleName(showing);
    box->setFont(TextStyle::subheadline());
    // Sized by a typical name rather than by measuring every seat: hundreds of seats would be
    // measured again at each layout pass.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(22);
    Tint::text(box, &Skin::accent);
    box->addItem(systemAccount(), QString());
    const QString ownAccounts = L::t(u"חשבונות עצמיים"_s, u"own accounts"_s);
    for (const ClaudeSeat &seat : seats) {
        // The first item already stands for the owner, so listing this seat would show it twice.
        if (seat.scope == ownerScope)
            continue;
        box->addItem(
            seat.mode == u"byo"_s ? seat.username + middleDot + ownAccounts : seat.username, seat.scope);
    }
    // The system account stands for both the empty scope and "owner".
    const QString selected = m_scope == ownerScope ? QString() : m_scope;
    // findData() gives -1 for a scope that is not in the list, and the box then shows no
    // selection.
    box->setCurrentIndex(box->findData(selected));
    // activated comes from the user's choice and not from setCurrentIndex(), so building the card
    // never starts a read. Choosing the same seat again reads its pool again.
    connect(box, &QComboBox::activated, this,
        [this, box](int index) { pickSeat(box->itemData(index).toString()); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->addWidget(box);
    row->addStretch(1);
    card->content()->addLayout(row);
    return card;
}

QWidget *ClaudeAccountsView::modePicker(const QString &mode)
{
    auto *card = new Card;
    card->setObjectName(u"claude-mode"_s);
    card->add(caption(L::t(u"המושב הזה רץ על"_s, u"This seat runs on"_s)));
    const QList<SegmentedPicker::Choice> choices {
        {u"byo"_s, L::t(u"החשבונות שלו (פתוח)"_s, u"its own accounts (open)"_s)},
        {u"shared"_s, L::t(u"חשבון המערכת"_s, u"the system account"_s)},
    };
    auto *picker = new SegmentedPicker(choices, u"claude-mode-pick"_s);
    // Any mode but "byo" shows as the system account; fill() has already kept "system" out.
    const QString shown = mode == u"byo"_s ? u"byo"_s : u"shared"_s;
    picker->setValue(shown);
    connect(picker, &SegmentedPicker::picked, this, [this, picker, shown](const QString &value) {
        // Nothing changes before the service has answered: the reload shows the new mode.
        picker->setValue(shown);
        QCoro::connect(setMode(value), this, [] {});
    });
    card->add(picker);
    return card;
}

QWidget *ClaudeAccountsView::slotCard(const ClaudeSlot &slot)
{
    // The handlers below capture the number and not the slot, whose reference need not last as
    // long as the card.
    const int number = slot.slot;
    const QString suffix = QString::number(number);
    // The address comes first, then the label; a slot with neither is named by its kind.
    QString name = slot.email;
    if (name.isEmpty())
        name = slot.label;
    if (name.isEmpty())
        name = slot.system ? systemAccount() : L::t(u"מקום פנוי"_s, u"Empty slot"_s);
    const SlotLook look {u"claude"_s, 9, 2, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium),
        u"subtitle"_s, TextStyle::caption2(), &Skin::faint};
    // The status is copied into the callback, which looks the tone up on each call and so follows
    // the current skin.
    const auto [card, row]
        = slotHead(look, slot, name, subtitle(slot), [status = slot.status] { return dotTone(status); });
    row->addSpacing(6);
    auto *spinner = new Spinner(14, [] { return Skins::current().accent; });
    spinner->setObjectName(u"claude-busy-"_s + suffix);
    spinner->hide();
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    // A card made while a write is under way (scrolled into sight) shows it as the others do.
    if (m_busy == number)
        spinner->show();

    if (!slot.lastError.isEmpty()) {
        auto *error = new ClampedText(TextStyle::caption2(), &Skin::faint, 2);
        error->setObjectName(u"claude-error-"_s + suffix);
        error->setFixedTone(Ink::pink());
        error->setText(slot.lastError);
        card->add(error);
    }

    // The weekly allowance and the routing belong to a linked account, so other slots get neither.
    if (slot.connected) {
        card->add(usage(u"claude"_s, slot));
        const QString routingTitle = L::t(u"ניתוב בקשות"_s, u"Request routing"_s);
        auto *routingRow = new QHBoxLayout;
        routingRow->setSpacing(8);
        routingRow->addWidget(caption(routingTitle), 0);
        const QList<SegmentedPicker::Choice> choices {
            {u"all"_s, L::t(u"כל המודלים"_s, u"All models"_s)},
            {u"morrow_only"_s, L::t(u"Morrow 5.1 בלבד"_s, u"Morrow 5.1 only"_s)},
        };
        auto *picker = new SegmentedPicker(choices, u"claude-routing-"_s + suffix);
        picker->setAccessibleDescription(routingTitle);
        picker->setEnabled(!m_busy);
        // As sent: a routing word matching neither choice picks none.
        const QString routing = slot.routing;
        picker->setValue(routing);
        connect(
            picker, &SegmentedPicker::picked, this, [this, picker, number, routing](const QString &value) {
                // Shown only once the service has taken it.
                picker->setValue(routing);
                QCoro::connect(setRouting(number, value), this, [] {});
            });
        routingRow->addWidget(picker, 1);
        card->content()->addLayout(routingRow);
    }

    // The system slot has no buttons here: it can be neither linked nor removed from its card.
    if (!slot.system) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        // An unlinked slot gets the prominent accent button, as linking is the one thing to do
        // there; on a linked slot the same action is quieter.
        ToneButton *connectButton = slot.connected
            ? toneButton(
                u"claude-connect-"_s + suffix, connectText(true), false, [] { return Skins::current().text; })
            : toneButton(u"claude-connect-"_s + suffix, connectText(false), true,
                [] { return Skins::current().accent; });
        connect(connectButton, &QAbstractButton::clicked, this, [this, number] { connectSlot(number); });
        buttons->addWidget(connectButton);
        if (slot.connected && slot.removable) {
            ToneButton *removeButton = toneButton(QString(), removeText(), false, [] { return Ink::pink(); });
            connect(removeButton, &QAbstractButton::clicked, this,
                [this, number] { QCoro::connect(removeAccount(number), this, [] {}); });
            buttons->addWidget(removeButton);
        }
        buttons->addStretch(1);
        card->content()->addLayout(buttons);
    }
    return card;
}

QWidget *ClaudeAccountsView::addButton()
{
    auto *button = new AddAccountButton;
    button->setObjectName(u"claude-add"_s);
    button->setText(addText());
    button->setAccessibleName(addText());
    // Passes 0 where a card passes its own number. The sheet later sends the code for the slot
    // named in the link answer, not for this 0.
    connect(button, &QAbstractButton::clicked, this, [this] { connectSlot(0); });
    return button;
}

QDialog *ClaudeAccountsView::openSheet(int slot, Done done)
{
    // The scope is fixed when the sheet opens, so picking another seat later does not move the
    // link to that seat.
    return ClaudeConnect::open(this, writeScope(), slot, std::move(done));
}
