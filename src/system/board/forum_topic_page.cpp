/*
 * Shows one topic as a dialog whose whole look is drawn by render() from the thread in m_feed and
 * from m_failure, m_voting and m_sending. load() refreshes the feed, copies its failure and
 * renders. vote() and send() raise their busy flag and start a coroutine in TopicPageWrites, which
 * posts, reloads the page, runs the caller's reload and then lowers the flag. The posts go to a
 * lazy column that estimates the height of rows not yet laid out and refills its cards for other
 * posts.
 */
#include "system/board/forum_topic_page.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/common_words.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/relative_time.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "system/board/forum_text.h"

using namespace Qt::StringLiterals;

namespace forum_topic_page {

// The widest a wrapped text asks to be, in average characters, as a label would for a long text.
constexpr int hintColumns = 80;

// A post's text or the topic's title, wrapped over as many lines as it takes. Its height is what
// heightForWidth says at the width the layout gives it; its size hints measure no lines of their
// own: a word-wrapped label works them out by laying the whole text out at several trial widths
// (a selectable one as a document, each time), and a page of posts tens of kilobytes long asked
// that of every post before its first paint.
class WrappedText final : public MeasuredLabel
{
public:
    // A null tone leaves the colour to the caller.
    WrappedText(const QFont &font, Tone Skin::*tone)
    {
        // QLabel otherwise guesses the format from the text, and a post holding tags would be
        // drawn as rich text instead of as typed.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(font);
        setAlignment(WrittenText::edge() | Qt::AlignVCenter);
        if (tone)
            Tint::text(this, tone);
    }

    QSize sizeHint() const override
    {
        if (text().isEmpty())
            return MeasuredLabel::sizeHint();
        const QFontMetrics metrics = fontMetrics();
        // hintWidth is given the text and font alone, so the margins are added here.
        const int width = MeasureCut::hintWidth(text(), font(), hintColumns) + contentsMargins().left()
            + contentsMargins().right();
        // Once placed, the height at its own width, which the layout has asked for already.
        const int height = this->width() > 0
            ? heightForWidth(this->width())
            : metrics.lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
        return {width, height};
    }
    // The zero width lets a layout squeeze the text as narrow as it needs, where it wraps into
    // more lines.
    QSize minimumSizeHint() const override
    {
        if (text().isEmpty())
            return MeasuredLabel::minimumSizeHint();
        // The height for a width comes from heightForWidth; this is only a floor for the layouts.
        return QSize(0, fontMetrics().lineSpacing()).grownBy(contentsMargins());
    }
};

// A post on its rounded panel: the opening post on the skin's panel, replies on `raised`.
class PostCard : public QWidget
{
public:
    // Public because PostColumn::estimateRow adds up the same margin and gap; spacing set in the
    // layout without these constants would make its estimates drift from the real cards.
    static constexpr int margin = 12;
    static constexpr int gap = 6;

    // The labels and the pill start without a parent. Adding them to the two layouts gives them to
    // headBox and to the card, which then delete them. Author, time and text stay empty until
    // setPost().
    explicit PostCard(QWidget *parent)
        : QWidget(parent)
        , m_author(WrittenText::label({}, TextStyle::weighted(TextStyle::caption(), QFont::Bold), nullptr))
        , m_opening(new Pill(
              L::t(u"פתח את הנושא"_s, u"Opened the topic"_s, u"Открыл тему"_s), Skins::current().accent2))
        , m_when(WrittenText::label({}, TextStyle::caption2(), &Skin::faint))
        , m_text(new WrappedText(TextStyle::subheadline(), &Skin::text))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(margin, margin, margin, margin);
        column->setSpacing(gap);
        auto *headBox = new QWidget;
        auto *head = new QHBoxLayout(headBox);
        head->setContentsMargins({});
        head->setSpacing(6);
        m_author->setWordWrap(false);
        m_author->setObjectName(u"topic.post.author"_s);
        head->addWidget(m_author);
        m_opening->setObjectName(u"topic.post.opening"_s);
        head->addWidget(m_opening);
        // The stretch holds the author and the pill at the leading edge and the time at the
        // trailing one.
        head->addStretch(1);
        m_when->setWordWrap(false);
        head->addWidget(m_when);
        column->addWidget(headBox);
        m_text->setObjectName(u"topic.post.text"_s);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(m_text);
    }
    // A reused card still shows its previous post, so each part that depends on the post is
    // written without a condition, including the ones that go back to a default, such as the
    // hidden pill.
    void setPost(const BoardPost &post)
    {
        setObjectName(u"topic.post."_s + post.id);
        m_isOpening = post.opens();
        m_author->setText(ForumText::author(post.from));
        // m_author was made without a tone, so its colour is set here: the accent for the owner's
        // posts, the normal text colour for other authors.
        QPalette palette = m_author->palette();
        palette.setColor(QPalette::WindowText,
            (post.from == u"owner" ? Skins::current().accent : Skins::current().text).resolve());
        m_author->setPalette(palette);
        m_opening->setVisible(m_isOpening);
        m_when->setText(RelativeTime::phrase(post.ts));
        m_text->setText(post.text);
        // Direction follows the post and not the interface: a Hebrew post reads from the right
        // even in an English window.
        m_text->setLayoutDirection(post.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // The panel's brush depends on m_isOpening, which the child widgets know nothing of, so
        // the card asks for its own repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        painter.setPen(QPen(skin.line.resolve(), 1));
        painter.setBrush((m_isOpening ? skin.panel : skin.raised).resolve());
        // A one-pixel pen is centred on its path. Inset by half a pixel, the outline of a 300 wide
        // card runs from 0.5 to 299.5 and covers whole pixels at the edges; without the inset,
        // half of the stroke would fall outside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QLabel *m_author;
    Pill *m_opening;
    QLabel *m_when;
    QLabel *m_text;
    // Kept from setPost() for paintEvent(), as the card does not store the post itself.
    bool m_isOpening = false;
};

// The posts of a thread: a thread of thousands builds only the cards on screen.
class PostColumn : public LazyColumn
{
public:
    PostColumn()
    {
        setObjectName(u"topic.posts"_s);
        setSpacing(12);
        setFirstGuess(90);
    }
    void setPosts(const QList<BoardPost> &posts)
    {
        // The row callbacks below read m_posts and m_guess, so both are set before reload().
        m_posts = posts;
        // The fonts as they are now, read once for every post's estimate.
        const QFontMetricsF text(TextStyle::subheadline());
        // Spacing is rounded up, 16.2 to 17, so a long post's estimate does not lose a fraction on
        // each of its lines.
        m_guess = {text.averageCharWidth(), int(std::ceil(text.lineSpacing())),
            QFontMetrics(TextStyle::caption()).height()};
        reload();
    }

protected:
    int rowCount() const override { return int(m_posts.size()); }
    // The id names a post across reloads, while rowHash() tells whether its content differs.
    QString rowKey(int row) const override { return m_posts[row].id; }
    // Covers the text, the author and the opening flag. Two versions of a post that differ in one
    // of these normally get different hashes under the same key.
    size_t rowHash(int row) const override
    {
        const BoardPost &post = m_posts[row];
        return qHash(post.text) ^ qHash(post.from) ^ size_t(post.opens());
    }
    // A post not laid out yet: its head over its text, wrapped in the card's margins. Posts tens
    // of kilobytes long would otherwise all be built at a short first guess, and laid out, to
    // fill the view that one of them fills.
    int estimateRow(int row, int width) const override
    {
        const QString &text = m_posts[row].text;
        // Text wraps inside the card's two side margins, so a 400 wide column leaves 400 - 24 =
        // 376 for it. An empty post counts no lines.
        const qsizetype lines = text.isEmpty() ? 0
                                               : MeasureCut::guessedLines(text, m_guess.average,
                                                   width - 2 * PostCard::margin, MeasuredLabel::shownMost);
        // With a head of 14 and lines of 17, a three-line post gives 24 + 14 + 6 + 51 = 95, and an
        // empty one 44. It has to follow the layout built in PostCard's constructor.
        return 2 * PostCard::margin + m_guess.head + PostCard::gap + int(lines) * m_guess.line;
    }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        // The cast relies on each reused widget having been made by this method. A null one means
        // there is no card to refill.
        auto *card = static_cast<PostCard *>(reused);
        if (!card)
            card = new PostCard(this);
        card->setPost(m_posts[row]);
        return card;
    }

private:
    QList<BoardPost> m_posts;
    // Font measures shared by the estimates of all rows. They are zero until the first setPosts(),
    // and until then there are no rows to estimate.
    struct Guess
    {
        qreal average = 0; // a character of a post's text
        int line = 0; // a line of it
        int head = 0; // the author's line over it
    } m_guess;
};

// The wording handed to Lenient::refusal for a reply that was not accepted. A function and not a
// constant, so that the language is chosen at the call.
QString replyRefused()
{
    return L::t(u"התגובה לא נשמרה."_s, u"The reply was not saved."_s, u"Ответ не сохранён."_s);
}

} // namespace forum_topic_page

// Votes and replies run on frames of their own; they touch the page, and run its reload, only
// while the pointers still hold.
struct TopicPageWrites
{
    // The parameters are taken by value because the coroutine's frame outlives the call that
    // started it; references to the caller's temporaries would dangle after the first suspension.
    static QCoro::Task<> vote(QString path, bool up, QPointer<TopicPage> page, TopicPage::Reload reload)
    {
        try {
            // Having a value is what marks failure, not the text in it. When Say::failure gives no
            // sentence, the empty string still leads to the failure branch, which then clears the
            // line under the composer.
            std::optional<QString> failure;
            try {
                QJsonObject body;
                body.insert(u"up"_s, up);
                co_await API::post(path + u"/vote"_s, body);
            } catch (...) {
                failure = Say::failure(std::current_exception()).value_or(QString());
            }
            if (failure) {
                // The page may have been destroyed while the request was under way, so the pointer
                // is tested again after each wait.
                if (page) {
                    page->m_failure = *failure;
                    page->m_voting = false;
                    page->render();
                }
                co_return;
            }
            // The page reloads before the board. m_voting stays up through both, so the button
            // cannot send a second vote while topic.voted still holds the old answer.
            if (page)
                co_await page->load();
            // Runs even when the page is gone, since the vote has changed the board's counts too.
            // Calling an empty std::function would throw, hence the test.
            if (reload)
                co_await reload();
            if (page) {
                page->m_voting = false;
                page->render();
            }
        } catch (...) {
            // Reached when something after the post throws, such as the board's reload. Without
            // this the flag would stay up and the vote button would remain disabled.
            if (page) {
                page->m_voting = false;
                page->render();
            }
        }
    }

    // Takes the same course as vote(), with one more check on the answer and with the composer
    // cleared once the reply is accepted.
    static QCoro::Task<> reply(QString path, QString text, QPointer<TopicPage> page, TopicPage::Reload reload)
    {
        try {
            QJsonObject answer;
            std::optional<QString> failure;
            try {
                QJsonObject body;
                body.insert(u"text"_s, text);
                answer = co_await API::post(path + u"/posts"_s, body);
            } catch (...) {
                failure = Say::failure(std::current_exception()).value_or(QString());
            }
            // A request that went through can still bring back a refusal, so the answer is
            // examined too. From here both kinds of failure are handled alike.
            if (!failure)
                failure = Lenient::refusal(answer, forum_topic_page::replyRefused());
            if (failure) {
                if (page) {
                    // The composer is left as it was, so the writer can send the same text again.
                    page->m_failure = *failure;
                    page->m_sending = false;
                    page->render();
                }
                co_return;
            }
            if (page) {
                // Clearing emits textChanged, which runs renderComposer(). It happens before the
                // reload, so the accepted text does not linger while the thread is fetched.
                page->m_text->clear();
                page->m_text->clearFocus();
                co_await page->load();
            }
            if (reload)
                co_await reload();
            if (page) {
                page->m_sending = false;
                page->render();
            }
        } catch (...) {
            // As in vote(): an exception after the post must not leave the spinner turning and the
            // send button disabled.
            if (page) {
                page->m_sending = false;
                page->render();
            }
        }
    }
};

// The feed reads this path as it is, while the writes append "/vote" or "/posts" to it.
QString TopicPage::path(qint64 topicId)
{
    return u"webapi/agents-board/topics/"_s + QString::number(topicId);
}

// Builds each widget once; later changes go through render() and renderComposer(). Widgets made in
// the initialiser list have no parent until a layout in the body takes them in.
TopicPage::TopicPage(qint64 topicId, Reload reload, QWidget *parent)
    : QDialog(parent)
    , m_topicId(topicId)
    , m_reload(std::move(reload))
    , m_feed(path(topicId), 0)
    , m_title(WrittenText::label({}, TextStyle::headline(), &Skin::text))
    , m_content(new QWidget)
    , m_category(WrittenText::label({}, TextStyle::semibold(TextStyle::caption()), nullptr))
    , m_pinned(nullptr)
    , m_topicTitle(new forum_topic_page::WrappedText(
          TextStyle::weighted(TextStyle::title3(), QFont::Bold), &Skin::text))
    , m_vote(new QToolButton)
    , m_replies(WrittenText::label({}, TextStyle::caption(), &Skin::dim))
    , m_views(WrittenText::label({}, TextStyle::caption(), &Skin::dim))
    , m_text(new QPlainTextEdit)
    , m_send(new QToolButton)
    , m_sendSpinner(new Spinner(18, [] { return Tone(Qt::white, Qt::white); }))
    , m_failureLine(WrittenText::label({}, TextStyle::caption(), nullptr))
    , m_failed(new Placeholder(u"exclamationmark.triangle"_s, QString()))
    , m_loading(new Spinner(24))
{
    setObjectName(u"topic.page"_s);
    // A failed reload over a shown thread is said under the composer, the thread kept.
    m_feed.setKeepsContentOnFailure(true);
    // Holds back input to the parent window while leaving unrelated windows of the application
    // usable.
    setWindowModality(Qt::WindowModal);
    resize(600, 760);
    m_title->setWordWrap(false);
    m_title->setObjectName(u"topic.title"_s);
    QVBoxLayout *column = sheetFrame(this, m_title, u"topic.close"_s).column;
    m_failed->setObjectName(u"topic.failed"_s);
    column->addWidget(m_failed);
    column->addWidget(m_loading, 0, Qt::AlignHCenter);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins({});
    content->setSpacing(12);
    auto *header = new Card;
    header->setObjectName(u"topic.header"_s);
    auto *headBox = new QWidget;
    auto *head = new QHBoxLayout(headBox);
    head->setContentsMargins({});
    head->setSpacing(6);
    m_category->setWordWrap(false);
    m_category->setObjectName(u"topic.category"_s);
    head->addWidget(m_category);
    auto *pinned = new Pill(L::t(u"נעוץ"_s, u"Pinned"_s, u"Закреплено"_s), Ink::amber());
    // render() finds the pill by this name, so the two strings have to stay equal.
    pinned->setObjectName(u"topic.pinned"_s);
    head->addWidget(pinned);
    head->addStretch(1);
    header->add(headBox);
    m_topicTitle->setObjectName(u"topic.heading"_s);
    header->add(m_topicTitle);
    auto *countsBox = new QWidget;
    auto *counts = new QHBoxLayout(countsBox);
    counts->setContentsMargins({});
    counts->setSpacing(12);
    m_vote->setObjectName(u"topic.vote"_s);
    m_vote->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_vote->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Bold));
    counts->addWidget(m_vote);
    counts->addWidget(new SymbolView(u"bubble.left"_s, 12, [] { return Skins::current().dim; }));
    counts->addWidget(m_replies);
    counts->addWidget(new SymbolView(u"eye"_s, 12, [] { return Skins::current().dim; }));
    counts->addWidget(m_views);
    counts->addStretch(1);
    header->add(countsBox);
    content->addWidget(header);
    m_posts = new forum_topic_page::PostColumn;
    content->addWidget(m_posts);

    auto *writeBox = new QWidget;
    auto *write = new QHBoxLayout(writeBox);
    write->setContentsMargins(0, 4, 0, 0);
    write->setSpacing(8);
    m_text->setObjectName(u"topic.reply.text"_s);
    m_text->setPlaceholderText(L::t(u"כתוב תגובה…"_s, u"Write a reply…"_s, u"Ответить…"_s));
    m_text->setFixedHeight(72);
    write->addWidget(m_text, 1, Qt::AlignBottom);
    m_send->setObjectName(u"topic.reply.send"_s);
    m_send->setAccessibleName(L::t(u"שלח תגובה"_s, u"Send reply"_s, u"Отправить ответ"_s));
    m_send->setFixedSize(40, 40);
    // A radius of 20 on a 40 by 40 button makes it a circle.
    m_send->setStyleSheet(u"QToolButton { border-radius: 20px; background: %1; }"_s.arg(
        Skins::current().accent.resolve().name()));
    // The layout sits inside the button and centres the spinner on it, where renderComposer()
    // takes the arrow away while a reply is being sent.
    auto *spin = new QHBoxLayout(m_send);
    spin->setContentsMargins({});
    spin->addWidget(m_sendSpinner, 0, Qt::AlignCenter);
    write->addWidget(m_send, 0, Qt::AlignBottom);
    content->addWidget(writeBox);
    m_failureLine->setObjectName(u"topic.failure"_s);
    QPalette palette = m_failureLine->palette();
    palette.setColor(QPalette::WindowText, Ink::pink().resolve());
    m_failureLine->setPalette(palette);
    content->addWidget(m_failureLine);
    column->addWidget(m_content);
    column->addStretch(1);

    connect(m_vote, &QToolButton::clicked, this, &TopicPage::vote);
    connect(m_send, &QToolButton::clicked, this, &TopicPage::send);
    // Typing refreshes the composer alone; a full render would hand the whole thread to the column
    // again at each keystroke.
    connect(m_text, &QPlainTextEdit::textChanged, this, &TopicPage::renderComposer);
    connect(&m_feed, &FeedBase::changed, this, &TopicPage::render);
    // No thread is loaded yet, so this first pass leaves the loading spinner visible and the
    // content hidden.
    render();
}

TopicPage::~TopicPage() = default;

QString TopicPage::replyText() const
{
    return m_text->toPlainText();
}

QCoro::Task<> TopicPage::load()
{
    // Lives in the coroutine's frame, so it can still be asked after the wait whether the page
    // exists. No member may be touched before that test.
    QPointer self(this);
    co_await m_feed.load();
    if (!self)
        co_return;
    // The feed publishes only its newest load; its failure over a shown thread is a line.
    m_failure = m_feed.failure();
    // A render started by the feed's changed signal may have used the previous m_failure, so the
    // page is drawn again after the copy.
    render();
}

void TopicPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They do not reload the thread.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

// Draws from the current state alone, so it can be called at any moment and repeated without harm.
void TopicPage::render()
{
    const TopicThread *thread = m_feed.value();
    // Exactly one of three is visible: the content with a thread, the placeholder with a failure
    // and no thread, the spinner with neither. A failure over a loaded thread therefore leaves the
    // posts in place.
    m_content->setVisible(thread != nullptr);
    m_failed->setVisible(!thread && !m_failure.isEmpty());
    m_failed->setTitle(m_failure);
    m_loading->setVisible(!thread && m_failure.isEmpty());
    m_title->setText(thread ? ForumText::category(thread->topic.category) : QString());
    if (thread) {
        const BoardTopic &topic = thread->topic;
        m_category->setText(ForumText::category(topic.category));
        QPalette palette = m_category->palette();
        palette.setColor(QPalette::WindowText, ForumText::tone(topic.category).resolve());
        m_category->setPalette(palette);
        findChild<Pill *>(u"topic.pinned"_s)->setVisible(topic.pinned);
        m_topicTitle->setText(topic.title);
        // The window is named after its topic, not after the app.
        setWindowTitle(topic.title.left(200));
        const QColor accent = Skins::current().accent.resolve();
        // Voted is a white filled arrow on the accent; not voted is an accent arrow on a faint
        // tint of it. Both the mark and the count come from the loaded thread, so a click shows
        // its result after the reload and not before.
        m_vote->setIcon(Symbols::icon(topic.voted ? u"arrow.up.circle.fill"_s : u"arrow.up.circle"_s,
            topic.voted ? Qt::white : accent));
        m_vote->setText(QString::number(topic.votes));
        m_vote->setAccessibleName(topic.voted ? L::t(u"בטל הצבעה"_s, u"Remove vote"_s, u"Убрать голос"_s)
                                              : L::t(u"הצבע בעד"_s, u"Vote up"_s, u"Голосовать"_s));
        // HexArgb keeps the tint's alpha in the colour name; the plain name() drops it and would
        // paint the full accent.
        m_vote->setStyleSheet(
            u"QToolButton { border-radius: 14px; padding: 7px 12px; color: %1; background: %2; }"_s.arg(
                topic.voted ? u"white"_s : accent.name(),
                topic.voted ? accent.name() : Tone::faded(accent, 0.14).name(QColor::HexArgb)));
        m_replies->setText(QString::number(topic.replies));
        m_views->setText(QString::number(topic.views));
        m_posts->setPosts(thread->posts);
    }
    // The composer comes last and runs without a thread too, as the vote button's state depends on
    // whether there is one.
    renderComposer();
}

void TopicPage::renderComposer()
{
    // Needs a thread because the direction of the vote is taken from it.
    m_vote->setEnabled(!m_voting && m_feed.value());
    // Trimmed as in send(), so the button is enabled just when send() would accept the text.
    m_send->setEnabled(!m_sending && !m_text->toPlainText().trimmed().isEmpty());
    m_sendSpinner->setVisible(m_sending);
    m_send->setIcon(m_sending ? QIcon() : Symbols::icon(u"arrow.up"_s, Qt::white));
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
}

// Public as well as wired to the button, so it repeats the button's conditions itself.
void TopicPage::vote()
{
    const TopicThread *thread = m_feed.value();
    if (!thread || m_voting)
        return;
    m_voting = true;
    renderComposer();
    // A vote toggles: on a topic already voted for it sends false and takes the vote back.
    const bool up = !thread->topic.voted;
    // The context is qApp and not the page, so the write and the board's reload go on after the
    // sheet is closed.
    QCoro::connect(
        TopicPageWrites::vote(path(m_topicId), up, QPointer<TopicPage>(this), m_reload), qApp, [] {});
}

void TopicPage::send()
{
    // The trimmed text is what gets posted: spaces and line breaks around "hi" are dropped, those
    // inside a reply stay.
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty() || m_sending)
        return;
    m_sending = true;
    // Cleared before renderComposer(), so the line from an earlier failure disappears while the
    // new attempt runs.
    m_failure.clear();
    renderComposer();
    QCoro::connect(
        TopicPageWrites::reply(path(m_topicId), text, QPointer<TopicPage>(this), m_reload), qApp, [] {});
}
