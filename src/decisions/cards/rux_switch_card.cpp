/*
 * Puts two switch widgets over a RuxFlip, which carries the write, the position asked for and the
 * failure text. In both, the control's signal reaches turn: on is sent at once, off goes through
 * askOff and is sent only when confirmed. The flip's changed signal leads back to render, the one
 * place that sets the control's position and busy state. The list switch is handed its flip, while
 * the card obtains one for itself and combines it with the page's data.
 */
#include "decisions/cards/rux_switch_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/records/rux_flip.h"
#include "decisions/cards/rux_on_off.h"
#include "decisions/records/rux_system_action.h"
#include "kit/card.h"
#include "kit/destructive_question.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace RuxSwitchText {

QString question()
{
    return L::t(u"לכבות את המערכת?"_s, u"Switch this system off?"_s, u"Выключить систему?"_s);
}

QString listMessage()
{
    return L::t(u"היא תפסיק לקבל החלטות מיד, ומי שקורא לה יחזור לדרך הרגילה."_s,
        u"It stops deciding at once, and whatever calls it falls back to its usual path."_s,
        u"Она сразу перестанет принимать решения, а вызывающие перейдут на обычный путь."_s);
}

QString switchOff()
{
    return L::t(u"כבה"_s, u"Switch off"_s, u"Выключить"_s);
}

QString cancel()
{
    return CommonWords::cancel();
}

} // namespace RuxSwitchText

namespace rux_switch_card {

// The question before off; `confirmed` runs only on "Switch off".
QMessageBox *askOff(
    QWidget *parent, const QString &id, const QString &message, std::function<void()> confirmed)
{
    // Filled in by destructiveQuestion. The handler below copies the pointer, so the box has to be
    // built before the connection is made.
    QPushButton *confirm = nullptr;
    QMessageBox *box = destructiveQuestion(
        parent, RuxSwitchText::question(), RuxSwitchText::switchOff(), id, u'.', &confirm);
    box->setInformativeText(message);
    // The button is found by its object name, made from the id and the same '.' separator. When
    // there is none, the box keeps its own wording.
    if (auto *cancel = box->findChild<QPushButton *>(id + u".cancel"_s))
        cancel->setText(RuxSwitchText::cancel());
    // With `parent` as the context, a destroyed parent drops the connection and `confirmed` never
    // runs. Comparing with the confirm button makes other ways of closing the box count as no.
    QObject::connect(box, &QMessageBox::finished, parent, [box, confirm, confirmed = std::move(confirmed)] {
        if (box->clickedButton() == confirm)
            confirmed();
    });
    // Returns at once and the answer arrives through `finished`, which is why callers keep the
    // returned pointer.
    box->open();
    return box;
}

QString isolatedDate(const std::optional<QString> &at)
{
    // Wrapped in a left-to-right isolate and its closing mark, so the date keeps its order inside
    // right-to-left text.
    return QChar(0x2066) + LoopText::date(at) + QChar(0x2069);
}

} // namespace rux_switch_card

// ---- the list switch

RuxListSwitch::RuxListSwitch(QString name, bool enabled, RuxFlip *flip, QWidget *parent)
    : QWidget(parent)
    , m_enabled(enabled)
    , m_flip(flip)
{
    const QString id = u"learning-loops.switch."_s + name;
    // Comes before `changed` is connected, so render cannot be reached through it while the child
    // widgets are still unset.
    m_flip->setListed(enabled);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_label = LoopLines::text(
        QString(), TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text);
    row->addWidget(m_label, 1);
    m_switch = new OnOffSwitch(id);
    m_switch->setTint(Ink::green());
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_failure
        = LoopLines::inked(QString(), TextStyle::weighted(TextStyle::caption(), QFont::Medium), Ink::amber());
    m_failure->hide();
    column->addWidget(m_failure);
    connect(m_switch, &OnOffSwitch::turned, this, &RuxListSwitch::turn);
    connect(m_flip, &RuxFlip::changed, this, &RuxListSwitch::render);
    render();
}

void RuxListSwitch::setListed(bool enabled)
{
    // Both values have to be updated before render, which combines them through the flip's shown.
    m_enabled = enabled;
    m_flip->setListed(enabled);
    render();
}

void RuxListSwitch::turn(bool wanted)
{
    // Blocks a second write during one on its way and a second question over an open one.
    if (m_flip->sending() || m_question)
        return;
    if (wanted) {
        // The continuation is empty because the outcome comes back through `changed`, not through
        // the task.
        QCoro::connect(m_flip->flip(true), this, [] {});
        return;
    }
    // The question can outlast this widget's wish to send: the handler checks that the switch
    // still exists, and that no write has started while the box was open.
    QPointer self(this);
    m_question = rux_switch_card::askOff(this, m_switch->objectName(), RuxSwitchText::listMessage(), [self] {
        if (self && !self->m_flip->sending())
            QCoro::connect(self->m_flip->flip(false), self.data(), [] {});
    });
    // Once answered, the question is over, whenever the box itself goes.
    connect(m_question, &QMessageBox::finished, this, [this] { m_question = nullptr; });
}

void RuxListSwitch::render()
{
    // The flip decides between the position asked for and the list's value given here.
    const bool shown = m_flip->shown(m_enabled);
    m_switch->setOn(shown);
    m_switch->setBusy(m_flip->sending());
    m_label->setText(
        shown ? L::t(u"פועלת"_s, u"On"_s, u"Включена"_s) : L::t(u"כבויה"_s, u"Off"_s, u"Выключена"_s));
    // The label is a separate widget, so its word is repeated on the control for screen readers.
    m_switch->setAccessibleDescription(m_label->text());
    m_failure->setText(m_flip->failure());
    // A hidden label takes no room in the column, so the row closes up when there is no failure.
    m_failure->setVisible(!m_flip->failure().isEmpty());
}

// ---- the card

RuxSwitchCard::RuxSwitchCard(QString name, LearningLoopPayload data, Reload reload, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    setObjectName(u"learning-loop.switch-card"_s);
    m_flip = RuxFlip::card(
        name, [](bool on) { return RuxSystemAction::switchWrite(on); }, std::move(reload), this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    auto *card = new Card;
    frame->addWidget(card);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(LoopLines::text(L::t(u"מצב המערכת"_s, u"System state"_s, u"Состояние системы"_s),
                           TextStyle::headline(), &Skin::text),
        1);
    // The `true` is only a starting value; render sets the word and tone at the end of this
    // constructor.
    m_pill = RuxKind::onOff(true);
    heading->addWidget(m_pill, 0, Qt::AlignVCenter);
    card->content()->addLayout(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_label = LoopLines::text(
        QString(), TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text);
    row->addWidget(m_label, 1);
    m_switch = new OnOffSwitch(u"learning-loop.switch"_s);
    m_switch->setTint(Ink::green());
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    // The lines have a layout of their own so that render can empty it without touching the
    // heading or the switch.
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins({});
    m_lines->setSpacing(6);
    card->content()->addLayout(m_lines);
    connect(m_switch, &OnOffSwitch::turned, this, &RuxSwitchCard::turn);
    connect(m_flip, &RuxFlip::changed, this, &RuxSwitchCard::render);
    render();
}

void RuxSwitchCard::setData(LearningLoopPayload data)
{
    // New data does not override a position still asked for, since shownPosition looks at the flip
    // first.
    m_data = std::move(data);
    render();
}

bool RuxSwitchCard::shownPosition() const
{
    // Presence is tested, not the value. If the store says on and the user has asked for off,
    // `wanted` holds false and false is returned, so the switch does not jump back during the
    // write.
    if (m_flip->wanted())
        return *m_flip->wanted();
    if (m_data.switchState && m_data.switchState->on)
        return *m_data.switchState->on;
    return m_data.loop.enabled.value_or(true);
}

QString RuxSwitchCard::offEffect(const LearningLoopPayload &data)
{
    // A present but empty text is returned as it is and hides the system's own wording; only an
    // absent one falls through.
    if (data.switchState && data.switchState->offEffect)
        return *data.switchState->offEffect;
    if (data.system)
        return data.system->off.value_or(QString());
    return {};
}

void RuxSwitchCard::turn(bool wanted)
{
    if (m_flip->sending() || m_question)
        return;
    if (wanted) {
        QCoro::connect(m_flip->flip(true), this, [] {});
        return;
    }
    // Read when the question opens, so a reload meanwhile does not change the text being answered.
    // An empty effect skips autoDirection and leaves the box with its question alone.
    const QString effect = offEffect(m_data);
    QPointer self(this);
    m_question = rux_switch_card::askOff(
        this, m_switch->objectName(), effect.isEmpty() ? QString() : LoopText::autoDirection(effect), [self] {
            if (self && !self->m_flip->sending())
                QCoro::connect(self->m_flip->flip(false), self.data(), [] {});
        });
    // A box can still exist for a while after its answer; clearing the pointer lets turn work
    // again at once.
    connect(m_question, &QMessageBox::finished, this, [this] { m_question = nullptr; });
}

void RuxSwitchCard::render()
{
    // One value drives the switch, pill and label, so they cannot disagree.
    const bool shown = shownPosition();
    m_switch->setOn(shown);
    m_switch->setBusy(m_flip->sending());
    m_pill->setText(RuxKind::onOffText(shown));
    m_pill->setTone(shown ? Ink::green() : Skins::current().dim);
    m_label->setText(shown ? L::t(u"המערכת פועלת"_s, u"The system is on"_s, u"Система включена"_s)
                           : L::t(u"המערכת כבויה"_s, u"The system is off"_s, u"Система выключена"_s));
    m_switch->setAccessibleDescription(m_label->text());
    // Deleting a layout item does not delete its widget, so both are handled. deleteLater waits
    // for the event loop, and without hide the old line would stay visible among the new ones
    // until then.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QString effect = offEffect(m_data);
    if (!effect.isEmpty()) {
        m_lines->addWidget(
            LoopLines::text(L::t(u"כשהיא כבויה: "_s, u"When it is off: "_s, u"Когда выключена: "_s)
                    + LoopText::autoDirection(effect),
                TextStyle::caption(), &Skin::dim));
    }
    if (m_data.switchState && m_data.switchState->plugin) {
        m_lines->addWidget(LoopLines::text(
            L::t(u"זה אותו מתג כמו בעמוד התוספים."_s, u"This is the same switch as on the Plugins page."_s,
                u"Это тот же переключатель, что на странице плагинов."_s),
            TextStyle::caption(), &Skin::dim));
    }
    if (m_data.switchState && m_data.switchState->at) {
        m_lines->addWidget(LoopLines::text(L::t(u"שונה לאחרונה: "_s, u"Last changed: "_s, u"Изменено: "_s)
                + rux_switch_card::isolatedDate(m_data.switchState->at),
            TextStyle::caption(), &Skin::faint));
    }
    // Added last, under the other lines. Since the lines are rebuilt on each render, it disappears
    // once the flip's failure text is empty.
    if (!m_flip->failure().isEmpty()) {
        QLabel *failure = LoopLines::inked(
            m_flip->failure(), TextStyle::weighted(TextStyle::caption(), QFont::Medium), Ink::amber());
        failure->setObjectName(u"learning-loop.action-failure"_s);
        m_lines->addWidget(failure);
    }
}
