/*
 * Draws one suggested system and passes the user's choice to the callback it was made with. give()
 * is the way in for new state and treats the record, the busy flag and the failure text apart: a
 * changed record rebuilds the body, a changed flag only enables or disables the buttons, and a
 * changed failure touches only its label. The failure label lies in the card beside the body, not
 * in it, so it outlives a rebuild. The card never changes its own state on a click; it waits for
 * give().
 */
#include "decisions/suggestion_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "core/bidi.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/markup.h"
#include "core/numbers.h"
#include "core/open_address.h"
#include "core/plural.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_estimate.h"
#include "decisions/learning_loops_view.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

namespace suggestion_card {

// The largest percentage whose nearest whole number fits 64 bits, with room to spare.
constexpr double widestPercent = 9.0e18;

// The beginning of a text of megabytes is what a card can show: a wrapped label lays out all
// it holds.
constexpr qsizetype longestLine = 4000;

// The cut comes before autoDirection(), so that a huge text is not walked through for its
// direction either. It counts UTF-16 units.
QLabel *serverLine(const QString &text, const QFont &font, Tone Skin::*tone)
{
    return LoopLines::text(LoopText::autoDirection(text.left(longestLine)), font, tone);
}

bool shows(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace suggestion_card

SuggestionCard::SuggestionCard(
    const LearningLoopsPayload::Suggestion &suggestion, Decide decide, QWidget *parent)
    : MeasuredCard(parent)
    , m_suggestion(suggestion)
    , m_decide(std::move(decide))
{
    setObjectName(u"learning-loops.suggestion."_s + suggestion.id);
    build();
}

void SuggestionCard::give(
    const LearningLoopsPayload::Suggestion &suggestion, bool busy, const QString &failure)
{
    // The record goes first, since build() makes new buttons from the old busy flag and the next
    // step then corrects them. With a new record and busy going from false to true, the buttons
    // are made enabled and disabled at once.
    if (!(suggestion == m_suggestion)) {
        m_suggestion = suggestion;
        build();
    }
    if (busy != m_busy) {
        m_busy = busy;
        // Both buttons are null while the building row is shown. The flag is stored all the same,
        // for the next build().
        if (m_build)
            m_build->setEnabled(!busy);
        if (m_dismiss)
            m_dismiss->setEnabled(!busy);
    }
    if (failure != m_failureText)
        showFailure(failure);
}

void SuggestionCard::build()
{
    using namespace suggestion_card;
    const LearningLoopsPayload::Suggestion &s = m_suggestion;
    // A click can lead through m_decide to give() and back here while the button is still sending
    // its signal. Deleting the body directly would destroy the sender, so it is hidden now and
    // deleted by the event loop.
    if (m_body) {
        card()->content()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // These pointed into the old body. Each is set again only if its part is drawn, so link()
    // stays null without a web address and the two button getters stay null while the status is
    // "building".
    m_build = m_dismiss = m_link = nullptr;
    m_body = new QWidget;
    auto *lines = new QVBoxLayout(m_body);
    lines->setContentsMargins({});
    lines->setSpacing(10);
    // Position 0 keeps the body above a failure label that is already in this layout.
    card()->content()->insertWidget(0, m_body);
    setAccessibleName(s.headline());

    QLabel *headline = serverLine(s.headline(), TextStyle::headline(), &Skin::text);
    headline->setObjectName(u"learning-loops.suggestion.headline"_s);
    if (!shows(s.title)) {
        // The request stands in for a title: two lines of it, the rest cut at the bottom.
        headline->setMaximumHeight(2 * QFontMetrics(TextStyle::headline()).lineSpacing());
    }
    lines->addWidget(headline);
    if (shows(s.activity)) {
        QLabel *label = serverLine(*s.activity, TextStyle::subheadline(), &Skin::dim);
        label->setObjectName(u"learning-loops.suggestion.activity"_s);
        lines->addWidget(label);
    }
    if (shows(s.why)) {
        QLabel *label = serverLine(*s.why, TextStyle::subheadline(), &Skin::dim);
        label->setObjectName(u"learning-loops.suggestion.why"_s);
        lines->addWidget(label);
    }
    if (shows(s.note)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(new SymbolView(u"info.circle"_s, QFontMetrics(TextStyle::caption()).height(),
                           [] { return Skins::current().dim; }),
            0, Qt::AlignTop);
        QLabel *label = serverLine(*s.note, TextStyle::caption(), &Skin::dim);
        label->setObjectName(u"learning-loops.suggestion.note"_s);
        row->addWidget(label, 1);
        lines->addLayout(row);
    }
    // A build address that is not a web address draws no link, though buildLabel() still takes
    // notice of it.
    if (const std::optional<QUrl> address = inspiration(s)) {
        auto *button = new WholeButton;
        button->setObjectName(u"learning-loops.suggestion."_s + s.id + u".build-link"_s);
        button->setAccessibleName(linkLabel(s));
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins({});
        row->setSpacing(4);
        auto *icon = new SymbolView(u"arrow.up.right.square"_s, QFontMetrics(TextStyle::caption()).height(),
            [] { return Skins::current().accent; });
        // The icon and the label lie over the button. With this attribute the mouse events go to
        // the button beneath, which makes the whole row one target.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel *label = LoopLines::text(linkLabel(s), TextStyle::caption(), &Skin::accent);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        // Copied for the lambda, because `address` ends with this block while the connection lasts
        // as long as the button.
        const QUrl target = *address;
        connect(button, &QAbstractButton::clicked, button, [target] { openAddress(target); });
        lines->addWidget(button);
        m_link = button;
    }
    if (RuxEstimate::calculated(s.cost))
        lines->addWidget(new RuxEstimateLine(s.cost));

    auto *facts = new QHBoxLayout;
    facts->setSpacing(8);
    auto *source = new Pill(LearningLoopsView::source(s.source), LearningLoopsView::sourceTone(s.source));
    source->setObjectName(u"learning-loops.suggestion.source"_s);
    facts->addWidget(source, 0, Qt::AlignVCenter);
    if (const std::optional<QString> sure = confidence(s.confidence)) {
        QLabel *label
            = LoopLines::text(*sure, TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::dim);
        label->setWordWrap(false);
        label->setObjectName(u"learning-loops.suggestion.confidence"_s);
        // spokenConfidence() has a value whenever confidence() has one, so the empty string is not
        // reached from here.
        label->setAccessibleName(spokenConfidence(s.confidence).value_or(QString()));
        facts->addWidget(label, 0, Qt::AlignVCenter);
    }
    facts->addStretch(1);
    lines->addLayout(facts);

    // Only this exact word replaces the buttons; any other status, or none, leaves the choice
    // open.
    if (s.status == u"building") {
        auto *row = new QWidget;
        row->setObjectName(u"learning-loops.suggestion.building"_s);
        row->setAccessibleName(buildingText());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins({});
        layout->setSpacing(8);
        layout->addWidget(new Spinner(QFontMetrics(TextStyle::subheadline()).height(),
                              [] { return Skins::current().accent; }),
            0, Qt::AlignVCenter);
        layout->addWidget(LoopLines::text(buildingText(), TextStyle::subheadline(), &Skin::accent), 1);
        lines->addWidget(row);
    } else {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        auto *buildIt = new ToneButton(
            {u"hammer"_s, true, [] { return Skins::current().accent; }, TextStyle::body(), 44, 12});
        buildIt->setText(buildLabel(s));
        buildIt->setAccessibleName(buildLabel(s));
        buildIt->setObjectName(u"learning-loops.suggestion."_s + s.id + u".build"_s);
        buildIt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *notNow = new ToneButton(
            {QString(), false, [] { return Skins::current().accent; }, TextStyle::body(), 44, 12});
        notNow->setText(dismissLabel());
        notNow->setAccessibleName(dismissLabel());
        notNow->setObjectName(u"learning-loops.suggestion."_s + s.id + u".dismiss"_s);
        notNow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // `s` refers to the member that give() overwrites, so the lambdas hold their own copy of
        // the id for as long as the handler runs.
        const QString id = s.id;
        connect(buildIt, &QAbstractButton::clicked, this, [this, id] { m_decide(id, u"build"_s); });
        connect(notNow, &QAbstractButton::clicked, this, [this, id] { m_decide(id, u"dismiss"_s); });
        // give() touches the buttons only when the flag changes. If the record changes while a
        // decision is in flight, buttons made without this would come back enabled.
        buildIt->setEnabled(!m_busy);
        notNow->setEnabled(!m_busy);
        buttons->addWidget(buildIt, 1);
        buttons->addWidget(notNow, 1);
        lines->addLayout(buttons);
        m_build = buildIt;
        m_dismiss = notNow;
    }
}

// Called by give() only when the text differs from the one shown. The label is made for the first
// failure, reused for the next and removed when the text becomes empty.
void SuggestionCard::showFailure(const QString &failure)
{
    m_failureText = failure;
    if (failure.isEmpty()) {
        if (m_failure) {
            card()->content()->removeWidget(m_failure);
            m_failure->hide();
            m_failure->deleteLater();
            // Cleared at once, though the widget itself goes later: the next failure must make a
            // new label instead of writing into one that is about to be deleted.
            m_failure = nullptr;
        }
        return;
    }
    if (!m_failure) {
        m_failure = new StyledLabel;
        m_failure->setObjectName(u"learning-loops.suggestion.failure"_s);
        m_failure->setTextFont(TextStyle::caption());
        // A function rather than a fixed colour, so red is resolved anew at each call.
        m_failure->setTone([] {
            QColor red = Ink::red().resolve();
            red.setAlphaF(0.8f);
            return red;
        });
        card()->add(m_failure);
    }
    // The service's sentence as it is: no markup read into it.
    m_failure->setText(Markup::Styled {failure, {}});
    m_failure->setLayoutDirection(layoutDirection());
    m_failure->leanLike(failure);
    m_failure->setAccessibleName(failure);
}

QString SuggestionCard::buildLabel(const LearningLoopsPayload::Suggestion &suggestion)
{
    // Only the Hebrew wording depends on the address, and its mere presence decides.
    return L::t(suggestion.buildUrl ? u"בנה את זה"_s : u"בנה מערכת"_s, u"Build it"_s, u"Построить"_s);
}

QString SuggestionCard::dismissLabel()
{
    return L::t(u"לא עכשיו"_s, u"Not now"_s, u"Не сейчас"_s);
}

QString SuggestionCard::buildingText()
{
    return L::t(
        u"\u200FPalivondra בונה את המערכת"_s, u"Palivondra is building it"_s, u"Palivondra строит систему"_s);
}

std::optional<QUrl> SuggestionCard::inspiration(const LearningLoopsPayload::Suggestion &suggestion)
{
    return webAddressIn(suggestion.buildUrl);
}

QString SuggestionCard::linkLabel(const LearningLoopsPayload::Suggestion &suggestion)
{
    // The empty fallback is for a suggestion with neither title nor address; build() asks for this
    // label only after inspiration() has found an address.
    const QString target
        = suggestion.buildTitle ? *suggestion.buildTitle : suggestion.buildUrl.value_or(QString());
    return L::t(u"השראה: "_s, u"Inspired by: "_s, u"Источник: "_s) + Bidi::isolatedByHebrew(target);
}

std::optional<QString> SuggestionCard::confidence(std::optional<double> fraction)
{
    // The finite test is needed beside the range test: NaN is not greater than anything and would
    // pass the latter. The limit lies below the 64-bit maximum of about 9.22e18, so llround() can
    // hold the result. Nothing is clamped to 0 to 1: a fraction of 1.2 gives 120 percent.
    if (!fraction || !std::isfinite(*fraction) || std::fabs(*fraction * 100) > suggestion_card::widestPercent)
        return std::nullopt;
    return LoopText::percent(*fraction * 100, 0);
}

std::optional<QString> SuggestionCard::spokenConfidence(std::optional<double> fraction)
{
    // Uses the written form's own test, so both exist or neither does, and llround() gets only
    // values in range.
    if (!confidence(fraction))
        return std::nullopt;
    // llround() takes halves away from zero: 0.875 becomes 87.5 and is spoken as 88. Russian needs
    // three forms by number: 21 takes the first, 93 the second and 88 the third.
    return Plural::text(std::llround(*fraction * 100), {.other = u"ביטחון %1 אחוז"_s},
        {.other = u"Confidence %1 percent"_s},
        {.one = u"Уверенность %1 процент"_s,
            .few = u"Уверенность %1 процента"_s,
            .many = u"Уверенность %1 процентов"_s});
}
