/*
 * Builds the card of one plan in its constructor: a heading with an optional badge, the price, the
 * rows of what the plan includes and a link that runs the caller's explain. Small functions derive
 * the texts and tones from the plan, and rows decides which features are listed and in what order.
 * The texts are set once, so another price, billing period or language needs a new card. The
 * plan's key is kept because paintEvent picks the ground and the border by it.
 */
#include "welcome/plans_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double cardCorner = 22;

// An exact match, case included. The badge, the tone and the painted frame all hang on it, so a
// changed key loses all three together.
bool isPro(const QString &key)
{
    return key == u"app_pro"_s;
}

// Plain text is forced so that wording with angle brackets or ampersands shows as written. The
// role is a pointer to a member of Skin, not a colour: it says which tone to read and leaves open
// from which skin.
QLabel *wrapped(const QString &text, const QFont &font, Tone Skin::*role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Tint::text(label, role);
    return label;
}

} // namespace

PlanCard::PlanCard(const Plan &plan, bool yearly, bool current, std::optional<QString> priceText,
    std::function<void()> explain, QWidget *parent)
    : QWidget(parent)
    , m_key(plan.key)
{
    setObjectName(u"plans.card"_s);
    setAccessibleName(title(plan));
    // Children without a direction of their own inherit this one, so the rows and the leading
    // alignment turn with it.
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    // Taken once, from the skin in use now. The strong symbols below capture this copy, while the
    // faint ones ask for the current skin each time.
    const Tone planTone = tone(plan.key);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(title(plan), this);
    heading->setObjectName(u"plans.card.title"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
    // The title's own width is ignored, so a long one cannot widen the card; it gets whatever the
    // badge leaves.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::text(heading, &Skin::text);
    header->addWidget(heading, 1);
    // An empty text means no pill at all, not an empty one.
    if (const QString mark = badge(plan, current); !mark.isEmpty()) {
        auto *pill = new Pill(mark, current ? Ink::green() : planTone, this);
        pill->setObjectName(u"plans.card.badge"_s);
        header->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    auto *priceBlock = new QVBoxLayout;
    priceBlock->setSpacing(2);
    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(4);
    auto *figure = new QLabel(price(priceText), this);
    figure->setObjectName(u"plans.card.price"_s);
    figure->setTextFormat(Qt::PlainText);
    QFont rounded = TextStyle::system(40, QFont::Bold);
    figure->setFont(rounded);
    Tint::text(figure, &Skin::text);
    auto *per = new QLabel(period(yearly), this);
    per->setObjectName(u"plans.card.period"_s);
    per->setFont(TextStyle::footnote());
    Tint::text(per, &Skin::dim);
    // Both on the price's baseline: the period's label is pushed down to it.
    const int drop = QFontMetrics(rounded).ascent() - QFontMetrics(per->font()).ascent();
    // Both labels are aligned at the top, so the smaller one needs the difference of the ascents
    // as a margin: with ascents of 38 and 12 it moves down by 26. The lower bound keeps the margin
    // from going negative should the fonts change.
    per->setContentsMargins(0, std::max(0, drop), 0, 0);
    priceRow->addWidget(figure, 0, Qt::AlignTop);
    priceRow->addWidget(per, 0, Qt::AlignTop);
    priceRow->addStretch(1);
    priceBlock->addLayout(priceRow);
    auto *billed = new QLabel(billing(yearly), this);
    billed->setObjectName(u"plans.card.billing"_s);
    billed->setFont(TextStyle::caption());
    Tint::text(billed, &Skin::dim);
    priceBlock->addWidget(billed);
    column->addLayout(priceBlock);

    column->addWidget(Divider::make());

    auto *features = new QVBoxLayout;
    features->setSpacing(9);
    for (const Row &row : rows(plan)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(9);
        // The two lambdas have different types, and the conditional needs one common type, hence
        // the explicit std::function on both sides.
        auto *symbol = new SymbolView(row.symbol, 13,
            row.strong ? std::function<Tone()>([planTone] { return planTone; })
                       : std::function<Tone()>([] { return Skins::current().faint; }),
            this);
        symbol->setObjectName(u"plans.card.symbol"_s);
        // A cell of fixed width makes the texts of the rows start at the same place, however wide
        // each symbol is.
        auto *cell = new QWidget(this);
        cell->setFixedWidth(16);
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 2, 0, 0);
        cellLayout->addWidget(symbol, 0, Qt::AlignHCenter | Qt::AlignTop);
        line->addWidget(cell, 0, Qt::AlignTop);
        QFont font = TextStyle::subheadline();
        if (row.strong)
            font = TextStyle::weighted(font, QFont::DemiBold);
        auto *text = wrapped(row.text, font, row.strong ? &Skin::text : &Skin::dim, this);
        text->setObjectName(u"plans.card.row"_s);
        line->addWidget(text, 1);
        if (row.detail) {
            // Under the row's text, closer to it than the rows are to each other.
            auto *entry = new QVBoxLayout;
            entry->setSpacing(5);
            entry->addLayout(line);
            auto *indented = new QHBoxLayout;
            indented->setContentsMargins({});
            // The 16 of the symbol's cell plus the 9 of the line's spacing, which puts the detail
            // under the row's text; change it together with those two.
            indented->addSpacing(25);
            auto *detail = wrapped(*row.detail, TextStyle::caption(), &Skin::dim, this);
            detail->setObjectName(u"plans.card.detail"_s);
            indented->addWidget(detail, 1);
            entry->addLayout(indented);
            features->addLayout(entry);
        } else {
            features->addLayout(line);
        }
    }
    column->addLayout(features);
    // Spare height gathers here, so the link stays at the bottom when the card is taller than its
    // contents.
    column->addStretch(1);

    auto *link = new WholeButton(this);
    link->setObjectName(u"plans.card.explain"_s);
    // The button has no text of its own, as its words are in a child label, so a screen reader
    // needs the name set here.
    link->setAccessibleName(explainText());
    link->setFocusPolicy(Qt::StrongFocus);
    auto *linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(0, 2, 0, 2);
    linkRow->setSpacing(6);
    auto *mark = new SymbolView(
        u"questionmark.circle"_s, 13, [] { return Skins::current().accent; }, link);
    // Without this on the symbol and on the label, they would be the widgets under the pointer
    // instead of the button.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *linkText = new QLabel(explainText(), link);
    QFont underlined = TextStyle::footnote();
    underlined.setUnderline(true);
    linkText->setFont(underlined);
    linkText->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(linkText, &Skin::accent);
    linkRow->addWidget(mark);
    linkRow->addWidget(linkText);
    linkRow->addStretch(1);
    // The callback is moved into the connection, so the parameter is not to be used after this. An
    // empty one is allowed, and the click then does nothing.
    connect(link, &QAbstractButton::clicked, this, [explain = std::move(explain)] {
        if (explain)
            explain();
    });
    column->addWidget(link);
    Tint::repaint(this);
}

// The label wins over the name whenever it is not empty.
QString PlanCard::title(const Plan &plan)
{
    return plan.label.isEmpty() ? plan.name : plan.label;
}

// The user's own plan is tested first, so someone already on the plan that isPro matches sees that
// it is theirs and not that it is popular.
QString PlanCard::badge(const Plan &plan, bool current)
{
    if (current)
        return L::t(u"המסלול שלך"_s, u"Your plan"_s);
    if (isPro(plan.key))
        return L::t(u"הנבחר ביותר"_s, u"Most chosen"_s, u"Выбирают чаще всего"_s);
    return {};
}

// A key that is not recognised falls back to the plain accent, so a new plan gets a usable card
// before it has a tone of its own.
Tone PlanCard::tone(const QString &key)
{
    if (isPro(key))
        return Skins::current().accent2;
    if (key == u"app_max"_s)
        return Ink::amber();
    return Skins::current().accent;
}

// Only a missing price becomes a dash; an empty string is shown as it is, leaving the figure
// blank.
QString PlanCard::price(const std::optional<QString> &priceText)
{
    return priceText.value_or(u"—"_s);
}

QString PlanCard::period(bool yearly)
{
    return yearly ? L::t(u"לשנה"_s, u"/ year"_s) : L::t(u"לחודש"_s, u"/ month"_s);
}

QString PlanCard::billing(bool yearly)
{
    return yearly ? L::t(u"חיוב שנתי"_s, u"Billed yearly"_s) : L::t(u"חיוב חודשי"_s, u"Billed monthly"_s);
}

QString PlanCard::explainText()
{
    return L::t(u"מה נחשב שימוש?"_s, u"What counts as usage?"_s, u"Что считается использованием?"_s);
}

// Rows come in a fixed order, and a value the plan lacks leaves its row out. A plan with a usage
// multiple of 5, no daily limit, no intelligence and one lane gives four: the usage, the single
// task and the two closing rows that every plan gets. The strong rows come first, drawn bolder and
// in the plan's tone.
QList<PlanCard::Row> PlanCard::rows(const Plan &plan)
{
    // Digits without grouping, whatever the language: 1500 stays 1500.
    const auto n = [](qint64 value) { return QString::number(value); };
    QList<Row> out;
    // A multiple below 1 is treated like a missing one, and exactly 1 gets wording of its own
    // instead of "1x".
    if (plan.usage_multiple && *plan.usage_multiple >= 1) {
        const qint64 times = *plan.usage_multiple;
        out.append({u"checkmark.seal.fill"_s,
            times == 1 ? L::t(u"שימוש רגיל"_s, u"Regular usage"_s, u"Обычное использование"_s)
                       : L::t(u"פי "_s + n(times) + u" מהשימוש של Starter"_s, n(times) + u"x Starter usage"_s,
                           u"В "_s + n(times) + u" раз больше, чем Starter"_s),
            true, std::nullopt});
    }
    // Only presence is tested here, unlike the multiple above, so a limit of 0 still gets its row.
    if (plan.daily) {
        const qint64 units = *plan.daily;
        out.append({u"gauge.with.needle"_s,
            L::t(u"עד "_s + n(units) + u" יחידות בכל 24 שעות"_s,
                u"Up to "_s + n(units) + u" units in any 24 hours"_s,
                u"До "_s + n(units) + u" единиц за любые 24 часа"_s),
            true, std::nullopt});
    }
    if (!plan.intelligence.isEmpty()) {
        // The one row that can carry a detail, which the constructor sets as a smaller line
        // beneath it.
        out.append({u"brain.head.profile"_s, Degree::name(plan.intelligence), true,
            Degree::detail(plan.intelligence)});
    }
    if (plan.lanes) {
        const qint64 lanes = *plan.lanes;
        out.append({u"square.stack.3d.up.fill"_s,
            lanes == 1 ? L::t(u"משימה אחת בכל רגע"_s, u"One task at a time"_s, u"По одной задаче за раз"_s)
                       : L::t(n(lanes) + u" משימות במקביל"_s, n(lanes) + u" tasks side by side"_s,
                           n(lanes) + u" задачи одновременно"_s),
            false, std::nullopt});
    }
    out.append({u"bolt.horizontal.circle.fill"_s,
        L::t(u"ללא חריגה. אין חשבונית מפתיעה."_s, u"No overage. No surprise invoice."_s), false,
        std::nullopt});
    out.append(
        {u"apps.iphone"_s, L::t(u"טלגרם, אייפון, שעון ודפדפן"_s, u"Telegram, iPhone, watch and browser"_s),
            false, std::nullopt});
    return out;
}

void PlanCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin &skin = Skins::current();
    const bool pro = isPro(m_key);
    // Half the width of the pen used below, 1.5 or 1, so the whole stroke fits inside the widget.
    // The corner radius shrinks by the same amount, to 21.25 or 21.5, which leaves the outer edge
    // of the stroke curving at 22.
    const double inset = pro ? 0.75 : 0.5;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(frame, cardCorner - inset, cardCorner - inset);
    painter.fillPath(shape, (pro ? skin.raised : skin.panel).resolve());
    painter.setPen(pro ? QPen(Tone::faded(skin.accent2.resolve(), 0.55), 1.5) : QPen(skin.line.resolve(), 1));
    painter.drawPath(shape);
}
