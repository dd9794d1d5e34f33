/*
 * Shows one call: a main card, then cards for the error, the summary and the transcript where the
 * call has that text. The content is built once from the row passed in; afterwards just the
 * player's controls and the retry button change, redrawn when m_player or m_act reports a change.
 * Controls for absent parts are not created, so the render methods test their pointers first.
 * Playback stops when the view is hidden or destroyed.
 */
#include "system/calls/call_detail_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/numbers.h"
#include "core/open_address.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/screen.h"
#include "system/calls/calls_phrases.h"

using namespace Qt::StringLiterals;

namespace call_detail {

// Asks the service to run the call again and passes on whether it accepted. The arguments are held
// by value because the coroutine's frame outlives the call. If the view is gone after the wait,
// done is not called; an exception from the post goes to whoever awaits the task.
QCoro::Task<> postRetry(QString id, QPointer<CallDetailView> view, std::function<void(bool)> done)
{
    QJsonObject body;
    body.insert(u"op"_s, u"retry"_s);
    body.insert(u"id"_s, id);
    const QJsonObject reply = co_await API::post(u"webapi/calls"_s, body);
    if (!view)
        co_return;
    done(Lenient::accepted(reply));
}

// Whole seconds, "%d:%02d"; a length that is not a number reads 0:00.
QString clock(double seconds)
{
    // Not-a-number and infinity fail isfinite and become 0, as do negative lengths. The cap keeps
    // the cast within qint64, since converting a larger double is undefined. 75.9 is cut to 75 and
    // reads 1:15.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 9.0e15)) : 0;
    return CallsPhrases::length(whole);
}

// Marked-up service text as rich text, so it can be selected and copied as it reads.
QString html(const QString &raw)
{
    const Markup::Styled styled = Markup::shown(raw);
    QString out;
    for (const Markup::Run &run : styled.runs) {
        // Escaped run by run before any tag is added, so "a < b" in the text is shown as typed and
        // the tags added below remain tags.
        QString piece = styled.text.mid(run.start, run.length).toHtmlEscaped();
        // Comes after the escaping, which would otherwise turn the <br> itself into visible text.
        // HTML treats a bare line feed as a space.
        piece.replace(u'\n', u"<br>"_s);
        // Each test wraps the result of the previous one, so the tags nest properly: bold code
        // becomes <b><code>x</code></b>.
        if (run.intents.testFlag(Markup::Intent::Code))
            piece = u"<code>"_s + piece + u"</code>"_s;
        if (run.intents.testFlag(Markup::Intent::Emphasized))
            piece = u"<i>"_s + piece + u"</i>"_s;
        if (run.intents.testFlag(Markup::Intent::StronglyEmphasized))
            piece = u"<b>"_s + piece + u"</b>"_s;
        if (run.intents.testFlag(Markup::Intent::Strikethrough))
            piece = u"<s>"_s + piece + u"</s>"_s;
        // The link goes outermost and takes in the styling. Its address is escaped after encoding,
        // so an ampersand or a quote in it stays within the href attribute.
        if (!run.link.isEmpty())
            piece = u"<a href=\""_s + run.link.toString(QUrl::FullyEncoded).toHtmlEscaped() + u"\">"_s + piece
                + u"</a>"_s;
        out += piece;
    }
    return out;
}

QLabel *marked(const QString &raw, const QFont &font, Tone Skin::*tone, const QString &id)
{
    QLabel *label = WrittenText::label(QString(), font, tone);
    label->setObjectName(id);
    label->setTextFormat(Qt::RichText);
    label->setText(html(raw));
    label->setWordWrap(true);
    label->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    // With this off QLabel emits linkActivated instead of opening the link itself, and the handler
    // below passes the address to openAddress. StrictMode turns a malformed address into an
    // invalid QUrl instead of repairing it.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label,
        [](const QString &link) { openAddress(QUrl(link, QUrl::StrictMode)); });
    // The text's own direction decides where each line starts.
    label->setLayoutDirection(Bidi::direction(raw) == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignLeading follows the layout direction set just above, so Hebrew text starts at the right
    // edge and English at the left.
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

// The id names the text label inside the card, not the returned box.
QWidget *section(const QString &heading, const QString &raw, const QString &id)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(8);
    column->addWidget(WrittenText::label(heading, TextStyle::headline(), &Skin::text));
    auto *card = new Card;
    card->add(marked(raw, TextStyle::callout(), &Skin::text, id));
    column->addWidget(card);
    return box;
}

} // namespace call_detail

CallDetailView::CallDetailView(CallsPayload::Row call, QString from, QWidget *parent)
    : QWidget(parent)
    , m_call(std::move(call))
    , m_from(std::move(from))
    , m_screen(new Screen(this))
{
    setObjectName(u"calls.detail"_s);
    m_screen->setTitle(CallsPhrases::pretty(m_call.other));
    m_screen->follow(m_act);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    // The card builders also set m_play, m_bar, m_line and m_retry, so they run before the
    // connections and first renders at the end.
    column->addWidget(makeMainCard());
    if (!m_call.error.isEmpty())
        column->addWidget(makeErrorCard());
    if (!m_call.summary.isEmpty())
        column->addWidget(call_detail::section(
            L::t(u"סיכום"_s, u"Summary"_s, u"Сводка"_s), m_call.summary, u"calls.summary"_s));
    if (!m_call.transcript.isEmpty())
        column->addWidget(call_detail::section(
            L::t(u"תמלול"_s, u"Transcript"_s, u"Расшифровка"_s), m_call.transcript, u"calls.transcript"_s));
    column->addStretch(1);
    m_screen->setContent(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_player, &CallPlayer::changed, this, &CallDetailView::renderPlayer);
    connect(&m_act, &Act::changed, this, &CallDetailView::renderRetry);
    // The player's line and the retry button are created without text; these first calls give them
    // their words and state.
    renderPlayer();
    renderRetry();
}

// Ends the sound and closes a dial sheet still open, so neither outlasts the view that started it.
CallDetailView::~CallDetailView()
{
    m_player.stop();
    if (m_dialSheet)
        m_dialSheet->close();
}

QWidget *CallDetailView::makeMainCard()
{
    auto *card = new Card;
    card->setObjectName(u"calls.detail.main"_s);
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins({});
    headRow->setSpacing(8);
    QLabel *kind = WrittenText::label(CallsPhrases::kind(m_call), TextStyle::headline(), &Skin::text);
    kind->setObjectName(u"calls.kind"_s);
    headRow->addWidget(kind, 1);
    auto *pill = new Pill(CallsPhrases::statusTitle(m_call.status), CallsPhrases::statusTone(m_call.status));
    pill->setObjectName(u"calls.status"_s);
    // The pill keeps its own size, and the kind beside it takes the remaining width.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    headRow->addWidget(pill, 0, Qt::AlignVCenter);
    card->add(head);

    QLabel *time = WrittenText::label(CallsPhrases::timeLine(m_call), TextStyle::caption(), &Skin::dim);
    time->setObjectName(u"calls.time"_s);
    time->setWordWrap(true);
    // A stamp without spaces (shown raw) still wraps rather than widening the page.
    time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->add(time);

    // The button, the bar and the line are created together or not at all, which is why
    // renderPlayer() tests m_play alone.
    if (!m_call.recording.isEmpty()) {
        auto *player = new QWidget;
        auto *row = new QHBoxLayout(player);
        row->setContentsMargins({});
        row->setSpacing(12);
        m_play = new SymbolButton(u"play.circle.fill"_s, 36, [] { return Skins::current().accent; });
        m_play->setObjectName(u"calls.play"_s);
        m_play->setAccessibleName(u"calls.play"_s);
        m_play->setFrame({44, 44});
        const QString recording = m_call.recording;
        connect(m_play, &QAbstractButton::clicked, this, [this, recording] { m_player.toggle(recording); });
        row->addWidget(m_play, 0, Qt::AlignVCenter);
        auto *bars = new QVBoxLayout;
        bars->setContentsMargins({});
        bars->setSpacing(4);
        m_bar = new ThinBar([] { return Skins::current().accent; });
        m_bar->setObjectName(u"calls.progress"_s);
        m_bar->setFixedHeight(6);
        m_bar->setInsideTrack(true);
        bars->addWidget(m_bar);
        m_line = new QLabel;
        m_line->setObjectName(u"calls.play.line"_s);
        m_line->setFont(TextStyle::caption2());
        m_line->setTextFormat(Qt::PlainText);
        m_line->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
        bars->addWidget(m_line);
        row->addLayout(bars, 1);
        card->add(player);
    }

    // A plain comparison of the first characters: a number written without the plus, or with
    // another prefix, gets no call-back button.
    if (m_call.other.startsWith(u"+972"_s)) {
        const QString x = CallsPhrases::inSentence(m_from);
        auto *back = new ToneButton({u"phone.fill"_s, false, [] { return Ink::green(); },
            TextStyle::semibold(TextStyle::body()), 34, 14});
        back->setText(L::t(u"להתקשר שוב מ-"_s + x, u"Call back from "_s + x, u"Перезвонить с "_s + x));
        back->setObjectName(u"calls.callback"_s);
        back->setAccessibleName(u"calls.callback"_s);
        back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(back, &QAbstractButton::clicked, this, &CallDetailView::callBack);
        card->add(back);
    }
    return card;
}

QWidget *CallDetailView::makeErrorCard()
{
    auto *card = new Card;
    card->setObjectName(u"calls.detail.error"_s);
    QLabel *error = call_detail::marked(m_call.error, TextStyle::caption(), nullptr, u"calls.error"_s);
    // The label was made without a tone, so the error's colour is applied here.
    Tint::text(error, Ink::pink());
    card->add(error);
    // The retry button lives on the error card, so it needs both an error text and a retry id.
    if (!m_call.retry.isEmpty()) {
        m_retry = new ToneButton({QString(), true, [] { return Skins::current().accent; },
            TextStyle::semibold(TextStyle::subheadline()), 32, 14});
        m_retry->setObjectName(u"calls.retry"_s);
        m_retry->setAccessibleName(u"calls.retry"_s);
        m_retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_retry, &QAbstractButton::clicked, this, &CallDetailView::retry);
        // The alignment keeps the button at its own width instead of stretching it across the
        // card.
        card->content()->addWidget(m_retry, 0, Qt::AlignLeading);
    }
    return card;
}

void CallDetailView::renderPlayer()
{
    if (!m_play)
        return;
    m_play->setSymbol(m_player.playing() ? u"pause.circle.fill"_s : u"play.circle.fill"_s,
        [] { return Skins::current().accent; });
    m_bar->setFraction(m_player.progress());
    // Loading is asked before failure, so a new attempt after a failed one reads "Loading…" and
    // not the old error.
    if (m_player.loading()) {
        m_line->setText(L::t(u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s));
    } else if (m_player.failed()) {
        m_line->setText(L::t(u"ההקלטה לא נטענה"_s, u"Recording did not load"_s, u"Запись не загрузилась"_s));
    } else {
        // Times read left to right in every language.
        m_line->setText(Bidi::isolated(
            call_detail::clock(m_player.elapsed()) + u" / "_s + call_detail::clock(m_player.duration()),
            false));
    }
    // Repeats the order used for the words. The tint is set on each pass, as the pink of a failure
    // would otherwise stay on the times that follow.
    if (m_player.failed() && !m_player.loading())
        Tint::text(m_line, Ink::pink());
    else
        Tint::text(m_line, &Skin::faint);
}

void CallDetailView::renderRetry()
{
    if (!m_retry)
        return;
    m_retry->setText(m_retried ? L::t(u"רץ שוב…"_s, u"Running again…"_s, u"Запускаем снова…"_s)
                               : L::t(u"להריץ שוב"_s, u"Run again"_s, u"Запустить снова"_s));
    m_retry->setEnabled(!m_retried);
    // The two wordings differ in length and the size policy is Fixed, so the layout has to be told
    // to ask for the size again.
    m_retry->updateGeometry();
}

void CallDetailView::retry()
{
    // m_retried closes this path after an accepted retry, also for the call from showEvent(),
    // which does not pass through the disabled button.
    if (m_call.retry.isEmpty() || m_retried)
        return;
    QPointer<CallDetailView> self(this);
    const QString id = m_call.retry;
    // The lambdas hold a guarded pointer and a copy of the id instead of this, since the answer
    // may arrive after the view is gone.
    m_act.run(u"retry"_s, [self, id]() {
        return call_detail::postRetry(id, self, [self](bool ok) {
            if (self)
                self->setRetried(ok);
        });
    });
}

// An accepted retry disables the button and words it "Running again…". A refused one passes false,
// which equals the starting value, so nothing is redrawn and the button can be pressed again.
void CallDetailView::setRetried(bool retried)
{
    if (m_retried == retried)
        return;
    m_retried = retried;
    renderRetry();
}

void CallDetailView::callBack()
{
    // Set before the earlier sheet is closed, with a new id for each press, so that m_dial already
    // names the new dial if the old sheet's callback runs during the close.
    m_dial = DialTarget {QUuid::createUuid(), m_call.other};
    if (m_dialSheet)
        m_dialSheet->close();
    const QUuid id = m_dial->id;
    m_dialSheet = CallsSheets::dial(this, *m_dial, m_from, {}, [self = QPointer(this), id] {
        // If sheet A's callback runs when m_dial already holds B, the ids differ and B is left
        // alone. Without the comparison, the older sheet would clear the newer target.
        if (self && self->m_dial && self->m_dial->id == id)
            self->m_dial.reset();
    });
}

void CallDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Two environment switches press play and retry when the view is shown; values other than "1"
    // do nothing. Each also needs the matching recording or retry id.
    if (qEnvironmentVariable("QV_CALLS_PLAY") == u"1" && !m_call.recording.isEmpty())
        m_player.toggle(m_call.recording);
    if (qEnvironmentVariable("QV_CALLS_RETRY") == u"1" && !m_call.retry.isEmpty())
        retry();
}

void CallDetailView::hideEvent(QHideEvent *event)
{
    // Keeps a recording from playing on behind a page that is no longer visible.
    m_player.stop();
    QWidget::hideEvent(event);
}
