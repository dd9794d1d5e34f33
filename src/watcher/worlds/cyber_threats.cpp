/*
 * Turns the feed's records into the threats, guardian and autonomy sections of the watcher page,
 * with helpers that shorten, count and rank what the records hold. CyberThreatsWorld drops
 * machines with nothing open and passes the rest to a column of groups, where a group keeps its
 * finding cards and refreshes them in place. A card works out what it shows from its finding, its
 * machine and the page, whose opened-evidence set and busy actions are the shared state. Clicks go
 * back to the page as a command, a treatment or a pending fix. The other two sections wrap a panel
 * whose callbacks hold the page weakly.
 */
#include "watcher/worlds/cyber_threats.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/measure_cut.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/keyed_column.h"
#include "kit/motion.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "net/act.h"
#include "watcher/worlds/cyber_autonomy_panel.h"
#include "watcher/worlds/cyber_guard_panel.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cards/cyber_machine_column.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/worlds/cyber_server_world.h"
#include "watcher/actions/cyber_treat.h"
#include "watcher/cards/cyber_treat_block.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/actions/cyber_page.h"

using namespace Qt::StringLiterals;

namespace {

// Evidence longer than this many characters is cut: three lines show closed, and an open card
// stays a card rather than a document.
constexpr qsizetype longestEvidence = 4000;
// A code line longer than this is cut: a block shows commands and a few lines of their output.
constexpr qsizetype longestCodeLine = 400;
// The lines the closed evidence shows.
constexpr int closedEvidenceLines = 3;
// The most lines a finding's title wraps over.
constexpr int titleLines = 20;
// A command of more lines than this shows its beginning.
constexpr int mostCodeLines = 60;
// The first cluster count that folds: evidence of 150 clusters is left without a "More" button,
// 151 gets one.
constexpr qsizetype foldingAt = 151;

// Compares with isHidden(), the widget's own flag, not isVisible(), which stays false while a
// parent is hidden. A card can so be set up before it is on screen, and a call that changes
// nothing costs no new layout.
void threatShowVisible(QWidget *widget, bool visible)
{
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

// Replaces each control character with one space, so the text keeps its length. Tabs survive in
// both modes; line breaks survive only with keepBreaks, and a carriage return becomes a space
// either way.
QString threatWithoutControls(QString text, bool keepBreaks)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || (keepBreaks && u == u'\n'))
            continue;
        // The three ranges are the C0 controls, DEL and the C1 controls; 0xa0, the no-break space,
        // is just past the last one and stays.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            c = u' ';
    }
    return text;
}

QString threatMachineName(const CyberMachine &machine)
{
    return machine.label.isEmpty() ? machine.deviceId : machine.label;
}

// The page's reload, for callers that may outlive it.
QCoro::Task<> threatReloadOf(QPointer<CyberPage> page)
{
    // The pointer is taken by value, so it lives in the coroutine's own frame. If the page is
    // already gone the task ends without loading anything.
    if (!page)
        co_return;
    co_await page->feed().load();
}

} // namespace

namespace CyberThreats {

Tone severityTone(const QString &severity)
{
    return CyberTreat::tone(severity);
}

// Decides in order of cost. A text has at least one code unit per cluster, so fewer than 151 units
// can never make 151 clusters and nothing needs counting.
bool evidenceFolds(const QString &evidence)
{
    if (evidence.size() < foldingAt)
        return false;
    // A cluster seldom takes more than a few code units: a bounded prefix decides almost always.
    const QString start = evidence.left(foldingAt * 16);
    // The prefix is at most 151 * 16 = 2416 code units; once it holds 151 clusters the rest of the
    // evidence cannot change the answer.
    if (Graphemes::count(start) >= foldingAt)
        return true;
    // Counts the whole text only when the prefix left something out. Otherwise the prefix was the
    // whole text and has just been counted.
    return start.size() < evidence.size() && Graphemes::count(evidence) >= foldingAt;
}

// The limit is tested in code units. Evidence of up to 4000 units is shown whole, without an
// ellipsis, and its line breaks are kept in both cases.
QString shownEvidence(const QString &evidence)
{
    if (evidence.size() <= longestEvidence)
        return threatWithoutControls(evidence, true);
    // Narrowing to 4064 code units first bounds the cluster work, however long the evidence is.
    return threatWithoutControls(Graphemes::left(evidence.left(longestEvidence + 64), longestEvidence), true)
        + u'…';
}

// Keeps the first lines of a command or its output, each cut to the line limit. A count of zero or
// less stands for the default of 60 lines.
QString shownCode(const QString &text, int lines)
{
    const int most = lines > 0 ? lines : mostCodeLines;
    QStringList kept;
    qsizetype from = 0;
    // The test is <= so that an empty last line still gets its turn. For "a\nb", of size 3, from
    // goes 0, 2, 4: the missing final break puts end at 3, and 4 ends the loop.
    while (kept.size() < most && from <= text.size()) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        // Takes one character more than the limit, so the size test below can tell a line of
        // exactly 400 from a longer one. A line of 400 characters and a carriage return arrives as
        // 401, loses the return and is shown without an ellipsis.
        QString line = text.mid(from, std::min(end - from, longestCodeLine + 1));
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() > longestCodeLine)
            line = line.left(longestCodeLine) + u'…';
        kept << threatWithoutControls(line, false);
        from = end + 1;
    }
    // Blank lines at the end are dropped after the limit was applied, so they have already used up
    // their share of it. A text of blank lines alone comes out empty.
    while (!kept.isEmpty() && kept.constLast().trimmed().isEmpty())
        kept.removeLast();
    return kept.join(u'\n');
}

// The risk word is part of the label only while the fix can still be chosen; a running fix shows
// just the progress word.
QString fixLabel(const CyberFinding &finding, bool fixing)
{
    if (fixing)
        return L::t(u"מתקן…"_s, u"Fixing…"_s, u"Исправляю…"_s);
    return L::t(u"לתקן"_s, u"Fix"_s, u"Исправить"_s) + u" · "_s + finding.riskWord();
}

QString fixResult(bool ok)
{
    return ok ? L::t(u"התיקון רץ"_s, u"The fix ran"_s, u"Исправление выполнено"_s)
              : L::t(u"התיקון נכשל"_s, u"The fix failed"_s, u"Исправление не удалось"_s);
}

// The higher of the processor and disk percentages, or -1 when neither is known. The -1 ranks a
// machine without readings below one that reports 0. With cpu 35 and disk 80 it gives 80; with cpu
// 35 alone it gives 35.
double pressure(const CyberMachine &machine)
{
    if (!machine.lastCheck)
        return -1;
    const std::optional<CyberVitals> &vitals = machine.lastCheck->vitals;
    const double cpu = vitals && vitals->cpuPct ? *vitals->cpuPct : -1;
    const double disk = vitals && vitals->diskUsedPct ? *vitals->diskUsedPct : -1;
    return std::max(cpu, disk);
}

// Returns a copy, so the caller holds no pointer into the feed. No feed or no machines gives none.
std::optional<CyberMachine> neediest(const CyberFeed *feed)
{
    if (!feed || feed->machines.isEmpty())
        return std::nullopt;
    const CyberMachine *best = &feed->machines.constFirst();
    double most = pressure(*best);
    for (const CyberMachine &machine : feed->machines) {
        const double now = pressure(machine);
        // Strictly greater, so the earliest machine wins a tie: pressures of -1, 40, 40 pick the
        // second machine. When no machine has readings all are at -1 and the first one is
        // returned.
        if (now > most) {
            most = now;
            best = &machine;
        }
    }
    return *best;
}

qint64 openCount(const QList<CyberMachine> &machines)
{
    qint64 count = 0;
    for (const CyberMachine &machine : machines)
        count += machine.openFindings().size();
    return count;
}

// An empty list gives none rather than zero, which leaves the header without a count. The threats
// header differs: it is given its number even at 0.
std::optional<qint64> blockedCount(const CyberGuard &guard)
{
    if (guard.blocked.isEmpty())
        return std::nullopt;
    return guard.blocked.size();
}

// A missing feed and a feed without automations look the same to the header: no count.
std::optional<qint64> automationCount(const CyberFeed *feed)
{
    if (!feed || feed->automations.isEmpty())
        return std::nullopt;
    return feed->automations.size();
}

} // namespace CyberThreats

CyberCodeBlock::CyberCodeBlock(const QString &text, int lines, QWidget *parent)
    : QLabel(parent)
    , m_lines(lines)
{
    setObjectName(u"cyber.code"_s);
    // Plain text keeps a command holding angle brackets from being read as rich text and shown
    // with parts missing.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(TextStyle::monospaced(TextStyle::caption()));
    setContentsMargins(10, 10, 10, 10);
    // With the width hint ignored, a long unbroken command cannot push the card wider than its
    // column.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    CyberDrawing::textColour(this, CyberDrawing::night(Skins::current().text));
    // Commands and their output read left to right in every language.
    EnglishBlock::apply(this);
    setCode(text);
}

void CyberCodeBlock::setCode(const QString &text)
{
    // Compares the raw text, since two different texts can shorten to the same shown one. An empty
    // label does not count as filled, so the first call gets through even though m_raw starts out
    // empty.
    if (text == m_raw && !this->text().isEmpty())
        return;
    m_raw = text;
    setText(CyberThreats::shownCode(text, m_lines));
}

void CyberCodeBlock::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so that it ends before QLabel opens one on the same
        // widget; Qt allows one active painter per device. Filling first also puts the text above
        // the background.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, QColor(0, 0, 0, 89));
    }
    QLabel::paintEvent(event);
}

CyberCardButton *cyberPrimary(const QString &title, const QString &icon, QWidget *parent)
{
    auto *button = new CyberCardButton(icon, title, parent);
    button->setFont(TextStyle::headline());
    const QColor glow = CyberWorlds::sky(CyberWorld::Tower).glow;
    CyberCardButton::Look look;
    look.label = Qt::black;
    look.fill = glow;
    look.border = Qt::transparent;
    look.shadow = Tone::faded(glow, 0.55);
    look.height = 50;
    look.radius = 14;
    button->setLook(look);
    return button;
}

// Builds all of the card's parts once; later changes only refill them or switch them on and off.
// The page must not be null, because its act() is used right here, while later uses test m_page
// first.
CyberFindingCard::CyberFindingCard(
    CyberPage *page, const CyberFinding &finding, const CyberMachine &machine, QWidget *parent)
    : CyberGlass(CyberThreats::severityTone(finding.severity), parent)
    , m_page(page)
    , m_finding(finding)
    , m_machine(machine)
{
    setObjectName(u"cyber.finding."_s + finding.id);
    content()->setSpacing(12);

    // The head's column, inset for the severity stripe painted at its leading edge.
    m_head = new QWidget(this);
    auto *head = new QVBoxLayout(m_head);
    head->setSpacing(6);
    // Has to follow the creation of the head's layout, whose margins it sets.
    insetHead();
    auto *pillRow = new QHBoxLayout;
    pillRow->setSpacing(6);
    m_severity = new Pill(finding.severityWord(), CyberThreats::severityTone(finding.severity), m_head);
    m_severity->setObjectName(u"cyber.finding.severity"_s);
    pillRow->addWidget(m_severity);
    pillRow->addStretch(1);
    head->addLayout(pillRow);
    m_title = new ClampedText(TextStyle::headline(), &Skin::text, titleLines, m_head);
    m_title->setFixedTone(
        Tone(CyberDrawing::night(Skins::current().text), CyberDrawing::night(Skins::current().text)));
    m_title->setObjectName(u"cyber.finding.title"_s);
    m_title->setOwnDirection(true);
    head->addWidget(m_title);
    m_evidenceShort = new ClampedText(TextStyle::subheadline(), &Skin::dim, closedEvidenceLines, m_head);
    m_evidenceShort->setFixedTone(
        Tone(CyberDrawing::night(Skins::current().dim), CyberDrawing::night(Skins::current().dim)));
    m_evidenceShort->setObjectName(u"cyber.finding.evidence"_s);
    // Read in its own direction at the interface's leading edge, as the opened evidence is.
    m_evidenceShort->setOwnDirection(true);
    head->addWidget(m_evidenceShort);
    m_evidenceLong = new CyberAuthored(QString(), m_head);
    m_evidenceLong->setFont(TextStyle::subheadline());
    m_evidenceLong->setObjectName(u"cyber.finding.evidence.open"_s);
    CyberDrawing::textColour(m_evidenceLong, CyberDrawing::night(Skins::current().dim));
    head->addWidget(m_evidenceLong);
    m_more = new QPushButton(m_head);
    m_more->setObjectName(u"cyber.finding.more"_s);
    m_more->setFlat(true);
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->setFont(TextStyle::semibold(TextStyle::caption()));
    m_more->setStyleSheet(u"QPushButton { border: none; padding: 0; text-align: left; }"_s);
    head->addWidget(m_more, 0, Qt::AlignLeading);
    content()->addWidget(m_head);

    m_result = new QWidget(this);
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(8);
    auto *resultRow = new QHBoxLayout;
    resultRow->setSpacing(6);
    m_resultMark = new SymbolView(
        u"checkmark.seal.fill"_s, 14, [] { return Ink::green(); }, m_result);
    resultRow->addWidget(m_resultMark);
    m_resultWord = new QLabel(m_result);
    m_resultWord->setObjectName(u"cyber.finding.result"_s);
    m_resultWord->setFont(TextStyle::semibold(TextStyle::subheadline()));
    resultRow->addWidget(m_resultWord, 1);
    result->addLayout(resultRow);
    m_output = new CyberCodeBlock(QString(), 4, m_result);
    m_output->setObjectName(u"cyber.finding.output"_s);
    result->addWidget(m_output);
    content()->addWidget(m_result);

    // Zero lines selects the default limit of 60 in shownCode, while the fix's output above is
    // held to 4 lines.
    m_command = new CyberCodeBlock(QString(), 0, this);
    m_command->setObjectName(u"cyber.finding.command"_s);
    content()->addWidget(m_command);
    m_fix = new CyberCardButton(u"bandage.fill"_s, QString(), this);
    m_fix->setObjectName(u"cyber.fix."_s + finding.id);
    // A child of the button, so follow() can place it in the button's own coordinates, over the
    // symbol.
    m_fixSpinner = new Spinner(
        14, [] { return Tone(Qt::black, Qt::black); }, m_fix);
    m_fixSpinner->hide();
    content()->addWidget(m_fix);

    QPointer<CyberPage> self = page;
    // The callbacks read m_finding and m_machine when they run, not when they are made, so after a
    // refresh they act on the current records.
    m_treat = new CyberTreatBlock(
        finding, machine, page->act(),
        [this] {
            if (m_page)
                m_page->setCommand(
                    CyberCommand {CyberCommand::Mode::Treat, m_machine.deviceId, m_finding.id});
        },
        [this](const CyberOption &option) {
            if (m_page)
                m_page->treat(m_finding, option, m_machine);
        },
        this);
    content()->addWidget(m_treat);

    connect(m_more, &QPushButton::clicked, this, &CyberFindingCard::flipEvidence);
    connect(m_fix, &QPushButton::clicked, this, [this] {
        // Tested again at the click, as the state may have moved since the button was last
        // enabled. The click runs no command itself; it gives the page the machine and finding as
        // a pending confirmation.
        if (m_page && canFix(m_machine, fixing()))
            m_page->setConfirm(CyberPage::Pending {m_machine, m_finding});
    });
    // fixing() also depends on the page's busy actions, so the card has to follow those between
    // two feed records.
    connect(&page->act(), &Act::changed, this, &CyberFindingCard::follow);

    // The filling comes last because showEvidence() and follow() touch the widgets created above.
    m_title->setText(MeasureCut::head(finding.title, CyberAuthored::inCard));
    showEvidence();
    follow();
}

// One fix at a time: a machine that is offline or busy with anything else refuses, as does a
// finding whose fix is already running.
bool CyberFindingCard::canFix(const CyberMachine &machine, bool fixing)
{
    return !fixing && !machine.busy && machine.online;
}

// True when the record says so or when an action named "fix-" plus the finding's id is busy. The
// second source lets the button change as soon as the action starts, before a new record arrives.
bool CyberFindingCard::fixing() const
{
    return m_finding.fixing || (m_page && m_page->act().busy().contains(u"fix-"_s + m_finding.id));
}

// Takes a new record in place and returns early when nothing the card shows has changed, so a poll
// that brings the same finding causes no layout.
void CyberFindingCard::refresh(const CyberFinding &finding, const CyberMachine &machine)
{
    // Of the machine the card shows only whether it can take a fix or a treatment; its other
    // findings are not this card's business.
    const bool sameMachine = machine.deviceId == m_machine.deviceId && machine.online == m_machine.online
        && machine.busy == m_machine.busy && machine.label == m_machine.label;
    if (finding == m_finding && sameMachine)
        return;
    // Worked out before m_finding is overwritten below; afterwards the old evidence is gone.
    const bool evidenceChanged = finding.evidence != m_finding.evidence;
    // A group creates its cards with an empty finding and fills them through this method, so this
    // is where a card first gets its real names.
    if (finding.id != m_finding.id) {
        setObjectName(u"cyber.finding."_s + finding.id);
        m_fix->setObjectName(u"cyber.fix."_s + finding.id);
    }
    m_finding = finding;
    m_machine = machine;
    setTone(CyberThreats::severityTone(finding.severity));
    m_severity->setText(finding.severityWord());
    m_severity->setTone(CyberThreats::severityTone(finding.severity));
    if (const QString title = MeasureCut::head(finding.title, CyberAuthored::inCard);
        m_title->text() != title)
        m_title->setText(title);
    if (evidenceChanged)
        showEvidence();
    m_treat->refresh(finding, machine);
    // Runs after both records are stored, since it reads the result, the command and the machine's
    // state from the members.
    follow();
}

// Chooses between the clamped and the full evidence widget. Whether a finding is opened is kept on
// the page under its id, so the choice outlives the card.
void CyberFindingCard::showEvidence()
{
    const bool opened = m_page && m_page->openedEvidence().contains(m_finding.id);
    const bool any = !m_finding.evidence.isEmpty();
    const bool folds = CyberThreats::evidenceFolds(m_finding.evidence);
    const QString shown = any ? CyberThreats::shownEvidence(m_finding.evidence) : QString();
    if (m_evidenceShort->text() != shown) {
        // The closed evidence shows three lines: it is laid out at every width a layout tries and
        // at its hint's, so it holds only what those lines show of a card's line each.
        m_evidenceShort->setText(CyberAuthored::shownOf(shown, closedEvidenceLines));
        m_evidenceLong->setAuthored(shown);
    }
    // With evidence present exactly one of the two texts is shown; without any, both and the
    // button are hidden.
    threatShowVisible(m_evidenceShort, any && !opened);
    threatShowVisible(m_evidenceLong, any && opened);
    threatShowVisible(m_more, any && folds);
    m_more->setText(opened ? L::t(u"פחות"_s, u"Less"_s, u"Меньше"_s) : L::t(u"עוד"_s, u"More"_s, u"Ещё"_s));
    CyberDrawing::textColour(m_more, CyberDrawing::night(CyberThreats::severityTone(m_finding.severity)));
}

// Flips the finding's entry in the page's set and shows the result at once, so with reduced motion
// the right text is already in place when the fade is skipped.
void CyberFindingCard::flipEvidence()
{
    if (!m_page)
        return;
    QSet<QString> &opened = m_page->openedEvidence();
    // remove() tells whether the id was there: if so the evidence is now closed, if not it is
    // added and opened.
    if (!opened.remove(m_finding.id))
        opened.insert(m_finding.id);
    showEvidence();
    if (Motion::reduced())
        return;
    // The text that now shows comes in over 0.2 s, easing out.
    QWidget *shown = opened.contains(m_finding.id) ? static_cast<QWidget *>(m_evidenceLong) : m_evidenceShort;
    // The widget owns the effect and the effect owns the animation, so replacing the effect on a
    // quick second flip takes the earlier fade with it.
    auto *fade = new QGraphicsOpacityEffect(shown);
    shown->setGraphicsEffect(fade);
    auto *ease = new QPropertyAnimation(fade, "opacity", fade);
    ease->setDuration(200);
    ease->setStartValue(0.35);
    ease->setEndValue(1.0);
    ease->setEasingCurve(QEasingCurve::OutCubic);
    connect(ease, &QAbstractAnimation::finished, shown, [shown] { shown->setGraphicsEffect(nullptr); });
    ease->start();
}

// Brings the result, the command and the fix button in line with the finding and the busy actions.
// It can be called at any time and any number of times, as it works from current state alone.
void CyberFindingCard::follow()
{
    const Tone tone = CyberThreats::severityTone(m_finding.severity);
    const bool hasResult = m_finding.fix.has_value();
    threatShowVisible(m_result, hasResult);
    if (hasResult) {
        const bool ok = m_finding.fix->ok;
        m_resultMark->setName(ok ? u"checkmark.seal.fill"_s : u"xmark.octagon.fill"_s);
        // ok is captured by value because the mark keeps this function after the call has
        // returned.
        m_resultMark->setTone([ok] { return ok ? Ink::green() : Ink::pink(); });
        m_resultWord->setText(CyberThreats::fixResult(ok));
        CyberDrawing::textColour(m_resultWord, CyberDrawing::night(ok ? Ink::green() : Ink::pink()));
        m_output->setCode(m_finding.fix->output);
        threatShowVisible(m_output, !m_finding.fix->output.isEmpty());
    }
    // A fix that has run, well or badly, is never offered again on this card.
    const bool offered = !m_finding.fixCommand.isEmpty() && !hasResult;
    threatShowVisible(m_command, offered);
    threatShowVisible(m_fix, offered);
    // The button and command are hidden by now, so their label, look and enabled state can stay as
    // they were.
    if (!offered)
        return;
    m_command->setCode(m_finding.fixCommand);
    const bool now = fixing();
    m_fix->setLabel(u"bandage.fill"_s, CyberThreats::fixLabel(m_finding, now));
    // The symbol gives way to the spinner, which is laid over the same box below.
    m_fix->setSymbolHidden(now);
    const QColor fill = CyberDrawing::night(tone);
    CyberCardButton::Look look;
    look.label = Qt::black;
    look.fill = fill;
    look.border = Qt::transparent;
    look.shadow = Tone::faded(fill, 0.5);
    look.height = 44;
    m_fix->setLook(look);
    m_fix->setEnabled(canFix(m_machine, now));
    m_fix->setAccessibleName(m_fix->text());
    threatShowVisible(m_fixSpinner, now);
    if (now) {
        // Read again on every call with a running fix, after the label and look are set, so the
        // spinner follows the button's present shape.
        const QRectF box = m_fix->symbolBox();
        m_fixSpinner->setGeometry(box.toAlignedRect());
    }
}

// Leaves 12 pixels at the leading edge for the 4 pixel stripe: left to right the margins are 12,
// 0, 0, 0 and right to left 0, 0, 12, 0.
void CyberFindingCard::insetHead()
{
    // Layout margins stay where they are set in a right-to-left layout: the inset moves by hand.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_head->layout()->setContentsMargins(rightToLeft ? 0 : 12, 0, rightToLeft ? 12 : 0, 0);
}

void CyberFindingCard::changeEvent(QEvent *event)
{
    CyberGlass::changeEvent(event);
    // The inset was chosen for one direction, so a switch of language direction must choose it
    // again or the text would run over the stripe.
    if (event->type() == QEvent::LayoutDirectionChange)
        insetHead();
}

void CyberFindingCard::paintEvent(QPaintEvent *event)
{
    CyberGlass::paintEvent(event);
    // The severity stripe along the head's leading edge, with a glow of its colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = CyberDrawing::night(CyberThreats::severityTone(m_finding.severity));
    const QRect head = m_head->geometry();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // QRect::right() is the last column inside, hence the 3: a head from 0 with width 100 has
    // right() 99, and the stripe starts at 96 and ends with the head at 100.
    const QRectF stripe(rightToLeft ? head.right() - 3 : head.left(), head.top(), 4, head.height());
    painter.setPen(Qt::NoPen);
    // Draws the widest ring first: growths of 6, 4 and 2 pixels at strengths 0.1, 0.2 and 0.3.
    // They overlap, so the glow gathers towards the stripe, which is painted last on top.
    for (int ring = 3; ring > 0; --ring) {
        QColor glow = Tone::faded(tone, 0.8 * (4 - ring) / 8);
        painter.setBrush(glow);
        const double grow = ring * 2.0;
        painter.drawRoundedRect(stripe.adjusted(-grow, -grow, grow, grow), 2 + grow, 2 + grow);
    }
    painter.setBrush(tone);
    painter.drawRoundedRect(stripe, 2, 2);
}

// A machine's part of the threats section: its name and its finding cards, kept per finding.
class CyberThreatsWorld::Group : public QWidget
{
public:
    Group(CyberPage *page, QWidget *parent)
        : QWidget(parent)
        , m_page(page)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(12);
        m_name = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::dim, 1, this);
        m_name->setFixedTone(
            Tone(CyberDrawing::night(Skins::current().dim), CyberDrawing::night(Skins::current().dim)));
        m_name->setObjectName(u"cyber.threats.machine"_s);
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(m_name);
        m_cards = new QVBoxLayout;
        m_cards->setSpacing(12);
        column->addLayout(m_cards);
        m_more = new QLabel(this);
        m_more->setObjectName(u"cyber.threats.more"_s);
        m_more->setFont(TextStyle::caption());
        CyberDrawing::textColour(m_more, CyberDrawing::night(Skins::current().dim));
        m_more->hide();
        column->addWidget(m_more);
    }

    // Lays out the first of the machine's open findings and says how many more there are.
    void refresh(const CyberMachine &machine)
    {
        // A poll sends every machine again; one that did not change costs one comparison.
        if (m_filled && machine == m_machine)
            return;
        m_filled = true;
        m_machine = machine;
        // The name shows on one line, so 200 characters are plenty and a huge label is never laid
        // out.
        const QString name = threatMachineName(machine).left(200);
        if (m_name->text() != name)
            m_name->setText(name);
        const QList<CyberFinding> open = machine.openFindings();
        const qsizetype shown = std::min(open.size(), CyberThreatsWorld::mostPerMachine);
        // Cards are matched to findings by id, so one that stays open keeps its widget. New cards
        // start empty and are filled by the last function, which reads m_machine; that is why the
        // machine is stored first.
        m_shown = keyedColumn(
            m_cards, m_shown, open.mid(0, shown), [](CyberFindingCard *card) { return card->finding().id; },
            [](const CyberFinding &finding) { return finding.id; },
            [this] { return new CyberFindingCard(m_page, CyberFinding(), m_machine, this); },
            [this](
                CyberFindingCard *card, const CyberFinding &finding) { card->refresh(finding, m_machine); });
        const qsizetype left = open.size() - shown;
        const QString more = left > 0 ? L::t(u"ועוד "_s + QString::number(left) + u" שלא מוצגים כאן"_s,
                                 QString::number(left) + u" more not shown here"_s,
                                 u"Ещё не показано: "_s + QString::number(left))
                                      : QString();
        if (m_more->text() != more)
            m_more->setText(more);
        threatShowVisible(m_more, left > 0);
    }

    const QString &deviceId() const { return m_machine.deviceId; }
    const QList<CyberFindingCard *> &cards() const { return m_shown; }

private:
    QPointer<CyberPage> m_page;
    CyberMachine m_machine;
    ClampedText *m_name;
    QVBoxLayout *m_cards;
    QLabel *m_more;
    QList<CyberFindingCard *> m_shown;
    // Needed because m_machine starts as an empty record: a first machine equal to it would
    // otherwise be taken as unchanged and never laid out.
    bool m_filled = false;
};

// The machines that have open findings, one group per machine near the visible part of the page:
// a fleet of thousands costs the groups on screen. A machine keeps its group while it stays near,
// and the group takes each new record in place, its cards kept per finding.
class CyberThreatsWorld::Groups : public CyberMachineColumn
{
public:
    Groups(CyberPage *page, QWidget *parent)
        : CyberMachineColumn(parent)
        , m_page(page)
    {
        setObjectName(u"cyber.threats.groups"_s);
        setFirstGuess(320);
    }

    QList<Group *> groups() const { return rowsInOrder<Group>(); }

protected:
    QWidget *fillRow(int row, QWidget *reused) override
    {
        // The cast relies on reused rows being widgets this method made earlier. Such a group may
        // have belonged to another machine; the refresh below gives it the new one's name and
        // cards.
        auto *group = reused ? static_cast<Group *>(reused) : new Group(m_page, this);
        const CyberMachine &machine = machines().at(row);
        group->refresh(machine);
        // A group set aside loses its name; it is named after its machine whenever it is placed.
        group->setObjectName(u"cyber.threats.group."_s + machine.deviceId);
        return group;
    }

private:
    CyberPage *m_page;
};

// The header starts at 0 and the column empty; both get their content from refresh().
CyberThreatsWorld::CyberThreatsWorld(CyberPage *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_header = new CyberWorldHeader(CyberWorld::Threats, 0, this);
    column->addWidget(m_header);
    m_groups = new Groups(page, this);
    column->addWidget(m_groups);
}

// Keeps the machines' order and leaves out those with nothing open. The header's number counts
// every open finding, including those a group mentions only as "more".
void CyberThreatsWorld::refresh(const QList<CyberMachine> &machines)
{
    QList<CyberMachine> threats;
    qint64 open = 0;
    for (const CyberMachine &machine : machines) {
        const qsizetype count = machine.openFindings().size();
        if (count > 0)
            threats << machine;
        open += count;
    }
    m_header->setCount(open);
    m_groups->setMachines(std::move(threats));
}

// Lists the cards that exist now, which are those of the groups near the visible part of the page,
// not one for every open finding.
QList<CyberFindingCard *> CyberThreatsWorld::cards() const
{
    QList<CyberFindingCard *> out;
    for (const Group *group : m_groups->groups())
        out << group->cards();
    return out;
}

// Read from the records rather than the groups, so it also names machines whose group has not been
// built.
QStringList CyberThreatsWorld::machinesListed() const
{
    QStringList out;
    for (const CyberMachine &machine : m_groups->machines())
        out << machine.deviceId;
    return out;
}

QRect CyberThreatsWorld::placeOf(const QString &deviceId) const
{
    const QRect place = m_groups->placeOf(deviceId);
    // Moves the place from the column's coordinates to this widget's. An empty rectangle is passed
    // on unmoved, so it still says that there is no place.
    return place.isEmpty() ? place : place.translated(m_groups->pos());
}

// An empty list can mean that the machine has no open findings or that it has no group at the
// moment.
QList<CyberFindingCard *> CyberThreatsWorld::cardsOf(const QString &deviceId) const
{
    for (const Group *group : m_groups->groups()) {
        if (group->deviceId() == deviceId)
            return group->cards();
    }
    return {};
}

CyberGuardWorld::CyberGuardWorld(CyberPage *page, const CyberGuard &guard, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_header = new CyberWorldHeader(CyberWorld::Guardian, CyberThreats::blockedCount(guard), this);
    column->addWidget(m_header);
    // The panel's callbacks can run late, for instance when a request ends, so they hold the page
    // weakly and do nothing once it is gone.
    QPointer<CyberPage> self(page);
    const QColor glow = CyberWorlds::sky(CyberWorld::Guardian).glow;
    m_panel = new CyberGuardPanel(
        guard, page->act(), [self] { return threatReloadOf(self); },
        [self](const std::exception *error) {
            // A null error clears the page's note, so a success also removes the refusal left by
            // an earlier try.
            if (self)
                self->setNote(error ? CyberPhrases::refusal(*error) : QString());
        },
        Tone(glow, glow), this);
    column->addWidget(m_panel);
}

void CyberGuardWorld::refresh(const CyberGuard &guard)
{
    m_header->setCount(CyberThreats::blockedCount(guard));
    m_panel->refresh(guard);
}

// Makes just the header and an empty place for the panel, which needs a feed and is therefore
// created by the first refresh() that has one.
CyberAutonomyWorld::CyberAutonomyWorld(CyberPage *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_header = new CyberWorldHeader(CyberWorld::Autonomy, std::nullopt, this);
    column->addWidget(m_header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    column->addLayout(m_body);
}

void CyberAutonomyWorld::refresh(const CyberFeed *feed)
{
    m_header->setCount(CyberThreats::automationCount(feed));
    // Without a feed the header loses its count, but a panel that already exists stays with its
    // last content.
    if (!feed || !m_page)
        return;
    // The panel is made once and then refreshed in place, so it keeps its own state from one poll
    // to the next.
    if (m_panel) {
        m_panel->refresh(*feed);
        return;
    }
    QPointer<CyberPage> self(m_page);
    m_panel = new CyberAutonomyPanel(
        *feed, m_page->act(),
        [self] {
            if (self)
                self->newRule();
        },
        [self] { return threatReloadOf(self); },
        [self](const QString &text) {
            if (self)
                self->setNote(text);
        },
        this);
    m_body->addWidget(m_panel);
}
