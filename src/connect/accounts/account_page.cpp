#include "connect/accounts/account_page.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "connect/accounts/account_parts.h"
#include "connect/accounts/account_records.h"
#include "connect/accounts/weekly_allowance.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/retire.h"
#include "kit/text_style.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

// A stored pool up to this size is read on the spot; a larger one would hold up the page's start.
constexpr qint64 readAtOnce = 256 * 1024;

// Reads the stored pool into the page memo before the feed looks there, so that the page's
// first paint already shows it. A large one is left to the feed, which reads it off the main
// thread before it asks the service.
QString primed(const QString &path, const Decoder &decoder)
{
    const std::optional<QString> file = ProjectCache::file(path, SessionLink::shared().currentUser());
    if (file && QFileInfo(*file).size() <= readAtOnce)
        ProjectCache::value(path, decoder);
    return path;
}

} // namespace

AccountPage::AccountPage(const QString &name, const QString &title, const QString &path, Decoder decoder,
    Reads reads, QWidget *parent)
    : QWidget(parent)
    , m_feed(primed(path, decoder), 0, decoder)
    , m_screen(new Screen(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_reads(reads)
{
    setObjectName(name);
    // A lost connection is said over a shown pool too: these pages show a failed read in place of
    // their cards.
    m_feed.setKeepsContentOnFailure(true);
    connect(&m_feed, &FeedBase::changed, this, &AccountPage::followed);
    connect(&m_feed, &FeedBase::settled, this, &AccountPage::settled);

    m_screen->setTitle(title);
    // The screen is the page's own: it never calls after the page has gone.
    m_screen->setRefresh([this] { return reload(); });
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    m_screen->setContent(m_content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

AccountPage::~AccountPage()
{
    // The sheet goes with the page, and its closing reaches nothing.
    if (m_sheet) {
        m_sheet->disconnect(this);
        m_sheet->close();
    }
}

void AccountPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The stored pool's cards are on the first paint.
    placeSlots();
    if (m_shownOnce && m_reads == Reads::FirstShowing)
        return;
    m_shownOnce = true;
    // The stored pool stays on screen meanwhile.
    QCoro::connect(reload(), this, [] {});
}

void AccountPage::showStored()
{
    m_taken = m_feed.erased();
    render();
    renderContent();
}

QCoro::Task<> AccountPage::loadPool(QString path)
{
    QPointer self(this);
    const NewestStamp::Ticket ticket = m_loads.next();
    m_feed.setPath(std::move(path));
    m_loading = true;
    render();
    co_await m_feed.load();
    // Gone, or overtaken by a newer read (another seat picked meanwhile): that one shows its answer.
    if (!self || !m_loads.isNewest(ticket))
        co_return;
    m_loading = false;
    render();
}

void AccountPage::followed()
{
    if (m_feed.erased() == m_taken)
        return;
    m_taken = m_feed.erased();
    take(m_taken);
    renderContent();
}

void AccountPage::settled(bool fetched)
{
    // A sign-out or a cancelled read says nothing new; the failure shown stays.
    if (fetched)
        m_failure.clear();
    else if (!m_feed.failure().isEmpty())
        m_failure = m_feed.failure();
    render();
}

QCoro::Task<AccountPage::Written> AccountPage::post(QString path, QJsonObject body)
{
    Written written;
    try {
        co_await API::post(std::move(path), std::move(body));
    } catch (...) {
        written.error = std::current_exception();
    }
    co_return written;
}

void AccountPage::setFailure(const QString &failure)
{
    m_failure = failure;
    render();
}

void AccountPage::setNote(const QString &note)
{
    m_note = note;
    render();
}

void AccountPage::render()
{
    // With a pool on screen a read never hides it.
    m_screen->setLoading(m_loading && !m_taken);
    m_screen->setFailure(m_failure);
    m_screen->setNote(m_note);
}

void AccountPage::renderContent()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            retire(widget);
        delete item;
    }
    m_slots = nullptr;
    fill(m_column);
    placeSlots();
}

LazyRows *AccountPage::slotRows(QList<LazyRows::Row> rows, std::function<QWidget *(int row)> make)
{
    auto *column = new LazyRows;
    column->setSpacing(m_column->spacing());
    column->setFirstGuess(120);
    column->setRows(std::move(rows), std::move(make));
    m_slots = column;
    return column;
}

void AccountPage::placeSlots()
{
    if (!m_slots || !isVisible())
        return;
    // Laid out first, so the column has its width when it makes its rows.
    m_column->activate();
    m_slots->show();
    m_slots->remeasure();
}

QString AccountPage::slotKey(const QString &prefix, const ClaudeSlot &slot)
{
    return prefix + u"-row-"_s + QString::number(slot.slot);
}

size_t AccountPage::slotHash(const ClaudeSlot &slot)
{
    const auto ofOptional
        = [](const std::optional<double> &value) { return value ? qHash(*value, 1) : size_t(0); };
    size_t usage = 0;
    if (const std::optional<AccountWeeklyUsage> &weekly = slot.weeklyUsage)
        usage = qHashMulti(1, weekly->status, ofOptional(weekly->remainingPercent),
            weekly->resetsAt.value_or(QString()), weekly->resetsAt.has_value());
    return qHashMulti(0, slot.routing, slot.slot, slot.system, slot.connected, slot.email, slot.plan,
        slot.label, slot.status, slot.walledUntil, slot.expiresAt, slot.lastError, slot.removable,
        slot.runsSystem, ofOptional(slot.teamShare), slot.teamShare.has_value(), usage);
}

void AccountPage::connectSlot(int slot)
{
    if (m_sheet)
        return;
    m_connecting = slot;
    QPointer self(this);
    m_sheet = openSheet(slot, [self] { return linked(self); });
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_connecting.reset();
        m_sheet = nullptr;
        sheetClosed();
    });
}

QCoro::Task<> AccountPage::linked(QPointer<AccountPage> self)
{
    if (!self)
        co_return;
    self->m_connecting.reset();
    // Closed here, not by the user: the pool is read once, below.
    if (self->m_sheet) {
        self->m_sheet->disconnect(self);
        self->m_sheet->accept();
        self->m_sheet = nullptr;
    }
    co_await self->reload();
}

AccountPage::SlotCard AccountPage::slotHead(const SlotLook &look, const ClaudeSlot &slot, const QString &name,
    const QString &line, std::function<Tone()> tone)
{
    const QString suffix = u'-' + QString::number(slot.slot);
    auto *card = new Card;
    card->setObjectName(look.prefix + u"-slot"_s + suffix);
    card->setAccessibleName(name);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *dot = new ToneDot(look.dotSize);
    dot->setToneFrom(std::move(tone));
    dot->setObjectName(look.prefix + u"-dot"_s + suffix);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(look.lineGap);
    QLabel *nameLine = WrittenText::label(name, look.nameFont, &Skin::text);
    nameLine->setObjectName(look.prefix + u"-name"_s + suffix);
    nameLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An address reads left to right in every language; a label or our own words follow the page.
    const bool rightToLeft = slot.email.isEmpty() && AccountParts::hebrew();
    nameLine->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    texts->addWidget(nameLine);
    QLabel *lineUnder = WrittenText::label(line, look.lineFont, look.lineTone);
    lineUnder->setObjectName(look.prefix + u'-' + look.line + suffix);
    texts->addWidget(lineUnder);
    row->addLayout(texts, 1);
    card->content()->addLayout(row);
    return {card, row};
}

QWidget *AccountPage::usage(const QString &prefix, const ClaudeSlot &slot)
{
    auto *view = new AccountWeeklyUsageView;
    view->setObjectName(prefix + u"-usage-"_s + QString::number(slot.slot));
    view->setUsage(slot.weeklyUsage);
    return view;
}

Card *AccountPage::header(const QString &prefix, const QString &maker, const QString &heading)
{
    auto *card = new Card;
    card->setObjectName(prefix + u"-header"_s);
    card->add(
        WrittenText::label(maker, TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold), &Skin::faint));
    QLabel *title
        = WrittenText::label(heading, TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), &Skin::text);
    title->setObjectName(prefix + u"-title"_s);
    card->add(title);
    return card;
}

QString AccountPage::systemAccount()
{
    return L::t(u"חשבון המערכת"_s, u"System account"_s);
}

QString AccountPage::connectText(bool connected)
{
    return connected ? L::t(u"חיבור מחדש"_s, u"Reconnect"_s) : L::t(u"חיבור חשבון"_s, u"Connect account"_s);
}

QString AccountPage::removeText()
{
    return L::t(u"הסרה"_s, u"Remove"_s);
}

QString AccountPage::addText()
{
    return L::t(u"חיבור חשבון נוסף"_s, u"Add another account"_s);
}
