/*
 * Builds the live coach page as a column of cards, then shows, hides and refills them from the
 * coach engine's state. The engine's change signal runs render(), which picks an arrangement from
 * ownership and session and refreshes the cards on view. Taps go the other way, through tasks that
 * nobody awaits, and what the engine makes of them comes back through its state. The list of
 * sessions has a feed and a render method of its own; it is loaded when the page appears, when a
 * session ends and after a listed one is closed.
 */
#include "coach/live_coach_view.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "app/session.h"
#include "coach/coach_prep_card.h"
#include "coach/coach_session_detail.h"
#include "coach/coach_text.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/measured_label.h"
#include "kit/motion.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/screen.h"
#include "platform/app_phase.h"
#include "platform/microphone.h"

using namespace Qt::StringLiterals;

namespace live_coach_view {

// Exclusive bound for the big cue font, counted in graphemes: a cue of 90 is still large, one of
// 91 takes the smaller title font.
constexpr int largeCueBelow = 91;
constexpr int fadeCueMs = 250;

// One choice of conversation language: the code is what is compared, stored and sent to the
// engine, the label is what the chip shows.
struct LanguageChoice
{
    QString code;
    QString label;
};

// The order here is the order of the chips on the page, and renderCompose() pairs chip and choice
// by index, so the list has to stay the same while a page lives. Labels are in each language's own
// name and don't go through L::t.
const QList<LanguageChoice> &languageChoices()
{
    static const QList<LanguageChoice> choices {
        {u"he"_s, u"עברית"_s}, {u"en"_s, u"English"_s}, {u"ru"_s, u"Русский"_s}};
    return choices;
}

// Gives the code the page starts with as its conversation language. It is read once, in the
// constructor; after that the choice belongs to the chips. The codes must be among those of
// languageChoices(), or no chip would be checked.
QString interfaceLanguage()
{
    switch (L::current()) {
    case L::Language::He:
        return u"he"_s;
    case L::Language::Ru:
        return u"ru"_s;
    case L::Language::En:
        break;
    }
    return u"en"_s;
}

// Shared by the visible text and the accessible name of a row's end button, so the two can't drift
// apart.
QString endThisSession()
{
    return L::t(u"סיים את השיחה הזו"_s, u"End this session"_s, u"Завершить эту сессию"_s);
}

// Makes the page's ordinary wrapping label. The tone is passed as a member of Skin, not as a
// colour, so a caller that wants an Ink colour tints the label once more afterwards, as the "say
// now" heading does.
QLabel *label(const QString &text, const QFont &font, Tone Skin::*tone, QWidget *parent)
{
    auto *shown = new MeasuredLabel(text, parent);
    shown->setFont(font);
    // Goals, failures and dates pass through labels like this one; as plain text, markup
    // characters in them are shown literally instead of being interpreted.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    Tint::text(shown, tone);
    return shown;
}

// The id becomes the object name by which the chip can be found, while the title serves both as
// the text and as the accessible name. Which chip is checked is decided by the render methods from
// the page's or the engine's state.
CapsuleChip *chip(const QString &id, const QString &title, QWidget *parent)
{
    auto *made = new CapsuleChip({{}, {}, title, {}}, 6, parent);
    made->setCheckable(true);
    made->setObjectName(id);
    made->setAccessibleName(title);
    return made;
}

// The engine and the page's feed are held weakly: these tasks run to their end when the page goes.
QCoro::Task<> startNow(QPointer<CoachEngine> engine, QString goal, QString language, bool microphone)
{
    // The button handler drops the returned task, so no caller could handle an exception: it has
    // to end here. Goal and language are taken by value because the coroutine may outlive the
    // handler that started it.
    try {
        if (engine)
            co_await engine->start(std::move(goal), std::move(language), microphone);
    } catch (...) {
        // the engine reports through its failure text
    }
}

// Ends the session under way, from the header's button. The button is disabled by renderHeader()
// while the engine says it is ending, not by this task.
QCoro::Task<> endNow(QPointer<CoachEngine> engine)
{
    try {
        if (engine)
            co_await engine->end();
    } catch (...) {
        // the engine reports through its failure text
    }
}

QCoro::Task<> toggleNow(QPointer<CoachEngine> engine)
{
    try {
        if (engine)
            co_await engine->toggleMic();
    } catch (...) {
        // microphone trouble shows through the engine's microphone state
    }
}

// Takes the feed's base, so the page can pass its typed feed directly. A null pointer is allowed
// and gives a task with nothing to do, which the refresh handler uses once the page is gone.
QCoro::Task<> loadNow(QPointer<FeedBase> feed)
{
    if (feed)
        co_await feed->load();
}

// The whole upper part of a row answers taps; it sizes itself by its layout.
class RowLink : public QAbstractButton
{
public:
    explicit RowLink(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    // Needed for wrapped text: a narrower row makes the title take a second line, and the height
    // has to follow. SessionRow also sets the height-for-width flag in the size policy, which is
    // what a parent layout looks at.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // QAbstractButton leaves painting pure virtual, so an override is required; it stays empty
    // because the child widgets draw the content.
    void paintEvent(QPaintEvent *) override { }
};

// One listed session: a link to its detail and, while it is live, the button that ends it.
class SessionRow : public Card
{
public:
    SessionRow(LiveCoachView *view, QWidget *parent)
        : Card(parent)
        , m_view(view)
    {
        m_link = new RowLink(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        m_link->setSizePolicy(policy);
        auto *inside = new QVBoxLayout(m_link);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->setSpacing(10);
        auto *top = new QHBoxLayout;
        m_title = new ClampedText(
            TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text, 2, m_link);
        m_title->setOwnDirection(true);
        // The title lies on top of the link and would take the click itself; being transparent for
        // the mouse, it lets the press reach the button beneath. The chevron, pills and date need
        // the same.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        top->addWidget(m_title, 1, Qt::AlignTop);
        top->addSpacing(8);
        auto *chevron = new SymbolView(
            u"chevron.forward"_s, 12, [] { return Skins::current().dim; }, m_link);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        top->addWidget(chevron, 0, Qt::AlignTop);
        inside->addLayout(top);
        auto *pills = new QHBoxLayout;
        pills->setSpacing(8);
        m_status = new Pill(QString(), Skins::current().dim, m_link);
        m_language = new Pill(QString(), Skins::current().dim, m_link);
        m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_language->setAttribute(Qt::WA_TransparentForMouseEvents);
        pills->addWidget(m_status);
        pills->addWidget(m_language);
        pills->addStretch();
        inside->addLayout(pills);
        m_date = label(QString(), TextStyle::caption(), &Skin::faint, m_link);
        m_date->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(m_date);
        add(m_link);
        connect(m_link, &QAbstractButton::clicked, this, [this] { open(); });

        m_divider = Divider::make();
        m_divider->setParent(this);
        add(m_divider);
        m_end = new ToneButton(
            {u"stop.fill"_s, false, [] { return Ink::red(); }, TextStyle::subheadline(), 28, 10}, this);
        m_end->setText(endThisSession());
        content()->addWidget(m_end, 0, Qt::AlignLeading);
        // The id is read at the moment of the click, so a reused row ends the session it shows now
        // and not the one it was built for.
        connect(m_end, &QAbstractButton::clicked, this, [this] {
            if (m_view)
                m_view->endStale(m_id);
        });
    }

    // Moves the row to another session or refreshes the present one. `closing` says that a request
    // to end this session is under way: the button stays visible but is disabled until the page
    // releases the id.
    void fill(const CoachSummary &summary, bool closing)
    {
        m_id = summary.id;
        m_link->setObjectName(u"live-coach.session."_s + summary.id);
        m_link->setAccessibleName(summary.goal ? *summary.goal : summary.id);
        // A session without a goal is shown by its id, so the row is never left without a name to
        // tap or to read aloud.
        m_title->setText(summary.goal ? *summary.goal : summary.id);
        // A missing status compares unequal to "live", so such a session gets the dim pill and
        // neither divider nor end button.
        const bool live = summary.status == u"live";
        m_status->setText(CoachText::status(summary.status));
        m_status->setTone(live ? Ink::green() : Skins::current().dim);
        m_language->setText(CoachText::language(summary.language));
        // The last update wins over the creation time; if both are missing, CoachText::date()
        // receives an empty optional.
        m_date->setText(CoachText::date(summary.updatedAt ? summary.updatedAt : summary.createdAt));
        m_divider->setVisible(live);
        m_end->setVisible(live);
        m_end->setEnabled(!closing);
        m_end->setObjectName(u"live-coach.session.end."_s + summary.id);
        m_end->setAccessibleName(endThisSession());
    }
    const QString &id() const { return m_id; }

private:
    // Opens the detail on the page stack that holds this row. Outside a stack, or once the page is
    // gone, the tap does nothing. The page's own owner check is handed on, so the detail judges
    // ownership by the same rule.
    void open()
    {
        PageStack *stack = PageStack::of(this);
        if (!stack || !m_view)
            return;
        stack->push(new CoachSessionDetail(m_id, m_view->owner()), L::t(u"שיחה"_s, u"Session"_s, u"Сессия"_s),
            u"live-coach.detail"_s, PageStack::Bar::BackOnly);
    }

    // Weak, since both the click handlers and open() test it before using the page.
    QPointer<LiveCoachView> m_view;
    QString m_id;
    RowLink *m_link;
    ClampedText *m_title;
    Pill *m_status;
    Pill *m_language;
    QLabel *m_date;
    QWidget *m_divider;
    ToneButton *m_end;
};

// Supplies the rows of the session list on demand. It keeps its own copy of the summaries and of
// the ids being closed, so row calls that come later don't depend on the feed's payload still
// being there.
class SessionRows : public LazyColumn
{
public:
    SessionRows(LiveCoachView *view, QWidget *parent)
        : LazyColumn(parent)
        , m_view(view)
    {
        setObjectName(u"live-coach.sessions"_s);
        setSpacing(12);
        // A starting height for rows that haven't been measured yet.
        setFirstGuess(110);
    }
    // Replaces rows and closing ids together before reloading, so that fillRow() never pairs a new
    // list with an old set.
    void setRows(const QList<CoachSummary> &rows, const QSet<QString> &closing)
    {
        m_rows = rows;
        m_closingIds = closing;
        reload();
    }
    int count() const { return int(m_rows.size()); }

protected:
    int rowCount() const override { return int(m_rows.size()); }
    // The session id identifies a row across reloads, whatever position it has moved to.
    QString rowKey(int row) const override { return m_rows[row].id; }
    size_t rowHash(int row) const override
    {
        const CoachSummary &summary = m_rows[row];
        return qHash(summary.goal.value_or(summary.id)) ^ qHash(summary.status.value_or(QString()));
    }
    // The cast relies on this method being the one that creates the rows, all as SessionRow. With
    // nothing to reuse the pointer is null and stays null through the cast, and a new row is made;
    // either way fill() runs afterwards.
    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *view = static_cast<SessionRow *>(reused);
        if (!view)
            view = new SessionRow(m_view, this);
        view->fill(m_rows[row], m_closingIds.contains(m_rows[row].id));
        return view;
    }

private:
    LiveCoachView *m_view;
    QList<CoachSummary> m_rows;
    QSet<QString> m_closingIds;
};

} // namespace live_coach_view

using namespace live_coach_view;

QString LiveCoachView::title()
{
    return L::t(u"סוכן אוזנייה"_s, u"Earpiece Agent"_s, u"Агент в наушнике"_s);
}

// Decides what the page shows, in order of precedence. Ownership comes first, so a visitor who
// isn't the owner sees no session even when the engine has one. Both results after the session
// test imply that a session exists, which renderHeader() needs before it dereferences it.
LiveCoachView::Arrangement LiveCoachView::arrangement(const CoachEngine &engine, bool owner)
{
    if (!owner)
        return Arrangement::NotOwner;
    if (!engine.session())
        return Arrangement::NoSession;
    // A finished preparation still counts as Preparing. The preparation card therefore stays while
    // the engine goes from preparing() to prepared(), and gives way when neither holds.
    if (engine.preparing() || engine.prepared())
        return Arrangement::Preparing;
    return Arrangement::Running;
}

// The short state shown on the microphone button and, while the coach isn't speaking, in the line
// below it. Denied, missing and failed all read as plain "off" here; micTrouble() supplies the
// reason in a row of its own.
QString LiveCoachView::micLabel(const CoachEngine &engine)
{
    switch (engine.mic()) {
    case CoachEngine::MicState::Asking:
        return L::t(u"מבקש הרשאה"_s, u"Asking permission"_s, u"Запрос разрешения"_s);
    case CoachEngine::MicState::Interrupted:
        return L::t(u"המיקרופון מושהה"_s, u"Microphone interrupted"_s, u"Микрофон приостановлен"_s);
    case CoachEngine::MicState::Listening:
        // Reconnecting matters only while listening: an engine that reconnects with the microphone
        // off still reads as "Microphone off".
        if (engine.reconnecting())
            return L::t(u"מתחבר מחדש, ממשיך להקשיב"_s, u"Reconnecting, still listening"_s,
                u"Переподключение, слушаю"_s);
        return L::t(u"המיקרופון מקשיב"_s, u"Microphone on"_s, u"Микрофон включён"_s);
    case CoachEngine::MicState::Off:
    case CoachEngine::MicState::Denied:
    case CoachEngine::MicState::Missing:
    case CoachEngine::MicState::Failed:
        break;
    }
    return L::t(u"המיקרופון כבוי"_s, u"Microphone off"_s, u"Микрофон выключен"_s);
}

// Gives the explanation for the three states in which the microphone can't work, and none for the
// others, which hides the trouble row. Off and Interrupted are no trouble in this sense, as
// micLabel() already says enough.
std::optional<QString> LiveCoachView::micTrouble(const CoachEngine &engine)
{
    // Begins with a space because it is appended directly to a finished sentence. It holds true
    // for the three troubles because render() shows the typing card whenever a running session
    // isn't listening.
    const QString suffix = L::t(u" אפשר להקליד מה נאמר."_s, u" You can type what was said."_s,
        u" Можно вводить сказанное вручную."_s);
    switch (engine.mic()) {
    case CoachEngine::MicState::Failed:
        return L::t(u"התמלול נעצר. הפעל שוב את המיקרופון."_s,
                   u"Transcription stopped. Turn the microphone on again."_s,
                   u"Транскрибация остановлена. Включите микрофон снова."_s)
            + suffix;
    case CoachEngine::MicState::Missing:
        return Capture::noneFound() + suffix;
    case CoachEngine::MicState::Denied:
        return L::t(u"אין הרשאת מיקרופון. אפשר לאשר בהגדרות המכשיר."_s,
                   u"Microphone access is off. Allow it in the device Settings."_s,
                   u"Нет доступа к микрофону. Разрешите его в настройках устройства."_s)
            + suffix;
    default:
        return std::nullopt;
    }
}

// Counted in graphemes and not in QString units, so an emoji or a letter with combining marks
// doesn't push a short cue into the smaller font.
bool LiveCoachView::largeCue(const QString &text)
{
    return Graphemes::count(text) < largeCueBelow;
}

LiveCoachView::LiveCoachView(CoachEngine &engine, Owner owner, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_owner(owner ? std::move(owner) : Owner([] { return Session::shared().isOwner(); }))
    , m_feed(u"webapi/coach/sessions"_s, 0)
    , m_language(interfaceLanguage())
{
    setObjectName(u"live-coach.page"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_screen = new Screen(this);
    // The intro card heads the page with the title: the frame's bar keeps only the refresh.
    outer->addWidget(m_screen);

    // The widgets below are made without a parent; adding them to this column and giving the
    // content to the screen is what makes them part of the page.
    auto *content = new QWidget;
    content->setObjectName(u"live-coach.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    m_introduction = makeIntroduction();
    column->addWidget(m_introduction);
    m_compose = makeCompose();
    column->addWidget(m_compose);
    // An empty place in the column for the preparation card, which render() creates and deletes.
    // The holder keeps the card's position between the other cards, and hiding it closes the gap.
    m_prepHolder = new QWidget(content);
    auto *prepColumn = new QVBoxLayout(m_prepHolder);
    prepColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_prepHolder);
    m_response = makeResponse();
    column->addWidget(m_response);
    m_header = makeHeader();
    column->addWidget(m_header);
    m_manual = makeManualInput();
    column->addWidget(m_manual);
    m_recent = makeRecent();
    column->addWidget(m_recent);
    column->addStretch();
    m_screen->setContent(content);
    // This lambda is no coroutine itself, it just returns the task of one. Its captured pointer is
    // needed only during the call, to find out whether the page still exists.
    m_screen->setRefresh([self = QPointer<LiveCoachView>(this)]() -> QCoro::Task<> {
        if (!self)
            return loadNow(nullptr);
        return self->reload();
    });

    connect(&m_engine, &CoachEngine::changed, this, &LiveCoachView::render);
    connect(&m_feed, &FeedBase::changed, this, &LiveCoachView::renderRecent);
    connect(&AppPhase::shared(), &AppPhase::backgroundChanged, this, &LiveCoachView::followScreen);
    // Taken before the first render(), which compares against it: a page opened without a session
    // must not take that for a session that has just ended.
    m_hadSession = m_engine.session().has_value();
    render();
    renderRecent(); // a remembered list that the next load leaves unchanged is never announced
}

LiveCoachView::~LiveCoachView() = default;

QWidget *LiveCoachView::makeIntroduction()
{
    auto *card = new Card;
    card->setObjectName(u"live-coach.intro"_s);
    auto *pills = new QHBoxLayout;
    pills->addWidget(new Pill(CoachText::experimental(), Ink::amber(), card));
    pills->addStretch();
    card->content()->addLayout(pills);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SymbolView(
        u"earbuds"_s, 24, [] { return Skins::current().text; }, card));
    heading->addWidget(label(title(), TextStyle::semibold(TextStyle::title2()), &Skin::text, card), 1);
    card->content()->addLayout(heading);
    card->add(label(L::t(u"בזמן השיחה תקבל באוזנייה תגובה קצרה שמתאימה למטרה שלך."_s,
                        u"Hear a short response in your earbud when it can help your conversation."_s,
                        u"Получайте короткую реплику в наушник, когда она может помочь разговору."_s),
        TextStyle::body(), &Skin::dim, card));
    return card;
}

// Sets the editor's height to a whole number of lines between `least` and `most`; beyond that the
// text scrolls. With a line of 20, a margin of 4 on each side and a pad of 8, a document 108 high
// holds 5 lines and the editor becomes 5 * 20 + 8 + 16 = 124 high. An empty one with `least` 3
// gets 84.
void LiveCoachView::fitEditor(QTextEdit *editor, int least, int most)
{
    // At least 1, because the height is divided by it below.
    const int line = std::max(editor->fontMetrics().lineSpacing(), 1);
    const double margin = editor->document()->documentMargin() * 2;
    // Left on the editor by growingEditor(), since the style sheet's padding isn't part of the
    // document's size. An editor without the property counts as having no padding.
    const int pad = editor->property("qv.padY").toInt();
    const int wanted = int(std::ceil((editor->document()->size().height() - margin) / line));
    const int lines = std::clamp(wanted, least, most);
    editor->setFixedHeight(lines * line + int(margin) + 2 * pad);
}

namespace live_coach_view {

// A plain-text editor on the raised panel, growing from `least` to `most` lines, right-aligned in
// Hebrew.
QTextEdit *growingEditor(const QString &id, const QString &placeholder, int padX, int padY, QWidget *parent)
{
    auto *editor = new QTextEdit(parent);
    editor->setObjectName(id);
    editor->setAccessibleName(placeholder);
    editor->setAcceptRichText(false);
    editor->setPlaceholderText(placeholder);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(TextStyle::body());
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setTabChangesFocus(true);
    editor->document()->setDocumentMargin(4);
    // The document's margin of 4 is already part of the wanted distance, so the padding supplies
    // just the rest: a padY of 12 gives a padding of 8. The same value goes into the style sheet
    // below and the two must agree, or fitEditor() computes the wrong height.
    editor->setProperty("qv.padY", padY - 4);
    QTextOption option = editor->document()->defaultTextOption();
    // AlignAbsolute is essential for Hebrew: in a right-to-left layout Qt mirrors a plain
    // AlignRight to the left. The other languages follow the layout direction.
    option.setAlignment(
        L::current() == L::Language::He ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeading);
    editor->document()->setDefaultTextOption(option);
    const Skin &skin = Skins::current();
    editor->setStyleSheet(
        u"QTextEdit { background: %1; color: %2; border-radius: 12px; padding: %3px %4px; }"_s
            .arg(skin.raised.resolve().name(QColor::HexArgb), skin.text.resolve().name(QColor::HexArgb))
            .arg(padY - 4)
            .arg(padX - 4));
    return editor;
}

} // namespace live_coach_view

// The card for starting a session. Its inputs live in the page's m_goal, m_language and
// m_microphone, and the handlers update those first; renderCompose() then derives what is checked
// and enabled from them.
QWidget *LiveCoachView::makeCompose()
{
    auto *card = new Card;
    card->setObjectName(u"live-coach.compose"_s);
    card->add(label(L::t(u"מטרת השיחה"_s, u"Conversation goal"_s, u"Цель разговора"_s), TextStyle::headline(),
        &Skin::text, card));
    m_goalField = growingEditor(u"live-coach.goal"_s,
        L::t(u"מה צריך לקרות בסוף השיחה הזו?"_s, u"What should this conversation achieve?"_s,
            u"Чего нужно добиться в этом разговоре?"_s),
        12, 12, card);
    // renderCompose() touches the start button and the microphone switch, which are made further
    // down, so the field's text must not be set before this method has finished.
    connect(m_goalField, &QTextEdit::textChanged, this, [this] {
        m_goal = m_goalField->toPlainText();
        fitEditor(m_goalField, 3, 8);
        renderCompose();
    });
    fitEditor(m_goalField, 3, 8);
    card->add(m_goalField);

    auto *languages = new QHBoxLayout;
    languages->setSpacing(8);
    auto *languageTitle = label(L::t(u"שפת השיחה"_s, u"Conversation language"_s, u"Язык разговора"_s),
        TextStyle::caption(), &Skin::dim, card);
    languageTitle->setWordWrap(false);
    languages->addWidget(languageTitle);
    languages->addStretch();
    for (const LanguageChoice &choice : languageChoices()) {
        auto *made = chip(u"live-coach.language."_s + choice.code, choice.label, card);
        // The code is captured by value, as the handler outlives the loop's variable.
        connect(made, &QAbstractButton::clicked, this, [this, code = choice.code] {
            if (m_language == code)
                return;
            m_language = code;
            renderCompose();
        });
        languages->addWidget(made);
        // Appended in the order of languageChoices(), which renderCompose() relies on.
        m_languageChips.append(made);
    }
    card->content()->addLayout(languages);

    auto *micRow = new QHBoxLayout;
    micRow->setSpacing(8);
    micRow->addWidget(new SymbolView(
        u"mic.fill"_s, 16, [] { return Skins::current().text; }, card));
    const QString listenText
        = L::t(u"האזנה במיקרופון"_s, u"Listen with the microphone"_s, u"Слушать через микрофон"_s);
    micRow->addWidget(label(listenText, TextStyle::body(), &Skin::text, card), 1);
    m_micSwitch = new OnOffSwitch(u"live-coach.microphone"_s, card);
    m_micSwitch->setAccessibleName(listenText);
    m_micSwitch->setOn(m_microphone);
    // m_microphone is the user's wish, kept apart from whether a microphone exists. When one is
    // missing the switch is shown off, but the wish is kept and counts again once one is there.
    connect(m_micSwitch, &OnOffSwitch::turned, this, [this](bool wanted) {
        m_microphone = wanted;
        m_micSwitch->setOn(wanted);
    });
    micRow->addWidget(m_micSwitch);
    card->content()->addLayout(micRow);
    m_noMicrophone = label(Capture::noneFound(), TextStyle::caption(), &Skin::dim, card);
    m_noMicrophone->setObjectName(u"live-coach.microphone.none"_s);
    card->add(m_noMicrophone);

    card->add(label(
        L::t(u"האודיו מתומלל בענן. התגובות מושמעות רק באוזנייה. בלי מיקרופון אפשר להקליד מה נאמר."_s,
            u"Audio is transcribed in the cloud. Responses play only through headphones. Without the microphone you can type what was said."_s,
            u"Аудио расшифровывается в облаке. Ответы звучат только в наушниках. Без микрофона можно вводить сказанное вручную."_s),
        TextStyle::caption(), &Skin::faint, card));

    m_start = new ToneButton(
        {u"play.fill"_s, true, [] { return Skins::current().accent; }, TextStyle::headline(), 40, 16}, card);
    m_start->setObjectName(u"live-coach.start"_s);
    m_start->setText(L::t(u"התחל שיחה"_s, u"Start session"_s, u"Начать сессию"_s));
    m_start->setAccessibleName(m_start->text());
    m_start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The spinner sits in a layout inside the button, at its leading edge, so showing it while the
    // session starts leaves the button in place.
    auto *startRow = new QHBoxLayout(m_start);
    startRow->setContentsMargins(12, 0, 12, 0);
    m_startSpinner = new Spinner(
        18, [] { return Skins::current().shell; }, m_start);
    startRow->addWidget(m_startSpinner, 0, Qt::AlignVCenter);
    startRow->addStretch();
    // The presence of a microphone is asked again at the click, as it may have been unplugged
    // since the last render. The goal is sent as typed; trimming serves only to decide whether the
    // button is enabled.
    connect(m_start, &QAbstractButton::clicked, this,
        [this] { startNow(&m_engine, m_goal, m_language, m_microphone && Capture::present()); });
    card->add(m_start);
    return card;
}

// The card with the line to say. The cue and the waiting text share the place and renderResponse()
// shows exactly one of them; the row below carries what the engine has heard so far.
QWidget *LiveCoachView::makeResponse()
{
    auto *card = new Card;
    card->setObjectName(u"live-coach.say-now"_s);
    auto *say = label(
        CoachText::sayNow(), TextStyle::weighted(TextStyle::subheadline(), QFont::Bold), &Skin::text, card);
    Tint::text(say, Ink::green());
    card->add(say);
    // Not made through label(), because its font depends on the length of the cue and is set at
    // each render.
    m_cue = new QLabel(card);
    m_cue->setObjectName(u"live-coach.cue"_s);
    m_cue->setTextFormat(Qt::PlainText);
    m_cue->setWordWrap(true);
    m_cue->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_cue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Tint::text(m_cue, &Skin::text);
    card->add(m_cue);
    m_waiting = label(L::t(u"מקשיב. השורה שלך תופיע כאן."_s, u"Listening. Your line will appear here."_s,
                          u"Слушаю. Ваша реплика появится здесь."_s),
        TextStyle::title3(), &Skin::faint, card);
    m_waiting->setObjectName(u"live-coach.waiting"_s);
    card->add(m_waiting);
    m_hearingRow = new QWidget(card);
    m_hearingRow->setObjectName(u"live-coach.hearing"_s);
    auto *hearing = new QHBoxLayout(m_hearingRow);
    hearing->setContentsMargins(0, 0, 0, 0);
    hearing->setSpacing(6);
    hearing->addWidget(new SymbolView(
                           u"ear"_s, 12, [] { return Skins::current().dim; }, m_hearingRow),
        0, Qt::AlignTop);
    m_hearing = new ClampedText(TextStyle::caption(), &Skin::dim, 2, m_hearingRow);
    m_hearing->setOwnDirection(true);
    hearing->addWidget(m_hearing, 1);
    card->add(m_hearingRow);
    return card;
}

// Shown during the preparation as well as while the session runs, so the end button is at hand in
// both. The audio rows inside it belong to the running session alone.
QWidget *LiveCoachView::makeHeader()
{
    auto *card = new Card;
    card->setObjectName(u"live-coach.session"_s);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(new Pill(CoachText::experimental(), Ink::amber(), card));
    pills->addWidget(new Pill(CoachText::status(u"live"_s), Ink::green(), card));
    m_headerLanguage = new Pill(QString(), Skins::current().dim, card);
    pills->addWidget(m_headerLanguage);
    pills->addStretch();
    m_end = new ToneButton(
        {u"stop.fill"_s, false, [] { return Ink::red(); }, TextStyle::subheadline(), 28, 10}, card);
    m_end->setObjectName(u"live-coach.end"_s);
    m_end->setText(L::t(u"סיום"_s, u"End"_s, u"Завершить"_s));
    m_end->setAccessibleName(m_end->text());
    connect(m_end, &QAbstractButton::clicked, this, [this] { endNow(&m_engine); });
    pills->addWidget(m_end);
    card->content()->addLayout(pills);
    m_goalLine = new ClampedText(TextStyle::caption(), &Skin::dim, 2, card);
    m_goalLine->setObjectName(u"live-coach.session.goal"_s);
    m_goalLine->setOwnDirection(true);
    card->add(m_goalLine);
    m_audioRows = makeAudioRows();
    card->add(m_audioRows);
    return card;
}

// Builds the rows on sound route, microphone, listening and trouble with empty texts where these
// vary. Nothing here reads the engine; renderHeader() fills the rows and decides which are
// visible.
QWidget *LiveCoachView::makeAudioRows()
{
    auto *rows = new QWidget;
    rows->setObjectName(u"live-coach.audio"_s);
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto *routeRow = new QHBoxLayout;
    routeRow->setSpacing(10);
    m_routeIcon = new SymbolView(
        u"earbuds"_s, 16, [] { return Ink::green(); }, rows);
    routeRow->addWidget(m_routeIcon, 0, Qt::AlignTop);
    m_route = label(QString(), TextStyle::subheadline(), &Skin::text, rows);
    m_route->setObjectName(u"live-coach.route"_s);
    routeRow->addWidget(m_route, 1);
    routeRow->addSpacing(4);
    m_mic = new QToolButton(rows);
    m_mic->setObjectName(u"live-coach.mic"_s);
    m_mic->setAutoRaise(true);
    m_mic->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_mic->setFont(TextStyle::subheadline());
    m_mic->setIconSize(QSize(16, 16));
    m_mic->setCursor(Qt::PointingHandCursor);
    connect(m_mic, &QToolButton::clicked, this, [this] { toggleNow(&m_engine); });
    routeRow->addWidget(m_mic, 0, Qt::AlignTop);
    column->addLayout(routeRow);

    auto *stateRow = new QHBoxLayout;
    stateRow->setSpacing(8);
    m_stateIcon = new SymbolView(
        u"mic"_s, 14, [] { return Skins::current().text; }, rows);
    stateRow->addWidget(m_stateIcon, 0, Qt::AlignVCenter);
    m_state = label(QString(), TextStyle::subheadline(), &Skin::text, rows);
    m_state->setObjectName(u"live-coach.audio-state"_s);
    stateRow->addWidget(m_state, 1);
    column->addLayout(stateRow);

    m_ears = label(QString(), TextStyle::caption(), &Skin::faint, rows);
    m_ears->setObjectName(u"live-coach.ears"_s);
    column->addWidget(m_ears);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(8);
    sourceRow->addWidget(
        label(L::t(u"מיקרופון"_s, u"Microphone"_s, u"Микрофон"_s), TextStyle::caption(), &Skin::dim, rows));
    sourceRow->addStretch();
    m_phoneChip = chip(u"live-coach.mic-source.phone"_s, L::t(u"הטלפון"_s, u"Phone"_s, u"Телефон"_s), rows);
    m_earbudChip
        = chip(u"live-coach.mic-source.earbud"_s, L::t(u"האוזנייה"_s, u"Earbud"_s, u"Наушник"_s), rows);
    // The two chips are one choice with two sides: the engine holds a single flag, and
    // renderHeader() checks one chip for it and the other for its opposite.
    connect(m_phoneChip, &QAbstractButton::clicked, this, [this] { m_engine.setEarbudMic(false); });
    connect(m_earbudChip, &QAbstractButton::clicked, this, [this] { m_engine.setEarbudMic(true); });
    sourceRow->addWidget(m_phoneChip);
    sourceRow->addWidget(m_earbudChip);
    column->addLayout(sourceRow);

    m_lockNote
        = label(L::t(u"המיקרופון ממשיך גם בנעילת המסך. כבה אותו כאן או סיים את השיחה כדי לעצור."_s,
                    u"The microphone stays on when locked. Turn it off here or end the session to stop."_s,
                    u"Микрофон работает при блокировке. Выключите его здесь или завершите сессию."_s),
            TextStyle::caption(), &Skin::dim, rows);
    column->addWidget(m_lockNote);

    m_troubleRow = new QWidget(rows);
    m_troubleRow->setObjectName(u"live-coach.mic.trouble"_s);
    auto *trouble = new QHBoxLayout(m_troubleRow);
    trouble->setContentsMargins(0, 0, 0, 0);
    trouble->setSpacing(6);
    trouble->addWidget(new SymbolView(
                           u"exclamationmark.circle"_s, 14, [] { return Ink::amber(); }, m_troubleRow),
        0, Qt::AlignTop);
    m_trouble = label(QString(), TextStyle::caption(), &Skin::text, m_troubleRow);
    Tint::text(m_trouble, Ink::amber());
    trouble->addWidget(m_trouble, 1);
    column->addWidget(m_troubleRow);

    m_generalList = label(
        L::t(u"עובד עם רשימה כללית"_s, u"Working from the general list"_s, u"Работаю по общему списку"_s),
        TextStyle::caption(), &Skin::faint, rows);
    m_generalList->setObjectName(u"live-coach.general-list"_s);
    column->addWidget(m_generalList);
    return rows;
}

// Lets the user type what was said when the microphone isn't listening. Hiding the card doesn't
// clear the field, so a half-written line is still there when the card returns.
QWidget *LiveCoachView::makeManualInput()
{
    auto *card = new Card;
    card->setObjectName(u"live-coach.manual"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_typed = growingEditor(u"live-coach.typed"_s,
        L::t(u"הקלד מה נאמר"_s, u"Type what was said"_s, u"Введите, что было сказано"_s), 12, 9, card);
    connect(m_typed, &QTextEdit::textChanged, this, [this] {
        fitEditor(m_typed, 1, 4);
        // Text of blanks alone doesn't enable the button. The handler uses m_send, created just
        // below, so the field has to stay untouched until then.
        m_send->setEnabled(!m_typed->toPlainText().trimmed().isEmpty());
    });
    row->addWidget(m_typed, 1, Qt::AlignBottom);
    m_send = new SymbolButton(
        u"arrow.up.circle.fill"_s, 30, [] { return Skins::current().accent; }, card);
    m_send->setObjectName(u"live-coach.send"_s);
    m_send->setAccessibleName(L::t(u"שלח"_s, u"Send"_s, u"Отправить"_s));
    m_send->setEnabled(false);
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        const QString typed = m_typed->toPlainText();
        m_engine.say(typed);
        // Clearing fires textChanged, which shrinks the field to one line and disables the button
        // again, so a second tap can't send an empty line.
        m_typed->clear();
    });
    row->addWidget(m_send, 0, Qt::AlignBottom);
    card->content()->addLayout(row);
    fitEditor(m_typed, 1, 4);
    return card;
}

// Heading, spinner, failure card, placeholder and rows are stacked in one box, and renderRecent()
// chooses among them. The box as a whole is shown by render(), only while there is no session.
QWidget *LiveCoachView::makeRecent()
{
    auto *box = new QWidget;
    box->setObjectName(u"live-coach.recent"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(12);
    column->addWidget(label(L::t(u"שיחות אחרונות"_s, u"Recent sessions"_s, u"Недавние сессии"_s),
        TextStyle::headline(), &Skin::text, box));
    m_listSpinner = new Spinner(22, box);
    m_listSpinner->setObjectName(u"live-coach.sessions.loading"_s);
    column->addWidget(m_listSpinner, 0, Qt::AlignHCenter);
    auto *failure = new Card(box);
    failure->setObjectName(u"live-coach.sessions.failure"_s);
    auto *failureRow = new QHBoxLayout;
    failureRow->setSpacing(8);
    failureRow->addWidget(new SymbolView(
                              u"exclamationmark.triangle"_s, 16, [] { return Ink::pink(); }, failure),
        0, Qt::AlignTop);
    m_listFailureText = label(QString(), TextStyle::subheadline(), &Skin::text, failure);
    Tint::text(m_listFailureText, Ink::pink());
    failureRow->addWidget(m_listFailureText, 1);
    failure->content()->addLayout(failureRow);
    m_listFailure = failure;
    column->addWidget(failure);
    m_listEmpty = new Placeholder(u"earbuds"_s,
        L::t(u"עדיין אין שיחות"_s, u"No sessions yet"_s, u"Сессий пока нет"_s),
        L::t(u"השיחות שלך יופיעו כאן."_s, u"Your conversations will appear here."_s,
            u"Ваши разговоры появятся здесь."_s),
        box);
    m_listEmpty->setObjectName(u"live-coach.sessions.empty"_s);
    column->addWidget(m_listEmpty);
    m_rows = new SessionRows(this, box);
    column->addWidget(m_rows);
    return box;
}

// Brings the whole page in line with the engine and runs at each of its change signals, so it must
// be cheap and repeatable. Visibility comes first, then the cards on view are refilled. The
// session list is left to renderRecent(), which follows the feed's signal instead.
void LiveCoachView::render()
{
    const bool owner = m_owner();
    m_screen->setFailure(owner ? QString() : CoachText::ownerOnly());
    // Here the failures that the tasks swallow become visible: the engine keeps the text and the
    // page shows it as a note.
    m_screen->setNote(m_engine.failure());
    const Arrangement shown = arrangement(m_engine, owner);
    const bool idle = shown == Arrangement::NoSession;
    m_introduction->setVisible(idle);
    // The introduction heads the page; without it (a session under way) the page's own bar names
    // it, or only the back bar's "Palivondra Apps" would be left to say where one is.
    m_screen->setTitle(idle ? QString() : title());
    m_compose->setVisible(idle);
    m_recent->setVisible(idle);
    const bool preparing = shown == Arrangement::Preparing;
    if (preparing && !m_prep) {
        // A fresh card, so every preparation starts its bar from 0.
        m_prep = new CoachPrepCard(m_engine, m_prepHolder);
        m_prepHolder->layout()->addWidget(m_prep);
    } else if (!preparing && m_prep) {
        // The member is cleared before the card's destructor runs, so it never points to a card
        // half destroyed.
        delete std::exchange(m_prep, nullptr);
    }
    m_prepHolder->setVisible(preparing);
    const bool running = shown == Arrangement::Running;
    m_response->setVisible(running);
    m_header->setVisible(preparing || running);
    // Typing is offered in each microphone state except listening, so also while permission is
    // being asked or the microphone is interrupted.
    m_manual->setVisible(running && m_engine.mic() != CoachEngine::MicState::Listening);
    if (idle)
        renderCompose();
    if (running)
        renderResponse();
    if (preparing || running)
        renderHeader();

    // The list shows the new status of a session that has just ended.
    const bool hasSession = m_engine.session().has_value();
    // Compares with the previous render to catch the one change from session to no session; a
    // later render without a session finds m_hadSession false and doesn't load again.
    if (m_hadSession && !hasSession)
        loadNow(&m_feed);
    m_hadSession = hasSession;
}

// Derives the state of the start card from the page's inputs and the engine. It also runs on each
// change of the goal, so the start button follows the typing. A goal of blanks leaves it disabled,
// as does a start already under way.
void LiveCoachView::renderCompose()
{
    for (int i = 0; i < m_languageChips.size(); ++i)
        m_languageChips[i]->setChecked(languageChoices()[i].code == m_language);
    m_start->setEnabled(!m_engine.starting() && !m_goal.trimmed().isEmpty());
    m_startSpinner->setVisible(m_engine.starting());
    // Without a microphone the switch stays off and says why, in the words the other pages use.
    const bool present = Capture::present();
    m_micSwitch->setEnabled(present);
    m_micSwitch->setOn(m_microphone && present);
    m_noMicrophone->setVisible(!present);
}

// Runs for each engine change, including those that merely alter the partly heard text, so it has
// to tell a new cue from one already on show.
void LiveCoachView::renderResponse()
{
    const std::optional<CoachCue> &cue = m_engine.cue();
    // A cue without text, or with an empty one, counts as no cue and leaves the waiting line in
    // place.
    const bool hasCue = cue && cue->text && !cue->text->isEmpty();
    m_cue->setVisible(hasCue);
    m_waiting->setVisible(!hasCue);
    if (hasCue) {
        const QString &text = *cue->text;
        m_cue->setFont(
            TextStyle::weighted(largeCue(text) ? TextStyle::largeTitle() : TextStyle::title2(), QFont::Bold));
        if (m_cue->text() != text)
            m_cue->setText(text);
        // Stamps are compared instead of texts, so the same line given twice fades in twice, while
        // a render for another reason doesn't restart the fade. With reduced motion or a hidden
        // page the cue simply appears.
        if (m_shownStamp != m_engine.cueStamp() && !Motion::reduced() && isVisible()) {
            auto *fade = new QGraphicsOpacityEffect(m_cue);
            m_cue->setGraphicsEffect(fade);
            // The animation is a child of the effect. Qt deletes the old effect when a new one is
            // set, so a cue that arrives during a fade takes the old animation away with it, and
            // that one can't remove the new effect.
            auto *animation = new QPropertyAnimation(fade, "opacity", fade);
            animation->setDuration(fadeCueMs);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            // Once the fade is over the effect has no purpose; removing it lets the label paint
            // directly again.
            connect(animation, &QPropertyAnimation::finished, m_cue,
                [cueLabel = m_cue] { cueLabel->setGraphicsEffect(nullptr); });
            animation->start();
        }
    }
    // Updated even when there was no cue or no fade, so a cue that came while the page was hidden
    // isn't animated later as if it were new.
    m_shownStamp = m_engine.cueStamp();
    m_hearingRow->setVisible(!m_engine.partial().isEmpty());
    m_hearing->setText(m_engine.partial());
}

// Must be called only with a session present, as it dereferences it at once; render() calls it
// just for Preparing and Running, which guarantee that.
void LiveCoachView::renderHeader()
{
    const CoachEngine &engine = m_engine;
    const CoachSession &session = *engine.session();
    m_headerLanguage->setText(CoachText::language(session.language));
    m_end->setEnabled(!engine.ending());
    const bool hasGoal = session.goal && !session.goal->isEmpty();
    m_goalLine->setVisible(hasGoal);
    m_goalLine->setText(hasGoal ? *session.goal : QString());
    // The same test by which arrangement() tells Running from Preparing. During the preparation
    // the method stops after the goal, and the audio rows keep their old content unseen until the
    // next full pass.
    const bool audio = !engine.preparing() && !engine.prepared();
    m_audioRows->setVisible(audio);
    if (!audio)
        return;
    const bool earbud = engine.earbud();
    m_routeIcon->setName(earbud ? u"earbuds"_s : u"iphone"_s);
    m_routeIcon->setTone(earbud ? std::function<Tone()>([] { return Ink::green(); })
                                : std::function<Tone()>([] { return Skins::current().dim; }));
    m_route->setText(earbud
            ? L::t(u"אוזנייה מחוברת"_s, u"Earbud connected"_s, u"Наушник подключён"_s)
            : L::t(u"חבר אוזנייה כדי לשמוע תגובות"_s, u"Connect headphones to hear responses"_s,
                u"Подключите наушники, чтобы слышать ответы"_s));
    if (earbud)
        Tint::text(m_route, Ink::green());
    else
        Tint::text(m_route, &Skin::dim);
    const bool listening = engine.mic() == CoachEngine::MicState::Listening;
    const QString mic = micLabel(engine);
    // The icon is made for a concrete colour, so the tone is resolved here; the text beside it
    // gets the matching tone through Tint.
    const QColor micColor = listening ? Ink::green().resolve() : Skins::current().dim.resolve();
    m_mic->setText(mic);
    m_mic->setAccessibleName(mic);
    m_mic->setIcon(Symbols::icon(listening ? u"mic.fill"_s : u"mic.slash.fill"_s, micColor));
    Tint::text(m_mic, listening ? Ink::green() : Skins::current().dim);
    // While the system's question about permission is open, a tap would toggle a state that isn't
    // settled yet.
    m_mic->setEnabled(engine.mic() != CoachEngine::MicState::Asking);
    m_stateIcon->setName(engine.speaking() ? u"waveform"_s : u"mic"_s);
    // Speaking takes precedence in this line. The microphone's state isn't lost meanwhile, as the
    // button above still shows it.
    m_state->setText(engine.speaking() ? L::t(u"משמיע תגובה"_s, u"Speaking"_s, u"Говорю"_s) : mic);
    m_ears->setVisible(listening);
    m_ears->setText(engine.deviceEars()
            ? L::t(u"מקשיב במכשיר"_s, u"Listening on the device"_s, u"Слушаю на устройстве"_s)
            : L::t(u"מקשיב דרך השרת"_s, u"Listening through the server"_s, u"Слушаю через сервер"_s));
    m_phoneChip->setChecked(!engine.earbudMic());
    m_earbudChip->setChecked(engine.earbudMic());
    m_lockNote->setVisible(listening);
    const std::optional<QString> trouble = micTrouble(engine);
    m_troubleRow->setVisible(trouble.has_value());
    m_trouble->setText(trouble.value_or(QString()));
    m_generalList->setVisible(engine.generalList());
}

// Chooses what stands under the list's heading. Rows already known stay during a reload and after
// a failed one, next to the spinner or the failure card. The placeholder needs three things
// together: no load under way, no failure and no sessions.
void LiveCoachView::renderRecent()
{
    const bool owner = m_owner();
    const QString failure = m_feed.failure();
    const CoachSessionsPayload *payload = m_feed.value();
    const bool loading = owner && m_feed.loading();
    // No payload, a payload without a list and an empty list are treated alike.
    const bool empty = !payload || !payload->sessions || payload->sessions->isEmpty();
    m_listSpinner->setVisible(loading);
    m_listFailure->setVisible(!loading && !failure.isEmpty());
    m_listFailureText->setText(CoachSessionDetail::listFailure(failure));
    m_listEmpty->setVisible(!loading && failure.isEmpty() && empty);
    m_rows->setRows(payload && payload->sessions ? *payload->sessions : QList<CoachSummary>(), m_closing);
    m_rows->setVisible(!empty);
}

void LiveCoachView::loadList()
{
    loadNow(&m_feed);
}

// The refresh action of the page. Without a session it reloads the list, with one it refreshes the
// engine's session; for anyone but the owner it does nothing.
QCoro::Task<> LiveCoachView::reload()
{
    QPointer self(this);
    if (!m_owner())
        co_return;
    if (!m_engine.session()) {
        co_await m_feed.load();
        co_return;
    }
    // The engine is reached through a local pointer, and nothing of the page is touched after the
    // wait, so the page may go meanwhile.
    QPointer<CoachEngine> engine(&m_engine);
    co_await engine->refresh();
}

// Ends a session from the list, not the one the page is running. The id is put into m_closing and
// the list drawn before the request starts, so the row's button is disabled at once; a second call
// for the same id returns without effect.
void LiveCoachView::endStale(const QString &id)
{
    if (m_closing.contains(id))
        return;
    m_closing.insert(id);
    renderRecent();
    endStaleTask(&m_engine, id);
}

// The id is a copy held by the coroutine, since the row it came from may be refilled or gone
// before the request returns.
QCoro::Task<> LiveCoachView::endStaleTask(QPointer<CoachEngine> engine, QString id)
{
    QPointer self(this);
    try {
        if (engine)
            co_await engine->endStale(id);
    } catch (...) {
        // the engine reports through its failure text
    }
    // After each wait the page may have been destroyed, so `self` is tested before a member is
    // used again.
    if (!self)
        co_return;
    // The list is loaded before the id is released: by then an ended session is no longer shown as
    // live, and its button doesn't become usable for a moment in between. If ending failed, the
    // row is still live and the release allows another try.
    co_await m_feed.load();
    if (self)
        release(id);
}

void LiveCoachView::release(const QString &id)
{
    m_closing.remove(id);
    renderRecent();
}

void LiveCoachView::showEvent(QShowEvent *event)
{
    // Qt has already updated the visibility when it delivers this event, so followScreen() reads
    // the new state from isVisible(). The same holds for hiding.
    QWidget::showEvent(event);
    followScreen();
}

void LiveCoachView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followScreen();
}

// The list is read each time the page comes on screen with the window out of the background.
void LiveCoachView::followScreen()
{
    const bool onScreen = isVisible() && !AppPhase::shared().background();
    // Only the step from off to on counts. Visible in the background and then brought forward
    // loads once; a further signal with nothing changed finds m_onScreen already true and loads
    // nothing.
    const bool appeared = onScreen && !m_onScreen;
    m_onScreen = onScreen;
    if (appeared && m_owner())
        loadList();
}
