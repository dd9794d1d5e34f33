/*
 * Turns one model system's record into a page of two or three cards stacked inside a Screen. The
 * constructor moves the record into m_system first; the card builders read from that member, so
 * they can only run afterwards. Each builder returns a card without a parent, and the column
 * layout it is added to gives it one. Optional fields decide what appears: without files there is
 * no code card, and without stats a sentence stands in for the week's tiles. Labels come from
 * ModelSystemsText in the language of the moment the page is built.
 */
#include "plugins/models/model_systems_detail.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/rux_kind.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/measured_label.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "plugins/models/model_systems_text.h"

using namespace Qt::StringLiterals;

namespace {

// Sets the height limit of a path label, so raising it lets longer paths show more of themselves.
constexpr int systemPathLines = 2;

// Isolates the text so that slashes, signs and digits keep their order inside a right-to-left
// line. The marks become characters of the string, so accessible names are set from the bare text
// instead.
QString systemLtr(const QString &text)
{
    return Bidi::leftToRightIsolate + text + Bidi::popIsolate;
}

// A code path that the mouse and the keyboard can select. A copy leaves out the isolate marks
// that keep the path in one piece on screen: a path pasted into a terminal must be the path.
class ModelSystemPathLabel : public MeasuredLabel
{
public:
    // The base class gets the marked text, while `path` itself stays bare for the accessible name
    // below.
    explicit ModelSystemPathLabel(const QString &path)
        : MeasuredLabel(systemLtr(path))
    {
        // Left to guess the format, QLabel could take a path with tag-like characters for rich
        // text and hide part of it.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(TextStyle::monospaced(TextStyle::caption()));
        Tint::text(this, &Skin::dim);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Has to follow the interaction flags: setting those makes QLabel choose a focus policy of
        // its own, which for selectable text is click focus, and the Tab key would then pass the
        // path by.
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(path);
        EnglishBlock::apply(this);
        // A path without a place to break may be longer than any window: it is cut at the
        // card's edge instead of widening the page, and it never takes more than two lines.
        setMinimumWidth(1);
        // Measured with the caption font, so setFont must come first. With a line spacing of 15
        // and no margin the limit is 2 * 15 + 0 + 2 = 32 pixels.
        setMaximumHeight(systemPathLines * fontMetrics().lineSpacing() + 2 * margin() + 2);
    }

protected:
    // Takes over the platform's copy shortcut only while something is selected. Every other key,
    // and a copy without a selection, goes on to the base class.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
            QString copied = selectedText();
            // A selection may hold both marks, one or neither, depending on where it starts and
            // ends. Removing each by itself covers all of these cases.
            copied.remove(Bidi::leftToRightIsolate);
            copied.remove(Bidi::popIsolate);
            QGuiApplication::clipboard()->setText(copied);
            event->accept();
            return;
        }
        MeasuredLabel::keyPressEvent(event);
    }
};

// The heading shared by the week card and the code card.
QLabel *systemCardTitle(const QString &text)
{
    QLabel *title = WrittenText::label(text, TextStyle::headline(), &Skin::text);
    title->setAccessibleName(text);
    return title;
}

// One figure of the week: the value over its label, read as one element.
QWidget *weekTile(const QString &key, const QString &value, const QString &label, const Tone &tone)
{
    auto *box = new QWidget;
    // The key is a fixed word, not the translated label, so the object name stays the same in
    // every language, for example model-system.stat.cost.
    box->setObjectName(u"model-system.stat."_s + key);
    // Built from the bare value, before the isolate marks go on, and read as "Failed: 2".
    box->setAccessibleName(label + u": "_s + value);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(2);
    auto *shown = new ClampedText(TextStyle::semibold(TextStyle::title3()), &Skin::text, 1);
    shown->setObjectName(u"model-system.stat.value"_s);
    shown->setFixedTone(tone);
    shown->setShrinkLimit(0.7);
    shown->setText(systemLtr(value));
    column->addWidget(shown);
    QLabel *caption = WrittenText::label(label, TextStyle::caption(), &Skin::dim);
    caption->setObjectName(u"model-system.stat.label"_s);
    column->addWidget(caption);
    // Spare height goes under the caption, so the value and its label stay together.
    column->addStretch(1);
    return box;
}

} // namespace

// The parameter is spent once it is moved from, so the body reads m_system throughout.
ModelSystemDetail::ModelSystemDetail(ModelSystems::System system, QWidget *parent)
    : QWidget(parent)
    , m_system(std::move(system))
    , m_screen(new Screen(this))
{
    setObjectName(u"model-system.detail."_s + m_system.id);
    setAccessibleName(m_system.name);
    m_screen->setTitle(m_system.name);
    // The record is already complete here and nothing will arrive later to end a loading state.
    m_screen->setLoading(false);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(systemCard());
    column->addWidget(weekCard());
    // codeCard() reads the list without testing it, so this check must stay in front of the call.
    // It also keeps an empty list from leaving a card with only a title.
    if (m_system.files && !m_system.files->isEmpty())
        column->addWidget(codeCard());
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

QWidget *ModelSystemDetail::systemCard() const
{
    const ModelFamilyLook look = ModelFamilyLook::of(m_system.family);
    auto *card = new Card;
    card->setObjectName(u"model-system.system"_s);
    auto *model = new QHBoxLayout;
    model->setSpacing(10);
    // The lambda keeps its own copy of the tone, because `look` is gone once this method returns.
    auto *symbol = new SymbolView(look.symbol, 18, [tone = look.tone] { return tone; });
    symbol->setObjectName(u"model-system.symbol"_s);
    model->addWidget(symbol, 0, Qt::AlignVCenter);
    QLabel *label = WrittenText::label(systemLtr(m_system.modelLabel), TextStyle::headline(), &Skin::text);
    label->setObjectName(u"model-system.model"_s);
    // Replaces the marked text with the bare label for assistive technology.
    label->setAccessibleName(m_system.modelLabel);
    model->addWidget(label, 1, Qt::AlignVCenter);
    card->content()->addLayout(model);

    // An empty list is treated like a missing one; otherwise the line would be a prefix with
    // nothing behind it.
    if (m_system.also && !m_system.also->isEmpty()) {
        QLabel *also = WrittenText::label(
            ModelSystemsText::alsoUses(*m_system.also), TextStyle::caption(), &Skin::dim);
        also->setObjectName(u"model-system.also"_s);
        card->add(also);
    }
    QLabel *what = WrittenText::label(m_system.what, TextStyle::body(), &Skin::text);
    what->setObjectName(u"model-system.what"_s);
    card->add(what);
    // Tests whether a task is given, not its number, so a task 0 would still get its line.
    if (m_system.task) {
        QLabel *task = WrittenText::label(
            ModelSystemsText::builtIn(*m_system.task), TextStyle::caption(), &Skin::faint);
        task->setObjectName(u"model-system.task"_s);
        card->add(task);
    }
    return card;
}

QWidget *ModelSystemDetail::weekCard() const
{
    auto *card = new Card;
    card->setObjectName(u"model-system.week"_s);
    card->add(systemCardTitle(ModelSystemsText::thisWeek()));
    // No stats at all means no log, which differs from a log with zero runs: the latter still gets
    // its tiles. The return also guards the dereference below.
    if (!m_system.stats) {
        QLabel *none = WrittenText::label(ModelSystemsText::noLog(), TextStyle::subheadline(), &Skin::dim);
        none->setObjectName(u"model-system.nolog"_s);
        card->add(none);
        return card;
    }
    const ModelSystems::Stats &stats = *m_system.stats;
    const Skin &skin = Skins::current();
    const QString none = u"—"_s;
    // A missing failure count is no failure: the tile then reads 0 in the dim tone, and turns
    // amber from 1 up.
    const bool failures = stats.failed7d && *stats.failed7d > 0;
    const std::optional<QString> share = ModelSystemsText::percent(stats);
    auto *gridBox = new QWidget;
    gridBox->setObjectName(u"model-system.stats"_s);
    auto *grid = new QGridLayout(gridBox);
    grid->setContentsMargins({});
    grid->setVerticalSpacing(14);
    grid->setHorizontalSpacing(8);
    // Missing counts read 0, but a missing share, median or cost reads as a dash, since a zero
    // there would look like a measured result. The order of this list is the order on the page.
    const QList<QWidget *> tiles {weekTile(u"today"_s, QString::number(stats.runsToday.value_or(0)),
                                      ModelSystemsText::today(), skin.text),
        weekTile(u"week"_s, QString::number(stats.runs7d.value_or(0)), ModelSystemsText::inSevenDays(),
            skin.accent),
        weekTile(u"through"_s, share.value_or(none), ModelSystemsText::wentThrough(), Ink::green()),
        weekTile(u"failed"_s, QString::number(stats.failed7d.value_or(0)), ModelSystemsText::failed(),
            failures ? Ink::amber() : skin.dim),
        weekTile(u"median"_s, stats.medianS ? ModelSystemsText::seconds(*stats.medianS) : none,
            ModelSystemsText::medianTime(), skin.text),
        weekTile(u"cost"_s, stats.cost7d ? RuxKind::dollars(*stats.cost7d) : none, ModelSystemsText::cost(),
            skin.text)};
    // Three tiles to a row: index 4, the median, lands in row 1, column 1.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles.at(i), i / 3, i % 3, Qt::AlignTop);
    for (int c = 0; c < 3; ++c) {
        // Equal stretch shares the width evenly, so a long value does not claim more room than its
        // neighbours.
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    card->add(gridBox);
    // Stats may come without a last run, and the line is then left out.
    if (stats.lastAt) {
        QLabel *last
            = WrittenText::label(ModelSystemsText::lastRun(*stats.lastAt), TextStyle::caption(), &Skin::dim);
        last->setObjectName(u"model-system.last"_s);
        card->add(last);
    }
    return card;
}

// Needs m_system.files to hold a list; the constructor calls it only then. The paths keep the
// record's order, and a duplicate would show twice.
QWidget *ModelSystemDetail::codeCard() const
{
    auto *card = new Card;
    card->setObjectName(u"model-system.code"_s);
    card->add(systemCardTitle(ModelSystemsText::whereTheCodeLives()));
    for (const QString &path : *m_system.files) {
        auto *line = new ModelSystemPathLabel(path);
        line->setObjectName(u"model-system.file"_s);
        card->add(line);
    }
    return card;
}
