/*
 * Draws the page of one judged film. The id becomes a request path for m_feed, and render() turns
 * the payload that comes back into a header card and one card for each listed check the reply
 * holds. The constructor connects render() to the feed and also calls it once, so a reply already
 * held and a later one take the same way. A changed payload replaces the whole content widget, and
 * m_drawn remembers what the present one was built from. Thumbnails carry a full image reference,
 * which a click hands to the inherited open().
 */
#include "plugins/motion/motion_qa_film_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/markup.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/measured_label.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/path_segment.h"
#include "net/screen.h"
#include "plugins/motion/motion_qa_text.h"
#include "plugins/reliability/reliability_parts.h"

using namespace Qt::StringLiterals;

namespace motion_qa_film_view {

const QString runPrefix = u"webapi/plugins/motion-design-qa/runs/"_s;
const QString pluginId = u"motion-design-qa"_s;
// One thumbnail's fixed size in pixels. The height is also that of the strip around the
// thumbnails, so both must keep using this constant or the images would be cut off.
constexpr int sheetWidth = 120;
constexpr int sheetHeight = 110;

// The layout has no parent yet: the caller must set it on a widget or add it to another layout,
// which then owns it.
QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

// A dismissed defect reads struck through in the faint colour; any other, reviewed or not, in pink.
QLabel *defectLine(const MotionQADefect &defect)
{
    // A defect without a review counts as not dismissed; the optional is tested before
    // falseAlarm() is called on it.
    const bool dismissed = defect.review && defect.review->falseAlarm();
    // The default limit of 2000 characters applies here, against 400 on a film's card in the list,
    // so this page shows more of a long report.
    auto *label = new MeasuredLabel(MotionQAText::defectLine(defect.t, defect.what));
    label->setObjectName(u"motionqa.defect.line"_s);
    // The words come from the reply. Left to detect the format itself, a QLabel would render text
    // that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(WrittenText::edge() | Qt::AlignTop);
    QFont font = TextStyle::caption();
    // The label keeps a copy of the font, so the strike must be set before setFont().
    font.setStrikeOut(dismissed);
    label->setFont(font);
    if (dismissed)
        Tint::text(label, &Skin::faint);
    else
        Tint::text(label, Ink::pink());
    return label;
}

// A server title with its markup, on the leading side whatever language its words are in.
StyledLabel *title(const QString &text, const QFont &font)
{
    auto *label = new StyledLabel(Markup::shown(text), font);
    label->setTone([] { return Skins::current().text.resolve(); });
    return label;
}

} // namespace motion_qa_film_view

namespace mqf = motion_qa_film_view;

// The base takes the id by move, so the initialisers after it read this->id() and not the
// parameter. An id that gives no path leaves the feed with an empty one.
MotionQAFilmView::MotionQAFilmView(QString id, QWidget *parent)
    : ShotRunPage(
        std::move(id), mqf::runPrefix,
        [](const ReliabilityShotRef &ref, QWidget *window) { return new MotionQASheetView(ref, window); },
        parent)
    , m_feed(pathOf(this->id()).value_or(QString()), 0)
    , m_column(new QVBoxLayout)
{
    setObjectName(u"page.motionqa.film"_s);
    follow(m_feed);

    // The stretch sits in the outer layout, below m_column, so whatever render() appends to the
    // column stays above it at the top of the page.
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins({});
    m_column->setContentsMargins({});
    outer->addLayout(m_column);
    outer->addStretch(1);
    setContent(MotionQAText::motionDesign(), body);

    connect(&m_feed, &FeedBase::changed, this, &MotionQAFilmView::render);
    render(); // the memo may already hold the run
}

MotionQAFilmView::~MotionQAFilmView() = default;

// Static, so the constructor can call it while the members are still being set up. The base's
// version needs its full name, since this one hides it.
std::optional<QString> MotionQAFilmView::pathOf(const QString &id)
{
    return ShotRunPage::pathOf(mqf::runPrefix, id);
}

// Without a payload, or with one that has no run, an empty widget still takes the place of the old
// content.
void MotionQAFilmView::render()
{
    const MotionQARunPayload *payload = m_feed.value();
    const std::optional<MotionQARunPayload> now = payload ? std::optional(*payload) : std::nullopt;
    // Before the first reply both optionals are empty and therefore equal; the test of m_content
    // lets the first call through all the same.
    if (m_content && now == m_drawn)
        return; // an unchanged reply keeps its cards, and the thumbnails their images
    m_drawn = now;
    if (m_content) {
        // deleteLater() frees the widget only once control is back in the event loop. Hidden, it
        // takes no room beside its successor until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *cards = new QVBoxLayout(m_content);
    cards->setContentsMargins({});
    cards->setSpacing(12);
    if (payload && payload->run) {
        const MotionQARunPayload::Run &run = *payload->run;
        cards->addWidget(header(run));
        const QMap<QString, MotionQACheck> checks = run.checks.value_or(QMap<QString, MotionQACheck>());
        // Walks the fixed order and not the map, which sorts its keys: "frame" would come before
        // "still" there, but stands after it here. A key outside the order gets no card.
        for (const QString &key : MotionQAText::order()) {
            const auto found = checks.constFind(key);
            if (found != checks.constEnd())
                cards->addWidget(checkCard(key, *found, run.id));
        }
    }
    m_column->addWidget(m_content);
}

QWidget *MotionQAFilmView::header(const MotionQARunPayload::Run &run) const
{
    auto *card = new Card;
    card->setObjectName(u"motionqa.run.header"_s);
    QWidget *title = mqf::title(run.title.value_or(run.id), TextStyle::headline());
    title->setObjectName(u"motionqa.run.title"_s);
    card->add(title);
    auto *line = mqf::row(8);
    // Only a true value counts as passed; anything else shows the stopped verdict in pink.
    const bool passed = run.passed == true;
    auto *pill = new Pill(
        passed ? MotionQAText::passed() : MotionQAText::stopped(), passed ? Ink::green() : Ink::pink());
    pill->setObjectName(u"motionqa.run.verdict"_s);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    const QString date = PluginText::date(run.at);
    QLabel *when = ReliabilityParts::plain(date, TextStyle::caption(), &Skin::faint, u"motionqa.run.date"_s);
    when->setWordWrap(false);
    when->setVisible(!date.isEmpty());
    line->addWidget(when, 0, Qt::AlignVCenter);
    line->addStretch(1);
    card->content()->addLayout(line);
    return card;
}

// Builds the title row with its verdict, then the defects, then the strip of frame sheets. The
// run's id is needed only for the references of those sheets.
QWidget *MotionQAFilmView::checkCard(const QString &key, const MotionQACheck &check, const QString &run)
{
    const MotionQAText::Check named = MotionQAText::check(key);
    const bool passed = check.passed == true;
    auto *card = new Card;
    card->setObjectName(u"motionqa.check."_s + key);
    auto *title = mqf::row(8);
    auto *icon
        = new SymbolView(named.symbol, 16, ReliabilityParts::fixedTone(passed ? Ink::green() : Ink::pink()));
    icon->setAccessibleName(QString());
    title->addWidget(icon, 0, Qt::AlignVCenter);
    // The title takes the spare width, which keeps the verdict at the far end of the row.
    title->addWidget(ReliabilityParts::plain(named.title, TextStyle::semibold(TextStyle::subheadline()),
                         &Skin::text, u"motionqa.check.title"_s),
        1);
    auto *verdict = new Pill(
        passed ? MotionQAText::clean() : MotionQAText::problemFound(), passed ? Ink::green() : Ink::pink());
    verdict->setObjectName(u"motionqa.check.verdict"_s);
    title->addWidget(verdict, 0, Qt::AlignVCenter);
    card->content()->addLayout(title);

    // Two defects equal in every field are both listed: each is something the check reported.
    for (const MotionQADefect &defect : check.defects.value_or(QList<MotionQADefect>())) {
        auto *block = new QWidget;
        block->setObjectName(u"motionqa.defect"_s);
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins({});
        lines->setSpacing(2);
        lines->addWidget(mqf::defectLine(defect));
        if (defect.review) {
            // The note keeps its own direction inside a sentence of the other one.
            const QString note = defect.review->note.value_or(QString());
            // An empty note is appended as it is, so no isolation is put around nothing.
            const QString said = MotionQAText::reviewed(defect.review->falseAlarm())
                + (note.isEmpty() ? note : Bidi::isolated(note));
            lines->addWidget(ReliabilityParts::plain(
                said, TextStyle::caption2(), &Skin::dim, u"motionqa.defect.review"_s));
        }
        card->add(block);
    }

    const QStringList sheets = check.sheets.value_or(QStringList());
    // A missing list and an empty one are treated alike: no strip, and so no blank band of 110
    // pixels in the card.
    if (!sheets.isEmpty()) {
        auto *strip = new QWidget;
        auto *thumbs = mqf::row(8);
        strip->setLayout(thumbs);
        for (const QString &name : sheets) {
            const ReliabilityShotRef ref {run, name, mqf::pluginId};
            auto *button = new WholeButton;
            button->setObjectName(u"motionqa.sheet."_s + name);
            button->setAccessibleName(name);
            button->setFocusPolicy(Qt::StrongFocus);
            button->setFixedSize(mqf::sheetWidth, mqf::sheetHeight);
            auto *inside = new QVBoxLayout(button);
            inside->setContentsMargins({});
            auto *thumb = new MotionQASheet(ref);
            // Mouse events pass through the image, so a press on it lands on the button around it.
            thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(thumb);
            // The reference is captured by value, because the loop's own `ref` is gone by the time
            // of a click.
            connect(button, &QAbstractButton::clicked, this, [this, ref] { open(ref); });
            thumbs->addWidget(button, 0, Qt::AlignVCenter);
        }
        thumbs->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"motionqa.sheets."_s + key);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The strip widens to the viewport, where the stretch keeps the thumbnails together at the
        // leading side. When they need more than that it keeps its minimum width and the area
        // scrolls: five take 5 × 120 + 4 × 8 = 632 pixels.
        scroll->setWidgetResizable(true);
        scroll->setFixedHeight(mqf::sheetHeight);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(strip);
        strip->setAutoFillBackground(false); // setWidget fills it; the card shows through instead
        card->add(scroll);
    }
    return card;
}
