/*
 * Shows how a system's improvement stands and lets the user switch it on or off, or install it.
 * The presence of a system in the data picks the mode: without one the card offers a switch, with
 * one it follows the status word. The data and the flip object together hold the state; new data
 * or the flip's changed signal leads to render(), which throws the body away and builds it again.
 * The switch and the confirmed install question both write through the same flip and hold back
 * while it is sending.
 */
#include "decisions/system/rux_improvement_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/records/rux_flip.h"
#include "decisions/records/rux_system_action.h"
#include "decisions/system/learning_loop_detail.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace rux_improvement_card {

constexpr int improvementMarkGap = 6;

QWidget *installed()
{
    QWidget *mark
        = LoopLines::marked(u"checkmark.seal.fill"_s, L::t(u"מותקנת"_s, u"Installed"_s, u"Установлена"_s),
            TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), improvementMarkGap,
            [] { return Ink::green(); });
    mark->setObjectName(u"learning-loop.improvement-installed"_s);
    return mark;
}

} // namespace rux_improvement_card

// The name is copied into m_name because the parameter itself is moved into the flip below; code
// after that move has to use the member.
RuxImprovementCard::RuxImprovementCard(QString name, LearningLoopPayload data, Reload reload, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_data(std::move(data))
{
    setObjectName(u"learning-loop.improvement"_s);
    // Read from the member, since the parameter has been moved from by now. The lambda keeps its
    // own copy, which a later setData() does not touch.
    const bool hasSystem = installMode(m_data);
    // The write's form follows the page the card stands on when it is made.
    m_flip = RuxFlip::card(
        std::move(name), [hasSystem](bool on) { return RuxSystemAction::improvementWrite(on, hasSystem); },
        std::move(reload), this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    auto *card = new Card;
    frame->addWidget(card);
    m_lines = card->content();
    connect(m_flip, &RuxFlip::changed, this, &RuxImprovementCard::render);
    // Must come last: render() uses both m_lines and m_flip.
    render();
}

// Replaces the data but not the flip, so a write under way and a failure text carry over into the
// rebuilt body.
void RuxImprovementCard::setData(LearningLoopPayload data)
{
    m_data = std::move(data);
    render();
}

bool RuxImprovementCard::installMode(const LearningLoopPayload &data)
{
    return data.system.has_value();
}

QString RuxImprovementCard::status(const LearningLoopPayload &data)
{
    // A missing improvement and a missing status both become "none". render() has no branch for
    // that word, so it ends in the offer to install, as does any word it does not know.
    return data.improvement && data.improvement->status ? *data.improvement->status : u"none"_s;
}

void RuxImprovementCard::render()
{
    using namespace rux_improvement_card;
    // Null on the first call, made by the constructor.
    if (m_body) {
        m_lines->removeWidget(m_body);
        // The old body lives on until the event loop deletes it; hidden, it cannot show beside the
        // new one in the meantime.
        m_body->hide();
        m_body->deleteLater(); // the control that asked may be inside
    }
    m_body = new QWidget;
    auto *lines = new QVBoxLayout(m_body);
    lines->setContentsMargins({});
    lines->setSpacing(10);
    m_lines->addWidget(m_body);
    lines->addWidget(LoopLines::text(L::t(u"מערכת שיפור (System 2)"_s, u"Improvement system (System 2)"_s,
                                         u"Система улучшения (System 2)"_s),
        TextStyle::headline(), &Skin::text));
    const std::optional<RuxImprovement> &improvement = m_data.improvement;
    if (improvement && improvement->what && !improvement->what->isEmpty())
        lines->addWidget(
            LoopLines::text(LoopText::autoDirection(*improvement->what), TextStyle::caption(), &Skin::dim));
    // Read once, so all controls of this body agree. They do not follow the flip on their own;
    // another render() has to bring them up to date.
    const bool sending = m_flip->sending();
    if (!installMode(m_data)) {
        lines->addWidget(installed());
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(LoopLines::text(L::t(u"שיפור אוטומטי פעיל"_s, u"Automatic improvement on"_s,
                                           u"Автоматическое улучшение включено"_s),
                           TextStyle::subheadline(), &Skin::text),
            1);
        auto *toggle = new OnOffSwitch(u"learning-loop.improvement-switch"_s);
        toggle->setTint(Ink::green());
        // The value from the data goes through the flip, which decides what the switch shows. A
        // missing improvement or a missing flag counts as off.
        toggle->setOn(m_flip->shown(improvement && improvement->on.value_or(false)));
        toggle->setBusy(sending);
        toggle->setEnabled(!sending);
        // Connected only after setOn(), so putting the switch in its starting position cannot
        // reach turn() and start a write.
        connect(toggle, &OnOffSwitch::turned, this, &RuxImprovementCard::turn);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        lines->addLayout(row);
        return;
    }
    const QString word = status(m_data);
    // This branch has no button, so a second install cannot be started from the card while one is
    // being built.
    if (word == u"building") {
        auto *row = new QWidget;
        row->setObjectName(u"learning-loop.improvement-building"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins({});
        layout->setSpacing(8);
        layout->addWidget(new Spinner(14, [] { return Skins::current().accent; }), 0, Qt::AlignVCenter);
        const QString text = L::t(u"נבנית בצ'אט Palivondra שלך"_s, u"Being built in your Palivondra chat"_s,
            u"Собирается в вашем чате Palivondra"_s);
        layout->addWidget(LoopLines::text(text, TextStyle::subheadline(), &Skin::accent), 1);
        row->setAccessibleName(text);
        lines->addWidget(row);
    } else if (word == u"installed") {
        lines->addWidget(installed());
        // Without a loop name there is no page to open, so the installed mark stands alone.
        if (improvement && improvement->loop && !improvement->loop->isEmpty()) {
            auto *link = new QPushButton(
                L::t(u"פתיחת לולאת השיפור"_s, u"Open the improvement loop"_s, u"Открыть цикл улучшения"_s));
            link->setObjectName(u"learning-loop.improvement-loop"_s);
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            link->setFont(TextStyle::semibold(TextStyle::subheadline()));
            Tint::text(link, &Skin::accent);
            const QString loop = *improvement->loop;
            connect(link, &QPushButton::clicked, this, [this, loop] {
                // A card that stands in no page stack gets null here, and the click then does
                // nothing.
                if (PageStack *stack = PageStack::of(this))
                    stack->push(
                        new LearningLoopDetail(loop), loop, u"learning-loop"_s, PageStack::Bar::BackOnly);
            });
            lines->addWidget(link, 0, Qt::AlignLeading);
        }
    } else {
        lines->addWidget(LoopLines::marked(u"circle.dashed"_s,
            L::t(u"לא מותקנת. המערכת כבר בנויה, ולכן זה לא פעיל כברירת מחדל."_s,
                u"Not installed. The system is already built, so this is not on by default."_s,
                u"Не установлена. Система уже собрана, поэтому по умолчанию это выключено."_s),
            TextStyle::subheadline(), improvementMarkGap, [] { return Skins::current().dim; }));
        if (improvement && improvement->note && !improvement->note->isEmpty()) {
            QLabel *note
                = LoopLines::text(LoopText::autoDirection(*improvement->note), TextStyle::caption(), nullptr);
            Tint::text(note, Ink::amber());
            lines->addWidget(note);
        }
        auto *install = new QPushButton(L::t(
            u"התקנת מערכת שיפור"_s, u"Install an improvement system"_s, u"Установить систему улучшения"_s));
        install->setObjectName(u"learning-loop.improvement-install"_s);
        // The accent is resolved to a colour now, so the icon keeps it until the next render().
        install->setIcon(Symbols::icon(u"brain"_s, Skins::current().accent.resolve()));
        install->setFont(TextStyle::semibold(TextStyle::subheadline()));
        install->setMinimumHeight(44);
        install->setEnabled(!sending);
        connect(install, &QPushButton::clicked, this, &RuxImprovementCard::askInstall);
        lines->addWidget(install);
    }
    // The text is read from the flip at each render, so the line disappears with the first rebuild
    // after the failure has been emptied.
    if (!m_flip->failure().isEmpty()) {
        QLabel *failure = LoopLines::text(
            m_flip->failure(), TextStyle::weighted(TextStyle::caption(), QFont::Medium), nullptr);
        Tint::text(failure, Ink::amber());
        failure->setObjectName(u"learning-loop.improvement-failure"_s);
        lines->addWidget(failure);
    }
}

void RuxImprovementCard::turn(bool wanted)
{
    // Checked here as well as on the switch, whose disabled state dates from the last render.
    if (m_flip->sending())
        return;
    // Starts the coroutine without waiting for it. The callback is empty because the outcome
    // reaches the card through the changed signal, and naming this as context ties the callback to
    // the card's lifetime.
    QCoro::connect(m_flip->flip(wanted), this, [] {});
}

void RuxImprovementCard::askInstall()
{
    // One question at a time. The box deletes itself on closing and no method here resets
    // m_question, so the member has to become null by itself for the question to be asked again.
    if (m_flip->sending() || m_question)
        return;
    auto *box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setObjectName(u"learning-loop.improvement-question"_s);
    box->setText(L::t(
        u"להתקין מערכת שיפור?"_s, u"Install an improvement system?"_s, u"Установить систему улучшения?"_s));
    box->setInformativeText(L::t(
        u"Palivondra בונה לולאת System 2 לפי מדריך ההנדסה של Rux, רק ממקרים אמיתיים ביומנים שלנו. הקוד החי לא משתנה עד שהלולאה מוכיחה שהיא טובה יותר."_s,
        u"Palivondra builds a System 2 loop by the Rux Engineering Manual, only from real cases in our logs. The live code does not change until the loop proves it is better."_s,
        u"Palivondra собирает цикл System 2 по инженерному руководству Rux, только из реальных случаев в наших журналах. Рабочий код не меняется, пока цикл не докажет, что он лучше."_s));
    QPushButton *confirm = box->addButton(
        L::t(u"התקנה דרך Palivondra"_s, u"Install through Palivondra"_s, u"Установить через Palivondra"_s),
        QMessageBox::AcceptRole);
    confirm->setObjectName(u"learning-loop.improvement-confirm"_s);
    QPushButton *cancel = box->addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(u"learning-loop.improvement-cancel"_s);
    // Pressing Enter straight away cancels, so installing takes a deliberate choice.
    box->setDefaultButton(cancel);
    m_question = box;
    // The signal comes for both buttons and for a plain close, so the clicked button is compared
    // instead of the result code, which has no fixed meaning for custom buttons. Sending is tested
    // again because a write may have begun while the question stood open. Installing is the same
    // write as switching on.
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        if (box->clickedButton() == confirm && !m_flip->sending())
            QCoro::connect(m_flip->flip(true), this, [] {});
    });
    // Returns at once, without a nested event loop, so the answer arrives in the handler connected
    // above.
    box->open();
}
