/*
 * Builds one card for a model family: a header, then a divider and a clickable row for each
 * system. The constructor looks up the family's look once and hands its tone to the header and the
 * rows, so they share a colour. Each row's visible content comes from row() and is laid inside a
 * ModelSystemRowButton, which keeps its own copy of the system and pushes the detail page when
 * clicked. Widgets are named after the family and system ids.
 */
#include "plugins/models/model_systems_card.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "core/bidi.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "plugins/models/model_systems_detail.h"
#include "plugins/models/model_systems_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int nameLines = 3;
constexpr int summaryLines = 2;
constexpr qsizetype familyLineShown = 600;

// The isolate keeps Latin names and digits in their own order inside right-to-left text and stops
// them reordering what stands beside them. The closing character must stay, or the isolate would
// run on to the end of the paragraph.
QString familyLtr(const QString &text)
{
    return Bidi::leftToRightIsolate + text + Bidi::popIsolate;
}

// The model a system runs on, on a faint capsule of the family's colour; it keeps its whole
// width and never wraps.
class ModelLabelPill : public QWidget
{
public:
    ModelLabelPill(const QString &text, const Tone &tone)
        : m_text(text)
        , m_tone(tone)
    {
        // Set before any measuring: sizeHint and paintEvent both read font(), so the capsule fits
        // the text it draws.
        setFont(TextStyle::semibold(TextStyle::caption2()));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text);
    }

    QSize sizeHint() const override
    {
        // Text measures are fractional and are rounded up before the padding is added, so the
        // capsule is never narrower than its text: 41.3 by 13.2 becomes 42 + 12 = 54 by 14 + 4 =
        // 18.
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 2 * padX,
            int(std::ceil(metrics.height())) + 2 * padY};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor tone = m_tone.resolve();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath capsule;
        // A radius of half the height makes both ends half circles, whatever the font size.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, Tone::faded(tone, 0.12));
        painter.setFont(font());
        painter.setPen(tone);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_text);
    }

private:
    static constexpr int padX = 6;
    static constexpr int padY = 2;

    QString m_text;
    Tone m_tone;
};

// A system row: the whole row takes the click and opens the system's page with its record.
class ModelSystemRowButton : public WholeButton
{
public:
    // Takes the system by value and keeps it, so a later click does not depend on the family list
    // the card was built from.
    explicit ModelSystemRowButton(ModelSystems::System system)
        : m_system(std::move(system))
    {
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The stack is looked up at the click because the button has no parent yet when it is
            // constructed. When none is found, the click does nothing.
            if (PageStack *stack = PageStack::of(this))
                stack->push(new ModelSystemDetail(m_system), m_system.name, u"model-system."_s + m_system.id,
                    PageStack::Bar::BackOnly);
        });
    }

protected:
    // Draws the focus ring alone; the row's text and symbols are child widgets that paint
    // themselves.
    void paintEvent(QPaintEvent *) override { paintFocusRing(this, 8); }

private:
    ModelSystems::System m_system;
};

// Returns a widget without a parent; the card it is added to has to take it over. The accessible
// name carries the full title and line, while the labels below may show only their beginning.
QWidget *familyHeader(const ModelSystems::Family &family, const ModelFamilyLook &look)
{
    auto *header = new QWidget;
    header->setObjectName(u"model-systems."_s + family.id + u".header"_s);
    header->setAccessibleName(
        family.title + u", "_s + family.line + u", "_s + QString::number(family.systems.size()));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins({});
    row->setSpacing(12);

    // A local copy, captured by value in both callbacks, so they stay valid after this function
    // returns and the caller's look is gone.
    const Tone tone = look.tone;
    auto *tile = new RoundedPanel([tone] { return tone.opacity(0.14); }, 12);
    tile->setFixedSize(40, 40);
    auto *inTile = new QVBoxLayout(tile);
    inTile->setContentsMargins({});
    auto *symbol = new SymbolView(look.symbol, 20, [tone] { return tone; });
    symbol->setObjectName(u"model-systems.symbol"_s);
    inTile->addWidget(symbol, 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    // Both wrap to as many lines as they need, at every width the hub's layouts try: a text of
    // pages shows its beginning rather than being wrapped whole each time.
    QLabel *title
        = WrittenText::label(familyLtr(MeasureCut::head(family.title)), TextStyle::headline(), &Skin::text);
    title->setObjectName(u"model-systems.title"_s);
    text->addWidget(title);
    QLabel *line = WrittenText::label(
        MeasureCut::head(family.line, familyLineShown), TextStyle::caption(), &Skin::dim);
    line->setObjectName(u"model-systems.line"_s);
    text->addWidget(line);
    // The text column alone stretches: the tile and the count keep their own widths at the top,
    // however many lines the text wraps to.
    row->addLayout(text, 1);
    row->addSpacing(4);

    auto *count = new Pill(QString::number(family.systems.size()), tone);
    count->setObjectName(u"model-systems.count"_s);
    row->addWidget(count, 0, Qt::AlignTop);
    return header;
}

} // namespace

ModelFamilyCard::ModelFamilyCard(const ModelSystems::Family &family, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"model-systems."_s + family.id);
    const ModelFamilyLook look = ModelFamilyLook::of(family.id);
    auto *card = new Card;
    card->add(familyHeader(family, look));
    // The divider goes in before each row, so the first one parts the header from the list and
    // none follows the last row. A family without systems shows its header only, with a count of
    // 0.
    for (const ModelSystems::System &system : family.systems) {
        card->add(Divider::make());
        auto *button = new ModelSystemRowButton(system);
        button->setObjectName(u"model-system."_s + system.id);
        // Names the button as a whole for screen readers, with the full model label rather than
        // the shortened one on the pill.
        button->setAccessibleName(
            system.name + u", "_s + system.modelLabel + u", "_s + ModelSystemsText::summary(system.stats));
        QWidget *inside = row(system, look.tone);
        // The parts only show; the button around them takes the click.
        inside->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QVBoxLayout(button);
        // Room for the focus ring around the row's text.
        layout->setContentsMargins(6, 4, 6, 4);
        layout->addWidget(inside);
        card->add(button);
    }
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);
}

// Builds only the look of a row, with no click handling. The widget has no parent until the caller
// puts it in a layout.
QWidget *ModelFamilyCard::row(const ModelSystems::System &system, const Tone &tone)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(10);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    // Texts that remember their measure per width: a hub with thousands of rows lays itself out
    // anew whenever a card changes, and shaping every row's text again each time would stall it.
    auto *name = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, nameLines);
    name->setText(system.name);
    name->setObjectName(u"model-system.name"_s);
    first->addWidget(name, 0, Qt::AlignVCenter);
    auto *model = new ModelLabelPill(familyLtr(shortModelLabel(system.modelLabel)), tone);
    model->setObjectName(u"model-system.pill"_s);
    first->addWidget(model, 0, Qt::AlignVCenter);
    // Takes the width left over, so the pill stays right after the name instead of drifting to the
    // far end.
    first->addStretch(1);
    text->addLayout(first);

    auto *summary = new ClampedText(TextStyle::caption(), &Skin::dim, summaryLines);
    summary->setText(ModelSystemsText::summary(system.stats));
    summary->setObjectName(u"model-system.summary"_s);
    // Both the stats and the failure count may be missing, so each is checked before it is read.
    // Missing numbers or 0 failures leave the summary in the dim tone; a single failure in the
    // week turns it amber.
    if (system.stats && system.stats->failed7d && *system.stats->failed7d >= 1)
        summary->setFixedTone(Ink::amber());
    text->addWidget(summary);
    line->addLayout(text, 1);
    line->addSpacing(4);

    // The callback asks for the current skin each time it is called, so it holds no colour from
    // when the row was built.
    auto *chevron = new SymbolView(u"chevron.forward"_s, 12, [] { return Skins::current().dim; });
    chevron->setObjectName(u"model-system.chevron"_s);
    line->addWidget(chevron, 0, Qt::AlignVCenter);
    return row;
}
