/*
 * Builds the search dialog and keeps what it shows in step with the typed phrase. Each change of
 * the field reaches edited(), which stores the trimmed phrase, takes a new ticket and starts
 * search(); that coroutine waits, asks the service and writes the result fields if its ticket is
 * still the newest. render() derives the visible page from those fields, so a change to one of
 * them has to be followed by render(). A chosen hit is pushed on the page stack as a
 * ChatAroundView, and a task's thread opens through TaskTriggerSheet.
 */
#include "chat/search/chat_search_sheet.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include <QCoroCore>

#include "core/common_words.h"
#include "kit/spinner.h"
#include "chat/search/chat_around_view.h"
#include "chat/store/chat_store.h"
#include "chat/search/search_hit_row.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "core/chat_scope.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace {

// Two emoji or two pointed Hebrew letters are two characters, as the user sees them.
bool shorterThanTwo(const QString &phrase)
{
    // Counts grapheme boundaries instead of QChars. An emoji with a skin tone is four QChars but
    // one character, so on its own it is still too short. At the end toNextBoundary() gives -1,
    // which makes an empty phrase too short as well.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, phrase);
    int characters = 0;
    while (finder.toNextBoundary() > 0) {
        if (++characters >= 2)
            return false;
    }
    return true;
}

// Plain text matters here: the empty note carries the user's own phrase, and markup typed into it
// has to appear as typed.
QLabel *noteLabel(const QString &identifier, QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(identifier);
    note->setAccessibleName(identifier);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    note->setFont(TextStyle::footnote());
    Tint::text(note, &Skin::dim);
    return note;
}

} // namespace

// The returned pointer dangles once the sheet is closed, because closing deletes it. The base
// class call is qualified because this static open() hides QDialog::open().
ChatSearchSheet *ChatSearchSheet::open(QWidget *parent, ChatStore &store)
{
    auto *sheet = new ChatSearchSheet(store, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->QDialog::open();
    return sheet;
}

QString ChatSearchSheet::buttonLabel()
{
    return L::t(u"חיפוש בשיחה"_s, u"Search this chat"_s, u"Поиск по чату"_s);
}

// A chat without a project gets the button's label as its title, so the two cannot drift apart.
QString ChatSearchSheet::title(const ChatScope &scope)
{
    return scope.projectID ? L::t(u"חיפוש בפרויקט"_s, u"Search this project"_s, u"Поиск по проекту"_s)
                           : buttonLabel();
}

ChatSearchSheet::ChatSearchSheet(ChatStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(u"chat.search.sheet"_s);
    setWindowTitle(title(store.scope()));
    // Child widgets inherit this direction, and it reaches the hit cards as option.direction, by
    // which they mirror their parts.
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    resize(560, 680);

    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins({});
    column->setSpacing(0);

    // The bar: "Close" at the leading end, the title in the middle.
    auto *bar = new QWidget(root);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 8, 2);
    auto *close = new QToolButton(bar);
    close->setObjectName(u"search.close"_s);
    close->setAccessibleName(u"search.close"_s);
    close->setText(CommonWords::close());
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFont(TextStyle::body());
    Tint::text(close, &Skin::accent);
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    auto *heading = new QLabel(title(store.scope()), bar);
    heading->setObjectName(u"search.title"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    Tint::text(heading, &Skin::text);
    // An invisible twin of the close button keeps the title centred on the bar.
    auto *balance = new QWidget(bar);
    // Taken after the text and font of the close button are set, since its size hint depends on
    // both.
    balance->setFixedSize(close->sizeHint());
    barRow->addWidget(close);
    barRow->addWidget(heading, 1);
    barRow->addWidget(balance);
    column->addWidget(bar);

    // The field.
    auto *fieldRow = new RoundedPanel([] { return Skins::current().raised; }, 12, root);
    // Colours are handed over as functions, so the current skin is read when they are called and
    // not fixed at construction.
    fieldRow->setMinimumHeight(44);
    auto *fieldLine = new QHBoxLayout(fieldRow);
    fieldLine->setContentsMargins(12, 0, 12, 0);
    fieldLine->setSpacing(8);
    fieldLine->addWidget(new SymbolView(
        u"magnifyingglass"_s, 16, [] { return Skins::current().dim; }, fieldRow));
    m_field = new QLineEdit(fieldRow);
    m_field->setObjectName(u"search.field"_s);
    m_field->setAccessibleName(u"search.field"_s);
    m_field->setPlaceholderText(L::t(u"מה לחפש"_s, u"Search messages"_s, u"Что найти"_s));
    m_field->setFrame(false);
    m_field->setFont(TextStyle::body());
    m_field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // The rounded panel serves as the field's frame, so the native focus ring of macOS is turned
    // off and the field's own background is made transparent.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    Tint::text(m_field, &Skin::text);
    fieldLine->addWidget(m_field, 1);
    m_clear = new SymbolButton(
        u"xmark.circle.fill"_s, 16, [] { return Skins::current().faint; }, fieldRow);
    m_clear->setFrame({28, 28});
    m_clear->setObjectName(u"search.clear"_s);
    m_clear->setAccessibleName(L::t(u"נקה"_s, u"Clear"_s, u"Очистить"_s));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setVisible(false);
    // clear() emits textChanged, so edited() runs and brings the hint back; nothing else has to be
    // reset here. The focus returns to the field so that typing can go on.
    connect(m_clear, &SymbolButton::clicked, m_field, [this] {
        m_field->clear();
        m_field->setFocus();
    });
    fieldLine->addWidget(m_clear);
    auto *fieldBox = new QHBoxLayout;
    fieldBox->setContentsMargins(14, 10, 14, 10);
    fieldBox->addWidget(fieldRow);
    column->addLayout(fieldBox);

    // The result area: a note, the spinner or the list.
    m_area = new QStackedWidget(root);
    // The four notes share one column and one page of the stack; render() hides them all and then
    // shows those that fit the state.
    m_notes = new QWidget(m_area);
    auto *notesColumn = new QVBoxLayout(m_notes);
    notesColumn->setContentsMargins(30, 40, 30, 0);
    m_hint = noteLabel(u"search.hint"_s, m_notes);
    m_hint->setText(L::t(u"הקלד לפחות שתי אותיות כדי לחפש בכל ההודעות של השיחה."_s,
        u"Type at least two letters to search every message here."_s,
        u"Введите хотя бы две буквы, чтобы искать по всем сообщениям."_s));
    m_failure = noteLabel(u"search.failed"_s, m_notes);
    m_failure->setText(L::t(u"החיפוש לא הצליח. נסה שוב."_s, u"Search failed. Try again."_s,
        u"Поиск не удался. Попробуйте ещё раз."_s));
    m_cause = noteLabel(u"search.failed.cause"_s, m_notes);
    // Sets the cause below the failure line in rank, replacing the footnote font and dim colour
    // given by noteLabel().
    m_cause->setFont(TextStyle::caption());
    Tint::text(m_cause, &Skin::faint);
    m_empty = noteLabel(u"search.empty"_s, m_notes);
    notesColumn->addWidget(m_hint);
    notesColumn->addWidget(m_failure);
    notesColumn->addWidget(m_cause);
    notesColumn->addWidget(m_empty);
    notesColumn->addStretch(1);
    m_area->addWidget(m_notes);

    m_spinnerBox = new QWidget(m_area);
    auto *spinnerColumn = new QVBoxLayout(m_spinnerBox);
    spinnerColumn->setContentsMargins(0, 40, 0, 0);
    auto *spinner = new Spinner(
        24, [] { return Skins::current().accent; }, m_spinnerBox);
    spinner->setObjectName(u"search.loading"_s);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(1);
    m_area->addWidget(m_spinnerBox);

    m_list = new QWidget(m_area);
    auto *listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(4);
    m_count = new QLabel(m_list);
    m_count->setObjectName(u"search.count"_s);
    m_count->setAccessibleName(u"search.count"_s);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
    m_count->setContentsMargins(14, 0, 14, 0);
    Tint::text(m_count, &Skin::dim);
    listColumn->addWidget(m_count);
    m_model = new SearchHitModel(this);
    // Made before setModel(), so its modelReset connection comes first and the cached row heights
    // are gone before the view hears of the reset.
    m_rows = new SearchHitRow(m_model, this);
    m_results = new QListView(m_list);
    m_results->setObjectName(u"search.results"_s);
    m_results->setModel(m_model);
    m_results->setItemDelegate(m_rows);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the width changes, since a card's height depends on where its
    // text wraps.
    m_results->setResizeMode(QListView::Adjust);
    // Ten thousand hits are measured a hundred at a time between paints, not all at once.
    m_results->setLayoutMode(QListView::Batched);
    m_results->setBatchSize(100);
    // Without a selection the view still keeps a current row: eventFilter() opens it on Enter and
    // the delegate outlines it.
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setMouseTracking(true);
    m_results->viewport()->setAutoFillBackground(false);
    m_results->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_results->viewport()->setCursor(Qt::PointingHandCursor);
    m_results->installEventFilter(this);
    listColumn->addWidget(m_results, 1);
    m_area->addWidget(m_list);
    column->addWidget(m_area, 1);

    connect(m_rows, &SearchHitRow::openHit, this, &ChatSearchSheet::openHit);
    connect(m_rows, &SearchHitRow::openThread, this, &ChatSearchSheet::openThread);
    // textChanged, unlike textEdited, also reports changes made by code, which the clear button
    // relies on.
    connect(m_field, &QLineEdit::textChanged, this, &ChatSearchSheet::edited);

    m_pages = new PageStack(root, title(store.scope()), u"search"_s, this);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins({});
    whole->addWidget(m_pages);
    Tint::repaint(this);

    // The search starts as the sheet does, with an empty phrase: the hint.
    edited({});
    render();
}

ChatSearchSheet::~ChatSearchSheet() = default;

// The fill shows behind the list too, whose own background is transparent. The skin is read on
// each paint, so a repaint is enough after it changes.
void ChatSearchSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

void ChatSearchSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus();
}

// QDialog::closeEvent() calls reject() as well and ignores the close if the dialog is still
// visible afterwards, so a close request with a page pushed pops that page.
void ChatSearchSheet::reject()
{
    if (m_pages->depth() > 0) {
        m_pages->pop();
        return;
    }
    QDialog::reject();
}

// Mouse clicks reach openHit() through the delegate; this is the keyboard's way there. Returning
// true keeps the list from handling the key too.
bool ChatSearchSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_results && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && m_results->currentIndex().isValid()) {
            openHit(m_results->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChatSearchSheet::edited(const QString &text)
{
    m_clear->setVisible(!text.isEmpty());
    const QString phrase = text.trimmed();
    // Compares trimmed phrases: going from "cat" to "cat " changes the field but not the phrase,
    // so the running search and its ticket stay valid.
    if (phrase == m_phrase && m_runs.current() > 0)
        return; // the first call, from the constructor, always runs
    m_phrase = phrase;
    // The running search is given up: its request may still answer, but it no longer counts as
    // on its way, so it cannot hold a spinner over the new phrase's pause.
    m_loading = false;
    // m_phrase has to be set by now: a QCoro task runs at once up to its first wait, and for a
    // short phrase search() goes through to its end here, calling render(), which reads m_phrase.
    QCoro::connect(search(phrase, m_runs.next()), this, [] {});
    render();
}

// The phrase is taken by value because the coroutine outlives the call: a reference to the
// caller's string could dangle after the first wait.
QCoro::Task<> ChatSearchSheet::search(QString phrase, NewestStamp::Ticket ticket)
{
    // Too short a phrase sends nothing and drops the old hits without a pause. Clearing m_searched
    // with them keeps the pair matched.
    if (shorterThanTwo(phrase)) {
        m_hits.clear();
        m_searched.clear();
        m_failed = false;
        render();
        co_return;
    }
    // The sheet may be deleted during either wait, so this guard is tested after each one before a
    // member is touched.
    QPointer self(this);
    co_await Clock::shared().sleep(pause);
    if (!self || !m_runs.isNewest(ticket))
        co_return; // the phrase changed during the pause
    // Set after the pause and not before it, so that quick typing does not flash the spinner;
    // render() has to follow to show it.
    m_loading = true;
    render();

    const QString path = SearchHits::path(phrase, m_store.scope());
    std::optional<SearchReply> reply;
    std::exception_ptr error;
    try {
        // A reply without a value throws nothing but leaves `reply` empty, and so it is treated as
        // a failure below.
        const API::Typed<SearchReply> page = co_await API::page<SearchReply>(path);
        if (page.value)
            reply = *page.value;
    } catch (...) {
        // Whatever went wrong, the sheet says that the search failed, and under it why.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // A later run that is already waiting for its own answer keeps the spinner.
    if (m_runs.isNewest(ticket)) {
        m_loading = false;
        if (reply) {
            // Hits and phrase change together, because the phrase decides what is marked in the
            // hits, in the list and on a pushed page.
            m_hits = reply->hits;
            m_searched = phrase;
            m_failed = false;
        } else {
            // The earlier hits and their phrase stay stored behind the failure note until a later
            // reply or a too short phrase replaces them.
            m_failed = true;
            m_failureText = Say::failure(error).value_or(QString());
        }
    }
    render();
}

// The order of the cases is the rule: a short phrase outranks a failure, which outranks loading.
// Calling this often is cheap for the list, since setHits() returns early when neither hits nor
// phrase changed, and scrolling survives.
void ChatSearchSheet::render()
{
    m_model->setHits(m_hits, m_searched);
    m_hint->setVisible(false);
    m_failure->setVisible(false);
    m_cause->setVisible(false);
    m_empty->setVisible(false);
    if (shorterThanTwo(m_phrase)) {
        m_hint->setVisible(true);
        m_area->setCurrentWidget(m_notes);
    } else if (m_failed) {
        m_failure->setVisible(true);
        m_cause->setText(m_failureText);
        m_cause->setVisible(!m_failureText.isEmpty());
        m_area->setCurrentWidget(m_notes);
    } else if (m_loading && m_searched != m_phrase) {
        // Shown when the stored hits belong to another phrase. Going from "cat" to "cats" and back
        // to "cat" before "cats" is answered searches again, but m_searched is still "cat", so its
        // hits stay listed meanwhile.
        m_area->setCurrentWidget(m_spinnerBox);
    } else if (!m_hits.isEmpty()) {
        // With 12 hits this reads "Results · 12".
        m_count->setText(L::t(u"תוצאות"_s, u"Results"_s, u"Результаты"_s) + u" \u00b7 "_s
            + QString::number(m_hits.size()));
        m_area->setCurrentWidget(m_list);
    } else {
        m_empty->setText(L::t(u"לא נמצאו הודעות עם"_s, u"No messages with"_s, u"Нет сообщений с"_s) + u" \""_s
            + m_phrase + u"\""_s);
        m_empty->setVisible(true);
        m_area->setCurrentWidget(m_notes);
    }
}

void ChatSearchSheet::openHit(int row)
{
    if (row < 0 || row >= m_model->hits().size())
        return;
    // Copied, so nothing below depends on the model's list staying as it is.
    const SearchHit hit = m_model->hits()[row];
    // Uses the phrase that found these hits, not m_phrase: during the pause the field may already
    // hold a newer one while the old list is still on screen.
    auto *page = new ChatAroundView(m_store, hit.seq, hit.task(), m_model->searched(), nullptr);
    connect(page, &ChatAroundView::openTask, this, &ChatSearchSheet::openThread);
    m_pages->push(page, page->title(), u"around"_s);
}

// Serves both the thread button on a card and the one on a pushed page.
void ChatSearchSheet::openThread(qint64 number)
{
    TaskTriggerSheet::open(this, m_store, number);
}
