/*
 * Shows a pool of Codex accounts as a header card, one card per slot and an add button, and
 * carries out what their buttons ask. A reply passes through the pool decoder, is kept by `take()`
 * as the page's own copy in `m_pool`, and is laid out by `fill()`. Adding and reconnecting go
 * through `openSheet()`, which hands any pending sign-in to the link sheet; removal goes through a
 * question and then `remove()`. Changes are not patched into `m_pool`: after a removal, a closed
 * sheet or a return to the foreground, `load()` asks the service again.
 */
#include "connect/accounts/codex_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "connect/accounts/account_parts.h"
#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/destructive_question.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/page_offer.h"
#include "platform/app_phase.h"
#include "connect/accounts/codex_sheet.h"

using namespace Qt::StringLiterals;

namespace {

const QString poolPath = u"webapi/codex-accounts?usage=1"_s;
const QString barePath = u"webapi/codex-accounts"_s;

QString codexTitle()
{
    return L::t(u"חשבונות Codex"_s, u"Codex accounts"_s);
}

// The pool page as the page reads it: a JSON null is no pool. Filed in the page cache under the
// pool's own type, so the page's next start finds what this load stored.
Decoder poolDecoder()
{
    // The type named here and the one built below must stay the same: `take()` casts the erased
    // pointer back to CodexPool with no check at run time.
    return {typeid(CodexPool), [](const QByteArray &bytes) -> Erased {
                std::optional<CodexPool> pool = decodeReply<std::optional<CodexPool>>(bytes);
                // A null pointer is a valid result here; `take()` turns it into an empty `m_pool`,
                // and `fill()` then adds nothing.
                if (!pool)
                    return nullptr;
                return std::make_shared<const CodexPool>(std::move(*pool));
            }};
}

// The medium date and the short time of the device's locale, in its time zone.
QString momentText(qint64 seconds)
{
    return Dates::abbreviatedMoment(QDateTime::fromSecsSinceEpoch(seconds).toLocalTime(), QLocale::system());
}

Tone dotTone(const ClaudeSlot &slot)
{
    // Tested before `connected`, so a slot that is connected and "walled" gets amber, not green. A
    // slot with neither of these statuses and no link gets the faint tone.
    if (slot.status == u"walled"_s || slot.status == u"reconnect"_s)
        return Ink::amber();
    if (slot.connected)
        return Ink::green();
    return Skins::current().faint;
}

QFont slotFont()
{
    return TextStyle::weighted(TextStyle::body(), QFont::Medium);
}

// Say::failure speaks, with the service's words for a refusal; where it would name the
// connection or the reply's shape, the page says what did not happen.
std::optional<QString> removalFailure(const std::exception_ptr &error)
{
    // Nothing said means nothing shown: `remove()` then sets no failure on the page.
    std::optional<QString> said = Say::failure(error);
    if (!said)
        return std::nullopt;
    // Thrown again just to learn its type. An API::Failed keeps the words found above; anything
    // else falls through to the general sentence.
    try {
        std::rethrow_exception(error);
    } catch (const API::Failed &) {
        return said;
    } catch (...) { }
    return L::t(u"לא ניתן להסיר את החשבון."_s, u"Could not remove the account."_s);
}

} // namespace

// The stored copy is taken before `showStored()` at the end, because `fill()` reads `m_pool` and
// not the cache. When nothing is stored, `take()` leaves `m_pool` empty.
CodexAccountsView::CodexAccountsView(QWidget *parent)
    : AccountPage(u"page.codex"_s, codexTitle(), poolPath, poolDecoder(), Reads::FirstShowing, parent)
{
    // The page's own copy from an earlier visit shows at once while the service is asked again.
    take(stored());
    // With `this` as the context object the connection ends with the page, so the shared AppPhase
    // does not call one that is gone. The tests below keep a page that was never shown, or is
    // hidden at the moment, from asking.
    connect(&AppPhase::shared(), &AppPhase::changed, this, [this](bool active) {
        // Back in the foreground: a sign-in finished elsewhere, or an allowance reset, shows.
        if (active && shownOnce() && isVisible())
            QCoro::connect(load(), this, [] {});
    });
    showStored();
}

CodexConnect *CodexAccountsView::sheet() const
{
    // The cast holds because `openSheet()` returns nothing but a CodexConnect; another dialog type
    // there would need a change here. A null pointer stays null.
    return static_cast<CodexConnect *>(sheetDialog());
}

QMessageBox *CodexAccountsView::confirmation() const
{
    return m_confirmation;
}

QCoro::Task<bool> CodexAccountsView::visible()
{
    // Asks without the `usage=1` query that the page's own reads carry.
    return offeredBy<CodexPool>(barePath);
}

QString CodexAccountsView::accountStatus(const ClaudeSlot &slot, const QList<CodexLogin> &pending)
{
    // The order of the tests decides what the user reads when several hold. Slot 3, "walled" while
    // a sign-in for slot 3 is pending, reads as a sign-in in progress; were its status
    // "reconnect", the pending sign-in would not be mentioned.
    if (slot.status == u"reconnect"_s)
        return L::t(u"נדרש חיבור מחדש ל-OpenAI"_s, u"OpenAI sign-in needs reconnecting"_s);
    for (const CodexLogin &login : pending) {
        if (login.slot == slot.slot)
            return L::t(u"החיבור בתהליך. פתח להמשך."_s, u"Sign-in in progress. Open to continue."_s);
    }
    if (slot.status == u"walled"_s)
        // Isolated, so a date in the device's language keeps its order inside a line in another one.
        return L::t(u"מכסה נוצלה. זמין שוב: "_s, u"Usage limit reached. Available again: "_s)
            + Bidi::isolated(momentText(slot.walledUntil));
    if (!slot.connected)
        return L::t(u"ממתין לחיבור"_s, u"Ready to connect"_s);
    return slot.plan + u" · "_s + L::t(u"מחובר"_s, u"Connected"_s);
}

QString CodexAccountsView::accountName(const ClaudeSlot &slot)
{
    // The number is the last resort: slot 3, with no e-mail and not the system's, reads "Account
    // 3".
    if (!slot.email.isEmpty())
        return slot.email;
    if (slot.system)
        return systemAccount();
    return L::t(u"חשבון"_s, u"Account"_s) + u' ' + QString::number(slot.slot);
}

std::optional<CodexLogin> CodexAccountsView::pendingFor(int slot, const QList<CodexLogin> &pending)
{
    // With pending sign-ins for slots 4 and 2, in that order, 0 gives the one for 4, 2 gives the
    // second, and 3 gives none, so that sheet opens with nothing to resume.
    for (const CodexLogin &login : pending) {
        if (slot == 0 || login.slot == slot)
            return login;
    }
    return std::nullopt;
}

QCoro::Task<> CodexAccountsView::load()
{
    return loadPool(poolPath);
}

QCoro::Task<> CodexAccountsView::reload()
{
    return load();
}

void CodexAccountsView::take(const Erased &pool)
{
    const auto shown = std::static_pointer_cast<const CodexPool>(pool);
    m_pool = shown ? std::optional(*shown) : std::nullopt;
}

QCoro::Task<> CodexAccountsView::remove(int slot)
{
    // The page can be destroyed while the request is under way, so this guarded pointer is tested
    // before a member is touched again.
    QPointer self(this);
    QJsonObject body;
    body.insert(u"slot"_s, slot);
    const Written written = co_await post(u"webapi/codex-accounts/disconnect"_s, body);
    if (!self)
        co_return;
    if (written.error) {
        // The pool stays as it was; the failure stands in place of the cards until a load
        // succeeds.
        if (const auto failure = removalFailure(written.error))
            setFailure(*failure);
        co_return;
    }
    // The removed slot stays in `m_pool` until the reload brings the service's new pool.
    m_removing.reset();
    co_await load();
}

void CodexAccountsView::fill(QVBoxLayout *column)
{
    // No pool yet, a null reply and a pool marked not visible end the same way: not even the add
    // button appears.
    if (!m_pool || !m_pool->visible)
        return;
    const CodexPool &pool = *m_pool;
    column->addWidget(header(pool));
    // A slot's line depends on whether a sign-in of its own is pending: looked up in one set, not
    // among every pending sign-in for every slot.
    QSet<int> signingIn;
    for (const CodexLogin &login : pool.pendingLogins)
        signingIn.insert(login.slot);
    QList<LazyRows::Row> rows;
    rows.reserve(pool.slots.size());
    // A card depends on its slot and on whether that slot has a sign-in pending, so both go into
    // the row's hash. The slot alone would hash the same before and after a sign-in starts.
    for (const ClaudeSlot &slot : pool.slots)
        rows.append(
            {slotKey(u"codex"_s, slot), qHashMulti(slotHash(slot), signingIn.contains(slot.slot)), {}});
    // The row function can be called after `fill()` has returned, so it shares ownership of a copy
    // of the pool the rows were made from. Row 2 then still means `slots.at(2)` of that list, even
    // if `m_pool` has since been replaced by a shorter one.
    const auto shown = std::make_shared<const CodexPool>(pool);
    column->addWidget(slotRows(std::move(rows),
        [this, shown](int row) { return slotCard(shown->slots.at(row), shown->pendingLogins); }));
    ToneButton *button = AccountParts::button(
        u"codex-add"_s, addText(), true, [] { return Skins::current().accent; },
        TextStyle::weighted(TextStyle::body(), QFont::Medium), 44, 12, u"plus"_s);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 0 stands for no particular slot: `pendingFor()` matches it with any sign-in, so pressing add
    // while one is pending resumes the first instead of starting another.
    connect(button, &QAbstractButton::clicked, this, [this] { connectSlot(0); });
    column->addWidget(button);
}

QWidget *CodexAccountsView::header(const CodexPool &pool) const
{
    // Qualified because this class's own `header()` hides the one of the base class.
    Card *card = AccountPage::header(u"codex"_s, u"OPENAI · CHATGPT"_s,
        pool.admin ? L::t(u"חשבונות Codex של המערכת"_s, u"System Codex accounts"_s)
                   : L::t(u"חשבונות Codex שלך"_s, u"Your Codex accounts"_s));
    card->add(WrittenText::label(pool.admin
            ? L::t(u"חבר חשבונות ChatGPT נוספים. כשמכסת חשבון נגמרת, העבודה עוברת לחשבון הבא. אם כל "
                   u"החשבונות מוגבלים, Claude Opus 5 ממשיך עם הודעה ברורה."_s,
                u"Connect additional ChatGPT accounts. When one reaches its usage limit, work moves to the "
                u"next. If every account is limited, Claude Opus 5 continues with a clear notice."_s)
            : L::t(u"חבר את חשבונות ChatGPT שלך. כשחשבון מגיע למגבלה, העבודה עוברת לחשבון זמין אחר שלך. "
                   u"אם כולם מוגבלים, תופיע הודעה."_s,
                u"Connect your ChatGPT accounts. When one reaches its limit, work moves to another available "
                u"account of yours. If all are limited, you will see a notice."_s),
        TextStyle::subheadline(), &Skin::dim));
    card->add(WrittenText::label(
        L::t(u"המוח ורמת המאמץ שבחרת נשמרים."_s, u"Your selected brain and effort stay saved."_s),
        TextStyle::caption(), &Skin::faint));
    return card;
}

QWidget *CodexAccountsView::slotCard(const ClaudeSlot &slot, const QList<CodexLogin> &pending)
{
    const QString number = QString::number(slot.slot);
    const SlotLook look {u"codex"_s, 8, 4, TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold),
        u"status"_s, TextStyle::caption(), &Skin::dim};
    // The dot's colour is given as a function holding its own copy of the slot, so it can be
    // worked out again from the current skin after this call has returned.
    Card *card = slotHead(look, slot, accountName(slot), accountStatus(slot, pending), [slot] {
        return dotTone(slot);
    }).card;
    if (slot.connected)
        card->add(usage(u"codex"_s, slot));

    // The system slot has no remove button, and has a connect button just while it needs
    // reconnecting. So a "walled" system slot has no button row, a "reconnect" one has connect
    // alone, and a slot that is not the system's has both.
    if (!slot.system || slot.status == u"reconnect"_s) {
        auto *buttons = new QHBoxLayout;
        ToneButton *connectButton = AccountParts::button(
            u"codex-connect-"_s + number, connectText(slot.connected), false,
            [] { return Skins::current().accent; }, slotFont(), 30);
        const int wanted = slot.slot;
        connect(connectButton, &QAbstractButton::clicked, this, [this, wanted] { connectSlot(wanted); });
        buttons->addWidget(connectButton);
        buttons->addStretch(1);
        if (!slot.system) {
            ToneButton *removeButton = AccountParts::button(
                u"codex-remove-"_s + number, removeText(), false, [] { return Ink::red(); }, slotFont(), 30);
            connect(removeButton, &QAbstractButton::clicked, this, [this, slot] { confirmRemoval(slot); });
            buttons->addWidget(removeButton);
        }
        card->content()->addLayout(buttons);
    }
    return card;
}

QDialog *CodexAccountsView::openSheet(int slot, Done done)
{
    // Without a pool there is no sign-in to pass on, and the sheet waits for the user to start
    // one.
    const std::optional<CodexLogin> existing
        = m_pool ? pendingFor(slot, m_pool->pendingLogins) : std::optional<CodexLogin>();
    return CodexConnect::open(slot, existing, std::move(done), this);
}

void CodexAccountsView::sheetClosed()
{
    QCoro::connect(load(), this, [] {});
}

void CodexAccountsView::confirmRemoval(const ClaudeSlot &slot)
{
    // One question at a time: a second press must not change `m_removing`, because the answer to
    // the open dialog acts on it.
    if (m_confirmation)
        return;
    m_removing = slot;
    QPushButton *confirm = nullptr;
    QMessageBox *dialog
        = destructiveQuestion(this, L::t(u"להסיר את חשבון Codex?"_s, u"Remove this Codex account?"_s),
            L::t(u"הסרת החשבון"_s, u"Remove account"_s), u"codex-remove"_s, u'-', &confirm);
    m_confirmation = dialog;
    // Runs however the dialog ends. The confirm button alone leads to `remove()`; Escape or
    // another button just forgets the slot. `confirm` is captured by value, so this has to come
    // after `destructiveQuestion()` has filled it in.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
        if (m_confirmation == dialog)
            m_confirmation = nullptr;
        if (dialog->clickedButton() == confirm && m_removing) {
            QCoro::connect(remove(m_removing->slot), this, [] {});
            return;
        }
        m_removing.reset();
    });
    // `open()` returns at once and the answer arrives through the handler above, which is why that
    // is connected first.
    dialog->open();
}
