/*
 * Builds a strip of timeline controls once, in the constructor, then keeps it in step with an
 * ExplorerState through render(). Clicks and slider moves go out to the state as playPause(),
 * showLatest() and slide(); the handlers update no widget themselves but leave that to the state's
 * changed signal, which runs render() to read the values back. The state is held weakly, so it is
 * checked before each use. The colour key and the source's note stand apart: they are laid out
 * during construction and not touched again.
 */
#include "knowledge/explorer/explorer_timeline_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/explorer/explorer_timeline.h"
#include "knowledge/graph/knowledge_store.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sidePad = 16;
constexpr int endPad = 10;
constexpr int spacing = 8;
constexpr int controlSpacing = 12;
constexpr int keySpacing = 10;
constexpr int entrySpacing = 4;
constexpr int keyDot = 6;
constexpr QSize playFrame {44, 36};
constexpr int playSymbol = 18;

QLabel *dimLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // By default QLabel guesses whether a text is rich, so a note holding "<b>x</b>" would lose
    // its tags; plain text shows it as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::caption2());
    Tint::text(label, &Skin::dim);
    return label;
}

// Starts from dimLine(), so format, font and colour stay shared, and adds wrapping for texts
// longer than the panel is wide.
QLabel *dimParagraph(const QString &text, QWidget *parent)
{
    QLabel *label = dimLine(text, parent);
    label->setWordWrap(true);
    label->setAlignment(WrittenText::edge() | Qt::AlignTop);
    return label;
}

} // namespace

ExplorerTimelinePanel::ExplorerTimelinePanel(ExplorerState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_play(new SymbolButton(
          u"play.fill"_s, playSymbol, [] { return Skins::current().accent; }, this))
    , m_date(new QLabel(this))
    , m_latest(new QPushButton(ExplorerTimeline::latestButton(), this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_hint(dimParagraph(ExplorerTimeline::reduceMotionHint(), this))
{
    Tint::repaint(this);
    // The size hint is the tallest the panel may get, so spare height goes to its neighbours in
    // the layout instead of opening gaps between the rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sidePad, endPad, sidePad, endPad);
    column->setSpacing(spacing);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(controlSpacing);
    m_play->setObjectName(u"graph.play"_s);
    m_play->setFrame(playFrame);
    connect(m_play, &SymbolButton::clicked, this, [this] {
        if (m_state)
            m_state->playPause();
    });
    controls->addWidget(m_play, 0, Qt::AlignVCenter);
    m_date->setObjectName(u"graph.date"_s);
    m_date->setTextFormat(Qt::PlainText);
    // The app's faces draw figures at one width, so a playing date does not jitter.
    m_date->setFont(TextStyle::subheadline());
    Tint::text(m_date, &Skin::text);
    controls->addWidget(m_date, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    m_latest->setObjectName(u"graph.latest"_s);
    m_latest->setAccessibleName(m_latest->text());
    m_latest->setFlat(true);
    // A plain text button: no frame or inset.
    m_latest->setStyleSheet(u"QPushButton { border: none; padding: 0; }"_s);
    m_latest->setCursor(Qt::PointingHandCursor);
    m_latest->setFont(TextStyle::subheadline());
    Tint::text(m_latest, &Skin::accent);
    connect(m_latest, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->showLatest();
    });
    controls->addWidget(m_latest, 0, Qt::AlignVCenter);
    column->addLayout(controls);

    m_slider->setObjectName(u"graph.timeline"_s);
    m_slider->setAccessibleName(ExplorerTimeline::growthDate());
    // A slider value is an index into the state's dates, so both steps are one date; QSlider's
    // default page step of 10 would jump over nine.
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setCursor(Qt::PointingHandCursor);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_state)
            m_state->slide(value);
    });
    column->addWidget(m_slider);

    // The source of a store never changes: its key and note are drawn once.
    if (const KnowledgeStore *store = m_state ? m_state->store() : nullptr) {
        auto *key = new QHBoxLayout;
        key->setSpacing(keySpacing);
        for (const ExplorerTimeline::KeyEntry &entry : ExplorerTimeline::key(store->source())) {
            auto *pair = new QHBoxLayout;
            pair->setSpacing(entrySpacing);
            pair->addWidget(new ToneDot(keyDot, entry.tone, 0, this), 0, Qt::AlignVCenter);
            pair->addWidget(dimLine(entry.label, this), 0, Qt::AlignVCenter);
            key->addLayout(pair);
        }
        key->addStretch(1);
        column->addLayout(key);
        column->addWidget(dimParagraph(store->source().note(), this));
    }

    column->addWidget(m_hint);

    if (m_state)
        connect(m_state, &ExplorerState::changed, this, &ExplorerTimelinePanel::render);
    // The signal announces later changes only, so the first values are drawn by a direct call.
    render();
}

void ExplorerTimelinePanel::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}

void ExplorerTimelinePanel::render()
{
    if (!m_state)
        return;
    const bool playing = m_state->playing();
    const QString playText = playing ? ExplorerTimeline::pauseText() : ExplorerTimeline::playText();
    // The accessible name doubles as the record of which symbol is up, so the symbol is replaced
    // when playing starts or stops and not on every change of date. The name starts out empty, so
    // the first render() sets both.
    if (m_play->accessibleName() != playText) {
        m_play->setSymbol(playing ? u"pause.fill"_s : u"play.fill"_s, [] { return Skins::current().accent; });
        m_play->setAccessibleName(playText);
    }
    m_play->setEnabled(m_state->canPlay());
    m_date->setText(m_state->dateLabel());
    m_date->setAccessibleName(m_date->text());

    const bool sliding = m_state->sliderShown();
    if (sliding) {
        // Only the user's moves reach the state; our own updates would read as a slide.
        const QSignalBlocker quiet(m_slider);
        // Range before value: QSlider clamps a value to the range in force, so with a range still
        // at 0 to 4, value 7 of ten dates would end up as 4. The last index is one below the
        // count: ten dates give 0 to 9.
        m_slider->setRange(0, int(m_state->dates().size()) - 1);
        m_slider->setValue(m_state->sliderValue());
    }
    m_slider->setVisible(sliding);
    m_hint->setVisible(m_state->reduceMotion());
}
