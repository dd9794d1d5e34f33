/*
 * Builds the sheet for a new forum topic and sends it to the service. Edits to the title, the text
 * or the category run render, which takes the state of the open button from ready. submit marks
 * the sheet as sending and starts a NewTopicSubmit coroutine, which posts the topic, decodes the
 * reply and either puts a failure back on the sheet or closes it and awaits the opened callback.
 * The coroutine holds the sheet by QPointer and has to test it again after each await, because the
 * sheet may be destroyed in between.
 */
#include "system/board/forum_new_topic.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/decode/lenient.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "system/board/forum_text.h"

using namespace Qt::StringLiterals;

namespace forum_new_topic {

QLabel *caption(const QString &text)
{
    QLabel *label = WrittenText::label(text, TextStyle::semibold(TextStyle::caption()), &Skin::dim);
    label->setWordWrap(false);
    return label;
}

QString notOpened()
{
    return L::t(u"הנושא לא נפתח."_s, u"The topic was not opened."_s, u"Тема не открыта."_s);
}

} // namespace forum_new_topic

// The submission runs on a frame of its own: a Cancel closes the sheet, and a topic that opens
// meanwhile is still handed on.
struct NewTopicSubmit
{
    // All arguments are taken by value, so they live in the coroutine's frame and stay valid after
    // submit has returned and even after the sheet is gone.
    static QCoro::Task<> run(QJsonObject body, QPointer<NewTopicSheet> sheet, NewTopicSheet::Opened opened)
    {
        try {
            QJsonObject reply;
            std::optional<QString> failure;
            try {
                reply = co_await API::post(u"webapi/agents-board/topics"_s, body);
            } catch (...) {
                // Say::failure may give no text. The empty string still marks the attempt as
                // failed, so the sheet unlocks, while render keeps the failure line hidden.
                failure = Say::failure(std::current_exception()).value_or(QString());
            }
            std::optional<BoardTopic> topic;
            if (!failure) {
                // A reply counts only if it is accepted and carries an object under "result". That
                // object is written back to JSON bytes for decodeReply, and a decoding error just
                // leaves the topic empty.
                if (Lenient::accepted(reply) && reply.value(u"result"_s).isObject()) {
                    try {
                        topic = decodeReply<BoardTopic>(QJsonDocument(reply.value(u"result"_s).toObject())
                                                            .toJson(QJsonDocument::Compact));
                    } catch (const Decode::Error &) { }
                }
                // A refusal, a missing result and a record that does not decode all end here: the
                // reply's own error text is used if it has one, else the general sentence.
                if (!topic)
                    failure = Lenient::text(reply, u"error"_s, forum_new_topic::notOpened());
            }
            if (failure) {
                if (sheet) {
                    sheet->m_failure = *failure;
                    sheet->m_sending = false;
                    sheet->render();
                }
                co_return;
            }
            // The sheet closes before the callback is awaited, so the user does not wait for
            // whatever the callback does. m_sending stays true until the callback ends, which
            // keeps ready false and rules out a second post.
            if (sheet)
                sheet->accept();
            if (opened)
                co_await opened(*topic);
            if (sheet) {
                sheet->m_sending = false;
                sheet->render();
            }
        } catch (...) {
            // Reached when something outside the post and the decoding throws, such as the opened
            // callback. The sheet is unlocked without a failure text, since the topic may exist by
            // then.
            if (sheet) {
                sheet->m_sending = false;
                sheet->render();
            }
        }
    }
};

NewTopicSheet::NewTopicSheet(QStringList categories, const QString &initial, Opened opened, QWidget *parent)
    : QDialog(parent)
    , m_categories(std::move(categories))
    , m_opened(std::move(opened))
    , m_menu(new QToolButton)
    , m_title(new QLineEdit)
    , m_text(new QPlainTextEdit)
    , m_open(new QPushButton)
    , m_spinner(new Spinner(16))
    , m_failureLine(WrittenText::label({}, TextStyle::caption(), nullptr))
{
    setObjectName(u"newtopic"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L::t(u"נושא חדש"_s, u"New topic"_s, u"Новая тема"_s));
    resize(520, 560);
    // An empty initial category keeps the member's default, "general", so a topic always has a
    // category to be sent with.
    if (!initial.isEmpty())
        m_category = initial;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    auto *barBox = new QWidget;
    auto *bar = new QHBoxLayout(barBox);
    bar->setContentsMargins({});
    auto *cancel = new QPushButton(CommonWords::cancel());
    cancel->setObjectName(u"newtopic.cancel"_s);
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);
    QLabel *title = WrittenText::label(windowTitle(), TextStyle::headline(), &Skin::text);
    title->setWordWrap(false);
    title->setAlignment(Qt::AlignCenter);
    bar->addWidget(title, 1);
    m_open->setObjectName(u"newtopic.open"_s);
    m_open->setText(L::t(u"פתח"_s, u"Open"_s, u"Открыть"_s));
    m_open->setFont(TextStyle::weighted(TextStyle::body(), QFont::Bold));
    m_open->setFlat(true);
    // The button gets a layout of its own so that the spinner sits in its middle; render empties
    // the button's text while the spinner shows.
    auto *spin = new QHBoxLayout(m_open);
    spin->setContentsMargins({});
    spin->addWidget(m_spinner, 0, Qt::AlignCenter);
    bar->addWidget(m_open);
    column->addWidget(barBox);

    column->addWidget(forum_new_topic::caption(L::t(u"קטגוריה"_s, u"Category"_s, u"Категория"_s)));
    m_menu->setObjectName(u"newtopic.category"_s);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_menu->setFont(TextStyle::semibold(TextStyle::subheadline()));
    m_menu->setMenu(new QMenu(m_menu));
    addCategories(m_menu->menu(), 0, m_categories.size());
    column->addWidget(m_menu);
    column->addWidget(forum_new_topic::caption(L::t(u"כותרת"_s, u"Title"_s, u"Заголовок"_s)));
    m_title->setObjectName(u"newtopic.title"_s);
    m_title->setPlaceholderText(L::t(u"על מה הנושא?"_s, u"What is the topic about?"_s, u"О чём тема?"_s));
    column->addWidget(m_title);
    column->addWidget(
        forum_new_topic::caption(L::t(u"הודעה ראשונה"_s, u"First post"_s, u"Первое сообщение"_s)));
    m_text->setObjectName(u"newtopic.body"_s);
    m_text->setPlaceholderText(L::t(u"מה הסוכנים צריכים לדעת או לענות"_s,
        u"What the agents should know or answer"_s, u"Что агентам нужно знать или ответить"_s));
    // The field is kept between four and ten lines of its font, plus 16 pixels. With a line
    // spacing of 20 that is 96 to 216 pixels.
    m_text->setMinimumHeight(4 * m_text->fontMetrics().lineSpacing() + 16);
    m_text->setMaximumHeight(10 * m_text->fontMetrics().lineSpacing() + 16);
    column->addWidget(m_text);
    m_failureLine->setObjectName(u"newtopic.failure"_s);
    QPalette palette = m_failureLine->palette();
    palette.setColor(QPalette::WindowText, Ink::pink().resolve());
    m_failureLine->setPalette(palette);
    column->addWidget(m_failureLine);
    column->addStretch(1);

    connect(m_open, &QPushButton::clicked, this, &NewTopicSheet::submit);
    connect(m_title, &QLineEdit::textChanged, this, &NewTopicSheet::render);
    connect(m_text, &QPlainTextEdit::textChanged, this, &NewTopicSheet::render);
    render();
}

// The title is trimmed and then counted in graphemes, so "  abcde " counts as five and is refused,
// while an emoji built from several code points counts as one. The text needs one character that
// is not white space.
bool NewTopicSheet::ready() const
{
    return Graphemes::count(m_title->text().trimmed()) >= 6 && !m_text->toPlainText().trimmed().isEmpty()
        && !m_sending;
}

// Fills a menu with at most 30 entries: the categories themselves if they fit, else submenus over
// equal slices of the range, each filled by this same method. The bounds are half open, with
// `last` excluded.
void NewTopicSheet::addCategories(QMenu *menu, qsizetype first, qsizetype last)
{
    constexpr qsizetype perMenu = 30;
    if (last - first <= perMenu) {
        for (qsizetype at = first; at < last; ++at) {
            const QString key = m_categories.at(at);
            menu->addAction(Symbols::icon(ForumText::icon(key), ForumText::tone(key).resolve()),
                MeasureCut::head(ForumText::category(key), 60), this, [this, key] { choose(key); });
        }
        return;
    }
    // The slice grows by powers of 30 until 30 slices cover the range. For 1000 categories, slices
    // of 30 would make 34 groups, so the size becomes 900 and there are two groups, 0 to 899 and
    // 900 to 999; the first then opens into 30 groups of 30.
    qsizetype size = perMenu;
    while ((last - first + size - 1) / size > perMenu)
        size *= perMenu;
    for (qsizetype from = first; from < last; from += size) {
        const qsizetype to = std::min(last, from + size);
        const QString opening = MeasureCut::head(ForumText::category(m_categories.at(from)), 24);
        // A group is named after its first and last category, or after the one it holds when the
        // last slice has a single entry left.
        QMenu *group = menu->addMenu(to - from == 1
                ? opening
                : opening + u" – "_s + MeasureCut::head(ForumText::category(m_categories.at(to - 1)), 24));
        // The actions are made when the group is first about to show. The emptiness test keeps a
        // second opening from adding them again.
        connect(group, &QMenu::aboutToShow, this, [this, group, from, to] {
            if (group->isEmpty())
                addCategories(group, from, to);
        });
    }
}

void NewTopicSheet::choose(const QString &category)
{
    m_category = category;
    render();
}

// Brings every changing widget in line with the members. Code that changes m_category, m_sending
// or m_failure has to call it afterwards, or the sheet keeps showing the old state.
void NewTopicSheet::render()
{
    m_menu->setText(ForumText::category(m_category));
    m_menu->setIcon(Symbols::icon(ForumText::icon(m_category), ForumText::tone(m_category).resolve()));
    m_open->setEnabled(ready());
    m_spinner->setVisible(m_sending);
    m_open->setText(m_sending ? QString() : L::t(u"פתח"_s, u"Open"_s, u"Открыть"_s));
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
}

// Checks ready itself, so a direct call with a short title or during a submission does nothing.
// m_sending is set before the coroutine starts, which shuts out a second click.
void NewTopicSheet::submit()
{
    if (!ready())
        return;
    m_sending = true;
    m_failure.clear();
    render();
    // Sent as typed: the trimming is for the check only.
    const QJsonObject body {
        {u"category"_s, m_category}, {u"title"_s, m_title->text()}, {u"text"_s, m_text->toPlainText()}};
    // The completion is tied to qApp and not to the sheet, so the submission does not depend on
    // the sheet's lifetime. The callback is passed as a copy for the same reason.
    QCoro::connect(NewTopicSubmit::run(body, QPointer<NewTopicSheet>(this), m_opened), qApp, [] {});
}
