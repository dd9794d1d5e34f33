/*
 * Shows the state of the Apple Health link with a summary of workouts, and turns button clicks
 * into calls on the shared HealthSync. The panel keeps no link state of its own: a click starts a
 * coroutine on the service, the service emits changed, and render reads everything from it again.
 * The constructor builds the fixed widgets once, and later renders only alter their text, colour
 * and visibility. The summary blocks are the exception: rebuildBlocks replaces them when the
 * summary differs. Each time the panel is shown a refresh starts, and hiding or deleting the panel
 * asks it to stop through m_showing.
 */
#include "health/health_panel.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/bidi.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "app/health_sync.h"
#include "platform/health_store.h"

using namespace Qt::StringLiterals;

namespace health_panel_file {

const QString joint = u" \u00B7 "_s;

// Keep and Forget both end the link; they differ in the flag given to disconnect, true meaning
// that the data already received is to go as well.
enum class Step { Connect, Sync, Keep, Forget };

// A button's work belongs to the link service, not to the panel: it runs to its end.
QCoro::Task<> runStep(Step step)
{
    // Every failure ends inside this coroutine, since start() has no handler for one. What the
    // user sees comes from sync.failure(), read in render.
    try {
        HealthSync &sync = HealthSync::shared();
        switch (step) {
        case Step::Connect:
            co_await sync.connect();
            break;
        case Step::Sync:
            co_await sync.sync();
            break;
        case Step::Keep:
            co_await sync.disconnect(false);
            break;
        case Step::Forget:
            co_await sync.disconnect(true);
            break;
        }
    } catch (...) {
        // The link service publishes its own failures.
    }
}

// Starts a step and returns without waiting. The context object is the service, so deleting the
// panel in mid-step does not matter, and the continuation is empty because the outcome comes back
// through HealthSync::changed.
void start(Step step)
{
    QCoro::connect(runStep(step), &HealthSync::shared(), [] {});
}

// The token is taken by value so that the coroutine frame holds its own copy; a reference to the
// caller's temporary would dangle after the first suspension.
QCoro::Task<> refreshWhileShown(std::stop_token stop)
{
    try {
        co_await HealthSync::shared().refresh(stop);
    } catch (...) { }
}

// A line that starts in the interface's direction, whatever its first word: the Hebrew note
// starts with the product's Latin name.
QString lined(const QString &text)
{
    // An empty text stays empty and does not become a lone invisible mark. In a left-to-right
    // interface the text is returned unchanged.
    if (text.isEmpty() || QGuiApplication::layoutDirection() != Qt::RightToLeft)
        return text;
    return Bidi::mark(true) + text;
}

QLabel *plainLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // QLabel guesses the format by default and would render text that looks like markup; these
    // labels also show failure messages from the service.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// A plain button of the card: an optional symbol and its text, centred, on an optional ground.
class CardButton : public QAbstractButton
{
public:
    // The colours are functions called on every paint, so a change of skin shows at the next
    // repaint. ink must be set, because it is called unchecked; ground may be empty or return
    // nothing, and either way no ground is painted. height is a minimum, not a fixed size.
    struct Look
    {
        QString symbol;
        QFont font;
        std::function<QColor()> ink;
        std::function<std::optional<QColor>()> ground;
        qreal radius = 0;
        int height = 0;
    };
    CardButton(const QString &text, Look look, QWidget *parent)
        : QAbstractButton(parent)
        , m_look(std::move(look))
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_look.font);
        // The symbol takes a square as high as the text line plus a gap of 8. With a 20 high line,
        // a 100 wide text and a height of 44, the hint is 28 + 100 + 24 = 152 by 44; with height 0
        // it is 24 high.
        const int symbol = m_look.symbol.isEmpty() ? 0 : metrics.height() + 8;
        return {
            symbol + metrics.horizontalAdvance(text()) + 24, std::max(m_look.height, metrics.height() + 4)};
    }
    // Lets a layout squeeze the button narrower than its text, which paintEvent then elides.
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled takes precedence over pressed. The opacity applies to everything painted after
        // it, the ground included.
        if (!isEnabled())
            painter.setOpacity(0.4);
        else if (isDown())
            painter.setOpacity(0.7);
        // Calling an empty std::function throws, so it is tested before its result is; the
        // disconnect button has none.
        if (m_look.ground) {
            if (const std::optional<QColor> ground = m_look.ground()) {
                QPainterPath path;
                path.addRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
                painter.fillPath(path, *ground);
            }
        }
        const QColor ink = m_look.ink();
        const QFontMetricsF metrics(m_look.font);
        const qreal symbol = m_look.symbol.isEmpty() ? 0 : metrics.height();
        const qreal gap = m_look.symbol.isEmpty() ? 0 : 8;
        // The extra 1 keeps rounding from eliding a text that fits. In a button 200 wide with a 20
        // wide symbol the text gets at most 200 - 20 - 8 - 16 = 156, which leaves 8 free on each
        // side.
        const qreal textWidth
            = std::min<qreal>(metrics.horizontalAdvance(text()) + 1, width() - symbol - gap - 16);
        const qreal total = symbol + gap + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        qreal x = (width() - total) / 2;
        const qreal middle = height() / 2.0;
        // QPainter does not mirror positions, so both orders are worked out here. For a width of
        // 200, a symbol of 20 and a text of 100, x is 36: left to right the symbol is at 36 and
        // the text at 64, right to left the text is at 36 and the symbol at 144.
        QRectF symbolBox(rtl ? x + textWidth + gap : x, middle - symbol / 2, symbol, symbol);
        QRectF textBox(rtl ? x : x + symbol + gap, 0, textWidth, height());
        if (!m_look.symbol.isEmpty())
            Symbols::paint(painter, symbolBox, m_look.symbol, ink, layoutDirection());
        painter.setPen(ink);
        painter.setFont(m_look.font);
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
            metrics.elidedText(text(), Qt::ElideRight, textWidth));
    }

private:
    Look m_look;
};

// The link card's ground: a pink wash from the top leading corner into the raised colour, with a
// faint pink edge.
class LinkCard : public QWidget
{
public:
    explicit LinkCard(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"health.link"_s);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so without the half-pixel inset the outer half of
        // the edge would fall outside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Gradient points are physical coordinates, so the leading corner has to be chosen by hand
        // for each direction.
        QLinearGradient wash(
            rtl ? box.topRight() : box.topLeft(), rtl ? box.bottomLeft() : box.bottomRight());
        const QColor pink = Ink::pink().resolve();
        wash.setColorAt(0, Tone::faded(pink, 0.14));
        wash.setColorAt(1, Skins::current().raised.resolve());
        QPainterPath path;
        path.addRoundedRect(box, 20, 20);
        painter.fillPath(path, wash);
        painter.setPen(QPen(Tone::faded(pink, 0.25), 1));
        painter.drawPath(path);
    }
};

// The heart on its tile.
class HeartTile : public QWidget
{
public:
    explicit HeartTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor pink = Ink::pink().resolve();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, Tone::faded(pink, 0.14));
        // Centred on the 44 wide tile: 11 + 22 + 11.
        Symbols::paint(painter, QRectF(11, 11, 22, 22), u"heart.fill"_s, pink);
    }
};

} // namespace health_panel_file

using namespace health_panel_file;

// Pointers to the widgets that the constructor makes and render changes. They own nothing: the
// widgets belong to their Qt parents and go with the panel.
struct HealthPanel::Parts
{
    QVBoxLayout *column = nullptr;
    LinkCard *card = nullptr;
    QLabel *status = nullptr;
    Spinner *spinner = nullptr;
    QLabel *unavailable = nullptr;
    QWidget *linkedBox = nullptr;
    CardButton *sync = nullptr;
    CardButton *disconnect = nullptr;
    QWidget *connectBox = nullptr;
    QLabel *explanation = nullptr;
    CardButton *connect = nullptr;
    QLabel *failure = nullptr;
    QWidget *blocks = nullptr;
    QLabel *empty = nullptr;
    // The link state the status line was last coloured for. It starts empty, which differs from
    // both true and false, so the first render always sets a colour.
    std::optional<bool> tintedLinked;
};

HealthPanel::HealthPanel(std::optional<HealthView> seed, bool explain, QWidget *parent)
    : QWidget(parent)
    , m_seed(std::move(seed))
    , m_explain(explain)
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(u"health.panel"_s);
    Parts &p = *m_parts;
    p.column = new QVBoxLayout(this);
    p.column->setContentsMargins({});
    p.column->setSpacing(14);

    p.card = new LinkCard(this);
    auto *card = new QVBoxLayout(p.card);
    card->setContentsMargins(16, 16, 16, 16);
    card->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new HeartTile(p.card), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = plainLabel(TextStyle::headline(), p.card);
    title->setObjectName(u"health.title"_s);
    title->setText(lined(u"Apple Health"_s));
    Tint::text(title, &Skin::text);
    titles->addWidget(title);
    p.status = plainLabel(TextStyle::caption(), p.card);
    p.status->setObjectName(u"health.status"_s);
    titles->addWidget(p.status);
    header->addLayout(titles, 1);
    p.spinner = new Spinner(20, p.card);
    p.spinner->setObjectName(u"health.spinner"_s);
    p.spinner->hide();
    header->addWidget(p.spinner, 0, Qt::AlignVCenter);
    card->addLayout(header);

    p.unavailable = plainLabel(TextStyle::footnote(), p.card);
    p.unavailable->setObjectName(u"health.unavailable"_s);
    p.unavailable->setText(lined(L::t(u"Apple Health זמין רק באייפון. פתחו את Palivondra באייפון כדי לחבר."_s,
        u"Apple Health is on iPhone only. Open Palivondra on your iPhone to connect."_s,
        u"Apple Health есть только на iPhone. Откройте Palivondra на iPhone."_s)));
    Tint::text(p.unavailable, &Skin::dim);
    card->addWidget(p.unavailable);

    p.linkedBox = new QWidget(p.card);
    auto *linked = new QVBoxLayout(p.linkedBox);
    linked->setContentsMargins({});
    linked->setSpacing(10);
    p.sync = new CardButton(L::t(u"סנכרן עכשיו"_s, u"Sync now"_s, u"Синхронизировать"_s),
        {u"arrow.triangle.2.circlepath"_s, TextStyle::semibold(TextStyle::subheadline()),
            [] { return Skins::current().text.resolve(); },
            [] { return std::optional<QColor>(Tone::faded(Skins::current().frost.resolve(), 0.07)); }, 12,
            44},
        p.linkedBox);
    p.sync->setObjectName(u"health.sync"_s);
    linked->addWidget(p.sync);
    // With no symbol, no ground and a height of 0 this is a bare line of text, as high as its font
    // plus 4.
    p.disconnect = new CardButton(L::t(u"נתק"_s, u"Disconnect"_s, u"Отключить"_s),
        {QString(), TextStyle::semibold(TextStyle::caption()), [] { return Skins::current().dim.resolve(); },
            {}, 0, 0},
        p.linkedBox);
    p.disconnect->setObjectName(u"health.disconnect"_s);
    linked->addWidget(p.disconnect);
    card->addWidget(p.linkedBox);

    p.connectBox = new QWidget(p.card);
    auto *connectColumn = new QVBoxLayout(p.connectBox);
    connectColumn->setContentsMargins({});
    connectColumn->setSpacing(10);
    p.explanation = plainLabel(TextStyle::footnote(), p.connectBox);
    p.explanation->setObjectName(u"health.explain"_s);
    p.explanation->setText(lined(L::t(u"כל אימון שהשעון מקליט ייכנס לכאן לבד, עם הקלוריות, הדופק והמרחק."_s,
        u"Every workout your watch records comes in here by itself, with calories, heart rate and distance."_s,
        u"Каждая тренировка с часов попадёт сюда сама: калории, пульс и дистанция."_s)));
    Tint::text(p.explanation, &Skin::dim);
    // Decided once for the life of the panel. render only shows or hides the box around it, so a
    // panel made without the explanation never gains one.
    p.explanation->setVisible(m_explain);
    connectColumn->addWidget(p.explanation);
    p.connect = new CardButton(
        L::t(u"התחבר ל-Apple Health"_s, u"Connect Apple Health"_s, u"Подключить Apple Health"_s),
        {u"heart.text.square.fill"_s, TextStyle::headline(), [] { return Ink::onAccent().resolve(); },
            [] { return std::optional<QColor>(Skins::current().accent.resolve()); }, 14, 50},
        p.connectBox);
    p.connect->setObjectName(u"health.connect"_s);
    connectColumn->addWidget(p.connect);
    card->addWidget(p.connectBox);

    p.failure = plainLabel(TextStyle::caption(), p.card);
    p.failure->setObjectName(u"health.failure"_s);
    Tint::text(p.failure, Ink::pink());
    card->addWidget(p.failure);
    p.column->addWidget(p.card);

    p.blocks = new QWidget(this);
    p.blocks->setObjectName(u"health.blocks"_s);
    auto *blocks = new QVBoxLayout(p.blocks);
    blocks->setContentsMargins({});
    blocks->setSpacing(14);
    p.blocks->hide();
    p.column->addWidget(p.blocks);

    p.empty = plainLabel(TextStyle::footnote(), this);
    p.empty->setObjectName(u"health.empty"_s);
    p.empty->setText(lined(L::t(u"עוד אין אימונים. אימון שתסיים בשעון יופיע כאן לבד."_s,
        u"No workouts yet. A workout you finish on the watch shows up here by itself."_s,
        u"Пока нет тренировок. Тренировка с часов появится здесь сама."_s)));
    Tint::text(p.empty, &Skin::dim);
    p.empty->hide();
    p.column->addWidget(p.empty);

    // The handlers capture nothing from the panel, so a step that is under way holds no pointer to
    // it. The panel as context ends each connection when it is deleted, which matters most for the
    // shared service below.
    QObject::connect(p.connect, &QAbstractButton::clicked, this, [] { start(Step::Connect); });
    QObject::connect(p.sync, &QAbstractButton::clicked, this, [] { start(Step::Sync); });
    QObject::connect(p.disconnect, &QAbstractButton::clicked, this, &HealthPanel::askDisconnect);
    QObject::connect(&HealthSync::shared(), &HealthSync::changed, this, &HealthPanel::render);
    // The signal only tells of later changes, so the present state is drawn by hand. It has to
    // come last, since render uses nearly every pointer in Parts.
    render();
}

// Asks a refresh that is still running to stop when the panel is deleted while shown; by the time
// QWidget's destructor runs, this class's hideEvent can no longer be called. The body stands here
// because the unique_ptr needs the full definition of Parts to delete it.
HealthPanel::~HealthPanel()
{
    m_showing.request_stop();
}

// The service's view replaces the seed as soon as there is one. The result is a reference, so use
// it before the view can change.
const std::optional<HealthView> &HealthPanel::shown() const
{
    const std::optional<HealthView> &view = HealthSync::shared().view();
    return view ? view : m_seed;
}

// Data comes before the link: with 12 workouts the blocks show even when disconnected, as after a
// disconnect that keeps the data. With no workouts, steps in the week are enough; steps found only
// in the month are not. Without either, a linked panel shows the empty note and an unlinked one
// shows nothing.
HealthPanel::Body HealthPanel::body(const std::optional<HealthView> &shown, bool linked)
{
    if (shown && (shown->total_workouts > 0 || (shown->week && shown->week->steps > 0)))
        return Body::Blocks;
    return linked ? Body::Empty : Body::Nothing;
}

// Joins only the parts that are known, for example "Connected · synced ... · 12 workouts". A
// last_sync_at of 0 leaves out the middle part and a total of 0 the last one, so a fresh link
// reads just "Connected".
QString HealthPanel::status(const std::optional<HealthView> &shown, bool linked)
{
    if (!linked)
        return L::t(u"לא מחובר"_s, u"Not connected"_s, u"Не подключено"_s);
    QStringList parts {L::t(u"מחובר"_s, u"Connected"_s, u"Подключено"_s)};
    if (shown && shown->last_sync_at > 0)
        parts.append(L::t(u"סונכרן "_s, u"synced "_s, u"синхр. "_s) + when(shown->last_sync_at));
    if (shown && shown->total_workouts > 0) {
        const QString count = whole(shown->total_workouts);
        // The Hebrew singular spells out the one and has no %1, while the Russian wording puts the
        // number after a colon, so a single form fits every count.
        parts.append(
            Plural::text(shown->total_workouts, count, {.one = u"אימון אחד"_s, .other = u"%1 אימונים"_s},
                {.one = u"%1 workout"_s, .other = u"%1 workouts"_s}, {.other = u"Тренировок: %1"_s}));
    }
    return parts.join(joint);
}

// Brings the whole panel in line with the service. It can run any number of times, and a change
// that leaves the summary equal keeps the existing blocks.
void HealthPanel::render()
{
    Parts &p = *m_parts;
    const HealthSync &sync = HealthSync::shared();
    const bool linked = sync.linked();
    const std::optional<HealthView> &summary = shown();

    p.status->setText(lined(status(summary, linked)));
    if (p.tintedLinked != linked) {
        p.tintedLinked = linked;
        if (linked)
            Tint::text(p.status, Ink::green());
        else
            Tint::text(p.status, &Skin::dim);
    }
    p.spinner->setVisible(sync.syncing());

    // The store is asked first: where it is unavailable neither button box appears, even if the
    // service reports a link. The status line and the blocks do not depend on this.
    m_actions = !health::store().available() ? Actions::Unavailable
        : linked                             ? Actions::Linked
                                             : Actions::Connect;
    p.unavailable->setVisible(m_actions == Actions::Unavailable);
    p.linkedBox->setVisible(m_actions == Actions::Linked);
    p.connectBox->setVisible(m_actions == Actions::Connect);
    // Stops a second sync from being started here while one is running.
    p.sync->setEnabled(!sync.syncing());
    p.failure->setText(lined(sync.failure()));
    p.failure->setVisible(!sync.failure().isEmpty());

    const Body shows = body(summary, linked);
    if (shows == Body::Blocks) {
        // Rebuilds the first time, after the blocks were cleared, or when the summary differs from
        // the copy they were made from. A signal that only starts or stops the spinner therefore
        // leaves them alone.
        if (!m_everBuilt || m_builtBody != Body::Blocks || m_built != summary)
            rebuildBlocks();
    } else if (m_builtBody == Body::Blocks) {
        // The blocks go with the summary that made them.
        while (QLayoutItem *item = p.blocks->layout()->takeAt(0)) {
            // takeAt hands back only the layout item; the widget remains a child of the blocks
            // box, so it needs its own delete.
            delete item->widget();
            delete item;
        }
        m_built.reset();
    }
    // Stored only now, because the tests above need the body of the previous render.
    m_builtBody = shows;
    p.blocks->setVisible(shows == Body::Blocks);
    p.empty->setVisible(shows == Body::Empty);
}

// Empties the box and fills it in a fixed order: week, month, split by activity, list of workouts.
// Whatever the summary lacks gets no widget, so a summary with steps alone can end after the
// windows.
void HealthPanel::rebuildBlocks()
{
    Parts &p = *m_parts;
    const std::optional<HealthView> &summary = shown();
    QLayout *layout = p.blocks->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // This copy is what render compares the next summary with, so it is taken before the early
    // return.
    m_built = summary;
    m_everBuilt = true;
    ++m_builds;
    if (!summary)
        return;
    // The streak goes with the week only; the month below passes none.
    if (summary->week)
        layout->addWidget(window(L::t(u"7 הימים האחרונים"_s, u"Last 7 days"_s, u"Последние 7 дней"_s),
            *summary->week, summary->streak, p.blocks));
    if (summary->month)
        layout->addWidget(window(L::t(u"30 הימים האחרונים"_s, u"Last 30 days"_s, u"Последние 30 дней"_s),
            *summary->month, std::nullopt, p.blocks));
    if (!summary->by_activity.isEmpty())
        layout->addWidget(split(summary->by_activity, p.blocks));
    if (!summary->workouts.isEmpty())
        layout->addWidget(list(summary->workouts, p.blocks));
}

void HealthPanel::askDisconnect()
{
    // One question at a time: further clicks do nothing while a dialog is up.
    if (m_question)
        return;
    auto *dialog = new QMessageBox(this);
    dialog->setObjectName(u"health.disconnect.dialog"_s);
    // open() below returns at once, so the dialog has to outlive this function and deletes itself
    // when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    const QString question
        = L::t(u"לנתק את Apple Health?"_s, u"Disconnect Apple Health?"_s, u"Отключить Apple Health?"_s);
    dialog->setWindowTitle(question);
    dialog->setText(question);
    QPushButton *keep
        = dialog->addButton(L::t(u"נתק ושמור את מה שכבר נכנס"_s, u"Disconnect, keep what came in"_s,
                                u"Отключить, сохранить данные"_s),
            QMessageBox::AcceptRole);
    keep->setObjectName(u"health.disconnect.keep"_s);
    QPushButton *forget = dialog->addButton(
        L::t(u"נתק ומחק את הנתונים"_s, u"Disconnect and delete the data"_s, u"Отключить и удалить данные"_s),
        QMessageBox::DestructiveRole);
    forget->setObjectName(u"health.disconnect.forget"_s);
    Tint::text(forget, Ink::red());
    QPushButton *cancel = dialog->addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(u"health.disconnect.cancel"_s);
    // Cancel answers both Return and Escape, so neither key can end the link or delete data by
    // accident.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    m_question = dialog;
    // The dialog owns its buttons; a QPointer turns null if they go first, so the handler never
    // compares with a stale address.
    const QPointer<QPushButton> keepButton = keep;
    const QPointer<QPushButton> forgetButton = forget;
    QObject::connect(
        dialog, &QMessageBox::buttonClicked, this, [keepButton, forgetButton](QAbstractButton *chosen) {
            // The test of chosen matters because a null button would equal a cleared pointer.
            // Cancel matches neither branch, so nothing is started.
            if (chosen && chosen == keepButton)
                start(Step::Keep);
            else if (chosen && chosen == forgetButton)
                start(Step::Forget);
        });
    dialog->open();
}

void HealthPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window. The
    // refresh was not stopped for those, so it must not be started a second time.
    if (event->spontaneous())
        return;
    // A stop source cannot be reset once stop was requested, so each showing gets a new one; with
    // the old one the refresh would begin already stopped.
    m_showing = std::stop_source();
    QCoro::connect(refreshWhileShown(m_showing.get_token()), this, [] {});
}

void HealthPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Only a request: the refresh ends when it next heeds its token. A minimised window returns
    // above and keeps refreshing.
    m_showing.request_stop();
}
