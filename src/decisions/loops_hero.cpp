/*
 * Builds two cards of the decision systems page, each as a widget tree put together in a
 * constructor. One is fixed text in three languages. The other is drawn from a System2 record:
 * with no active run it shows a resting line and the connected models, otherwise a lazy list whose
 * factory builds a run's row on demand. Small helpers pair a symbol with text and read their
 * colours from the current skin through callbacks. The list of rows is read back later from the
 * lazy list, and that depends on how the factory nests its widgets.
 */
#include "decisions/loops_hero.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/side_or_stack.h"
#include "decisions/cards/symbol_disc.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/lazy_rows.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace loops_hero {

// The Unicode pair that opens and closes a left-to-right isolate. A model's name set between them
// keeps its own order inside a Hebrew line and does not disturb the text around it. Each opening
// mark needs its closing one.
const QChar ltrIsolate(0x2066);
const QChar popIsolate(0x2069);

// The beginning of a text of megabytes is what a run's line can show.
constexpr qsizetype longestRunLine = 4000;

// `tone` points to a member of Skin and is resolved inside the callback, so the disc gets the
// colour of the skin that is current when it asks, not of the one current when the row was built.
QWidget *systemRow(
    const QString &icon, Tone Skin::*tone, const QString &title, const QString &detail, int badge)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    // The icon follows the text size: the font's height less 2, but at least 10. A height of 20
    // gives 18, a height of 9 gives 10.
    layout->addWidget(new SymbolDisc(
                          icon, std::max(10, QFontMetrics(TextStyle::subheadline()).height() - 2),
                          [tone] { return Skins::current().*tone; }, badge),
        0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(LoopLines::text(title, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    text->addWidget(LoopLines::text(detail, TextStyle::subheadline(), &Skin::dim));
    layout->addLayout(text, 1);
    // Title and detail are two labels; the row's own name joins them for a screen reader.
    row->setAccessibleName(title + u'\n' + detail);
    return row;
}

// A symbol before a text, in one colour of the skin.
QWidget *labelled(const QString &icon, const QString &text, const QFont &font, Tone Skin::*tone, bool wraps)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(6);
    layout->addWidget(
        new SymbolView(icon, QFontMetrics(font).height(), [tone] { return Skins::current().*tone; }), 0,
        Qt::AlignTop);
    QLabel *label = LoopLines::text(text, font, tone);
    // A wrapping label takes the stretch, so it has the whole remaining width to break its lines
    // in. One that does not wrap keeps its own width, and the stretch added after it holds symbol
    // and text together at the leading edge.
    label->setWordWrap(wraps);
    layout->addWidget(label, wraps ? 1 : 0);
    if (!wraps)
        layout->addStretch(1);
    return row;
}

} // namespace loops_hero

LoopsHero::LoopsHero(int badge, QWidget *parent)
    : QWidget(parent)
{
    using namespace loops_hero;
    setObjectName(u"learning-loops.hero"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    auto *card = new Card;
    frame->addWidget(card);
    card->add(labelled(u"bolt.fill"_s, title(), TextStyle::semibold(TextStyle::title2()), &Skin::text, true));
    card->add(systemRow(u"bolt"_s, &Skin::accent,
        L::t(u"מערכת 1 · RUX"_s, u"System 1 · RUX"_s, u"Система 1 · RUX"_s),
        L::t(u"בוחר מתוך אפשרויות סגורות בפחות משנייה, כמעט בחינם. הוא מריץ את העבודה."_s,
            u"Picks from a closed list in under a second, almost free. It runs the work."_s,
            u"Выбирает из готового списка меньше чем за секунду, почти бесплатно. Он делает саму работу."_s),
        badge));
    card->add(systemRow(u"brain"_s, &Skin::accent2,
        L::t(u"מערכת 2 · מוח חושב"_s, u"System 2 · thinking brain"_s, u"Система 2 · думающий мозг"_s),
        L::t(
            u"קורא את ההחלטות של RUX ומשכתב לו את ההוראות. עוצר כשהשיפור מפסיק לעזור, וחוזר כשהתוצאות יורדות."_s,
            u"Reads RUX's decisions and rewrites its instructions. Stops when improving stops helping, "
            u"returns "
            u"when results drop."_s,
            u"Читает решения RUX и переписывает его инструкции. Останавливается, когда улучшения перестают "
            u"помогать, и возвращается, когда результаты падают."_s),
        badge));
    card->add(Divider::make());
    // The Hebrew sentence starts with a Latin name, so it opens with a right-to-left mark
    // (U+200F); without it, a direction taken from the first strong letter would come out left to
    // right.
    card->add(
        LoopLines::text(L::t(u"\u200FPalivondra מוסיף לכאן מערכות כשהוא מזהה עבודה שחוזרת על עצמה."_s,
                            u"Palivondra adds systems here when it spots work that repeats."_s,
                            u"Palivondra добавляет сюда системы, когда замечает повторяющуюся работу."_s),
            TextStyle::caption(), &Skin::dim));
}

QString LoopsHero::title()
{
    return L::t(
        u"מחליט מהר, משתפר לבד"_s, u"Decides fast, improves itself"_s, u"Решает быстро, улучшается сам"_s);
}

System2Panel::System2Panel(const LearningLoopsPayload::System2 &system2, QWidget *parent)
    : QWidget(parent)
{
    using namespace loops_hero;
    setObjectName(u"learning-loops.system2"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    auto *card = new Card;
    frame->addWidget(card);
    card->add(LoopLines::text(L::t(u"מערכת 2 עכשיו"_s, u"System 2 now"_s, u"Система 2 сейчас"_s),
        TextStyle::headline(), &Skin::text));
    // An absent list of runs counts as an empty one: both show the resting state.
    const QList<LearningLoopsPayload::System2::Active> active
        = system2.active.value_or(QList<LearningLoopsPayload::System2::Active>());
    if (active.isEmpty()) {
        QLabel *resting
            = LoopLines::text(L::t(u"מערכת 2 נחה. אף מוח חושב לא עובד כרגע."_s,
                                  u"System 2 is resting. No thinking brain is working right now."_s,
                                  u"Система 2 отдыхает. Сейчас ни один думающий мозг не работает."_s),
                TextStyle::subheadline(), &Skin::dim);
        resting->setObjectName(u"learning-loops.system2.resting"_s);
        card->add(resting);
        const QStringList connected = models(system2);
        // With no named model the block is left out whole, so its heading does not stand over
        // nothing.
        if (!connected.isEmpty()) {
            auto *list = new QWidget;
            list->setObjectName(u"learning-loops.system2.models"_s);
            auto *lines = new QVBoxLayout(list);
            lines->setContentsMargins({});
            lines->setSpacing(3);
            const QString heading = L::t(u"מוחות מחוברים"_s, u"Connected brains"_s, u"Подключённые мозги"_s);
            lines->addWidget(LoopLines::text(heading, TextStyle::caption(), &Skin::dim));
            QStringList spoken {heading};
            for (const QString &model : connected) {
                QLabel *line = LoopLines::text(ltrIsolate + model + popIsolate,
                    TextStyle::monospaced(TextStyle::caption()), &Skin::text);
                line->setObjectName(u"learning-loops.system2.model"_s);
                lines->addWidget(line);
                // The plain name goes into the spoken text, without the invisible isolate marks
                // the label needs.
                spoken << model;
            }
            list->setAccessibleName(spoken.join(u'\n'));
            card->add(list);
        }
    }
    // m_runs stays null when there are no runs, and rows() relies on that to answer with an empty
    // list.
    if (active.isEmpty())
        return;
    // A run's row is made only when it comes near sight: thousands of runs cost a screenful.
    m_runs = new LazyRows;
    m_runs->setSpacing(10);
    QList<LazyRows::Row> out;
    out.reserve(active.size());
    // Rows are keyed by position ("run.0", "run.1"), so two runs with the same title and model
    // still have different keys.
    for (qsizetype i = 0; i < active.size(); ++i) {
        out.append({u"run."_s + QString::number(i), 0, {}});
    }
    // The factory runs after the constructor has returned, so it holds its own copy of the list
    // and not a reference into `system2`. Its index matches the number in the key, as the rows
    // were appended in the order of the runs.
    m_runs->setRows(std::move(out), [active](int i) {
        const LearningLoopsPayload::System2::Active &run = active.at(i);
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins({});
        column->setSpacing(10);
        // The divider belongs to the row below it, and the first row has none: three runs give two
        // dividers.
        if (i > 0)
            column->addWidget(Divider::make());
        auto *brain = new QWidget;
        auto *lines = new QVBoxLayout(brain);
        lines->setContentsMargins({});
        lines->setSpacing(3);
        // The text is cut before it is used, so the label and the accessible name both stay within
        // the limit.
        const QString name = label(run).left(loops_hero::longestRunLine);
        lines->addWidget(LoopLines::text(name, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
        QStringList spoken {name};
        if (run.model && !run.model->isEmpty()) {
            const QString model = run.model->left(loops_hero::longestRunLine);
            lines->addWidget(LoopLines::text(loops_hero::ltrIsolate + model + loops_hero::popIsolate,
                TextStyle::monospaced(TextStyle::caption()), &Skin::dim));
            spoken << model;
        }
        // Without wrapping this part keeps its natural width beside the run's names.
        QWidget *improving = loops_hero::labelled(u"brain"_s, LoopText::improving(),
            TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::accent, false);
        spoken << LoopText::improving();
        auto *row = new SideOrStack(brain, improving, {12, 8, 6, Qt::AlignTop});
        row->setObjectName(u"learning-loops.system2.run.%1"_s.arg(i));
        row->setAccessibleName(spoken.join(u'\n'));
        // The row has to stay a direct child of the holder, since rows() searches no deeper.
        column->addWidget(row);
        return holder;
    });
    card->add(m_runs);
}

QList<SideOrStack *> System2Panel::rows() const
{
    QList<SideOrStack *> out;
    if (!m_runs)
        return out;
    // The keys cover the runs whether built or not, and made() gives null for a row that has no
    // widget. With 1000 runs and 12 of them built, the result has 12 entries, in the order of the
    // keys.
    for (const QString &key : m_runs->keys()) {
        if (const QWidget *made = m_runs->made(key)) {
            // The holder may also have a divider as a child, so the row is found by its type and
            // not by its place.
            if (auto *row = made->findChild<SideOrStack *>(QString(), Qt::FindDirectChildrenOnly))
                out << row;
        }
    }
    return out;
}

QString System2Panel::label(const LearningLoopsPayload::System2::Active &active)
{
    // A title that is present but empty is passed over just like an absent one.
    if (active.title && !active.title->isEmpty())
        return *active.title;
    return active.name.value_or(QString());
}

QStringList System2Panel::models(const LearningLoopsPayload::System2 &system2)
{
    QStringList out;
    // {"a", "", "b"} gives {"a", "b"}; an absent list gives an empty result.
    for (const QString &model : system2.models.value_or(QStringList())) {
        if (!model.isEmpty())
            out << model;
    }
    return out;
}
