/*
 * Shows automations and ideas as lists of cards and carries out what is pressed on them. refresh()
 * splits a feed into three lists, and each list fills its existing cards from their rules. A press
 * starts a task on the Act under a key made from the rule's id; the task writes to the server,
 * reports through Say and then reloads. Cards do not change their rule themselves: a new state
 * arrives with a later refresh(). In between, Act::changed leads to follow(), which adjusts just
 * the busy look of the controls.
 */
#include "watcher/worlds/cyber_autonomy_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "core/bidi.h"
#include "core/clock.h"
#include "core/lang.h"
#include "core/since.h"
#include "kit/destructive_question.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/measured_label.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "net/act.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "watcher/actions/cyber_actions.h"
#include "watcher/actions/cyber_command.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/records/cyber_phrases.h"

using namespace Qt::StringLiterals;

namespace {

QColor panelGlow()
{
    return CyberWorlds::sky(CyberWorld::Autonomy).glow;
}

QLabel *panelHead(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    label->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
    label->setContentsMargins(0, 6, 0, 0);
    CyberDrawing::textColour(label, panelGlow());
    // Hidden until CyberAutonomyPanel::refresh finds rows for its list, so an empty section shows
    // no heading.
    label->hide();
    return label;
}

// One line of a rule's sentence: a symbol and a text.
QWidget *panelLine(const QString &symbol, const QString &text, const QFont &font, const QColor &symbolTone,
    const QColor &textTone, bool authored, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol is sized from the text's font and pinned to the top, so it stays beside the first
    // line when the text wraps. The colour is captured by value because the lambda outlives this
    // call.
    row->addWidget(new SymbolView(
                       symbol, QFontMetrics(font).height() - 2,
                       [symbolTone] { return Tone(symbolTone, symbolTone); }, line),
        0, Qt::AlignTop);
    // Cut to what a card shows, and measured once per width.
    MeasuredLabel *words = nullptr;
    // Authored text, here a rule's reason and instruction, gets its own label class, which is left
    // to align itself; the other lines are aligned below. Both are cut to the same card limit.
    if (authored) {
        words = new CyberAuthored(text, line, CyberAuthored::inCard);
    } else {
        words = new MeasuredLabel(line);
        words->setShownText(text, CyberAuthored::inCard);
    }
    words->setFont(font);
    words->setWordWrap(true);
    // Rule texts come from the server, so any markup in them is shown as characters and not
    // rendered.
    words->setTextFormat(Qt::PlainText);
    // A label aligns by its text's direction; the line keeps to the interface's leading edge
    // whatever the script of a title the server wrote.
    if (!authored)
        words->setAlignment(Qt::AlignAbsolute | Qt::AlignTop
            | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    CyberDrawing::textColour(words, textTone);
    row->addWidget(words, 1);
    return line;
}

// Writes, reports, then reloads. The parameters are taken by value so that they live in the
// coroutine's frame; references to the caller's lambda could dangle after the first co_await.
// Without a path nothing is sent or said, but the reload still runs.
QCoro::Task<> panelWrite(std::optional<QString> path, bool remove, QJsonObject body,
    std::optional<QString> said, CyberAutonomy::Reload reload, CyberAutonomy::Say say)
{
    if (path) {
        // Carries the refusal out of the catch block; while it is empty the write counts as done.
        QString refused;
        try {
            if (remove) {
                const QJsonObject reply = co_await API::remove(*path);
                Q_UNUSED(reply);
            } else {
                const QJsonObject reply = co_await API::post(*path, body);
                Q_UNUSED(reply);
            }
        } catch (const std::exception &error) {
            refused = CyberSheet::refusal(error);
        }
        // A refusal takes the place of the success text. A write that succeeds without a text
        // passes silently, and its effect shows through the reload.
        if (!refused.isEmpty())
            say(refused);
        else if (said)
            say(*said);
    }
    // The reload keeps its own failure on the feed.
    try {
        // Runs after a refused write too, so the cards go back to what the server holds. It is
        // awaited, so the task ends only once the reload has; an exception from it is swallowed
        // and does not fail the task.
        co_await reload();
    } catch (...) { }
}

// An id "a1" with "adopt" gives webapi/cyber-watcher/ideas/a1/adopt. When pathSegment yields
// nothing the result is none, and panelWrite then sends no request.
std::optional<QString> ideaPath(const CyberRule &idea, const QString &what)
{
    const std::optional<QString> id = pathSegment(idea.id);
    if (!id)
        return std::nullopt;
    return u"webapi/cyber-watcher/ideas/"_s + *id + u'/' + what;
}

// One path serves two requests: toggle() posts to it and remove() deletes it.
std::optional<QString> rulePath(const CyberRule &rule)
{
    const std::optional<QString> id = pathSegment(rule.id);
    if (!id)
        return std::nullopt;
    return u"webapi/cyber-watcher/automations/"_s + *id;
}

} // namespace

namespace CyberAutonomy {

// The prefix keeps ideas and automations apart in the Act's busy set: "idea-7" does not lock
// "rule-7". adopt() and drop() share this key, as they decide the same idea.
QString ideaKey(const CyberRule &idea)
{
    return u"idea-"_s + idea.id;
}

// Shared by toggle() and remove(), so switching and deleting one rule exclude each other while
// either is under way.
QString ruleKey(const CyberRule &rule)
{
    return u"rule-"_s + rule.id;
}

// A card needs a first line, so a rule without a heading is headed by its trigger, for example
// "When the CPU is over 90% for an hour".
QString headline(const CyberRule &rule)
{
    const QString heading = rule.heading();
    return heading.isEmpty() ? rule.when() : heading;
}

std::optional<QString> trigger(const CyberRule &rule)
{
    // Without a heading the headline already is the trigger, and a second line would repeat it. A
    // one-time action is started by hand, so it has no trigger to tell.
    if (rule.heading().isEmpty() || rule.kind == u"once"_s)
        return std::nullopt;
    return rule.when();
}

QString actionLine(const QString &raw)
{
    const std::optional<CyberAction> action = CyberActions::fromRawValue(raw);
    // An action this app does not know is shown as the server sent it, so no step of the rule
    // disappears from the card.
    return action ? CyberActions::title(*action) : raw;
}

std::optional<QString> nowPill(const CyberRule &idea)
{
    // Keeps the conversion below defined: NaN, infinities and values outside the 64-bit range give
    // no pill. The largest qint64 rounds up to 2^63 as a double, which itself does not fit, hence
    // >= and not >.
    if (!idea.hot || !idea.now || !std::isfinite(*idea.now)
        || std::abs(*idea.now) >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    // The fraction is dropped, not rounded: 92.9 shows as 92%.
    const QString figure = QString::number(qint64(std::trunc(*idea.now)));
    return L::t(u"עכשיו "_s + figure + u'%', u"now "_s + figure + u'%', u"сейчас "_s + figure + u'%');
}

QString status(const CyberRule &rule, double now)
{
    // 0 is also the fallback for a missing time, so both read as a rule that has not acted yet.
    if (rule.lastRunAt > 0)
        return L::t(u"פעלה "_s, u"Acted "_s, u"Сработало "_s) + Since::when(rule.lastRunAt, now);
    return L::t(u"עוד לא נדרשה לפעול"_s, u"Has not needed to act yet"_s, u"Пока не понадобилось"_s);
}

QString deleteMessage(const CyberRule &rule)
{
    // The label is wrapped in a first-strong isolate and its closing mark, so a Hebrew label in an
    // English message, or the reverse, keeps its own direction without disturbing the text around
    // it.
    return rule.when() + u'\n' + QChar(0x2068) + rule.label + QChar(Bidi::popIsolate);
}

QString adopted(const CyberRule &idea)
{
    // The sentence about a started run fits a one-time action alone; a standing idea leaves here.
    if (idea.kind != u"once"_s)
        return u""_s;
    return L::t(u"התחיל. התוצאה תופיע בכרטיס של "_s + idea.label + u'.',
        u"Started. The result will show on "_s + idea.label + u"'s card."_s,
        u"Запущено. Результат появится на карточке "_s + idea.label + u'.');
}

void adopt(Act &act, const CyberRule &idea, Reload reload, Say say)
{
    // Path and text are worked out now and captured by value, because a refresh may give the card
    // another rule before the task has finished.
    act.run(ideaKey(idea), [path = ideaPath(idea, u"adopt"_s), said = adopted(idea), reload, say] {
        return panelWrite(path, false, QJsonObject(), std::optional<QString>(said), reload, say);
    });
}

void drop(Act &act, const CyberRule &idea, Reload reload, Say say)
{
    // Uses the same key as adopt(), so an idea cannot be taken and dismissed at once. No success
    // text is passed; the reload shows the outcome.
    act.run(ideaKey(idea), [path = ideaPath(idea, u"dismiss"_s), reload, say] {
        return panelWrite(path, false, QJsonObject(), std::nullopt, reload, say);
    });
}

void askForIdeas(Act &act, Reload reload, Say say)
{
    // One fixed key for the whole panel, which CyberAutonomyPanel::follow looks up to lock the
    // button and show its spinner.
    act.run(ideasKey, [reload, say] {
        return panelWrite(
            u"webapi/cyber-watcher/ideas/refresh"_s, false, QJsonObject(), std::nullopt, reload, say);
    });
}

void toggle(Act &act, const CyberRule &rule, Reload reload, Say say)
{
    // Sends the wanted state, the opposite of the one shown at the press, and not a request to
    // flip. Sending it twice therefore asks for the same result.
    act.run(ruleKey(rule), [path = rulePath(rule), on = !rule.enabled, reload, say] {
        return panelWrite(path, false, QJsonObject {{u"enabled"_s, on}}, std::nullopt, reload, say);
    });
}

// Deletes without asking; the question belongs to askDelete(), which calls this after a yes.
void remove(Act &act, const CyberRule &rule, Reload reload, Say say)
{
    act.run(ruleKey(rule), [path = rulePath(rule), reload, say] {
        return panelWrite(path, true, QJsonObject(), std::nullopt, reload, say);
    });
}

} // namespace CyberAutonomy

// One idea or automation: its sentence and its controls, kept per rule id.
class CyberAutonomyPanel::Card : public CyberGlass
{
public:
    // Builds the controls of one kind: switch, status and delete for an automation; pill, adopt
    // and drop for an idea. The pointers of the other kind stay null, and the kind never changes
    // afterwards. Rule texts and per-rule names come with refresh(), which must run before the
    // card is of use.
    Card(CyberAutonomyPanel *panel, bool automation)
        : CyberGlass(Tone(panelGlow(), panelGlow()), panel)
        , m_panel(panel)
        , m_automation(automation)
    {
        content()->setSpacing(10);
        auto *top = new QHBoxLayout;
        top->setSpacing(10);
        m_sentence = new QWidget(this);
        m_lines = new QVBoxLayout(m_sentence);
        m_lines->setContentsMargins(0, 0, 0, 0);
        m_lines->setSpacing(4);
        top->addWidget(m_sentence, 1);
        if (automation) {
            m_switch = new QPushButton(this);
            m_switch->setFlat(true);
            m_switch->setCursor(Qt::PointingHandCursor);
            m_switch->setFont(TextStyle::semibold(TextStyle::caption()));
            top->addWidget(m_switch, 0, Qt::AlignTop);
        } else {
            m_pill = new Pill(QString(), Ink::red(), this);
            top->addWidget(m_pill, 0, Qt::AlignTop);
        }
        content()->addLayout(top);
        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(8);
        if (automation) {
            m_status = new QLabel(this);
            m_status->setFont(TextStyle::caption());
            CyberDrawing::textColour(m_status, CyberDrawing::night(Skins::current().faint));
            bottom->addWidget(m_status, 1);
            m_delete = new QPushButton(this);
            m_delete->setFlat(true);
            m_delete->setCursor(Qt::PointingHandCursor);
            m_delete->setFixedSize(36, 30);
            m_delete->setIcon(Symbols::icon(u"trash"_s, CyberDrawing::night(Ink::pink())));
            m_delete->setAccessibleName(L::t(u"מחיקה"_s, u"Delete"_s, u"Удалить"_s));
            bottom->addWidget(m_delete);
            // The handlers read m_rule at the moment of the press, so a card reused for another
            // rule acts on the one it now shows.
            connect(m_delete, &QPushButton::clicked, this, [this] { m_panel->askDelete(m_rule); });
            connect(m_switch, &QPushButton::clicked, this, [this] {
                // The Act is not the card's own, so it is tested at each press before it is
                // dereferenced.
                if (m_panel->m_act)
                    CyberAutonomy::toggle(*m_panel->m_act, m_rule, m_panel->m_reload, m_panel->m_say);
            });
        } else {
            m_adopt = new CyberCardButton(u"plus"_s, QString(), this);
            CyberCardButton::Look look;
            look.label = Qt::black;
            look.fill = panelGlow();
            look.border = Qt::transparent;
            look.shadow = Qt::transparent;
            look.height = 42;
            m_adopt->setLook(look);
            bottom->addWidget(m_adopt, 1);
            // A child of the adopt button, so that follow() can place it in the button's own
            // coordinates, over the hidden symbol.
            m_spinner = new Spinner(
                14, [] { return Tone(Qt::black, Qt::black); }, m_adopt);
            m_spinner->hide();
            m_drop = new CyberCardButton(
                QString(), L::t(u"לא מעניין"_s, u"Not interested"_s, u"Не интересно"_s), this);
            CyberCardButton::Look quiet;
            quiet.label = CyberDrawing::night(Skins::current().dim);
            quiet.fill = QColor(255, 255, 255, 20);
            quiet.border = Qt::transparent;
            quiet.shadow = Qt::transparent;
            quiet.height = 42;
            quiet.wide = false;
            m_drop->setLook(quiet);
            bottom->addWidget(m_drop);
            connect(m_adopt, &QPushButton::clicked, this, [this] {
                if (m_panel->m_act)
                    CyberAutonomy::adopt(*m_panel->m_act, m_rule, m_panel->m_reload, m_panel->m_say);
            });
            connect(m_drop, &QPushButton::clicked, this, [this] {
                if (m_panel->m_act)
                    CyberAutonomy::drop(*m_panel->m_act, m_rule, m_panel->m_reload, m_panel->m_say);
            });
        }
        content()->addLayout(bottom);
    }

    const CyberRule &rule() const { return m_rule; }

    // Shows a rule on a new or a reused card. An unchanged rule takes a short path that leaves the
    // sentence widgets alone; a changed one rebuilds them and restyles the controls.
    void refresh(const CyberRule &rule)
    {
        // A card set aside by its column loses its name; it is named again whenever it shows a rule.
        setObjectName((m_automation ? u"cyber.rule."_s : u"cyber.idea."_s) + rule.id);
        // m_shown covers the first call: a fresh card holds a default rule, and an incoming rule
        // equal to it would otherwise count as already shown and leave the card blank.
        if (m_shown && rule == m_rule) {
            // The status tells how long ago the rule acted, so its words age even when the rule
            // stays the same. Idea cards have no such label.
            if (m_status)
                m_status->setText(CyberAutonomy::status(m_rule, Clock::shared().now()));
            follow();
            return;
        }
        m_shown = true;
        // Stored before buildSentence() and follow(), as both read m_rule and not the argument.
        m_rule = rule;
        buildSentence();
        if (m_automation) {
            m_switch->setObjectName(u"cyber.rule.toggle."_s + rule.id);
            m_delete->setObjectName(u"cyber.rule.delete."_s + rule.id);
            m_switch->setText(
                rule.enabled ? L::t(u"פועלת"_s, u"On"_s, u"Вкл."_s) : L::t(u"כבויה"_s, u"Off"_s, u"Выкл."_s));
            m_switch->setStyleSheet(rule.enabled
                    ? u"QPushButton { color: black; background: %1; border-radius: 13px; padding: 7px 12px; }"_s
                          .arg(panelGlow().name())
                    : u"QPushButton { color: %1; background: rgba(255,255,255,20); border-radius: 13px; padding: 7px 12px; }"_s
                          .arg(CyberDrawing::night(Skins::current().dim).name()));
            const QColor line = CyberDrawing::night(Skins::current().line);
            setTone(rule.enabled ? Tone(panelGlow(), panelGlow()) : Tone(line, line));
            if (rule.enabled) {
                // Removes and deletes any fade left from an earlier state, since a reused card may
                // come from a rule that was off.
                setGraphicsEffect(nullptr);
            } else if (!graphicsEffect()) {
                // Created once and kept while the rule stays off; the widget takes ownership of
                // it.
                auto *faded = new QGraphicsOpacityEffect(this);
                faded->setOpacity(0.7);
                setGraphicsEffect(faded);
            }
            m_status->setText(CyberAutonomy::status(rule, Clock::shared().now()));
        } else {
            m_adopt->setObjectName(u"cyber.idea.adopt."_s + rule.id);
            m_drop->setObjectName(u"cyber.idea.drop."_s + rule.id);
            const QColor tone = rule.hot ? CyberDrawing::night(Ink::red()) : panelGlow();
            setTone(Tone(tone, tone));
            const std::optional<QString> pill = CyberAutonomy::nowPill(rule);
            // Set both ways, because a reused card may still show the pill of its previous rule.
            m_pill->setVisible(pill.has_value());
            if (pill)
                m_pill->setText(*pill);
        }
        // A reused card also carries the busy look of its previous rule; this brings it in line
        // with the new key.
        follow();
    }

    // Brings the controls in line with the Act's busy keys without touching the sentence. It runs
    // on every change of the Act, so it has to stay cheap.
    void follow()
    {
        if (!m_panel->m_act)
            return;
        const QSet<QString> &busy = m_panel->m_act->busy();
        if (m_automation) {
            // The switch alone is locked; the delete button stays enabled while the rule's key is
            // busy.
            m_switch->setEnabled(!busy.contains(CyberAutonomy::ruleKey(m_rule)));
            return;
        }
        const bool working = busy.contains(CyberAutonomy::ideaKey(m_rule));
        const bool once = m_rule.kind == u"once"_s;
        // The symbol gives way to the spinner, which takes over its place.
        m_adopt->setSymbolHidden(working);
        m_adopt->setLabel(once ? u"play.fill"_s : u"plus"_s,
            once ? L::t(u"לעשות עכשיו"_s, u"Do it now"_s, u"Сделать сейчас"_s)
                 : L::t(u"להפעיל את זה"_s, u"Turn this on"_s, u"Включить"_s));
        m_adopt->setEnabled(!working);
        m_drop->setEnabled(!working);
        m_spinner->setVisible(working);
        // Placed after setLabel(), so the box belongs to the label now shown. toAlignedRect()
        // grows the fractional box to whole pixels and so does not clip the spinner.
        if (working)
            m_spinner->setGeometry(m_adopt->symbolBox().toAlignedRect());
    }

    // Asks for visibility relative to the button, so the answer holds even when the page itself is
    // not on screen. An automation card has no spinner and gives false.
    bool spinning() const { return m_spinner && m_spinner->isVisibleTo(m_adopt); }

private:
    // Rebuilds the lines from nothing, in reading order: headline, trigger, reason, actions,
    // instruction, machine. Optional lines are left out altogether, so they leave no gaps.
    void buildSentence()
    {
        // takeAt() hands the item to the caller and does not delete its widget, so both are
        // deleted here; otherwise old lines would stay on the card beneath the new ones.
        while (QLayoutItem *item = m_lines->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const QColor text = CyberDrawing::night(Skins::current().text);
        // Set explicitly on the trigger and action lines, so their symbol stands on the
        // interface's leading side.
        const Qt::LayoutDirection interface = L::current() == L::Language::He ? Qt::RightToLeft
                                                                              : Qt::LeftToRight;
        QWidget *head = panelLine(m_rule.icon(), CyberAutonomy::headline(m_rule), TextStyle::headline(),
            panelGlow(), text, false, m_sentence);
        head->setObjectName(u"cyber.rule.headline"_s);
        m_lines->addWidget(head);
        if (const std::optional<QString> when = CyberAutonomy::trigger(m_rule)) {
            QWidget *line
                = panelLine(u"clock"_s, *when, TextStyle::subheadline(), text, text, false, m_sentence);
            line->setObjectName(u"cyber.rule.trigger"_s);
            line->setLayoutDirection(interface);
            m_lines->addWidget(line);
        }
        if (!m_rule.why.isEmpty()) {
            QWidget *line = panelLine(
                u"lightbulb"_s, m_rule.why, TextStyle::caption(), panelGlow(), text, true, m_sentence);
            line->setObjectName(u"cyber.rule.why"_s);
            m_lines->addWidget(line);
        }
        // At most the first 20 actions are shown, which bounds the card's height and the number of
        // widgets for a very long rule.
        for (const QString &action : m_rule.actions.mid(0, 20)) {
            QWidget *line = panelLine(u"arrow.turn.down.left"_s, CyberAutonomy::actionLine(action),
                TextStyle::subheadline(), text, text, false, m_sentence);
            line->setObjectName(u"cyber.rule.action"_s);
            line->setLayoutDirection(interface);
            m_lines->addWidget(line);
        }
        const QColor dim = CyberDrawing::night(Skins::current().dim);
        if (!m_rule.instruction.isEmpty()) {
            QWidget *line = panelLine(
                u"text.bubble"_s, m_rule.instruction, TextStyle::caption(), dim, dim, true, m_sentence);
            line->setObjectName(u"cyber.rule.instruction"_s);
            m_lines->addWidget(line);
        }
        // Cut to 200 characters, since this label does not wrap and a long name would otherwise
        // widen the card.
        auto *machine = new QLabel(m_rule.label.left(200), m_sentence);
        machine->setObjectName(u"cyber.rule.machine"_s);
        machine->setFont(TextStyle::caption());
        machine->setTextFormat(Qt::PlainText);
        // At the interface's leading edge, whatever the label's own script.
        machine->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (interface == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        CyberDrawing::textColour(machine, CyberDrawing::night(Skins::current().faint));
        m_lines->addWidget(machine);
    }

    // Not owned. The card reads the panel's Act, Reload and Say through it at the time of a press.
    CyberAutonomyPanel *m_panel;
    bool m_automation;
    // False until the first refresh(), while m_rule is still a default value.
    bool m_shown = false;
    CyberRule m_rule;
    QWidget *m_sentence;
    QVBoxLayout *m_lines;
    // This and the next two exist on automation cards only, the four after them on idea cards
    // only. Code outside the matching branch has to test them for null.
    QPushButton *m_switch = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_status = nullptr;
    Pill *m_pill = nullptr;
    CyberCardButton *m_adopt = nullptr;
    CyberCardButton *m_drop = nullptr;
    Spinner *m_spinner = nullptr;
};

// One list of cards, of which only those in or near view exist. A card is refilled in place with
// each new value of its rule; its height is measured again only when the rule changed.
class CyberAutonomyPanel::Cards : public LazyColumn
{
public:
    Cards(CyberAutonomyPanel *panel, bool automation)
        : LazyColumn(panel)
        , m_panel(panel)
        , m_automation(automation)
    {
        setSpacing(12);
        setFirstGuess(automation ? 190 : 220);
    }

    // Versions and rules are both replaced before reload(), because the row functions below read
    // them. The id is the row's key, so ids have to be unique within one list.
    void setRules(const QList<CyberRule> &rules)
    {
        m_versions.take(rules, [](const CyberRule &rule) { return rule.id; });
        m_rules = rules;
        reload();
    }

    bool isEmpty() const { return m_rules.isEmpty(); }

    // Returns just the cards that exist now, not one per rule. The cast holds because fillRow()
    // makes nothing but cards.
    QList<Card *> cards() const
    {
        QList<Card *> out;
        for (QWidget *widget : rowWidgets())
            out.append(static_cast<Card *>(widget));
        return out;
    }

protected:
    int rowCount() const override { return int(m_rules.size()); }
    QString rowKey(int row) const override { return m_rules.at(row).id; }
    // Looked up by id and not by position, so a rule that merely moves in the list keeps its
    // version.
    size_t rowHash(int row) const override { return m_versions.hash(m_rules.at(row).id); }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        // A reused card comes from this same list, so its kind already fits; refresh() then
        // replaces whatever rule it showed.
        auto *card = reused ? static_cast<Card *>(reused) : new Card(m_panel, m_automation);
        card->refresh(m_rules.at(row));
        return card;
    }

private:
    CyberAutonomyPanel *m_panel;
    bool m_automation;
    QList<CyberRule> m_rules;
    RowVersions<CyberRule> m_versions;
};

// Lays out the fixed parts once, top to bottom, and ends with the first refresh(). The Act is kept
// as a pointer and not owned, which is why later uses test it.
CyberAutonomyPanel::CyberAutonomyPanel(const CyberFeed &feed, Act &act, std::function<void()> newRule,
    CyberAutonomy::Reload reload, CyberAutonomy::Say say, QWidget *parent)
    : QWidget(parent)
    , m_act(&act)
    , m_newRule(std::move(newRule))
    , m_reload(std::move(reload))
    , m_say(std::move(say))
{
    setObjectName(u"cyber.autonomy"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *intro = new QLabel(
        L::t(
            u"כללים שפועלים לבד: אחרי כל בדיקה, כל חצי שעה, השומר קורא כל כלל ועושה מה שהוא אומר. כלל פועל לכל היותר פעם בשלוש שעות."_s,
            u"Rules that act by themselves: after every check, every half hour, the Watcher reads each rule and does what it says. A rule acts at most once every three hours."_s,
            u"Правила, которые действуют сами: после каждой проверки, каждые полчаса, Страж читает каждое правило и делает, что в нём сказано. Правило срабатывает не чаще раза в три часа."_s),
        this);
    intro->setObjectName(u"cyber.autonomy.intro"_s);
    intro->setFont(TextStyle::subheadline());
    intro->setWordWrap(true);
    CyberDrawing::textColour(intro, CyberDrawing::night(Skins::current().dim));
    column->addWidget(intro);

    // Made without a label, because follow() sets it according to whether ideas are being
    // prepared.
    m_other = new CyberCardButton(u"arrow.triangle.2.circlepath"_s, QString(), this);
    m_other->setObjectName(u"cyber.ideas.other"_s);
    CyberCardButton::Look other;
    other.label = panelGlow();
    other.fill = QColor(255, 255, 255, 15);
    other.border = Qt::transparent;
    other.shadow = Qt::transparent;
    other.height = 42;
    m_other->setLook(other);
    m_otherSpinner = new Spinner(
        14, [] { return Tone(panelGlow(), panelGlow()); }, m_other);
    m_otherSpinner->hide();
    column->addWidget(m_other);
    connect(m_other, &QPushButton::clicked, this, [this] {
        if (m_act)
            CyberAutonomy::askForIdeas(*m_act, m_reload, m_say);
    });

    // Adds a heading and its list to the column and stores both in the given members. The order of
    // the three calls below is the order on the page.
    auto section = [&](const QString &title, bool automation, QLabel **head, Cards **list) {
        *head = panelHead(title, this);
        (*head)->setText(title);
        column->addWidget(*head);
        *list = new Cards(this, automation);
        column->addWidget(*list);
    };
    section(L::t(u"רעיונות לאוטומציה"_s, u"Automation ideas"_s, u"Идеи автоматизаций"_s), false, &m_ideasHead,
        &m_ideas);
    // One-time actions are ideas as well, so they get idea cards with adopt and drop.
    section(L::t(u"פעולות חד־פעמיות"_s, u"One-time actions"_s, u"Разовые действия"_s), false, &m_onceHead,
        &m_once);
    section(
        L::t(u"פועלות לבד"_s, u"Running by themselves"_s, u"Работают сами"_s), true, &m_rulesHead, &m_rules);

    auto *add = new CyberCardButton(
        u"plus.circle.fill"_s, L::t(u"אוטומציה חדשה"_s, u"New automation"_s, u"Новая автоматизация"_s), this);
    add->setObjectName(u"cyber.rule.new"_s);
    add->setFont(TextStyle::headline());
    CyberCardButton::Look addLook;
    addLook.label = panelGlow();
    addLook.fill = Tone::faded(panelGlow(), 0.12);
    addLook.border = Tone::faded(panelGlow(), 0.6);
    addLook.shadow = Qt::transparent;
    addLook.height = 48;
    addLook.radius = 14;
    add->setLook(addLook);
    column->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so a panel made without this handler ignores
        // the press.
        if (m_newRule)
            m_newRule();
    });
    connect(&act, &Act::changed, this, &CyberAutonomyPanel::follow);
    // Comes last, because it uses the three lists, their headings and the button with its spinner,
    // all of which must exist by then.
    refresh(feed);
}

void CyberAutonomyPanel::refresh(const CyberFeed &feed)
{
    // Stored before the follow() at the end, which reads it.
    m_making = feed.ideasMaking;
    QList<CyberRule> standing;
    QList<CyberRule> once;
    // Splits the ideas by kind and keeps their order: standing A, one-time B, standing C become A,
    // C and B.
    for (const CyberRule &idea : feed.ideas)
        (idea.kind == u"once"_s ? once : standing) << idea;
    m_ideas->setRules(standing);
    m_once->setRules(once);
    m_rules->setRules(feed.automations);
    // Just the headings are switched; an empty list stays in the layout without rows.
    m_ideasHead->setVisible(!standing.isEmpty());
    m_onceHead->setVisible(!once.isEmpty());
    m_rulesHead->setVisible(!feed.automations.isEmpty());
    follow();
}

// Runs after each refresh() and on each change of the Act, and sets the button's state outright,
// so repeated calls do no harm.
void CyberAutonomyPanel::follow()
{
    // Two signs of the same work: the server's word that ideas are being made, and this panel's
    // own request still under way. The second covers the time before a feed reports the first.
    const bool busy = m_making || (m_act && m_act->busy().contains(CyberAutonomy::ideasKey));
    m_other->setSymbolHidden(busy);
    m_other->setLabel(u"arrow.triangle.2.circlepath"_s,
        busy ? L::t(u"מכין רעיונות אחרים…"_s, u"Preparing other ideas…"_s, u"Готовлю другие идеи…"_s)
             : L::t(u"רעיונות אחרים"_s, u"Other ideas"_s, u"Другие идеи"_s));
    m_other->setEnabled(!busy);
    m_otherSpinner->setVisible(busy);
    if (busy)
        m_otherSpinner->setGeometry(m_other->symbolBox().toAlignedRect());
    // Rows without a card need nothing here, since a card made later calls follow() from its own
    // refresh().
    for (const Cards *cards : {m_ideas, m_once, m_rules}) {
        for (Card *card : cards->cards())
            card->follow();
    }
}

void CyberAutonomyPanel::askDelete(const CyberRule &rule)
{
    // One question at a time. The old one is disconnected before it is closed, or its finished
    // handler would run and clear the state meant for the new one.
    if (m_question) {
        m_question->disconnect(this);
        m_question->close();
    }
    // A copy, because the argument is the card's own rule, which a refresh may replace while the
    // question is open.
    m_deleting = rule;
    QPushButton *confirm = nullptr;
    QMessageBox *question = destructiveQuestion(this,
        L::t(u"למחוק את האוטומציה הזו?"_s, u"Delete this automation?"_s, u"Удалить эту автоматизацию?"_s),
        L::t(u"מחיקה"_s, u"Delete"_s, u"Удалить"_s), u"cyber.rule.delete"_s, u'.', &confirm);
    question->setInformativeText(CyberAutonomy::deleteMessage(rule));
    m_question = question;
    connect(question, &QDialog::finished, this, [this, question, confirm] {
        // Closing the question in another way than by the confirm button counts as a no.
        const bool yes = question->clickedButton() == confirm;
        // Takes the rule out and empties the member in one step, so one answer can delete at most
        // once and a no leaves nothing pending.
        const std::optional<CyberRule> doomed = std::exchange(m_deleting, std::nullopt);
        m_question = nullptr;
        // A Delete whose key is busy is ignored by the Act.
        if (yes && doomed && m_act)
            CyberAutonomy::remove(*m_act, *doomed, m_reload, m_say);
    });
    // open() returns at once, so the answer arrives in the handler above, which is why that is
    // connected first.
    question->open();
}
