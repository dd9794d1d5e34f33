/*
 * Draws the project's chat context as a scrolling dialog: a state card, then the files, then the
 * other records. The sheet keeps no data of its own; it reads the shared state and redraws
 * everything whenever that reports a change. Its buttons call back into the state to load again or
 * to open a file, so new data reaches the screen through the same change signal.
 */
#include "work/files/project_context_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/lang.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "work/files/project_context_state.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int iconSize = 16;

// Every text here may come from the service; plain text, so a name is never read as markup.
QLabel *line(const QString &text, const QFont &font, const QString &name = {})
{
    // Made without a parent; the layout the label is put into gives it one, and with it an owner.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    // The sheet has no horizontal scroll bar, so a long name or sentence must wrap to stay
    // readable.
    label->setWordWrap(true);
    label->setFont(font);
    // Leading by the text's own direction, as DirectedText does: an English file name or reason in
    // the Hebrew sheet keeps its punctuation where it belongs.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!name.isEmpty()) {
        label->setObjectName(name);
        label->setAccessibleName(text);
    }
    return label;
}

QLabel *contextSectionHeader(const QString &text, const QString &name)
{
    QLabel *label = line(text, TextStyle::footnote(), name);
    Tint::text(label, &Skin::dim);
    return label;
}

// The accent is handed over as a function, so it is looked up in the current skin when called
// rather than fixed when the button is made. An empty symbol is accepted; the buttons of this
// sheet pass one.
ToneButton *sheetButton(const QString &text, const QString &symbol, const QString &name)
{
    auto *made = new ToneButton(
        {symbol, false, [] { return Skins::current().accent; }, TextStyle::subheadline(), 30, 12});
    made->setText(text);
    made->setObjectName(name);
    made->setAccessibleName(text);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

// An icon beside a name in medium weight, the name taking the rest of the line.
QWidget *titleLine(SymbolView *icon, const QString &name)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(8);
    // Aligned to the top, so the icon stays beside the first line when a long name wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(line(name, TextStyle::weighted(TextStyle::body(), QFont::Medium)), 1);
    return row;
}

// The detail says more than the status and wins when there is one; the status word stands in only
// for an empty detail.
QString captionOf(const QString &detail, const QString &status)
{
    return detail.isEmpty() ? Word::of(status) : ProjectChatContext::localizedDetail(detail);
}

} // namespace

// The state is held by reference and must outlive the sheet.
ProjectContextSheet::ProjectContextSheet(ProjectContextState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
{
    setObjectName(u"project.chat.context.sheet"_s);
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    resize(460, 560);

    auto *bar = new QWidget;
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(14, 10, 14, 10);
    // The outer columns stretch equally, which balances the empty one on the leading side against
    // the one with the button and keeps the title near the middle.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto *heading = new QLabel(title());
    heading->setObjectName(u"project.chat.context.title"_s);
    heading->setFont(TextStyle::headline());
    heading->setAlignment(Qt::AlignCenter);
    grid->addWidget(heading, 0, 1, Qt::AlignCenter);
    auto *done = new QPushButton(L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
    done->setObjectName(u"project.chat.context.done"_s);
    done->setAccessibleName(done->text());
    // As the default button, it lets Enter close the sheet.
    done->setDefault(true);
    done->setCursor(Qt::PointingHandCursor);
    grid->addWidget(done, 0, 2, Qt::AlignTrailing | Qt::AlignVCenter);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"project.chat.context.scroll"_s);
    // Makes the content follow the width of the view, which is what the labels wrap to; without it
    // the content would keep its own size.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    // Connected before the first drawing, which shows whatever the state holds already. Opening
    // the sheet does not itself start a load.
    connect(&m_state, &ProjectContextState::changed, this, &ProjectContextSheet::render);
    render();
}

QString ProjectContextSheet::title()
{
    return L::t(u"הקשר הפרויקט"_s, u"Project context"_s, u"Контекст проекта"_s);
}

void ProjectContextSheet::render()
{
    // Rebuilt whole on each change; the reader keeps their place in the list.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(u"project.chat.context.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 4, 14, 14);
    column->setSpacing(8);
    column->addWidget(firstSection());
    // A section with nothing to show returns null, and its heading is left out with it.
    if (QWidget *files = filesSection()) {
        column->addSpacing(6);
        column->addWidget(contextSectionHeader(
            L::t(u"קובצי הפרויקט"_s, u"Project files"_s, u"Файлы проекта"_s), u"project.chat.files"_s));
        column->addWidget(files);
    }
    if (QWidget *records = recordsSection()) {
        column->addSpacing(6);
        column->addWidget(
            contextSectionHeader(L::t(u"תוכן הפרויקט"_s, u"Project records"_s, u"Материалы проекта"_s),
                u"project.chat.records"_s));
        column->addWidget(records);
    }
    // Takes up the spare height, so short content stays at the top instead of being spread over
    // the view.
    column->addStretch(1);
    m_scroll->setWidget(content); // deletes the content drawn before
    // The bar limits the value to its range, so a position past the end of a list that became
    // shorter turns into its last one.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Always returns a card, even before any context has arrived, so the state line, a load error and
// the button to check again can be reached then too.
QWidget *ProjectContextSheet::firstSection()
{
    const auto &context = m_state.context();
    auto *card = new Card;
    card->add(line(m_state.contextLabel(), TextStyle::headline(), u"project.chat.context.state"_s));
    // Compared with false on purpose: `runtimeReady` is optional, and testing it with `!` would
    // also show the note when the service sent no value.
    if (context && context->runtimeReady == false) {
        QLabel *note = line(
            L::t(u"אפשר לעיין בהיסטוריה ובקבצים. הודעה שלא נשלחה נשמרת במכשיר לניסיון נוסף אחרי העדכון."_s,
                u"History and files remain available. An unsent message stays on this device "
                u"for retry after the update."_s,
                u"История и файлы доступны. Неотправленное сообщение сохранится на устройстве "
                u"для повтора после обновления."_s),
            TextStyle::footnote(), u"project.chat.context.runtime"_s);
        Tint::text(note, Ink::amber());
        card->add(note);
    }
    // The service's own summary decides whether there is a line at all; the text shown may still
    // be composed from the counts.
    if (context && !context->summary.isEmpty())
        card->add(
            line(context->localizedSummary(), TextStyle::footnote(), u"project.chat.context.summary"_s));
    // Only this exact mode gets the note; "complete", an empty mode or an unknown word adds
    // nothing.
    if (context && context->mode == u"selected"_s) {
        QLabel *note
            = line(L::t(u"בכל תשובה נטענים החלקים הרלוונטיים. הקבצים המקוריים זמינים כאן."_s,
                       u"Each answer loads relevant sections. Original files remain available here."_s,
                       u"Для ответа загружаются нужные разделы. Оригиналы доступны здесь."_s),
                TextStyle::footnote(), u"project.chat.context.selected"_s);
        Tint::text(note, &Skin::dim);
        card->add(note);
    }
    // Independent of the context: an error can stand beside a context that is still held.
    if (!m_state.contextError().isEmpty()) {
        QLabel *error = line(m_state.contextError(), TextStyle::footnote(), u"project.chat.context.error"_s);
        Tint::text(error, Ink::pink());
        card->add(error);
    }
    ToneButton *refresh = sheetButton(
        L::t(u"בדוק שוב"_s, u"Check again"_s, u"Проверить ещё раз"_s), {}, u"project.chat.context.refresh"_s);
    // The load belongs to the state: closing the sheet does not stop it.
    connect(refresh, &QAbstractButton::clicked, &m_state,
        [state = &m_state] { QCoro::connect(state->loadContext(), state, [] {}); });
    card->content()->addWidget(refresh, 0, Qt::AlignLeading);
    return card;
}

// Null without a context or without files, which tells `render` to leave out the heading.
QWidget *ProjectContextSheet::filesSection()
{
    const auto &context = m_state.context();
    if (!context || context->files.isEmpty())
        return nullptr;
    auto *card = new Card;
    for (const ProjectChatContext::File &file : context->files) {
        // Only the exact word "ready" gives the green mark. Any other status, an empty or unknown
        // one included, is shown in amber as needing attention.
        const bool ready = file.status == u"ready"_s;
        // The flag is captured by value, because the icon may ask for its colour long after this
        // loop has ended.
        auto *icon = new SymbolView(ready ? u"checkmark.circle.fill"_s : u"exclamationmark.circle"_s,
            iconSize, [ready] { return ready ? Ink::green() : Ink::amber(); });
        auto *row = new QWidget;
        auto *rows = new QVBoxLayout(row);
        rows->setContentsMargins({});
        rows->setSpacing(3);
        rows->addWidget(titleLine(icon, file.name));
        QLabel *caption = line(captionOf(file.detail, file.status), TextStyle::caption());
        Tint::text(caption, &Skin::dim);
        rows->addWidget(caption);
        // Listed whatever the status is, so a ready file with a green mark can still carry amber
        // lines below it.
        for (const QString &limitation : file.limitations) {
            QLabel *limit = line(ProjectChatContext::localizedDetail(limitation), TextStyle::caption());
            Tint::text(limit, Ink::amber());
            rows->addWidget(limit);
        }
        // An id of 0 or less cannot be opened, so such a file gets no button. The id also makes
        // the button's object name unique: file 12 gives "project.chat.file.12".
        if (file.id >= 1) {
            ToneButton *open = sheetButton(L::t(u"פתח קובץ"_s, u"Open file"_s, u"Открыть файл"_s), {},
                u"project.chat.file."_s + QString::number(file.id));
            // The file is captured as a copy, since the loop's reference points into the state's
            // context, which a later load may replace before the click.
            connect(open, &QAbstractButton::clicked, this,
                [this, file] { QCoro::connect(m_state.open(file, this), &m_state, [] {}); });
            rows->addWidget(open, 0, Qt::AlignLeading);
        }
        card->add(row);
    }
    return card;
}

// Sources of kind "file" are passed over, because the files section stands for them with more
// detail.
QWidget *ProjectContextSheet::recordsSection()
{
    const auto &context = m_state.context();
    if (!context)
        return nullptr;
    // Made at the first source that is not a file. If the sources are files only, or there are
    // none, it stays null and `render` draws no heading over an empty card.
    Card *card = nullptr;
    for (const ProjectChatContext::Source &source : context->sources) {
        if (source.kind == u"file"_s)
            continue;
        if (!card)
            card = new Card;
        auto *row = new QWidget;
        auto *rows = new QVBoxLayout(row);
        rows->setContentsMargins({});
        rows->setSpacing(3);
        rows->addWidget(titleLine(
            new SymbolView(u"doc.text"_s, iconSize, [] { return Skins::current().accent; }), source.name));
        // The same caption rule as for files, but the row has no status mark and no button.
        QLabel *caption = line(captionOf(source.detail, source.status), TextStyle::caption());
        Tint::text(caption, &Skin::dim);
        rows->addWidget(caption);
        card->add(row);
    }
    return card;
}
