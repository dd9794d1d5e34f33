#include "connect/accounts/codex_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "connect/accounts/account_parts.h"
#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "kit/retire.h"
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
#include "net/project_cache.h"
#include "net/screen.h"
#include "platform/app_phase.h"
#include "connect/accounts/codex_sheet.h"
#include "connect/accounts/weekly_allowance.h"

using namespace Qt::StringLiterals;

namespace {

const QString poolPath = u"webapi/codex-accounts?usage=1"_s;
const QString barePath = u"webapi/codex-accounts"_s;

// The pool page as the page reads it: a JSON null is no pool. Filed in the page cache under the
// pool's own type, so the page's next start finds what this load stored.
Decoder poolDecoder()
{
    return {typeid(CodexPool), [](const QByteArray &bytes) -> Erased {
                std::optional<CodexPool> pool = decodeReply<std::optional<CodexPool>>(bytes);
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

// A refusal reads the service's words; any other failure (a sign-out and a cancel aside) the
// page's own.
std::optional<QString> removalFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const API::Failed &refusal) {
        return Say::failure(refusal);
    } catch (...) { }
    if (!Say::failure(error))
        return std::nullopt;
    return L::t(u"לא ניתן להסיר את החשבון."_s, u"Could not remove the account."_s);
}

} // namespace

CodexAccountsView::CodexAccountsView(QWidget *parent)
    : QWidget(parent)
    , m_screen(new Screen(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(u"page.codex"_s);
    // The page's own copy from an earlier visit shows at once while the service is asked again.
    if (const std::shared_ptr<const CodexPool> cached = ProjectCache::value<CodexPool>(poolPath))
        m_pool = *cached;

    m_screen->setTitle(title());
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->load();
    });
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    m_screen->setContent(m_content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&AppPhase::shared(), &AppPhase::changed, this, [this](bool active) {
        // Back in the foreground: a sign-in finished elsewhere, or an allowance reset, shows.
        if (active && m_started && isVisible())
            QCoro::connect(load(), this, [] {});
    });
    render();
    renderContent();
}

CodexAccountsView::~CodexAccountsView()
{
    // The sheet belongs to the page: it goes with it, and its dismissal reaches nothing.
    if (m_sheet) {
        m_sheet->disconnect(this);
        m_sheet->close();
    }
}

CodexConnect *CodexAccountsView::sheet() const
{
    return m_sheet;
}

QMessageBox *CodexAccountsView::confirmation() const
{
    return m_confirmation;
}

QString CodexAccountsView::title()
{
    return L::t(u"חשבונות Codex"_s, u"Codex accounts"_s);
}

QCoro::Task<bool> CodexAccountsView::visible()
{
    return offeredBy<CodexPool>(barePath);
}

QString CodexAccountsView::accountStatus(const ClaudeSlot &slot, const QList<CodexLogin> &pending)
{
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
    if (!slot.email.isEmpty())
        return slot.email;
    if (slot.system)
        return L::t(u"חשבון המערכת"_s, u"System account"_s);
    return L::t(u"חשבון"_s, u"Account"_s) + u' ' + QString::number(slot.slot);
}

std::optional<CodexLogin> CodexAccountsView::pendingFor(int slot, const QList<CodexLogin> &pending)
{
    for (const CodexLogin &login : pending) {
        if (slot == 0 || login.slot == slot)
            return login;
    }
    return std::nullopt;
}

void CodexAccountsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<> CodexAccountsView::load()
{
    QPointer self(this);
    const NewestStamp::Ticket ticket = m_loads.next();
    m_loading = true;
    render();
    Erased value;
    std::exception_ptr error;
    try {
        const API::Page page = co_await API::page(poolPath, poolDecoder());
        value = page.value;
    } catch (...) {
        error = std::current_exception();
    }
    // Gone, or overtaken by a newer load: that one shows its answer.
    if (!self || !m_loads.isNewest(ticket))
        co_return;
    m_loading = false;
    if (error) {
        if (const auto failure = Say::failure(error))
            m_failure = *failure;
        render();
        co_return;
    }
    const auto pool = std::static_pointer_cast<const CodexPool>(value);
    m_pool = pool ? std::optional(*pool) : std::nullopt;
    m_failure.clear();
    render();
    renderContent();
}

QCoro::Task<> CodexAccountsView::remove(int slot)
{
    QPointer self(this);
    QJsonObject body;
    body.insert(u"slot"_s, slot);
    std::exception_ptr error;
    try {
        co_await API::post(u"webapi/codex-accounts/disconnect"_s, body);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // The pool stays as it was; the failure stands in place of the cards until a load
        // succeeds.
        if (const auto failure = removalFailure(error)) {
            m_failure = *failure;
            render();
        }
        co_return;
    }
    m_removing.reset();
    co_await load();
}

void CodexAccountsView::render()
{
    m_screen->setLoading(m_loading && !m_pool);
    m_screen->setFailure(m_failure);
}

void CodexAccountsView::renderContent()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            retire(widget);
        delete item;
    }
    if (!m_pool || !m_pool->visible)
        return;
    const CodexPool &pool = *m_pool;
    m_column->addWidget(header(pool));
    for (const ClaudeSlot &slot : pool.slots)
        m_column->addWidget(slotCard(slot, pool.pendingLogins));
    const QString add = L::t(u"חיבור חשבון נוסף"_s, u"Add another account"_s);
    ToneButton *button = AccountParts::button(
        u"codex-add"_s, add, true, [] { return Skins::current().accent; },
        TextStyle::weighted(TextStyle::body(), QFont::Medium), 44, 12, u"plus"_s);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, [this] { connectSlot(0); });
    m_column->addWidget(button);
}

QWidget *CodexAccountsView::header(const CodexPool &pool) const
{
    auto *card = new Card;
    card->setObjectName(u"codex-header"_s);
    card->add(WrittenText::label(
        u"OPENAI · CHATGPT"_s, TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold), &Skin::faint));
    card->add(WrittenText::label(pool.admin ? L::t(u"חשבונות Codex של המערכת"_s, u"System Codex accounts"_s)
                                            : L::t(u"חשבונות Codex שלך"_s, u"Your Codex accounts"_s),
        TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), &Skin::text));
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
    auto *card = new Card;
    card->setObjectName(u"codex-slot-"_s + number);
    const QString name = accountName(slot);
    card->setAccessibleName(name);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *dot = new AccountParts::StatusDot([slot] { return dotTone(slot); }, 8);
    dot->setObjectName(u"codex-dot-"_s + number);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *nameLine = WrittenText::label(
        name, TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text);
    nameLine->setObjectName(u"codex-name-"_s + number);
    nameLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An address reads left to right in every language; the page's own words follow the page.
    const bool rightToLeft = slot.email.isEmpty() && AccountParts::hebrew();
    nameLine->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    nameLine->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    texts->addWidget(nameLine);
    QLabel *status = WrittenText::label(accountStatus(slot, pending), TextStyle::caption(), &Skin::dim);
    status->setObjectName(u"codex-status-"_s + number);
    texts->addWidget(status);
    row->addLayout(texts, 1);
    card->content()->addLayout(row);

    if (slot.connected) {
        auto *usage = new AccountWeeklyUsageView;
        usage->setObjectName(u"codex-usage-"_s + number);
        usage->setUsage(slot.weeklyUsage);
        card->add(usage);
    }

    if (!slot.system || slot.status == u"reconnect"_s) {
        auto *buttons = new QHBoxLayout;
        const QString connectText = slot.connected ? L::t(u"חיבור מחדש"_s, u"Reconnect"_s)
                                                   : L::t(u"חיבור חשבון"_s, u"Connect account"_s);
        ToneButton *connectButton = AccountParts::button(
            u"codex-connect-"_s + number, connectText, false, [] { return Skins::current().accent; },
            slotFont(), 30);
        const int wanted = slot.slot;
        connect(connectButton, &QAbstractButton::clicked, this, [this, wanted] { connectSlot(wanted); });
        buttons->addWidget(connectButton);
        buttons->addStretch(1);
        if (!slot.system) {
            ToneButton *removeButton = AccountParts::button(
                u"codex-remove-"_s + number, L::t(u"הסרה"_s, u"Remove"_s), false, [] { return Ink::red(); },
                slotFont(), 30);
            connect(removeButton, &QAbstractButton::clicked, this, [this, slot] { confirmRemoval(slot); });
            buttons->addWidget(removeButton);
        }
        card->content()->addLayout(buttons);
    }
    return card;
}

void CodexAccountsView::connectSlot(int slot)
{
    if (m_sheet)
        return;
    m_connecting = slot;
    const std::optional<CodexLogin> existing
        = m_pool ? pendingFor(slot, m_pool->pendingLogins) : std::optional<CodexLogin>();
    QPointer self(this);
    m_sheet = CodexConnect::open(
        slot, existing, [self] { return linked(self); }, this);
    // Closed by any means: read the pool again.
    connect(m_sheet, &QDialog::finished, this, &CodexAccountsView::dismissed);
}

QCoro::Task<> CodexAccountsView::linked(QPointer<CodexAccountsView> self)
{
    if (!self)
        co_return;
    self->m_connecting.reset();
    if (self->m_sheet)
        self->m_sheet->accept();
    if (self)
        co_await self->load();
}

void CodexAccountsView::dismissed()
{
    m_connecting.reset();
    m_sheet = nullptr;
    QCoro::connect(load(), this, [] {});
}

void CodexAccountsView::confirmRemoval(const ClaudeSlot &slot)
{
    if (m_confirmation)
        return;
    m_removing = slot;
    QPushButton *confirm = nullptr;
    QMessageBox *dialog
        = destructiveQuestion(this, L::t(u"להסיר את חשבון Codex?"_s, u"Remove this Codex account?"_s),
            L::t(u"הסרת החשבון"_s, u"Remove account"_s), u"codex-remove"_s, u'-', &confirm);
    m_confirmation = dialog;
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
        if (m_confirmation == dialog)
            m_confirmation = nullptr;
        if (dialog->clickedButton() == confirm && m_removing) {
            QCoro::connect(remove(m_removing->slot), this, [] {});
            return;
        }
        m_removing.reset();
    });
    dialog->open();
}
