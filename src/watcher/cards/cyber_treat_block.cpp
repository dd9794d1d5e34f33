/*
 * Lets the user choose a treatment for one finding and start it, and shows whether it is running
 * or how it ended. Feed records arrive through refresh and busy keys through Act; both lead to
 * rebuild, which works out the state and updates the widgets in place, making each part once, when
 * it is first needed. A click on an option row leads to pick, and the start button hands the
 * chosen option to the callback given at construction. Both clicks are queued, so the sender's
 * signal has ended before its widget is changed.
 */
#include "watcher/cards/cyber_treat_block.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/measure_cut.h"
#include "kit/ink.h"
#include "kit/keyed_column.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/actions/cyber_treat.h"

using namespace Qt::StringLiterals;

namespace {

// An option's title and detail wrap and are never clamped: cut first to what a card shows, no
// text of theirs reaches this many lines.
constexpr int wholeTitle = 100;
// The lines of the answer under a treatment's result.
constexpr int answerLines = 5;
// The start button: a finger's height at the least, its symbol and the room beside it, and the
// space above and below a label of two lines.
constexpr int treatButtonLeast = 44;
constexpr int treatSymbol = 16;
constexpr int treatSymbolGap = 8;
constexpr int treatButtonRim = 8;

// Mouse presses pass through the widget to its parent, so a click on a row's mark or text still
// presses the row button.
void onlyShows(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Widgets compare before they change: a reload sends every text again.
void showText(ClampedText *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Asks isHidden, the widget's own flag, and not isVisible, which is also false while a parent is
// not on screen and would make the comparison wrong then.
void showVisible(QWidget *widget, bool visible)
{
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

QString otherTitle()
{
    return L::t(u"משהו אחר"_s, u"Something else"_s, u"Что-то другое"_s);
}

QString otherDetail()
{
    return L::t(u"לכתוב או להקליט איך לטפל בזה"_s, u"Write or record how to treat it"_s,
        u"Написать или надиктовать, как лечить"_s);
}

} // namespace

CyberChoiceRow::CyberChoiceRow(const QString &title, const QString &detail, bool on, Tone tone,
    const QString &icon, std::function<void()> tap, QWidget *parent)
    : QAbstractButton(parent)
    , m_tone(std::move(tone))
    , m_icon(icon)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_mark = new SymbolView(
        QString(), 16, [] { return Skins::current().faint; }, this);
    m_mark->setFixedWidth(22);
    onlyShows(m_mark);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, wholeTitle, this);
    m_title->setOwnDirection(true);
    onlyShows(m_title);
    texts->addWidget(m_title);
    // Read in its own script but kept beside the mark, as the title is: an English detail in a
    // Hebrew row would otherwise stand at the far edge, away from its title.
    m_detail = new ClampedText(TextStyle::caption(), &Skin::dim, wholeTitle, this);
    m_detail->setOwnDirection(true);
    onlyShows(m_detail);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    // The tap may be empty: option rows pass none and connect to clicked themselves, because their
    // option is not known when they are made.
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap)
            tap();
    });
    showChoice(title, detail, on, m_tone);
}

// Brings the whole row to the given state and may be called again with the same values. A click
// has already flipped the checkable button by itself, so the checked state is set here from the
// caller's choice and not from the click.
void CyberChoiceRow::showChoice(const QString &title, const QString &detail, bool on, const Tone &tone)
{
    if (isChecked() != on)
        setChecked(on);
    const QString name = detail.isEmpty() ? title : title + u", "_s + detail;
    if (accessibleName() != name)
        setAccessibleName(name);
    m_tone = tone;
    // A row with its own icon keeps it whether chosen or not, and always in the tone. A row
    // without one shows a circle, filled and toned when on, empty and faint when off.
    m_mark->setName(!m_icon.isEmpty() ? m_icon : on ? u"largecircle.fill.circle"_s : u"circle"_s);
    const bool toned = !m_icon.isEmpty() || on;
    // The tone is captured by value, because the mark can ask for its colour after the parameter
    // is gone.
    m_mark->setTone([toned, tone] { return toned ? tone : Skins::current().faint; });
    showText(m_title, MeasureCut::head(title, CyberAuthored::inCard));
    showText(m_detail, MeasureCut::head(detail, CyberAuthored::inCard));
    showVisible(m_detail, !detail.isEmpty());
    update();
}
QSize CyberChoiceRow::sizeHint() const
{
    return layout()->sizeHint();
}

int CyberChoiceRow::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void CyberChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel. In a
    // row 200 wide it runs from 0.5 to 199.5 and the stroke covers 0 to 200, with no edge cut off.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(area, 14, 14);
    painter.fillPath(shape, QColor(255, 255, 255, isChecked() ? 28 : 13));
    const QColor border
        = isChecked() ? Tone::faded(CyberGlass::resolve(m_tone, this), 0.85) : QColor(255, 255, 255, 26);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    paintFocusRing(this, 14);
}

CyberTreatBlock::CyberTreatBlock(const CyberFinding &finding, const CyberMachine &machine, Act &act,
    std::function<void()> other, std::function<void(const CyberOption &)> treat, QWidget *parent)
    : QWidget(parent)
    , m_finding(finding)
    , m_machine(machine)
    , m_act(&act)
    , m_other(std::move(other))
    , m_treat(std::move(treat))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    connect(&act, &Act::changed, this, [this] {
        // Only a change of this finding's key alters what the block shows.
        const bool running = CyberTreat::state(m_finding, m_act->busy()) == CyberTreat::State::Running;
        // rebuild stores the new value in m_running, so later signals that leave this finding's
        // state as it was do nothing.
        if (running != m_running)
            rebuild();
    });
    rebuild();
}

void CyberTreatBlock::refresh(const CyberFinding &finding, const CyberMachine &machine)
{
    // Only being online and having a busy entry at all are compared, so going from one busy task
    // to another counts as the same machine. A record that differs elsewhere is not stored either,
    // and m_machine may then be older than the feed. If the block comes to depend on another
    // field, that field has to be compared here too.
    const bool sameMachine
        = machine.online == m_machine.online && machine.busy.has_value() == m_machine.busy.has_value();
    if (finding == m_finding && sameMachine)
        return;
    m_finding = finding;
    m_machine = machine;
    rebuild();
}

void CyberTreatBlock::pick(const QString &optionId)
{
    m_picked = CyberTreat::toggled(m_picked, optionId);
    rebuild();
}

void CyberTreatBlock::buildRunning()
{
    m_runningRow = new QWidget(this);
    auto *line = new QHBoxLayout(m_runningRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new Spinner(14, m_runningRow), 0, Qt::AlignVCenter);
    auto *text = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2, m_runningRow);
    text->setText(L::t(u"מטפל בזה עכשיו…"_s, u"Treating it now…"_s, u"Лечим прямо сейчас…"_s));
    line->addWidget(text, 1, Qt::AlignVCenter);
    m_runningRow->setAccessibleName(text->text());
    // Position 0 keeps this row on top whether it or the result is made first. The result goes in
    // just before the heading, so the order is running row, result, heading.
    m_layout->insertWidget(0, m_runningRow);
}

// Makes the result's widgets without their content. showResult fills them on each rebuild that
// finds the finding treated, which also replaces the mark's first colour.
void CyberTreatBlock::buildResult()
{
    m_result = new QWidget(this);
    auto *lines = new QVBoxLayout(m_result);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto *label = new QHBoxLayout;
    label->setSpacing(6);
    m_resultMark = new SymbolView(
        QString(), 14, [] { return Ink::green(); }, m_result);
    label->addWidget(m_resultMark, 0, Qt::AlignVCenter);
    m_resultWord = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2, m_result);
    m_resultWord->setObjectName(u"cyber.treated.word"_s);
    label->addWidget(m_resultWord, 1, Qt::AlignVCenter);
    lines->addLayout(label);
    m_resultChoice = new CyberAuthored(QString(), m_result);
    m_resultChoice->setFont(TextStyle::caption());
    m_resultChoice->setObjectName(u"cyber.treated.choice"_s);
    lines->addWidget(m_resultChoice);
    m_resultAnswer = new ClampedText(TextStyle::caption(), &Skin::text, answerLines, m_result);
    m_resultAnswer->setOwnDirection(true);
    m_resultAnswer->setObjectName(u"cyber.treated.answer"_s);
    lines->addWidget(m_resultAnswer);
    // Above the heading, which may stand there already.
    m_layout->insertWidget(m_heading ? m_layout->indexOf(m_heading) : m_layout->count(), m_result);
}

// The height-for-width flag makes the layout ask heightForWidth for the width it really gives,
// which is how a long label gets its second line.
CyberTreatButton::CyberTreatButton(ToneButton::Look look, QWidget *parent)
    : ToneButton(std::move(look), parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The width left for words after both pads, the symbol and its gap. With a pad of 10, a button 200
// wide leaves 200 - 20 - 16 - 8 = 156. The floor of 1 keeps the line width positive in a button
// narrower than its own rim.
int CyberTreatButton::textRoom(int width) const
{
    return std::max(width - 2 * look().pad - treatSymbol - treatSymbolGap, 1);
}

// Breaks the label into at most two lines for a button of this width. Both heightForWidth and
// paintEvent use it, so the height asked for and the lines drawn agree.
QStringList CyberTreatButton::lines(int width) const
{
    const int room = textRoom(width);
    QTextLayout layout(text(), font());
    QTextOption option;
    // A single word longer than the room is broken inside instead of running out of the button.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    QStringList shown;
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        first.setLineWidth(room);
        shown << text().mid(first.textStart(), first.textLength()).trimmed();
        // This line is made only to learn where the remaining text starts. It needs no width,
        // since the rest is cut as a plain string.
        QTextLine second = layout.createLine();
        if (second.isValid()) {
            // The rest goes on the second line, cut there if it needs more.
            const QString rest = text().mid(second.textStart()).trimmed();
            shown << fontMetrics().elidedText(rest, Qt::ElideRight, room);
        }
    }
    layout.endLayout();
    return shown;
}

QSize CyberTreatButton::sizeHint() const
{
    const QSize wide = ToneButton::sizeHint();
    return {wide.width(), heightForWidth(wide.width())};
}

// The label has no part in the minimum width, so a narrow page can squeeze the button and the text
// wraps or is cut. With a pad of 10 the minimum is 36 by 44.
QSize CyberTreatButton::minimumSizeHint() const
{
    return {treatSymbol + 2 * look().pad, treatButtonLeast};
}

// With a line spacing of 17, one line needs 17 + 16 = 33 and gets the least height of 44, while
// two lines need 34 + 16 = 50 and get that.
int CyberTreatButton::heightForWidth(int width) const
{
    const int count = std::max(int(lines(width).size()), 1);
    return std::max(treatButtonLeast, count * fontMetrics().lineSpacing() + 2 * treatButtonRim);
}

bool CyberTreatButton::event(QEvent *event)
{
    // A new label or type size may take another line: the layout asks the height again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
    return ToneButton::event(event);
}

void CyberTreatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter, 12);

    const QStringList shown = lines(width());
    int textWidth = 0;
    for (const QString &line : shown)
        textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(line));
    // The measured advance can differ slightly from the width the lines were broken to, and the
    // clamp keeps the group inside the pads.
    textWidth = std::min(textWidth, textRoom(width()));
    const int lineHeight = fontMetrics().lineSpacing();
    const int textHeight = int(shown.size()) * lineHeight;
    // Symbol, gap and the wider line are centred as one group. With a width of 200 and text of 100
    // the group is 124 wide and starts at 38: from the left the symbol stands at 38 and the text
    // at 62, from the right the text stands at 38 and the symbol at 146.
    const int start = (width() - (treatSymbol + treatSymbolGap + textWidth)) / 2;
    // The symbol leads: on the left in English, on the right in Hebrew.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int textX = rtl ? start : start + treatSymbol + treatSymbolGap;
    const int symbolX = rtl ? start + textWidth + treatSymbolGap : start;
    const QColor ink = this->ink();
    Symbols::paint(painter, QRectF(symbolX, (height() - treatSymbol) / 2.0, treatSymbol, treatSymbol),
        look().symbol, ink, layoutDirection());
    painter.setPen(ink);
    int y = (height() - textHeight) / 2;
    for (const QString &line : shown) {
        // Both lines get the same box and leading alignment, so the shorter one starts at the same
        // edge as the longer: left in English, right in Hebrew. The extra pixel leaves room for
        // rounding in the measured width.
        painter.drawText(
            QRect(textX, y, textWidth + 1, lineHeight), Qt::AlignVCenter | Qt::AlignLeading, line);
        y += lineHeight;
    }
}

void CyberTreatBlock::buildButton()
{
    ToneButton::Look look;
    look.symbol = u"bolt.fill"_s;
    look.prominent = true;
    // Points at the member and not at a copy: refresh assigns into the same object, so the address
    // stays good and the tone follows the severity held now.
    const CyberFinding *finding = &m_finding;
    look.tone = [finding] { return CyberTreat::tone(finding->severity); };
    look.font = TextStyle::semibold(TextStyle::subheadline());
    look.height = treatButtonLeast;
    look.pad = 10;
    m_button = new CyberTreatButton(look, this);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click from the finding and the pick held now; without an option nothing
        // is started.
        const std::optional<CyberOption> option = CyberTreat::pickedOption(m_finding, m_picked);
        if (!option)
            return;
        // The pick goes before the page's write starts, so a second start cannot be sent.
        m_picked.reset();
        // The option travels as a copy, since a refresh may replace the finding before the call
        // runs. With this block as the context, the call is dropped if the block is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this, chosen = *option] {
                // The block is redrawn without the pick before the callback runs, and the callback
                // comes last, so nothing here touches the block after it.
                rebuild();
                if (m_treat)
                    m_treat(chosen);
            },
            Qt::QueuedConnection);
    });
    m_layout->addWidget(m_button);
    m_offline = new ClampedText(TextStyle::caption(), &Skin::faint, 2, this);
    m_offline->setText(L::t(u"המחשב הזה לא מחובר עכשיו."_s, u"That computer is not connected now."_s,
        u"Этот компьютер сейчас не подключён."_s));
    m_offline->setObjectName(u"cyber.treat.offline"_s);
    m_layout->addWidget(m_offline);
}

void CyberTreatBlock::showResult(const CyberTreatment &treatment)
{
    const Tone tone = treatment.ok ? Ink::green() : Ink::pink();
    m_resultMark->setName(treatment.ok ? u"checkmark.seal.fill"_s : u"xmark.octagon.fill"_s);
    m_resultMark->setTone([tone] { return tone; });
    m_resultWord->setFixedTone(tone);
    showText(m_resultWord,
        treatment.ok ? L::t(u"טופל"_s, u"Treated"_s, u"Вылечено"_s)
                     : L::t(u"הטיפול נכשל"_s, u"The treatment failed"_s, u"Лечение не удалось"_s));
    // The label holds the cut text, so the new choice is cut before comparing. Against the full
    // text a long choice would look changed on each rebuild and be set again.
    if (m_resultChoice->text() != MeasureCut::head(treatment.choice, CyberAuthored::inCard))
        m_resultChoice->setAuthored(treatment.choice, CyberAuthored::inCard);
    showVisible(m_resultChoice, !treatment.choice.isEmpty());
    showText(m_resultAnswer, CyberAuthored::shownOf(treatment.answer, answerLines));
    showVisible(m_resultAnswer, !treatment.answer.isEmpty());
    m_result->setAccessibleName(m_resultWord->text());
}

// Brings every part in line with the finding, the machine, the pick and the busy keys. Parts that
// do not apply are hidden and not deleted, so it can run any number of times and in any order of
// states.
void CyberTreatBlock::rebuild()
{
    // Without an Act the busy set is empty, and the state follows from the finding alone.
    const QSet<QString> busy = m_act ? m_act->busy() : QSet<QString>();
    const CyberTreat::State state = CyberTreat::state(m_finding, busy);
    m_running = state == CyberTreat::State::Running;
    const Tone tone = CyberTreat::tone(m_finding.severity);
    const QString id = m_finding.id;

    if (m_running && !m_runningRow)
        buildRunning();
    if (m_runningRow) {
        m_runningRow->setObjectName(u"cyber.treating."_s + id);
        showVisible(m_runningRow, m_running);
    }

    const bool treated = state == CyberTreat::State::Treated;
    if (treated && !m_result)
        buildResult();
    if (m_result) {
        m_result->setObjectName(u"cyber.treated."_s + id);
        // The Treated state stands for a finding that carries a treatment, and the dereference
        // depends on that.
        if (treated)
            showResult(*m_finding.treatment);
        showVisible(m_result, treated);
    }

    // The heading, the option column, the other row, the button and the offline note are made
    // together, so a heading that exists means all of them do.
    if (!m_heading) {
        m_heading
            = new ClampedText(TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::text, 2, this);
        m_layout->addWidget(m_heading);
        m_choices = new QVBoxLayout;
        m_choices->setSpacing(6);
        m_layout->addLayout(m_choices);
        m_otherRow = new CyberChoiceRow(
            otherTitle(), otherDetail(), false, tone, u"mic.fill"_s,
            [this] {
                if (m_other)
                    m_other();
            },
            this);
        m_layout->addWidget(m_otherRow);
        buildButton();
    }
    showVisible(m_heading, !m_running);
    m_heading->setFixedTone(tone);
    showText(m_heading,
        treated ? L::t(u"לטפל שוב?"_s, u"Treat it again?"_s, u"Лечить снова?"_s)
                : L::t(u"איך לטפל בזה?"_s, u"How to treat it?"_s, u"Как это вылечить?"_s));

    // The rows stay in the column while the block runs, hidden, so that the pick and a row in
    // focus come back as they were.
    m_options = keyedColumn(
        m_choices, m_options, m_finding.options,
        [](CyberChoiceRow *row) { return row->property("option").toString(); },
        [](const CyberOption &option) { return option.id; },
        [this, &tone]() {
            auto *row = new CyberChoiceRow(QString(), QString(), false, tone, QString(), nullptr, this);
            connect(row, &QAbstractButton::clicked, this, [this, row] {
                // The id is read from the property at the click, because the row is still blank
                // when this connection is made and gets its option only from the fill function
                // below.
                const QString optionId = row->property("option").toString();
                QMetaObject::invokeMethod(
                    this, [this, optionId] { pick(optionId); }, Qt::QueuedConnection);
            });
            return row;
        },
        [this, &tone, &id](CyberChoiceRow *row, const CyberOption &option) {
            row->setProperty("option", option.id);
            row->setObjectName(u"cyber.option."_s + id + u'.' + option.id);
            // An unset pick equals no id, so no row is marked then.
            row->showChoice(option.title, option.detail, m_picked == option.id, tone);
        });
    for (CyberChoiceRow *row : std::as_const(m_options))
        showVisible(row, !m_running);
    m_otherRow->setObjectName(u"cyber.option."_s + id + u".other"_s);
    m_otherRow->showChoice(otherTitle(), otherDetail(), false, tone);
    showVisible(m_otherRow, !m_running);

    // While a treatment runs there is no option to offer, which hides the button but leaves
    // m_picked alone, ready for when the run ends.
    const std::optional<CyberOption> option
        = m_running ? std::nullopt : CyberTreat::pickedOption(m_finding, m_picked);
    showVisible(m_button, option.has_value());
    if (option) {
        m_button->setText(L::t(u"לטפל עכשיו: "_s, u"Treat now: "_s, u"Лечить сейчас: "_s) + option->title);
        m_button->setObjectName(u"cyber.treat."_s + id);
        // A machine that cannot be treated now keeps the button in view but disabled; the offline
        // note below is decided separately.
        m_button->setEnabled(CyberTreat::canTreat(m_machine));
        // A new severity changes the tone without changing the text or any other property of the
        // button, so the repaint has to be asked for.
        m_button->update();
    }
    showVisible(m_offline, option.has_value() && CyberTreat::offlineNote(m_machine));
}
