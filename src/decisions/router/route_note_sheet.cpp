/*
 * Shows a dialog in which the user rates the parts of one routing decision, says what would have
 * been right and adds a typed or dictated note. Clicks and typing change the answers or the note
 * first, and render() then brings the widgets in line with that state, so the widgets are never
 * the source of truth. Saving takes a snapshot of the answers and sends it through the chat store.
 * Opening the microphone, transcribing and saving are coroutines that can resume after the sheet
 * has closed or been deleted, so each checks for that before it touches the sheet.
 */
#include "decisions/router/route_note_sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/centred_column.h"
#include "kit/rounded_panel.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "decisions/router/route_vote.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal cornerRadius = 12;

QLabel *plainLabel(const QString &text, const QFont &font, Tone Skin::*role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Left to itself QLabel guesses whether a text is rich, and a text that looks like markup
    // would then be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    Tint::text(label, role);
    return label;
}

// A rounded panel in the skin's raised colour, behind a row or a field.
RoundedPanel *raisedPanel(QWidget *parent)
{
    return new RoundedPanel([] { return Skins::current().raised; }, cornerRadius, parent);
}

// A text box on a raised panel that grows from `least` to `most` lines as its text does.
QPlainTextEdit *growingText(const QString &name, const QString &prompt, int least, int most, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(prompt);
    edit->setPlaceholderText(prompt);
    edit->setFont(TextStyle::body());
    edit->setFrameShape(QFrame::NoFrame);
    edit->setTabChangesFocus(true);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->viewport()->setAutoFillBackground(false);
    edit->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    Tint::text(edit, &Skin::text);
    // Counts laid-out lines rather than paragraphs, so a long wrapped paragraph makes the box
    // grow. With limits 2 and 4, one line gives a box of 2 and seven lines give a box of 4, beyond
    // which the text scrolls. The document margin is counted twice, for top and bottom.
    const auto fit = [edit, least, most] {
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        int lines = 0;
        // A block that has not been laid out yet reports no lines; it counts as one so that the
        // box does not collapse.
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, least, most);
        edit->setFixedHeight(lines * lineHeight + 2 * int(edit->document()->documentMargin()) + 4);
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, fit);
    // A change of width can wrap the text anew without changing it, and textChanged stays silent
    // then; the layout's own signal covers that case.
    QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
        edit, [fit](const QSizeF &) { fit(); });
    fit();
    return edit;
}

QWidget *onPanel(QWidget *content, QWidget *parent)
{
    auto *panel = raisedPanel(parent);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6); // with the text's own margin, 10 on every side
    // The panel becomes the parent of the content. render() relies on this when it hides a text
    // box together with its panel through parentWidget().
    content->setParent(panel);
    layout->addWidget(content);
    return panel;
}

} // namespace

// The selectable answer every question uses.
struct RouteNoteSheet::Chip final : public QAbstractButton
{
    Chip(const QString &text, const QString &id, bool oneLine, QWidget *parent)
        : QAbstractButton(parent)
        , oneLine(oneLine)
    {
        setText(text);
        setObjectName(id);
        setAccessibleName(text);
        // Qt flips a checkable button by itself before it emits clicked. The click handlers
        // therefore end in render(), whose setOn() puts the chip back to what the answers say: a
        // second click on the chosen level unchecks it for a moment, and render() checks it again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::subheadline());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Safe to call from a click handler: setChecked() emits toggled but not clicked, and the sheet
    // listens to clicked only, so render() does not start itself again.
    void setOn(bool on)
    {
        if (isChecked() != on)
            setChecked(on);
        update();
    }

    int textHeight(int width) const
    {
        const QFontMetrics metrics(font());
        if (oneLine)
            return metrics.height();
        // The 24 pixels are the left and right insets of 12 used in painting. Measuring with
        // another width would wrap the text differently from the way it is drawn.
        const QRect box = metrics.boundingRect(
            QRect(0, 0, std::max(width - 24, 1), 10000), int(Qt::AlignLeading | Qt::TextWordWrap), text());
        return std::min(box.height(), 3 * metrics.lineSpacing());
    }
    bool hasHeightForWidth() const override { return true; }
    // The 18 pixels are the insets of 9 above and below the text. One line of 16 pixels needs 34
    // and is raised to 44; three such lines need 48 + 18 = 66.
    int heightForWidth(int width) const override { return std::max(44, textHeight(width) + 18); }
    QSize sizeHint() const override
    {
        const int width = std::min(QFontMetrics(font()).horizontalAdvance(text()) + 24, 320);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {44, 44}; }

    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        // The painter starts in the application's direction; a grid that reads left to right in
        // every language sets its chips' own.
        painter.setLayoutDirection(layoutDirection());
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the one-pixel outline lies fully inside the widget and
        // is not cut at the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(isChecked() ? skin.accent.opacity(0.28).resolve() : skin.raised.resolve());
        painter.setPen(QPen(isChecked() ? skin.accent.resolve() : skin.line.resolve(), 1));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        painter.setPen(skin.text.resolve());
        QFont face = font();
        const QRect inner = rect().adjusted(12, 9, -12, -9);
        if (oneLine) {
            // Shrinks down to 80 % before the end is cut.
            const int natural = QFontMetrics(face).horizontalAdvance(text());
            if (natural > inner.width() && natural > 0) {
                // A text 100 wide in 90 pixels is drawn at 0.9 of its size; one 200 wide stops at
                // 0.8 and is then elided. The scaling needs a font sized in pixels, since
                // pixelSize() is -1 for one sized in points.
                const qreal factor = std::max(0.8, qreal(inner.width()) / natural);
                face.setPixelSize(std::max(1, int(std::floor(face.pixelSize() * factor))));
            }
            painter.setFont(face);
            const QString shown = QFontMetrics(face).elidedText(text(), Qt::ElideRight, inner.width());
            painter.drawText(inner, int(Qt::AlignLeading | Qt::AlignVCenter), shown);
        } else {
            painter.setFont(face);
            painter.drawText(inner, int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap), text());
        }
    }

    bool oneLine;
};

namespace {

// A grid of chips with as many columns of at least `least` pixels as fit, 8 pixels apart, cells
// filled from the leading edge.
class ChipGrid final : public QWidget
{
public:
    ChipGrid(int least, QWidget *parent)
        : QWidget(parent)
        , m_least(least)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(QWidget *chip)
    {
        // The grid becomes the owner of the chip. Cells are handed out in the order of these
        // calls.
        chip->setParent(this);
        m_chips.append(chip);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same placement that resizeEvent() applies, so the height promised to the
    // layout and the one used cannot drift apart.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {m_least * 2 + gap, heightForWidth(m_least * 2 + gap)}; }
    QSize minimumSizeHint() const override { return {m_least, heightForWidth(m_least)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    static constexpr int gap = 8;

    int place(int width, bool apply) const
    {
        // One gap is added to the width because n columns need only n - 1 gaps. Width 300 with
        // `least` 88 gives 308 / 96 = 3 columns, each (300 - 16) / 3 = 94 wide. A width below
        // `least` still gives one column.
        const int columns = std::max(1, (width + gap) / (m_least + gap));
        const int cell = std::max(1, (width - (columns - 1) * gap) / columns);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int y = 0;
        for (qsizetype start = 0; start < m_chips.size(); start += columns) {
            int rowHeight = 0;
            for (qsizetype i = start; i < std::min(m_chips.size(), start + columns); ++i)
                rowHeight = std::max(rowHeight, m_chips.at(i)->heightForWidth(cell));
            if (apply) {
                for (qsizetype i = start; i < std::min(m_chips.size(), start + columns); ++i) {
                    const int column = int(i - start);
                    // Right to left, the first cell touches the right edge: with width 300 and
                    // cells of 94 the columns start at 206, 104 and 2; left to right they start at
                    // 0, 102 and 204.
                    const int x = rtl ? width - (column + 1) * cell - column * gap : column * (cell + gap);
                    m_chips.at(i)->setGeometry(x, y, cell, rowHeight);
                }
            }
            y += rowHeight + gap;
        }
        // The last row added a gap that nothing follows. An empty grid would come to -8 here and
        // is held at 0.
        return std::max(0, y - gap);
    }

    int m_least;
    QList<QWidget *> m_chips;
};

QString tr3(const char16_t *he, const char16_t *en, const char16_t *ru)
{
    return L::t(QString::fromUtf16(he), QString::fromUtf16(en), QString::fromUtf16(ru));
}

} // namespace

// ---- answers

void RouteNoteSheet::Answers::rate(const QString &aspect, const QString &value)
{
    // Giving the same rating twice takes it back. An absent aspect reads as an empty text, so a
    // first rating always goes to the insert.
    if (aspects.value(aspect) == value)
        aspects.remove(aspect);
    else
        aspects.insert(aspect, value);
    // The follow-up question is shown only under a "down", so its answers go when the rating is
    // withdrawn or turned to "up". This matters most for `want`, which feedback() sends without
    // looking at the aspects.
    if (!down(aspect))
        clear(aspect);
}

void RouteNoteSheet::Answers::clear(const QString &aspect)
{
    if (aspect == u"level") {
        level.clear();
    } else if (aspect == u"split") {
        parts = 0;
        otherParts = false;
        partsNote.clear();
    } else if (aspect == u"task") {
        continueTask.clear();
        // "new_task" is the one want that the task question can set, through its "none" chip, so
        // nothing else is cleared here.
        if (want == u"new_task")
            want.clear();
    } else {
        want.clear();
        continueTask.clear();
    }
}

void RouteNoteSheet::Answers::chooseLevel(const QString &key)
{
    // No toggle, unlike the other choices: once a level is picked it can be changed but not
    // emptied by another tap.
    level = key;
}

void RouteNoteSheet::Answers::chooseParts(qint64 count)
{
    // 0 means that no number is chosen, and tapping the chosen number returns to it.
    parts = parts == count ? 0 : count;
}

void RouteNoteSheet::Answers::flipOther()
{
    // The typed explanation is kept when the chip is switched off, so switching it on again brings
    // the text back; rating() leaves it out meanwhile. It does not exclude a chosen number: both
    // can be sent.
    otherParts = !otherParts;
}

void RouteNoteSheet::Answers::chooseWant(const QString &key)
{
    want = want == key ? QString() : key;
}

void RouteNoteSheet::Answers::flipNone()
{
    // "None" and a task number contradict each other, so choosing one empties the other, here and
    // in typeTask().
    want = want == u"new_task" ? QString() : u"new_task"_s;
    if (want == u"new_task")
        continueTask.clear();
}

void RouteNoteSheet::Answers::typeTask(const QString &typed)
{
    QString digits;
    // Keeps the first six ASCII digits and drops the rest: "12a34567" becomes "123456". Digits of
    // other scripts are dropped too.
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9' && digits.size() < 6)
            digits.append(c);
    }
    continueTask = digits;
    if (!digits.isEmpty() && want == u"new_task")
        want.clear();
}

QJsonObject RouteNoteSheet::Answers::rating() const
{
    QJsonObject out;
    // Keys without an answer are left out altogether, so an untouched sheet gives an empty object.
    if (!aspects.isEmpty()) {
        QJsonObject rated;
        for (auto it = aspects.cbegin(); it != aspects.cend(); ++it)
            rated.insert(it.key(), it.value());
        out.insert(u"aspects"_s, rated);
    }
    if (down(u"split"_s) && parts > 0)
        out.insert(u"parts"_s, parts);
    const QString words = partsNote.trimmed();
    if (down(u"split"_s) && otherParts && !words.isEmpty())
        out.insert(u"parts_note"_s, words);
    const qint64 task = continueTask.toLongLong(); // at most six ASCII digits: always fits
    // An empty field or one of zeros reads as 0 and is not sent. The number counts either as the
    // answer to the task question or, under the lane question, only while "continue_task" is the
    // chosen want; one typed before another want was picked stays in the field's state but is not
    // sent.
    if (task > 0 && (down(u"task"_s) || (down(u"lane"_s) && want == u"continue_task")))
        out.insert(u"continue_task"_s, task);
    return out;
}

RouteNoteSheet::Feedback RouteNoteSheet::feedback(
    const QString &vote, const Answers &answers, const QString &note)
{
    // Only a "down" vote carries a want, even if a part was rated "down" under an "up" vote. The
    // level goes along with either vote, as long as that part is rated "down".
    return {vote == u"down" ? answers.want : QString(), answers.down(u"level"_s) ? answers.level : QString(),
        note.trimmed(), answers.rating()};
}

QStringList RouteNoteSheet::laneWants(const QString &lane)
{
    QStringList out;
    for (const QString &key : RouteVote::wants()) {
        // These two have rows and questions of their own on the sheet, so they are not offered
        // again under the lane question.
        if (key == u"level" || key == u"split")
            continue;
        // A lane that already started new work cannot be corrected to "new work"; the same holds
        // for "fast" below.
        if (key == u"new_task" && (lane == u"new" || lane == u"split"))
            continue;
        if (key == u"fast" && lane == u"fast")
            continue;
        out.append(key);
    }
    return out;
}

// ---- the sheet

RouteNoteSheet *RouteNoteSheet::open(
    QWidget *parent, const ChatMessage &message, ChatStore &store, const QString &vote)
{
    auto *sheet = new RouteNoteSheet(message, store, vote, parent ? parent->window() : nullptr);
    // The sheet deletes itself once closed, so a caller that keeps the returned pointer must guard
    // it, for instance with a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The qualified name is needed because the static open() of this class hides the dialog's. The
    // call returns at once, with the sheet still on screen.
    sheet->QDialog::open();
    return sheet;
}

// The route case is read from `m_message`, not from the parameter, which has been moved from by
// then. Members are initialised in their order of declaration, so `m_message` must stay declared
// before `m_case`.
RouteNoteSheet::RouteNoteSheet(ChatMessage message, ChatStore &store, QString vote, QWidget *parent)
    : QDialog(parent)
    , m_message(std::move(message))
    , m_store(&store)
    , m_vote(std::move(vote))
    , m_case(m_message.text)
    , m_recorder(Recorder::make())
{
    setObjectName(u"route.sheet"_s);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    const QString title = m_vote == u"up" ? tr3(u"👍 ניתוב נכון", u"👍 Right route", u"👍 Верный маршрут")
                                          : tr3(u"👎 ניתוב שגוי", u"👎 Wrong route", u"👎 Неверный маршрут");
    setWindowTitle(title);
    resize(540, 720);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    QPushButton *close = sheetBarButton(u"route.note.close"_s, tr3(u"סגור", u"Close", u"Закрыть"));
    m_save = sheetBarButton(u"route.note.save"_s, tr3(u"שמור", u"Save", u"Сохранить"));
    close->setFont(TextStyle::body());
    m_save->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(u"route.title"_s);
    Tint::text(heading, &Skin::text);
    frame->addWidget(sheetBar(close, heading, m_save));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RouteNoteSheet::save);

    auto *content = new QWidget;
    QScrollArea *scroll = verticalScroller(content);
    scroll->setObjectName(u"route.scroll"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    QLabel *caseLine = plainLabel(m_case.summary(),
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::dim, content);
    caseLine->setObjectName(u"route.case."_s + m_case.lane);
    column->addWidget(caseLine);
    QLabel *rateHeading = plainLabel(tr3(u"דרגו כל חלק בנפרד", u"Rate each part", u"Оцените каждую часть"),
        TextStyle::headline(), &Skin::text, content);
    rateHeading->setObjectName(u"route.heading"_s);
    column->addWidget(rateHeading);
    // aspectRow() appends the row's record and the next lines fill in its question through last(),
    // so the two calls must stay in this order with no other append between them.
    for (const QString &key : m_case.aspects()) {
        column->addWidget(aspectRow(key, content));
        QWidget *asked = question(key, content);
        m_rows.last().question = asked;
        column->addWidget(asked);
    }
    column->addWidget(noteSection(content));
    column->addStretch(1);
    frame->addWidget(scroll, 1);

    // The recorder reports changes on its own, and a full render() then refreshes the level bar,
    // the microphone symbol and the save button together.
    connect(m_recorder.get(), &Recorder::changed, this, &RouteNoteSheet::render);
    connect(m_recorder.get(), &Recorder::brokeOff, this, &RouteNoteSheet::render);
    // The first pass hides the questions, the level bar and the failure line, which were all
    // created without regard to the state.
    render();
}

RouteNoteSheet::~RouteNoteSheet()
{
    // Needed besides done(), because a sheet can also be destroyed without being closed, for
    // instance together with its parent window.
    m_closed = true;
    stopListening();
}

void RouteNoteSheet::stopListening()
{
    if (m_recorder && m_recorder->recording())
        m_recorder->cancel();
}

void RouteNoteSheet::done(int result)
{
    // Esc, the window's close button, Close and a successful save all end here: the microphone
    // is released whichever it was, since it stays usable while a save runs.
    m_closed = true;
    stopListening();
    QDialog::done(result);
}

void RouteNoteSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

QWidget *RouteNoteSheet::aspectRow(const QString &key, QWidget *parent)
{
    auto *panel = raisedPanel(parent);
    panel->setObjectName(u"route.aspect."_s + key);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(4);
    const QString phrase = m_case.label(key);
    QLabel *label = plainLabel(phrase, TextStyle::subheadline(), &Skin::text, panel);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(label, 1);
    AspectRow held;
    held.key = key;
    // The outer lambda runs only inside this method and may capture by reference; the click
    // handler in it lives as long as the button and so takes copies of `key` and `value`.
    const auto thumb = [&](const QString &value) {
        auto *button = new SymbolButton(
            value == u"up" ? u"hand.thumbsup"_s : u"hand.thumbsdown"_s, 18,
            [] { return Skins::current().faint; }, panel);
        button->setObjectName(u"route.aspect."_s + key + u'.' + value);
        button->setAccessibleName(phrase + u", "_s
            + (value == u"up" ? tr3(u"נכון", u"right", u"верно") : tr3(u"לא נכון", u"wrong", u"неверно")));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QAbstractButton::clicked, this, [this, key, value] {
            m_answers.rate(key, value);
            render();
        });
        row->addWidget(button);
        return button;
    };
    held.up = thumb(u"up"_s);
    held.down = thumb(u"down"_s);
    // The question is still unset here; the constructor adds it right after this row is made.
    m_rows.append(held);
    return panel;
}

QWidget *RouteNoteSheet::taskRow(QWidget *parent)
{
    auto *panel = raisedPanel(parent);
    panel->setObjectName(u"route.continue.row"_s);
    // Numbers read left to right in every language.
    panel->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    row->addWidget(plainLabel(u"#"_s, TextStyle::headline(), &Skin::dim, panel));
    // A single field pointer is enough: of the two questions that make a task row, "task" is
    // offered only for a continued lane and "lane" only for the others, so a sheet never has both.
    m_taskField = new QLineEdit(panel);
    m_taskField->setObjectName(u"route.continue.task"_s);
    const QString prompt = tr3(u"מספר המשימה", u"Task number", u"Номер задачи");
    m_taskField->setPlaceholderText(prompt);
    m_taskField->setAccessibleName(prompt);
    m_taskField->setFrame(false);
    m_taskField->setFont(TextStyle::body());
    m_taskField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_taskField->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    Tint::text(m_taskField, &Skin::text);
    connect(m_taskField, &QLineEdit::textChanged, this, [this](const QString &typed) {
        // Ends the loop between field and state. Typing "12a" stores "12", render() writes "12"
        // back, the signal fires again, and this time the texts are equal.
        if (typed == m_answers.continueTask)
            return;
        m_answers.typeTask(typed);
        render();
    });
    row->addWidget(m_taskField, 1);
    return panel;
}

QWidget *RouteNoteSheet::question(const QString &key, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"route.question."_s + key);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const QFont lineFont = TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold);
    if (key == u"level") {
        column->addWidget(
            plainLabel(tr3(u"באיזו רמת חשיבה?", u"At which thinking level?", u"На каком уровне мышления?"),
                lineFont, &Skin::text, box));
        auto *grid = new ChipGrid(88, box);
        // Levels and numbers keep their rising order from left to right in a Hebrew interface too;
        // the grid of lane answers below follows the sheet's direction instead.
        grid->setLayoutDirection(Qt::LeftToRight);
        for (const QString &level : RouteVote::levels()) {
            auto *chip = new Chip(level, u"route.level."_s + level, true, grid);
            connect(chip, &QAbstractButton::clicked, this, [this, level] {
                m_answers.chooseLevel(level);
                render();
            });
            grid->add(chip);
            // The chip is kept beside its key so that render() can mark the chosen one without
            // reading the button's text.
            m_levelChips.append({level, chip});
        }
        column->addWidget(grid);
    } else if (key == u"split") {
        column->addWidget(
            plainLabel(tr3(u"לכמה משימות היה צריך לפצל?", u"How many tasks should it have been?",
                           u"На сколько задач нужно было разделить?"),
                lineFont, &Skin::text, box));
        auto *grid = new ChipGrid(64, box);
        grid->setLayoutDirection(Qt::LeftToRight);
        for (qint64 count = 1; count <= 6; ++count) {
            // The last chip stands for six or more, yet its answer is the plain number 6.
            auto *chip = new Chip(count == 6 ? u"6+"_s : QString::number(count),
                u"route.parts."_s + QString::number(count), true, grid);
            connect(chip, &QAbstractButton::clicked, this, [this, count] {
                m_answers.chooseParts(count);
                render();
            });
            grid->add(chip);
            m_partChips.append({count, chip});
        }
        m_otherChip = new Chip(tr3(u"אחר", u"Other", u"Другое"), u"route.parts.other"_s, true, grid);
        connect(m_otherChip, &QAbstractButton::clicked, this, [this] {
            m_answers.flipOther();
            render();
        });
        grid->add(m_otherChip);
        column->addWidget(grid);
        m_otherText = growingText(u"route.parts.other.text"_s,
            tr3(u"איך היה צריך לפצל?", u"How should it have been split?", u"Как нужно было разделить?"), 2, 4,
            box);
        // No render() here: nothing else on the sheet depends on this text, and the comparison
        // skips the signal that render() causes when it sets the box itself.
        connect(m_otherText, &QPlainTextEdit::textChanged, this, [this] {
            if (m_otherText->toPlainText() != m_answers.partsNote)
                m_answers.partsNote = m_otherText->toPlainText();
        });
        column->addWidget(onPanel(m_otherText, box));
    } else if (key == u"task") {
        column->addWidget(
            plainLabel(tr3(u"איזו משימה היה צריך להמשיך?", u"Which task should it have continued?",
                           u"Какую задачу нужно было продолжить?"),
                lineFont, &Skin::text, box));
        column->addWidget(taskRow(box));
        m_noneChip = new Chip(tr3(u"אף אחת: היה צריך משימה חדשה", u"None: it should have been a new task",
                                  u"Никакую: нужна была новая задача"),
            u"route.task.new"_s, false, box);
        connect(m_noneChip, &QAbstractButton::clicked, this, [this] {
            m_answers.flipNone();
            render();
        });
        column->addWidget(m_noneChip);
    } else {
        column->addWidget(
            plainLabel(tr3(u"מה היה נכון?", u"What would have been right?", u"Что было бы правильно?"),
                lineFont, &Skin::text, box));
        auto *grid = new ChipGrid(150, box);
        for (const QString &want : laneWants(m_case.lane)) {
            // A want without a label of its own shows its raw key rather than an empty chip.
            auto *chip
                = new Chip(RouteVote::label(want).value_or(want), u"route.want."_s + want, false, grid);
            connect(chip, &QAbstractButton::clicked, this, [this, want] {
                m_answers.chooseWant(want);
                render();
            });
            grid->add(chip);
            m_wantChips.append({want, chip});
        }
        column->addWidget(grid);
        m_laneTask = taskRow(box);
        // This row is part of the lane question but is shown only while "continue_task" is the
        // chosen want.
        column->addWidget(m_laneTask);
    }
    return box;
}

QWidget *RouteNoteSheet::noteSection(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"route.note"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(plainLabel(m_vote == u"up"
            ? tr3(u"מה היה טוב? אפשר לכתוב או להקליט", u"What was right? Type or record",
                u"Что было хорошо? Напишите или запишите")
            : tr3(u"הערה, בכתב או בקול", u"A note, typed or spoken", u"Заметка, текстом или голосом"),
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text, box));

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_noteText = growingText(u"route.note.text"_s, tr3(u"לא חובה", u"Optional", u"Необязательно"), 3, 8, box);
    connect(m_noteText, &QPlainTextEdit::textChanged, this, [this] {
        if (m_noteText->toPlainText() != m_note)
            m_note = m_noteText->toPlainText();
    });
    // Bottom alignment keeps the microphone level with the last line while the text box grows
    // upwards from 3 to 8 lines.
    row->addWidget(onPanel(m_noteText, box), 1, Qt::AlignBottom);
    m_mic = new SymbolButton(
        u"mic.circle.fill"_s, 34, [] { return Skins::current().accent; }, box);
    m_mic->setObjectName(u"route.note.mic"_s);
    m_mic->setCursor(Qt::PointingHandCursor);
    connect(m_mic, &QAbstractButton::clicked, this, &RouteNoteSheet::toggleRecording);
    row->addWidget(m_mic, 0, Qt::AlignBottom);
    column->addLayout(row);

    m_level = new QProgressBar(box);
    m_level->setObjectName(u"route.note.level"_s);
    // The bar takes whole numbers, so the recorder's level from 0 to 1 is shown in thousandths:
    // 0.437 becomes 437.
    m_level->setRange(0, 1000);
    m_level->setTextVisible(false);
    m_level->setFixedHeight(6);
    {
        QPalette palette = m_level->palette();
        palette.setColor(QPalette::Highlight, Ink::pink().resolve());
        m_level->setPalette(palette);
    }
    column->addWidget(m_level);

    m_hearingRow = new QWidget(box);
    m_hearingRow->setObjectName(u"route.note.hearing"_s);
    auto *hearing = new QHBoxLayout(m_hearingRow);
    hearing->setContentsMargins(0, 0, 0, 0);
    hearing->setSpacing(6);
    const QString transcribing = tr3(u"מתמלל…", u"Transcribing…", u"Расшифровка…");
    auto *spinner = new Spinner(14, m_hearingRow);
    spinner->setAccessibleName(transcribing);
    hearing->addWidget(spinner);
    hearing->addWidget(plainLabel(transcribing, TextStyle::caption(), &Skin::dim, m_hearingRow), 1);
    column->addWidget(m_hearingRow);

    m_failedLine = new QLabel(box);
    m_failedLine->setObjectName(u"route.note.failed"_s);
    m_failedLine->setTextFormat(Qt::PlainText);
    m_failedLine->setWordWrap(true);
    m_failedLine->setFont(TextStyle::caption());
    Tint::text(m_failedLine, Ink::pink());
    column->addWidget(m_failedLine);
    return box;
}

// Brings every widget in line with the state and can be called at any time, any number of times.
// Widgets that belong to questions this lane does not have stay null and are skipped. Writing to a
// text widget fires its change signal, so texts are compared first and the handlers ignore a text
// they already hold.
void RouteNoteSheet::render()
{
    for (const AspectRow &row : std::as_const(m_rows)) {
        const QString rated = m_answers.aspects.value(row.key);
        const bool up = rated == u"up";
        const bool down = rated == u"down";
        // The colour is given as a function, which may be called after this method has returned,
        // so the lambda copies `up` instead of referring to the local.
        row.up->setSymbol(up ? u"hand.thumbsup.fill"_s : u"hand.thumbsup"_s,
            [up] { return up ? Ink::green() : Skins::current().faint; });
        row.down->setSymbol(down ? u"hand.thumbsdown.fill"_s : u"hand.thumbsdown"_s,
            [down] { return down ? Ink::pink() : Skins::current().faint; });
        row.up->setChecked(up);
        row.down->setChecked(down);
        if (row.question)
            row.question->setVisible(down);
    }
    for (const auto &[level, chip] : std::as_const(m_levelChips))
        chip->setOn(m_answers.level == level);
    for (const auto &[count, chip] : std::as_const(m_partChips))
        chip->setOn(m_answers.parts == count);
    if (m_otherChip)
        m_otherChip->setOn(m_answers.otherParts);
    if (m_otherText) {
        // Setting the text afresh moves the cursor to the start and drops the undo history, so it
        // is done only when the state really differs, not on each pass while the user types.
        if (m_otherText->toPlainText() != m_answers.partsNote)
            m_otherText->setPlainText(m_answers.partsNote);
        m_otherText->parentWidget()->setVisible(m_answers.otherParts);
    }
    if (m_noneChip)
        m_noneChip->setOn(m_answers.want == u"new_task");
    for (const auto &[want, chip] : std::as_const(m_wantChips))
        chip->setOn(m_answers.want == want);
    if (m_laneTask)
        m_laneTask->setVisible(m_answers.want == u"continue_task");
    if (m_taskField && m_taskField->text() != m_answers.continueTask)
        m_taskField->setText(m_answers.continueTask);

    const bool recording = m_recorder->recording();
    m_mic->setSymbol(recording ? u"stop.circle.fill"_s : u"mic.circle.fill"_s,
        [recording] { return recording ? Ink::pink() : Skins::current().accent; });
    m_mic->setAccessibleName(recording ? tr3(u"עצור הקלטה", u"Stop recording", u"Остановить запись")
                                       : tr3(u"הקלט הערה", u"Record a note", u"Записать заметку"));
    m_mic->setEnabled(!m_hearing);
    m_level->setVisible(recording);
    // Clamped first, so a level outside 0 to 1 cannot push the bar out of its range.
    m_level->setValue(int(std::lround(std::clamp(m_recorder->level(), 0.0f, 1.0f) * 1000)));
    m_hearingRow->setVisible(m_hearing);
    m_failedLine->setText(m_failed);
    m_failedLine->setVisible(!m_failed.isEmpty());
    if (m_noteText->toPlainText() != m_note)
        m_noteText->setPlainText(m_note);
    // The same four conditions guard save(); a change to one place has to be made in the other as
    // well.
    m_save->setEnabled(!m_saving && !m_hearing && !recording && !m_answers.levelMissing());
}

// ---- dictation

void RouteNoteSheet::toggleRecording()
{
    m_failed.clear();
    if (m_recorder->recording()) {
        // stop() ends the recording and hands over the take; no value means there is nothing to
        // transcribe, and the sheet says so without calling the store.
        const std::optional<Recorder::Take> take = m_recorder->stop();
        if (!take) {
            m_failed = tr3(u"לא נקלט דיבור", u"No speech was recorded", u"Речь не записана");
            render();
            return;
        }
        // Set before hear() starts, because a QCoro task runs at once up to its first suspension.
        // With the store gone it would finish inside the call and reset the flag; setting it
        // afterwards would leave the microphone and saving disabled for good.
        m_hearing = true;
        render();
        QCoro::connect(hear(take->bytes, take->peak), this, [] {});
        return;
    }
    render();
    QCoro::connect(startRecording(), this, [] {});
}

QCoro::Task<> RouteNoteSheet::startRecording()
{
    // The coroutine can outlive the sheet. After the wait, `self` must be tested before any member
    // is read, `m_closed` included.
    QPointer self(this);
    bool started = false;
    try {
        started = co_await m_recorder->start();
    } catch (...) {
        // An error while opening counts as a refusal, so the user gets the same message for both.
        started = false;
    }
    if (!self)
        co_return;
    // A closed sheet may still exist for a moment, as its deletion is deferred; `self` alone does
    // not tell that it is closed.
    if (m_closed) {
        // The sheet closed while the microphone was opening: it is not kept open for nobody.
        stopListening();
        co_return;
    }
    if (!started)
        m_failed = tr3(u"אין גישה למיקרופון", u"No microphone access", u"Нет доступа к микрофону");
    render();
}

QCoro::Task<> RouteNoteSheet::hear(QByteArray audio, float peak)
{
    QPointer self(this);
    // A guarded copy held by the coroutine itself. If the store is already gone, `text` stays
    // without a value and the user sees the failure line.
    QPointer<ChatStore> store = m_store;
    std::optional<QString> text;
    if (store)
        text = co_await store->transcribe(std::move(audio), peak);
    // The sheet may have closed meanwhile: a late transcript goes nowhere.
    if (!self || m_closed)
        co_return;
    m_hearing = false;
    // Typing stays possible during the transcription and `m_note` follows it, so the transcript is
    // added to the note as it stands now: "wrong lane" and "use fast" become "wrong lane use
    // fast".
    if (text && !text->isEmpty())
        m_note = m_note.isEmpty() ? *text : m_note + u' ' + *text;
    else
        m_failed = tr3(u"התמלול לא הצליח, אפשר לכתוב במקום", u"Transcription failed, type it instead",
            u"Расшифровка не удалась, напишите текстом");
    render();
}

// ---- save

void RouteNoteSheet::save()
{
    // Repeats the button's conditions, so that a call arriving by another way cannot send twice or
    // leave out a dictation still under way.
    if (m_saving || m_hearing || m_recorder->recording() || m_answers.levelMissing())
        return;
    m_saving = true;
    render();
    // The answers are copied into one value at this point. What the user changes while the request
    // runs is not part of it, but is used if a failed save is tried again.
    QCoro::connect(send(feedback(m_vote, m_answers, m_note)), this, [] {});
}

QCoro::Task<> RouteNoteSheet::send(Feedback sent)
{
    QPointer self(this);
    QPointer<ChatStore> store = m_store;
    bool saved = false;
    // With the store gone nothing is sent and `saved` stays false, which is reported like any
    // other failure.
    if (store)
        saved
            = co_await store->voteRoute(m_message.seq, m_vote, sent.want, sent.level, sent.note, sent.rating);
    if (!self)
        co_return;
    m_saving = false;
    // accept() runs only for a sheet still open; one closed during the request has already been
    // through done() and must not finish a second time.
    if (saved && !m_closed) {
        accept();
        co_return;
    }
    // The sheet stays open with the answers and the note untouched, and as `m_saving` is already
    // false, the save button works again after this render().
    if (!saved)
        m_failed = tr3(u"לא נשמר, נסה שוב", u"Not saved, try again", u"Не сохранено, попробуйте ещё раз");
    render();
}
