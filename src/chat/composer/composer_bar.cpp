/*
 * Builds and runs the strip at the foot of a chat where a message is typed, recorded, given
 * attachments and sent. The store and its draft hold the state: typing writes into the draft, the
 * draft's change signal leads to draftChanged(), and that ends in render(), which sets the widgets
 * from the store, the recorder and the bar's own flags. Sending clears the draft first and then
 * starts a coroutine on the store without waiting for it. The store may go away before the bar, so
 * handlers test m_store before using it. The "+" menu and the chip tray are made late, so their
 * pointers stay null until the first need.
 */
#include "chat/composer/composer_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

#include <exception>

#include "core/lang.h"
#include "core/markup.h"
#include "core/numbers.h"
#include "core/project_draft.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "app/session.h"
#include "kit/spinner.h"
#include "platform/first_paint.h"
#include "chat/store/chat_store.h"
#include "app/recorder.h"
#include "chat/composer/slash_menu.h"

using namespace Qt::StringLiterals;

namespace {

// In logical pixels; renderChips() multiplies it by the device pixel ratio to get the real size of
// the picture.
constexpr int chipImage = 44;
constexpr int chipNameWidth = 130;
// Beyond this many lines the field stops growing and scrolls its text instead; see fitField().
constexpr int fieldLinesMost = 5;

// The three colour helpers are functions, not stored values, so each call reads the skin that is
// current at that moment. They are handed to buttons and panels as they are, without being called.
Tone accent()
{
    return Skins::current().accent;
}
Tone dim()
{
    return Skins::current().dim;
}
Tone faint()
{
    return Skins::current().faint;
}

// The composer's own frame: the skin's shell colour with a hairline along its top.
class Frame final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Skins::current().shell.resolve());
        // The line goes on after the fill; in the other order the shell colour would cover it.
        painter.fillRect(QRect(0, 0, width(), 1), Skins::current().line.resolve());
    }
};

// A thin progress line tinted with the accent.
class ProgressLine final : public QWidget
{
public:
    explicit ProgressLine(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(4);
        Tint::repaint(this);
    }
    // Takes the share that is done, from 0 to 1. Values outside are clamped, so the filled part
    // can't be drawn wider than the track.
    void setFraction(double fraction)
    {
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().faint.resolve());
        // The whole track is painted first in the faint colour, and the done part over it. A
        // radius of 2 on a height of 4 makes both ends round.
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        QRectF done(rect());
        // At a width of 200 and a fraction of 0.25 the done part is 50 wide. It covers 0 to 50
        // from left to right, and 150 to 200 once moved to the right edge for a right-to-left
        // layout.
        done.setWidth(done.width() * m_fraction);
        if (layoutDirection() == Qt::RightToLeft)
            done.moveRight(width());
        painter.setBrush(Skins::current().accent.resolve());
        painter.drawRoundedRect(done, 2, 2);
    }

private:
    double m_fraction = 0;
};

// The name above a quoted message. Any role other than "task" and "user" falls through to the last
// line, so an unknown role still gets a name instead of an empty label.
QString authorOf(const ChatMessage &message)
{
    if (message.role == u"task"_s)
        return L::t(u"המשך משימה"_s, u"Continue task"_s, u"Продолжить задачу"_s);
    if (message.role == u"user"_s)
        return L::t(u"את/ה"_s, u"You"_s);
    return u"Palivondra"_s;
}

// One line of the quoted text without the signs of its markup.
QString plainLine(const QString &text)
{
    // Only the text of the parsed markup is kept and its formatting is dropped. Runs of white
    // space then shrink to one space, so "one", an empty line and "two" become "one two", which
    // fits a single-line label.
    QString plain = Markup::attributed(text).text;
    plain.replace(u'\n', u' ');
    return plain.simplified();
}

} // namespace

RecordingBar::RecordingBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"chat.record.bar"_s);
    setAccessibleName(L::t(u"מקליט…"_s, u"Recording…"_s));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

// Called from each render(), so an unchanged level returns early and costs no repaint.
void RecordingBar::setLevel(float level)
{
    if (level == m_level)
        return;
    m_level = level;
    update();
}

// Turns a level from 0 to 1 into a width within the given room, never less than 4, so that silence
// still shows a dot. With a room of 100, level 0.5 gives 50 and level 0 gives 4. A level that
// isn't finite counts as 0, and a negative room in a very narrow bar counts as 0 too.
int RecordingBar::meterWidth(float level, int room)
{
    const double fraction = std::isfinite(level) ? std::clamp(double(level), 0.0, 1.0) : 0.0;
    return std::max(4, int(fraction * std::max(room, 0)));
}

QSize RecordingBar::sizeHint() const
{
    // The 18 added at the end is the 9 above and 9 below that paintEvent() leaves free, the same
    // padding the text field's plate has. A 20 high font gives 38; a font lower than 18 still
    // gives 36.
    return {200, std::max(QFontMetrics(TextStyle::body()).height(), 18) + 18};
}

void RecordingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin &skin = Skins::current();
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin.panel.resolve());
    painter.drawRoundedRect(QRectF(rect()), 20, 20);

    // Left to right inside the padding: a 9 wide dot, a gap of 8, the level meter, a gap of 8 and
    // the words at the right end.
    const QRect inner = rect().adjusted(12, 9, -12, -9);
    const int middle = inner.center().y();
    painter.setBrush(Ink::pink().resolve());
    painter.drawEllipse(QRectF(inner.left(), middle - 4.5, 9, 9));

    const QFont font = TextStyle::caption();
    const QString words = L::t(u"מקליט…"_s, u"Recording…"_s);
    const int wordsWidth = QFontMetrics(font).horizontalAdvance(words);
    const int meterLeft = inner.left() + 9 + 8;
    // What the dot, the gaps and the words leave for the meter. In a bar 200 wide, inner runs from
    // 12 to 187 and the meter starts at 29, so words 60 wide leave 187 - 60 - 8 - 29 = 90, and a
    // level of 0.5 fills 45 of it.
    const int room = inner.right() - wordsWidth - 8 - meterLeft;
    painter.setBrush(skin.accent.resolve());
    painter.drawRoundedRect(QRectF(meterLeft, middle - 3, meterWidth(m_level, room), 6), 3, 3);

    painter.setFont(font);
    painter.setPen(skin.dim.resolve());
    painter.drawText(QRect(inner.right() - wordsWidth, inner.top(), wordsWidth, inner.height()),
        int(Qt::AlignVCenter | Qt::AlignRight), words);
}

ComposerBar::ComposerBar(ChatStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_recorder(Recorder::make())
{
    setObjectName(u"chat.composer.bar"_s);
    // Must come before the connections and the calls below, because render(), retranslate() and
    // draftChanged() use the widgets without checking that they exist.
    build();
    // The composer's own state (reply target, error line, text) and the store's delivery state
    // (files, queue, network) it shows beside it.
    connect(&store.composer(), &ChatComposer::changed, this, &ComposerBar::render);
    connect(&store, &ChatStore::changed, this, &ComposerBar::render);
    connect(&store.draft(), &ComposerDraft::changed, this, &ComposerBar::draftChanged);
    connect(m_recorder.get(), &Recorder::changed, this, &ComposerBar::render);
    // A recording that ended by itself is reported through the store's error text, which render()
    // shows in the error line, the same place as a failed send.
    connect(m_recorder.get(), &Recorder::brokeOff, this, [this] {
        if (m_store)
            m_store->setSendError(L::t(u"ההקלטה לא נשלחה."_s, u"The recording was not sent."_s));
    });

    // The clipboard: its changes, the app coming back, and a slow look in case a change went
    // unannounced.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        // The count stands for one state of the clipboard. It goes up before the reading, so the
        // reading already belongs to the new content, and dismissClipboardOffer() stores it to
        // remember which content was refused.
        connect(clipboard, &QClipboard::dataChanged, this, [this] {
            ++m_clipboardCount;
            readClipboard();
        });
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                readClipboard();
        });
    }
    m_clipboardTimer.setInterval(1000);
    connect(&m_clipboardTimer, &QTimer::timeout, this, [this] {
        // With equal counts a tick ends after one comparison and doesn't touch the clipboard.
        if (m_clipboardCount != m_clipboardSeen)
            readClipboard();
    });
    m_clipboardTimer.start();
    // Icons are pictures in the colours of the moment: drawn again when the look changes.
    connect(&LookStore::shared(), &LookStore::changed, this, &ComposerBar::retranslate);
    readClipboard();
    // Fills in the texts and icons that build() left empty. draftChanged() comes after it to set
    // the command menu for a draft the store may already hold.
    retranslate();
    draftChanged();
}

ComposerBar::~ComposerBar()
{
    // Signals stop to whatever holds a token of m_alive, before the members it might use are
    // destroyed.
    m_alive.request_stop();
    // A recording still running when the bar closes is cancelled, not stopped: stop() would hand
    // back a take that no one is left to send.
    if (m_recorder && m_recorder->recording())
        m_recorder->cancel();
}

// Makes the widgets once, from top to bottom, mostly without texts. Texts come from retranslate()
// and visibility from render(). Both find several children by object name, so a name changed here
// must be changed there too.
void ComposerBar::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);

    // Given more height than it needs, the bar keeps its rows together at the bottom.
    column->addStretch(1);
    m_menu = new SlashMenu(this);
    connect(m_menu, &SlashMenu::picked, this, &ComposerBar::pick);
    connect(m_menu, &SlashMenu::ran, this, &ComposerBar::run);
    column->addWidget(m_menu);

    // "Add as new project?"
    m_suggestion = new RoundedPanel([] { return accent().opacity(0.12); }, 0, this);
    m_suggestion->setObjectName(u"chat.project.row"_s);
    auto *suggestionRow = new QHBoxLayout(m_suggestion);
    suggestionRow->setContentsMargins(12, 0, 12, 0);
    auto *add = new QPushButton(m_suggestion);
    add->setObjectName(u"chat.project.suggestion"_s);
    add->setFlat(true);
    add->setMinimumHeight(44);
    add->setCursor(Qt::PointingHandCursor);
    add->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    Tint::text(add, &Skin::accent);
    connect(add, &QPushButton::clicked, this, &ComposerBar::addAsProject);
    suggestionRow->addWidget(add);
    suggestionRow->addStretch(1);
    auto *dismissSuggestion = new SymbolButton(u"xmark"_s, 14, accent, m_suggestion);
    dismissSuggestion->setObjectName(u"chat.project.dismiss"_s);
    connect(dismissSuggestion, &QAbstractButton::clicked, this, &ComposerBar::dismissProjectSuggestion);
    suggestionRow->addWidget(dismissSuggestion);
    column->addWidget(m_suggestion);

    m_frame = new Frame(this);
    column->addWidget(m_frame);
    auto *rows = new QVBoxLayout(m_frame);
    m_rows = rows;
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);

    // 1. The error line.
    m_error = new QLabel(m_frame);
    m_error->setObjectName(u"chat.send.error"_s);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(TextStyle::caption());
    Tint::text(m_error, Ink::pink());
    rows->addWidget(m_error);

    // 2. The video compression.
    m_compression = new QWidget(m_frame);
    m_compression->setObjectName(u"chat.compress.bar"_s);
    auto *compression = new QVBoxLayout(m_compression);
    compression->setContentsMargins(12, 0, 12, 0);
    compression->setSpacing(3);
    auto *line = new ProgressLine(m_compression);
    m_compressionBar = line;
    compression->addWidget(line);
    m_compressionText = new QLabel(m_compression);
    m_compressionText->setFont(TextStyle::caption2());
    Tint::text(m_compressionText, &Skin::dim);
    compression->addWidget(m_compressionText);
    rows->addWidget(m_compression);

    // 3. The reply chip.
    m_reply = new QWidget(m_frame);
    m_reply->setObjectName(u"chat.reply"_s);
    auto *reply = new QHBoxLayout(m_reply);
    reply->setContentsMargins({});
    reply->setSpacing(8);
    auto *replyBar = new RoundedPanel(accent, 1.5, m_reply);
    replyBar->setFixedSize(3, 26);
    reply->addWidget(replyBar);
    auto *quoted = new QVBoxLayout;
    quoted->setSpacing(1);
    m_replyAuthor = new QLabel(m_reply);
    m_replyAuthor->setObjectName(u"chat.reply.author"_s);
    m_replyAuthor->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold));
    Tint::text(m_replyAuthor, &Skin::accent);
    m_replyText = new QLabel(m_reply);
    m_replyText->setObjectName(u"chat.reply.text"_s);
    m_replyText->setTextFormat(Qt::PlainText);
    m_replyText->setFont(TextStyle::caption());
    m_replyText->setMinimumWidth(40);
    // Ignored makes the layout disregard the length of the text. Otherwise a long quote would ask
    // for its full width and push the window wider instead of being cut with an ellipsis by
    // render().
    m_replyText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::text(m_replyText, &Skin::dim);
    quoted->addWidget(m_replyAuthor);
    quoted->addWidget(m_replyText);
    reply->addLayout(quoted, 1);
    auto *cancelReply = new SymbolButton(u"xmark.circle.fill"_s, 18, faint, m_reply);
    cancelReply->setObjectName(u"chat.reply.cancel"_s);
    connect(cancelReply, &QAbstractButton::clicked, this, &ComposerBar::cancelReply);
    reply->addWidget(cancelReply);
    rows->addWidget(m_reply);

    // 4. The clipboard offer.
    m_offer = new RoundedPanel([] { return accent().opacity(0.08); }, 12, m_frame);
    m_offer->setObjectName(u"chat.paste.offer"_s);
    auto *offer = new QHBoxLayout(m_offer);
    offer->setContentsMargins(10, 4, 0, 4);
    offer->setSpacing(8);
    offer->addWidget(new SymbolView(u"doc.on.clipboard"_s, 16, accent, m_offer));
    auto *offerText = new QLabel(m_offer);
    offerText->setObjectName(u"chat.paste.text"_s);
    offerText->setFont(TextStyle::footnote());
    offerText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::text(offerText, &Skin::dim);
    offer->addWidget(offerText, 1);
    offer->addSpacing(4);
    auto *pasteButton = new QPushButton(m_offer);
    pasteButton->setObjectName(u"chat.paste"_s);
    pasteButton->setCursor(Qt::PointingHandCursor);
    pasteButton->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    // paste() is a coroutine. The empty callback says that nothing follows its end; progress shows
    // through the flags that render() reads. The other coroutine buttons are wired the same way.
    connect(pasteButton, &QPushButton::clicked, this, [this] { QCoro::connect(paste(), this, [] {}); });
    offer->addWidget(pasteButton);
    auto *dismissOffer = new SymbolButton(u"xmark"_s, 14, faint, m_offer);
    dismissOffer->setObjectName(u"chat.paste.dismiss"_s);
    dismissOffer->setFrame({36, 44});
    connect(dismissOffer, &QAbstractButton::clicked, this, &ComposerBar::dismissClipboardOffer);
    offer->addWidget(dismissOffer);
    rows->addWidget(m_offer);

    // 5. The attachment chips: made with the first attachment (makeChipTray), in this place.

    // 6. "Send attachment only".
    m_attachmentOnly = new QPushButton(m_frame);
    m_attachmentOnly->setObjectName(u"chat.send.attachment"_s);
    m_attachmentOnly->setMinimumHeight(44);
    m_attachmentOnly->setCursor(Qt::PointingHandCursor);
    m_attachmentOnly->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    connect(m_attachmentOnly, &QPushButton::clicked, this, &ComposerBar::sendAttachmentOnly);
    rows->addWidget(m_attachmentOnly);

    // 7. The input row, left to right in every language.
    m_inputRow = new QWidget(m_frame);
    m_inputRow->setLayoutDirection(Qt::LeftToRight);
    auto *input = new QHBoxLayout(m_inputRow);
    input->setContentsMargins({});
    input->setSpacing(8);
    // The symbol alone, as the composer's other buttons: no panel under the pointer (a raised
    // one stayed behind when the menu closed), and a focus ring only when Tab brought the focus.
    m_attach = new SymbolButton(u"plus.circle.fill"_s, 26, dim, m_inputRow);
    m_attach->setObjectName(u"chat.attach"_s);
    m_attach->setFrame({44, 44});
    connect(m_attach, &QAbstractButton::clicked, this, &ComposerBar::openAttachMenu);
    // Everything in this row is aligned to the bottom, so the buttons stay beside the last line
    // while the field grows upwards.
    input->addWidget(m_attach, 0, Qt::AlignBottom);

    auto *spinner = new Spinner(18, accent);
    m_loading = spinner;
    m_loading->setParent(m_inputRow);
    m_loading->setObjectName(u"chat.loading.media"_s);
    input->addWidget(m_loading, 0, Qt::AlignBottom);

    m_fieldPlate = new RoundedPanel([] { return Skins::current().panel; }, 20, m_inputRow);
    auto *plate = new QHBoxLayout(m_fieldPlate);
    plate->setContentsMargins(12, 9, 12, 9);
    m_field = new QPlainTextEdit(m_fieldPlate);
    m_field->setObjectName(u"chat.composer"_s);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setTabChangesFocus(true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setFont(TextStyle::body());
    // The plate's own margins are the padding around the text. With no margin in the document,
    // fitField() can work out the height from the lines alone.
    m_field->document()->setDocumentMargin(0);
    m_field->setContentsMargins(0, 0, 0, 0);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setAutoFillBackground(false);
    m_field->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    // Sends the field's events through eventFilter(), which handles Ctrl+Enter, reports focus
    // changes and refits the height after a resize.
    m_field->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // When render() puts the draft into the field, this signal fires as well. Without the
        // check the text would go back to the draft and ask for a save though nobody typed.
        if (m_rendering || !m_store)
            return;
        const QString text = m_field->toPlainText();
        // Qt also emits textChanged when only formatting changed, so the text is compared before
        // the draft is set and a save is scheduled.
        if (text != m_store->draft().text()) {
            m_store->draft().setText(text);
            m_store->scheduleComposerSave();
        }
        fitField();
    });
    plate->addWidget(m_field);
    input->addWidget(m_fieldPlate, 1, Qt::AlignBottom);

    // The row holds the controls for typing and for recording side by side. render() shows the
    // field's plate, or this button with the recording bar, depending on whether the recorder
    // runs.
    m_cancelRecording = new SymbolButton(
        u"trash"_s, 20, [] { return Ink::pink(); }, m_inputRow);
    m_cancelRecording->setObjectName(u"chat.record.cancel"_s);
    connect(m_cancelRecording, &QAbstractButton::clicked, this, [this] { m_recorder->cancel(); });
    input->addWidget(m_cancelRecording, 0, Qt::AlignBottom);
    m_recordingBar = new RecordingBar(m_inputRow);
    input->addWidget(m_recordingBar, 1, Qt::AlignBottom);

    m_mic = new SymbolButton(u"mic.circle.fill"_s, 26, accent, m_inputRow);
    m_mic->setObjectName(u"chat.record.start"_s);
    connect(
        m_mic, &QAbstractButton::clicked, this, [this] { QCoro::connect(toggleRecording(), this, [] {}); });
    input->addWidget(m_mic, 0, Qt::AlignBottom);
    m_send = new SymbolButton(u"arrow.up.circle.fill"_s, 28, accent, m_inputRow);
    m_send->setObjectName(u"chat.send"_s);
    connect(m_send, &QAbstractButton::clicked, this, &ComposerBar::sendText);
    input->addWidget(m_send, 0, Qt::AlignBottom);
    rows->addWidget(m_inputRow);

    Tint::repaint(this);
    // The first picture shows neither the "+" menu nor the clipboard offer: both are finished
    // once it has painted, or as soon as one of them is needed.
    FirstPaint::after(this, [this] { finishHidden(); });
}

// Makes the "+" menu and styles the paste button, once: m_attachMenu is the mark that both are
// done. It is called after the first paint, from openAttachMenu(), and from render() before the
// offer shows, whichever comes first.
void ComposerBar::finishHidden()
{
    if (m_attachMenu)
        return;
    m_attachMenu = new QMenu(m_attach);
    m_attachMenu->setObjectName(u"chat.attach.menu"_s);
    // retranslateHidden() reaches the entries by position, 0 for photos, 1 for the camera and 2
    // for a file, so a new or moved entry has to be matched there.
    m_attachMenu->addAction(QString(), this, [this] { QCoro::connect(pickPhotos(), this, [] {}); })
        ->setObjectName(u"chat.photos"_s);
    m_attachMenu->addAction(QString(), this, [this] { QCoro::connect(takePhoto(), this, [] {}); })
        ->setObjectName(u"chat.camera"_s);
    m_attachMenu->addAction(QString(), this, [this] { QCoro::connect(pickFiles(), this, [] {}); })
        ->setObjectName(u"chat.file"_s);
    retranslateHidden();
}

// The part of retranslate() that belongs to the late widgets. Before finishHidden() has run it
// does nothing, and finishHidden() calls it itself, so a change of language or look in between
// isn't lost.
void ComposerBar::retranslateHidden()
{
    if (!m_attachMenu)
        return;
    auto *pasteButton = m_offer->findChild<QPushButton *>(u"chat.paste"_s);
    // The icon and the style sheet have the colours written into them as fixed values, so they
    // must be made anew after each change of the look.
    pasteButton->setIcon(Symbols::icon(u"doc.on.clipboard"_s, Ink::onAccent().resolve()));
    pasteButton->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
        u" padding: 5px 12px; } QPushButton:disabled { background: %3; }"_s.arg(accent().resolve().name(),
            Ink::onAccent().resolve().name(), accent().opacity(0.4).resolve().name(QColor::HexArgb)));
    QMenu *menu = m_attachMenu;
    menu->setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    const QList<QAction *> entries = menu->actions();
    entries.at(0)->setText(L::t(u"תמונות וסרטונים"_s, u"Photos and videos"_s, u"Фото и видео"_s));
    entries.at(0)->setIcon(Symbols::icon(u"photo.on.rectangle"_s, accent().resolve()));
    entries.at(1)->setText(L::t(u"מצלמה"_s, u"Camera"_s));
    entries.at(1)->setIcon(Symbols::icon(u"camera"_s, accent().resolve()));
    entries.at(2)->setText(L::t(u"קובץ"_s, u"File"_s, u"Файл"_s));
    entries.at(2)->setIcon(Symbols::icon(u"paperclip"_s, accent().resolve()));
}

void ComposerBar::makeChipTray()
{
    if (m_chips)
        return;
    auto *chipScroll = new QScrollArea(m_frame);
    chipScroll->setObjectName(u"chat.attachments"_s);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for a chip with a picture: 44 for the image and 6 above and below make 56. Both scroll
    // bars are off, so they take nothing from this height.
    chipScroll->setFixedHeight(64);
    chipScroll->setWidgetResizable(true);
    chipScroll->setAutoFillBackground(false);
    chipScroll->viewport()->setAutoFillBackground(false);
    auto *chipStrip = new QWidget;
    chipStrip->setObjectName(u"chat.attachments.strip"_s);
    // The dots in the object name are escaped, since a plain dot starts a class selector in a
    // style sheet and the rule would then miss the strip.
    chipScroll->setStyleSheet(
        u"QScrollArea, QWidget#chat\\.attachments\\.strip { background: transparent; }"_s);
    m_chipRow = new QHBoxLayout(chipStrip);
    m_chipRow->setContentsMargins({});
    m_chipRow->setSpacing(8);
    // The stretch is the last item for good and keeps the chips together at the leading end.
    // renderChips() relies on it: it inserts before it and stops clearing when only it is left.
    m_chipRow->addStretch(1);
    // The strip has its layout by now, which QScrollArea needs to size it properly, and from here
    // on the scroll area owns it.
    chipScroll->setWidget(chipStrip);
    m_chips = chipScroll;
    // Before "Send attachment only", where the rows list it.
    m_rows->insertWidget(m_rows->indexOf(m_attachmentOnly), m_chips);
}

bool ComposerBar::writing() const
{
    return m_field->hasFocus();
}

// Moves the keyboard focus to the field or takes it away. If the field doesn't have the focus,
// false changes nothing, so another widget's focus is left alone.
void ComposerBar::setWriting(bool writing)
{
    if (writing)
        m_field->setFocus(Qt::OtherFocusReason);
    else if (m_field->hasFocus())
        m_field->clearFocus();
}

bool ComposerBar::mentionsProject(const QString &text)
{
    // An empty draft (every start) mentions nothing: the expression is built on first need.
    if (text.isEmpty())
        return false;
    // Matches whole words only, in any case: "project" and "Projects" count, while "projector" and
    // "my_project" don't, because a letter, digit or underscore next to the word rules it out.
    // Being static, the expression is compiled once for all composers.
    static const QRegularExpression word(
        uR"((?<![\p{L}\p{N}_])(projec(?:ts?)?|פרויקטים|проект[ы]?)(?![\p{L}\p{N}_]))"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return word.match(text).hasMatch();
}

bool ComposerBar::projectSuggested() const
{
    return m_store && !m_projectSuggestionDismissed && mentionsProject(m_store->draft().text());
}

QString ComposerBar::compressionText(double fraction)
{
    // Rounded down, so 0.999 still reads 99 and 100 appears only when the work is really complete.
    // render() computes the accessible description the same way; keep the two alike.
    const int percent = int(std::floor(100 * std::clamp(fraction, 0.0, 1.0)));
    return L::t(u"מכווץ את הסרטון לפני השליחה"_s, u"Compressing the video before sending"_s,
               u"Сжимаю видео перед отправкой"_s)
        + u' ' + QString::number(percent) + u'%';
}

QString ComposerBar::tooLargeText(qint64 bytes)
{
    // Megabytes of 1024 * 1024 bytes with one decimal: 99614720 bytes read as 95.0.
    const QString size = Numbers::format("%.1f", double(bytes) / 1048576.0);
    return L::t(u"הקובץ גדול מדי ("_s, u"File too large ("_s, u"Файл слишком большой ("_s) + size
        + L::t(u" MB). אפשר לצרף עד 90 MB."_s, u" MB). Attach up to 90 MB."_s,
            u" МБ). Можно прикрепить до 90 МБ."_s);
}

// The reaction to any change of the draft, typed or set by code: it brings back the project
// suggestion if due, updates the command menu and then renders the rest.
void ComposerBar::draftChanged()
{
    if (!m_store)
        return;
    // A dismissed suggestion comes back once the words stopped mentioning a project.
    if (!mentionsProject(m_store->draft().text()))
        m_projectSuggestionDismissed = false;
    const Cmd::Menu menu = Cmd::menu(m_store->draft().text(), Session::shared().isOwner());
    m_menu->show(menu);
    const bool open = menu.kind != Cmd::Menu::Kind::None;
    // The signal goes out only when the menu opens or closes, not on each letter typed while it
    // stays open.
    if (open != m_menuOpen) {
        m_menuOpen = open;
        Q_EMIT menuOpenChanged(open);
    }
    render();
}

// Sets the texts and pictures that depend on language or look but not on the state of the chat;
// the rest is left to render() at the end. The lookups by object name are used without a null
// check, so each name must exist as build() set it.
void ComposerBar::retranslate()
{
    m_suggestion->findChild<QPushButton *>(u"chat.project.suggestion"_s)
        ->setText(L::t(u"להוסיף כפרויקט חדש?"_s, u"Add as new project?"_s, u"Добавить как новый проект?"_s));
    m_suggestion->findChild<QWidget *>(u"chat.project.dismiss"_s)
        ->setAccessibleName(L::t(u"סגור הצעה"_s, u"Dismiss suggestion"_s, u"Закрыть подсказку"_s));
    m_offer->findChild<QLabel *>(u"chat.paste.text"_s)
        ->setText(L::t(u"יש תמונה או קובץ שהעתקת"_s, u"You copied an image or file"_s,
            u"Вы скопировали изображение или файл"_s));
    m_offer->findChild<QPushButton *>(u"chat.paste"_s)->setText(L::t(u"הדבקה"_s, u"Paste"_s, u"Вставить"_s));
    m_attachmentOnly->setText(
        L::t(u"שליחת הצירוף בלבד"_s, u"Send attachment only"_s, u"Отправить только вложение"_s));
    m_attachmentOnly->setIcon(Symbols::icon(u"arrow.up"_s, accent().resolve()));
    m_attach->setAccessibleName(L::t(u"צירוף קובץ"_s, u"Add attachment"_s, u"Добавить вложение"_s));
    retranslateHidden();
    m_loading->setAccessibleName(L::t(u"טוען קובץ"_s, u"Loading media"_s));
    m_cancelRecording->setAccessibleName(L::t(u"ביטול הקלטה"_s, u"Cancel recording"_s, u"Отменить запись"_s));
    m_send->setAccessibleName(L::t(u"שליחת הודעה"_s, u"Send message"_s, u"Отправить сообщение"_s));
    m_send->setToolTip(m_send->accessibleName() + u" ("_s
        + QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText) + u')');
    render();
}

// Makes the widgets show the present state. It can run at any time and as often as needed, since
// it only derives from state and changes none of the chat's data.
void ComposerBar::render()
{
    // Filling the field or other widgets can lead back here through signals. The inner call
    // returns at once, as the outer one is still bringing everything in line.
    if (!m_store || m_rendering)
        return;
    m_rendering = true;
    ChatStore &store = *m_store;
    const bool recording = m_recorder->recording();
    const QString &draft = store.draft().text();
    const bool blank = draft.trimmed().isEmpty();
    // Media being taken in, or a recording being started or handed over. Meanwhile the sending
    // buttons are disabled, so a message can't leave in the middle of it.
    const bool busy = m_importingMedia || m_handlingRecording;
    const bool rtl = L::current() == L::Language::He;

    m_suggestion->setVisible(projectSuggested());

    m_error->setText(store.sendError());
    m_error->setVisible(!store.sendError().isEmpty());

    m_compression->setVisible(m_compressing.has_value());
    if (m_compressing) {
        // build() puts a ProgressLine behind this pointer, so the cast holds. A different widget
        // there needs a change here.
        static_cast<ProgressLine *>(m_compressionBar)->setFraction(*m_compressing);
        m_compressionText->setText(compressionText(*m_compressing));
        m_compression->setAccessibleName(
            L::t(u"מכווץ את הסרטון"_s, u"Compressing the video"_s, u"Сжимаю видео"_s));
        m_compression->setAccessibleDescription(
            QString::number(int(std::floor(100 * std::clamp(*m_compressing, 0.0, 1.0)))) + u'%');
    }

    // Labels align plain text by the text's own direction; these stay at the window's leading
    // edge whatever language the quoted words are in.
    const Qt::Alignment leading
        = QStyle::visualAlignment(QGuiApplication::layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter;
    for (QLabel *label : {m_replyAuthor, m_replyText, m_error, m_compressionText})
        label->setAlignment(leading);
    const std::optional<ChatMessage> &replyTo = store.replyTo();
    m_reply->setVisible(replyTo.has_value());
    if (replyTo) {
        m_replyAuthor->setText(authorOf(*replyTo));
        const QString quoted = plainLine(replyTo->text);
        // Cut to the label's present width, but at least 40, since before the first layout that
        // width says nothing yet. The tooltip keeps the whole line.
        m_replyText->setText(QFontMetrics(m_replyText->font())
                                 .elidedText(quoted, Qt::ElideRight, std::max(40, m_replyText->width())));
        m_replyText->setToolTip(quoted);
        m_reply->findChild<QWidget *>(u"chat.reply.cancel"_s)
            ->setAccessibleName(L::t(u"ביטול תגובה"_s, u"Cancel reply"_s, u"Отменить ответ"_s));
    }

    if (m_clipboardHasFile && !recording)
        finishHidden();
    m_offer->setVisible(m_clipboardHasFile && !recording);
    m_offer->setEnabled(!m_importingMedia);
    m_offer->findChild<QWidget *>(u"chat.paste.dismiss"_s)
        ->setAccessibleName(L::t(u"הסתר"_s, u"Dismiss"_s, u"Скрыть"_s));

    // Most chats never attach anything: the tray is made for the first attachment.
    if (!store.attachments().isEmpty())
        makeChipTray();
    // Once made, the tray stays and is only hidden while there are no attachments.
    if (m_chips) {
        renderChips();
        m_chips->setVisible(!store.attachments().isEmpty());
        m_chips->setEnabled(!recording && !m_handlingRecording);
    }

    // This button and the send button never show together: this one needs a blank draft with
    // attachments, the other a draft with text. A draft of only spaces counts as blank.
    m_attachmentOnly->setVisible(!store.attachments().isEmpty() && blank && !recording);
    m_attachmentOnly->setEnabled(!busy);

    m_attach->setEnabled(!m_importingMedia && !recording && !m_handlingRecording);

    m_loading->setVisible(m_importingMedia);

    m_fieldPlate->setVisible(!recording);
    // While the user types, the field and the draft are already equal. Setting the text regardless
    // would throw the cursor to the end and clear the undo history on each render.
    if (m_field->toPlainText() != draft) {
        m_field->setPlainText(draft);
        m_field->moveCursor(QTextCursor::End);
    }
    m_field->setPlaceholderText(store.attachments().isEmpty()
            ? L::t(u"כתוב הודעה"_s, u"Write a message"_s)
            : L::t(u"הוסף הודעה או הקלט"_s, u"Add a message or record"_s, u"Добавьте текст или запись"_s));
    m_field->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QTextOption option = m_field->document()->defaultTextOption();
    // Replaced only when the direction changes, because a new default option makes the document
    // lay its text out again. AlignAbsolute keeps right meaning right; without it Qt would mirror
    // the alignment in a right-to-left field.
    if (option.textDirection() != m_field->layoutDirection()) {
        // Hebrew runs right to left from the trailing edge even for a text that starts neutral.
        option.setTextDirection(m_field->layoutDirection());
        option.setAlignment(rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute);
        m_field->document()->setDefaultTextOption(option);
    }
    m_cancelRecording->setVisible(recording);
    m_recordingBar->setVisible(recording);
    static_cast<RecordingBar *>(m_recordingBar)->setLevel(m_recorder->level());

    // One button with two jobs: it starts a recording, and while one runs it stops and sends it.
    // The click goes to toggleRecording() in both cases; here only the symbol, the object name and
    // the accessible name change.
    SymbolButton *mic = m_mic;
    if (recording) {
        mic->setSymbol(u"arrow.up.circle.fill"_s, [] { return Ink::pink(); });
        mic->setObjectName(u"chat.record.stop"_s);
        mic->setAccessibleName(L::t(u"שליחת ההקלטה והצירופים"_s, u"Send recording and attachments"_s,
            u"Отправить запись и вложения"_s));
    } else {
        mic->setSymbol(u"mic.circle.fill"_s, accent);
        mic->setObjectName(u"chat.record.start"_s);
        mic->setAccessibleName(L::t(u"הקלטת הודעה"_s, u"Record a message"_s, u"Записать сообщение"_s));
    }
    m_mic->setEnabled(!busy);
    m_send->setVisible(!recording && !blank);
    m_send->setEnabled(!busy);
    m_rendering = false;
    // After the flag is cleared, because the text, the direction or the visible widgets may have
    // changed the number of lines.
    fitField();
}

void ComposerBar::renderChips()
{
    const QList<ChatStore::Attachment> &attachments = m_store->attachments();
    // Chips are rebuilt only when the list changed: a redraw must not drop a pressed button.
    QStringList shown;
    // Each chip carries a stamp of what it was built from. The stretch at the end has no widget
    // and is passed over.
    for (int i = 0; i < m_chipRow->count(); ++i) {
        if (QWidget *chip = m_chipRow->itemAt(i)->widget())
            shown.append(chip->property("qv.chip").toString());
    }
    QStringList wanted;
    // For an attachment with id 7 and name a.png the stamp is "7|a.png|", with "!" added once it
    // failed and "i" once it has a picture. A failure or a picture that arrives later therefore
    // rebuilds the chips, while other redraws leave them alone.
    for (const ChatStore::Attachment &item : attachments)
        wanted.append(item.id + u'|' + item.name + u'|' + (item.failed ? u"!"_s : QString())
            + (item.image.isNull() ? QString() : u"i"_s));
    if (shown == wanted)
        return;
    while (m_chipRow->count() > 1) {
        QLayoutItem *item = m_chipRow->takeAt(0);
        // Deleted later, not now: this may run from a click on the chip's own remove button, which
        // must outlive its signal. The layout item, in contrast, belongs to the caller after
        // takeAt() and is deleted at once.
        if (QWidget *chip = item->widget())
            chip->deleteLater();
        delete item;
    }
    for (qsizetype at = 0; at < attachments.size(); ++at) {
        const ChatStore::Attachment &item = attachments.at(at);
        auto *chip = new RoundedPanel([] { return Skins::current().panel; }, 14);
        chip->setObjectName(u"chat.attachment"_s);
        chip->setProperty("qv.chip", wanted.at(at));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 6, 0, 6);
        row->setSpacing(6);
        if (!item.image.isNull()) {
            const qreal ratio = devicePixelRatioF();
            // The picture is drawn in real pixels to stay sharp: at a ratio of 1.5 it is 66 by 66,
            // and the ratio set on it afterwards brings it back to 44 on screen.
            const QSize side = QSize(chipImage, chipImage) * ratio;
            QPixmap picture(side);
            picture.fill(Qt::transparent);
            {
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath clip;
                clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(side)), 8 * ratio, 8 * ratio);
                painter.setClipPath(clip);
                // Scaled to cover the square and centred, so the overhang is cut off evenly. For a
                // side of 66, a 400 by 300 image becomes 88 by 66 and is drawn from x = -11.
                const QImage filled
                    = item.image.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                painter.drawImage(
                    QPointF((side.width() - filled.width()) / 2.0, (side.height() - filled.height()) / 2.0),
                    filled);
            }
            picture.setDevicePixelRatio(ratio);
            auto *image = new QLabel(chip);
            image->setPixmap(picture);
            image->setFixedSize(chipImage, chipImage);
            row->addWidget(image);
        } else {
            row->addWidget(new SymbolView(u"doc.fill"_s, 18, dim, chip));
        }
        auto *name = new QLabel(chip);
        name->setFont(TextStyle::caption());
        name->setTextFormat(Qt::PlainText);
        name->setText(QFontMetrics(name->font()).elidedText(item.name, Qt::ElideMiddle, chipNameWidth));
        name->setToolTip(item.name);
        name->setMaximumWidth(chipNameWidth);
        row->addWidget(name);
        if (item.failed)
            row->addWidget(new SymbolView(
                u"exclamationmark.triangle.fill"_s, 12, [] { return Ink::pink(); }, chip));
        auto *remove = new SymbolButton(u"xmark.circle.fill"_s, 14, faint, chip);
        remove->setObjectName(u"chat.attachment.remove"_s);
        remove->setAccessibleName(
            L::t(u"הסרת הצירוף"_s, u"Remove attachment"_s, u"Удалить вложение"_s) + u' ' + item.name);
        // The id is captured by value: item refers into the store's list, which may have changed
        // by the time of the click.
        connect(remove, &QAbstractButton::clicked, this, [this, id = item.id] {
            if (m_store)
                m_store->removeAttachment(id);
        });
        row->addWidget(remove);
        m_chipRow->insertWidget(int(at), chip);
    }
}

void ComposerBar::fitField()
{
    // One to five lines of the field's own width, plus its padding.
    const QFontMetrics metrics(m_field->font());
    int lines = 0;
    // Counts lines as wrapped on screen, not just paragraphs. A block that hasn't been laid out
    // yet reports none and counts as one.
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, fieldLinesMost);
    // With a line spacing of 20 and no document margin, three lines give 62 and five or more give
    // 102.
    const int height = lines * metrics.lineSpacing() + 2 * int(m_field->document()->documentMargin()) + 2;
    // Setting the height resizes the field, and eventFilter() answers a resize with another fit.
    // The comparison ends that circle as soon as the height is right.
    if (m_field->height() != height)
        m_field->setFixedHeight(height);
}

void ComposerBar::setImporting(bool importing)
{
    m_importingMedia = importing;
    render();
}

void ComposerBar::setCompressing(std::optional<double> fraction)
{
    m_compressing = fraction;
    render();
}

// Starts the send and returns at once. The text is taken by value because the callers have already
// cleared the draft it came from. An empty text is how sendAttachmentOnly() asks for the
// attachments alone.
void ComposerBar::sendLater(QString text)
{
    if (!m_store)
        return;
    QCoro::connect(m_store->send(std::move(text)), this, [] {});
}

void ComposerBar::sendText()
{
    if (!m_store || m_recorder->recording() || m_importingMedia || m_handlingRecording)
        return;
    // Copied before the draft is cleared below. Clearing first makes the field empty at once,
    // without waiting for the send to finish.
    const QString text = m_store->draft().text();
    if (text.trimmed().isEmpty())
        return;
    m_store->draft().setText(QString());
    m_store->scheduleComposerSave();
    setWriting(false);
    sendLater(text);
}

void ComposerBar::sendAttachmentOnly()
{
    if (!m_store || m_importingMedia || m_handlingRecording)
        return;
    setWriting(false);
    sendLater(QString());
}

void ComposerBar::addAsProject()
{
    if (!m_store)
        return;
    // Built from the draft before the next line empties it. The request then goes out as an
    // ordinary message.
    const QString request = ProjectDraft::creationRequest(m_store->draft().text());
    m_store->draft().setText(QString());
    m_store->scheduleComposerSave();
    setWriting(false);
    sendLater(request);
}

void ComposerBar::dismissProjectSuggestion()
{
    // Holds until the draft stops mentioning a project; draftChanged() then lifts it, so a later
    // mention is offered again.
    m_projectSuggestionDismissed = true;
    render();
}

void ComposerBar::cancelReply()
{
    if (!m_store)
        return;
    m_store->setReplyTo(std::nullopt);
    m_store->saveComposer();
}

// A command chosen in the menu. For the owner the listed ones are sent straight away; any other is
// written into the draft to be completed or sent by hand.
void ComposerBar::pick(const Cmd &command)
{
    if (!m_store)
        return;
    static const QStringList sentAtOnce {u"gpt6"_s, u"codex"_s, u"claude"_s};
    if (Session::shared().isOwner() && sentAtOnce.contains(command.name)) {
        m_store->draft().setText(QString());
        m_store->scheduleComposerSave();
        sendLater(u"/"_s + command.name);
        return;
    }
    // A command with options gets a space after its name, ready for the option to follow; one
    // without options ends at the name.
    m_store->draft().setText(u"/"_s + command.name + (command.options.isEmpty() ? QString() : u" "_s));
    m_store->scheduleComposerSave();
    // setText() above leads to render(), which fills the field, so by now the text is there. The
    // focus returns to it with the cursor at the end, ready for typing.
    setWriting(true);
    m_field->moveCursor(QTextCursor::End);
}

void ComposerBar::run(const Cmd &command, const Cmd::Opt &option)
{
    if (!m_store)
        return;
    m_store->draft().setText(QString());
    m_store->scheduleComposerSave();
    // Name and option joined by a space, sent as a whole message: a command "x" with the option
    // "y" goes out as "/x y".
    sendLater(u"/"_s + command.name + u' ' + option.value);
}

// Starts a recording, or stops the running one and sends it. m_handlingRecording is set for the
// whole run, including the waits, so a second tap returns at once and render() keeps the buttons
// disabled.
QCoro::Task<> ComposerBar::toggleRecording()
{
    if (m_handlingRecording || !m_store)
        co_return;
    m_handlingRecording = true;
    setWriting(false);
    render();
    // The bar can be destroyed while the coroutine waits. After each co_await this pointer is
    // checked before any member is touched.
    QPointer<ComposerBar> self(this);
    if (!m_recorder->recording()) {
        bool started = false;
        try {
            started = co_await m_recorder->start();
        } catch (const std::exception &) {
            started = false;
        }
        if (!self)
            co_return;
        // A successful start also clears an error left from before, by setting an empty text.
        if (m_store)
            m_store->setSendError(
                started ? QString() : L::t(u"אין הרשאת מיקרופון."_s, u"No microphone permission."_s));
    } else {
        const std::optional<Recorder::Take> take = m_recorder->stop();
        // The recorder has stopped, so this brings the text field back before the wait for the
        // voice message begins. The buttons stay disabled, as the flag is still set.
        render();
        if (take && m_store) {
            QPointer<ChatStore> store = m_store;
            // take lives in the coroutine's own frame, so its bytes stay valid for as long as the
            // submission waits.
            co_await store->submitVoice(take->bytes, take->peak);
            if (!self)
                co_return;
        } else if (m_store) {
            m_store->setSendError(L::t(u"ההקלטה הייתה קצרה מדי."_s, u"That recording was too short."_s));
        }
    }
    m_handlingRecording = false;
    render();
}

void ComposerBar::openAttachMenu()
{
    // Over the button, from its leading edge, as the bar sits at the foot of the window; the
    // menu moves itself where the screen ends.
    finishHidden();
    const QSize size = m_attachMenu->sizeHint();
    const bool rightToLeft = m_attachMenu->layoutDirection() == Qt::RightToLeft;
    // The menu's lower edge meets the button's top. For a button 44 wide and a menu 200 by 120 the
    // offset is (0, -120); from right to left it is (-156, -120), which lines up the right edges.
    m_attachMenu->popup(
        m_attach->mapToGlobal(QPoint(rightToLeft ? m_attach->width() - size.width() : 0, -size.height())));
}

void ComposerBar::dismissClipboardOffer()
{
    // Ties the refusal to the present content of the clipboard: the next copy raises
    // m_clipboardCount above this value.
    m_clipboardSettled = m_clipboardCount;
    m_clipboardHasFile = false;
    render();
}

bool ComposerBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & Qt::ControlModifier)) {
                // The button's state already carries the conditions for sending, as render() set
                // them. The key is consumed even when nothing can be sent, so Ctrl+Enter doesn't
                // reach the field.
                if (m_send->isVisible() && m_send->isEnabled())
                    sendText();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Reported from the real focus events, so it covers setWriting(), a click and the Tab
            // key alike.
            Q_EMIT writingChanged(event->type() == QEvent::FocusIn);
        } else if (event->type() == QEvent::Resize) {
            // A filter sees the event before the field does, so the lines are still wrapped for
            // the old width. On the next turn of the event loop they are wrapped anew and can be
            // counted.
            QTimer::singleShot(0, this, &ComposerBar::fitField);
        }
    }
    // Apart from the Ctrl+Enter case, events are only observed here and go on to the field.
    return QWidget::eventFilter(watched, event);
}

void ComposerBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}
