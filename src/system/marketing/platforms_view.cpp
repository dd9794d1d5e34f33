/*
 * Shows the marketing platforms as a column of cards, opens a platform's page on a click and adds
 * new platforms. The view polls a feed; its changes run render(), which hands the rows to a list
 * that matches them to cards by id, and a card compares the new record with the one it shows.
 * Adding goes from the sheet through save() to the act, which runs a coroutine that posts the
 * texts and then reloads the feed. That coroutine can outlive the view, so it works through
 * guarded pointers. The texts of a failed post go back to the view for the next sheet.
 */
#include "system/marketing/platforms_view.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/graphemes.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/app_icon.h"
#include "net/screen.h"
#include "system/marketing/add_platform_sheet.h"
#include "system/marketing/marketing_add_button.h"
#include "system/marketing/platform_view.h"

using namespace Qt::StringLiterals;

namespace platforms_view {

// Serves twice: the feed reads the list from it, and a new platform is posted to it.
const QString platformsPath = u"webapi/marketing/platforms"_s;
// The act's key for the one write of this page. Running the write and asking whether it is busy
// must use the same key, or a second save could start beside the first.
const QString addKey = u"add"_s;
// Shared by the logo and the letter tile, so the row keeps its layout whichever of the two is
// visible.
constexpr int logoSize = 44;

// The platform's letter on a white rounded tile, where it has no logo.
class LetterTile : public QWidget
{
public:
    explicit LetterTile(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(u"platform.tile"_s);
        setFixedSize(logoSize, logoSize);
        Tint::repaint(this);
    }
    void setLetter(const QString &letter)
    {
        // An unchanged letter costs no repaint, so a card can call this on every update without
        // comparing names first.
        if (letter == m_letter)
            return;
        m_letter = letter;
        update();
    }
    const QString &letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        QPainterPath ground;
        // The half-pixel inset centres the 1-wide hairline inside the tile: on 44 by 44 the path
        // runs from 0.5 to 43.5, so the stroke covers 0 to 1 and 43 to 44 and is not cut off at
        // the widget's edge.
        ground.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
        painter.fillPath(ground, QColor(Qt::white));
        // By day the white tile would vanish into a light card without its hairline.
        painter.setPen(QPen(skin.line.resolve(), 1));
        painter.drawPath(ground);
        // The shell's night tone: its day tone is nearly white, unreadable on the white tile.
        painter.setPen(skin.shell.resolve(true));
        painter.setFont(TextStyle::system(20, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

// The arguments are taken by value because the coroutine goes on after save() has returned: its
// frame then owns the strings, and the QPointers turn null if the view or its feed is destroyed
// during a wait.
QCoro::Task<> postPlatform(QPointer<PlatformsView> view, QPointer<FeedBase> feed, QString name, QString url)
{
    QJsonObject body;
    body.insert(u"name"_s, name);
    body.insert(u"url"_s, url);
    try {
        co_await API::post(platformsPath, body);
    } catch (...) {
        // What was typed waits for the next opening of the sheet.
        if (view)
            view->keepUnsent(PlatformsView::Unsent {name, url});
        // Rethrown so that the act running this coroutine still sees the failure; keeping the
        // texts does not count as handling it.
        throw;
    }
    // Cleared before the reload: once the post has succeeded, a reload that fails must not bring
    // the texts back into the next sheet.
    if (view)
        view->keepUnsent(std::nullopt);
    // Loads at once, so the new platform need not wait for the next poll, up to 20 seconds away.
    if (feed)
        co_await feed->load();
}

// Takes the pointer by value, so the coroutine's frame has its own copy and a refresh asked for
// after the page is gone does nothing.
QCoro::Task<> reloadOf(QPointer<PlatformsView> page)
{
    if (page)
        co_await page->reload();
}

} // namespace platforms_view

using namespace platforms_view;

// Builds the widgets once and leaves them without data; setPlatform() fills them and decides which
// are visible. The chevron points left in Hebrew and right otherwise, the way the reader moves on.
PlatformCard::PlatformCard(QWidget *parent)
    : WholeButton(parent)
    , m_logo(new AppIcon(QString(), logoSize))
    , m_tile(new LetterTile)
    , m_name(new ClampedText(TextStyle::headline(), &Skin::text, 1))
    , m_account(new ClampedText(TextStyle::caption(), &Skin::faint, 1))
    , m_running(new Pill(QString(), Ink::green()))
    , m_chevron(new SymbolView(L::current() == L::Language::He ? u"chevron.left"_s : u"chevron.right"_s, 11,
          [] { return Skins::current().faint; }))
    , m_counts(new QLabel)
    , m_devices(new ClampedText(TextStyle::caption2(), &Skin::faint, 2))
{
    // Maximum makes the height hint the upper limit, so a card is not stretched when the column
    // has room to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setCursor(Qt::PointingHandCursor);
    auto *card = new Card(this);
    // The card covers the whole button. Letting mouse events through it and its children is what
    // makes a click anywhere on it reach the button underneath.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_logo->setObjectName(u"platform.logo"_s);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name->setObjectName(u"platform.name"_s);
    m_name->setOwnDirection(true);
    m_account->setObjectName(u"platform.account"_s);
    m_account->setOwnDirection(true);
    names->addWidget(m_name);
    names->addWidget(m_account);
    // The stretch gives the names all the spare width, which pushes the pill and the chevron to
    // the row's far end.
    row->addLayout(names, 1);
    m_running->setObjectName(u"platform.running"_s);
    row->addWidget(m_running, 0, Qt::AlignVCenter);
    m_chevron->setObjectName(u"platform.chevron"_s);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);

    m_counts->setObjectName(u"platform.counts"_s);
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(TextStyle::caption());
    m_counts->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(m_counts, &Skin::dim);
    card->add(m_counts);
    m_devices->setObjectName(u"platform.devices"_s);
    card->add(m_devices);

    connect(this, &QAbstractButton::clicked, this, &PlatformCard::open);
}

// Only the automations are inflected; the active count is a number followed by a fixed word. In
// English, 1 automation with 0 active reads "1 automation · 0 active". The Hebrew singular spells
// the one out and has no number to fill in.
QString PlatformCard::counts(const Platform &platform)
{
    // This page speaks English where the interface is Russian: English forms there too.
    const Plural::Forms english {.one = u"%1 automation"_s, .other = u"%1 automations"_s};
    return Plural::text(
               platform.automations, {.one = u"אוטומציה אחת"_s, .other = u"%1 אוטומציות"_s}, english, english)
        + u" · "_s + QString::number(platform.active) + u' ' + L::t(u"פעילות"_s, u"active"_s, u"active"_s);
}

QString PlatformCard::letter(const QString &name)
{
    // Cuts by grapheme and not by QChar, so a character made of several code units is not split in
    // half.
    return Graphemes::left(name, 1).toUpper();
}

QString PlatformCard::devicesLine(const Platform &platform)
{
    // Tests `devices` even in Hebrew. The line's visibility and the list's height hash test the
    // same field, so the three must change together.
    if (platform.devices.isEmpty())
        return {};
    const bool hebrew = L::code() == u"he" && !platform.devicesHe.isEmpty();
    return (hebrew ? platform.devicesHe : platform.devices).join(u" · "_s);
}

QString PlatformCard::runningText(qint64 running)
{
    // Zero and negative counts give an empty text, which hides the pill. This is the same boundary
    // as the `running > 0` in the list's height hash.
    if (running < 1)
        return {};
    return QString::number(running) + u' ' + L::t(u"רץ עכשיו"_s, u"running"_s, u"running"_s);
}

void PlatformCard::setPlatform(const Platform &platform)
{
    // An equal record ends here, so a poll that brought nothing new leaves the card untouched.
    // m_shown is needed because a first record could equal the default one, and the card would
    // then never be filled.
    if (m_shown && platform == m_platform)
        return;
    // On the first call every part is set even if it equals the default record: without this, a
    // platform with no logo would match the empty default and the logo's and tile's visibility
    // would never be decided.
    const bool first = !m_shown;
    m_shown = true;
    if (first || platform.id != m_platform.id)
        setObjectName(u"platform-"_s + platform.id);
    const bool hasLogo = !platform.logo.isEmpty();
    if (first || platform.logo != m_platform.logo) {
        // The slug is set only when there is one; with an empty logo the icon is just hidden and
        // the tile takes its place.
        if (hasLogo)
            m_logo->setSlug(platform.logo);
        m_logo->setVisible(hasLogo);
        m_tile->setVisible(!hasLogo);
    }
    // The header knows the tile only as a QWidget, since LetterTile is local to this source. The
    // cast holds because the constructor puts nothing else in m_tile.
    static_cast<LetterTile *>(m_tile)->setLetter(letter(platform.name));
    if (first || platform.name != m_platform.name)
        m_name->setText(platform.name);
    if (first || platform.account != m_platform.account) {
        m_account->setText(platform.account);
        m_account->setVisible(!platform.account.isEmpty());
    }
    const QString running = runningText(platform.running);
    m_running->setText(running);
    m_running->setVisible(!running.isEmpty());
    m_counts->setText(counts(platform));
    const QString devices = devicesLine(platform);
    m_devices->setText(devices);
    m_devices->setVisible(!platform.devices.isEmpty());
    // Stored last: the comparisons above need the record that was shown before.
    m_platform = platform;
    setAccessibleName(platform.name);
}

void PlatformCard::open()
{
    // The stack is looked up at the click and not kept. A card that stands outside a PageStack
    // ignores the click.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *page = new PlatformView(m_platform.id);
    // The page heads itself: the bar shows only the way back, named after the platform.
    stack->push(page, page->title(), u"platform"_s, PageStack::Bar::BackOnly);
}

// Hands the base its rules: the id as a row's key, a hash of what affects the height, how to make
// a card and how to fill it. The hash takes yes-or-no facts and not values, so running going from
// 2 to 3 leaves it as it was, while 0 to 1 changes it. A new optional line in the card needs its
// own entry here.
PlatformList::PlatformList(QWidget *parent)
    : KeyedRows([](const MarketingOverview::Platform &platform) { return platform.id; },
        [](const MarketingOverview::Platform &platform) {
            // What the card's height depends on: the lines that come and go.
            return qHashMulti(
                0, platform.account.isEmpty(), platform.devices.isEmpty(), platform.running > 0);
        },
        [this] { return new PlatformCard(this); },
        [](PlatformCard *card, const MarketingOverview::Platform &platform) { card->setPlatform(platform); },
        parent)
{
    setObjectName(u"platforms.list"_s);
    setSpacing(10);
}

void PlatformList::setPlatforms(const QList<MarketingOverview::Platform> &platforms)
{
    setRows(platforms);
}

PlatformsView::PlatformsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(platformsPath, pollEvery)
    , m_screen(new Screen(this))
    , m_list(nullptr)
{
    setObjectName(u"platforms.page"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    m_screen->follow(m_act);
    QPointer self(this);
    // The refresh goes through a guarded pointer and a free coroutine, so it does not rely on the
    // page still being there.
    m_screen->setRefresh([self]() -> QCoro::Task<> { co_await reloadOf(self); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    auto *heading = new QLabel(L::t(u"פלטפורמות"_s, u"Platforms"_s, u"Platforms"_s));
    heading->setObjectName(u"platforms.heading"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextStyle::semibold(TextStyle::title3()));
    heading->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(heading, &Skin::text);
    column->addWidget(heading);
    QLabel *line = WrittenText::label(
        L::t(u"כל פלטפורמה: האוטומציות שלה, המכשירים שעובדים עליה ומה הם עושים עכשיו."_s,
            u"Each platform: its automations, the devices working on it and what they are doing now."_s,
            u"Each platform: its automations, the devices working on it and what they are doing now."_s),
        TextStyle::caption(), &Skin::dim);
    line->setObjectName(u"platforms.line"_s);
    column->addWidget(line);
    m_list = new PlatformList;
    column->addWidget(m_list);
    auto *addButton = new MarketingAddButton(u"platform-add"_s,
        L::t(u"הוספת פלטפורמה"_s, u"Add platform"_s, u"Add platform"_s),
        TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), 11, 16, content);
    connect(addButton, &QAbstractButton::clicked, this, &PlatformsView::add);
    column->addWidget(addButton);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &PlatformsView::render);
    // A sheet opened while an earlier add is still being written follows that write's progress
    // here; m_sheet is null once the sheet is deleted.
    connect(&m_act, &Act::changed, this, [this] {
        if (m_sheet)
            m_sheet->setBusy(m_act.isBusy(addKey));
    });
    render(); // the memo may already hold the list
}

PlatformsView::~PlatformsView()
{
    // Needed besides hideEvent(): once this destructor has run, a hide event no longer reaches
    // this class's override.
    m_feed.stopWatching();
}

QString PlatformsView::title()
{
    return L::t(u"שיווק"_s, u"Marketing"_s);
}

QCoro::Task<> PlatformsView::reload()
{
    return m_feed.load();
}

void PlatformsView::render()
{
    const MarketingOverview *overview = m_feed.value();
    // Static, so the reference below has a list that outlives the expression when the feed has no
    // value yet. Both branches are const lvalues of one type, so the feed's list is not copied.
    static const QList<MarketingOverview::Platform> none;
    const QList<MarketingOverview::Platform> &platforms = overview ? overview->platforms : none;
    m_list->setPlatforms(platforms);
}

QList<PlatformCard *> PlatformsView::cards() const
{
    return m_list->cards();
}

AddPlatformSheet *PlatformsView::sheet() const
{
    // A closed sheet can exist until its deferred deletion, so the pointer alone does not mean
    // that it is open.
    return m_sheet && m_sheet->isVisible() ? m_sheet.data() : nullptr;
}

void PlatformsView::add()
{
    // A sheet that was closed may wait a turn of the event loop to go; a new one opens meanwhile.
    if (m_sheet && m_sheet->isVisible())
        return;
    QPointer self(this);
    auto *sheet = new AddPlatformSheet(
        [self](const QString &name, const QString &url) {
            if (self)
                self->save(name, url);
        },
        this);
    // Deletion on close also clears m_sheet, which is a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (m_unsent)
        sheet->setTexts(m_unsent->name, m_unsent->url);
    // Set by hand because the act's signal reports changes only: a sheet opened in the middle of a
    // write would otherwise not know of it.
    sheet->setBusy(m_act.isBusy(addKey));
    m_sheet = sheet;
    sheet->open();
}

void PlatformsView::save(const QString &name, const QString &url)
{
    // Save waits while a write runs, so a tap that comes anyway changes nothing.
    if (m_act.isBusy(addKey))
        return;
    // Closes before the outcome is known. If the post fails, the texts come back through
    // keepUnsent() and fill the next sheet.
    if (m_sheet)
        m_sheet->close();
    QPointer self(this);
    QPointer<FeedBase> feed(&m_feed);
    // The lambda captures copies of the texts, as the references passed in need not last until the
    // write is done.
    m_act.run(addKey, [self, feed, name, url] { return postPlatform(self, feed, name, url); });
}

void PlatformsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restored window. hideEvent()
    // ignores the matching ones, so the feed was not stopped and needs no new start.
    if (event->spontaneous())
        return;
    m_feed.start();
}

void PlatformsView::hideEvent(QHideEvent *event)
{
    // Stops the polling when the application hides the page, for example behind another one;
    // minimising the window does not stop it here.
    if (!event->spontaneous())
        m_feed.stopWatching();
    QWidget::hideEvent(event);
}
