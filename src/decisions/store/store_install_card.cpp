/*
 * Draws one store install as a card: a headline, a line for its state and, when the record has an
 * activity, a line of what it is for. StoreInstallCard is a lasting outer widget whose build()
 * replaces the Card inside it, so give() can hand in new records while the page keeps the same
 * widget. The state line takes only the status and the note, and it is made anew with each card
 * rather than updated.
 */
#include "decisions/store/store_install_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

StoreInstallState::StoreInstallState(
    std::optional<QString> status, std::optional<QString> note, QWidget *parent)
    : QWidget(parent)
{
    const Form form = formOf(status);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(3);
    setAccessibleName(text(form));
    switch (form) {
    case Form::Installed:
        setObjectName(u"store.install-state.installed"_s);
        column->addWidget(LoopLines::withSymbol(u"checkmark.seal.fill"_s, text(form), Ink::green()));
        break;
    case Form::Installing: {
        setObjectName(u"store.install-state.installing"_s);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new Spinner(QFontMetrics(TextStyle::subheadline()).height(),
                           [] { return Skins::current().accent; }),
            0, Qt::AlignVCenter);
        row->addWidget(LoopLines::text(text(form), TextStyle::subheadline(), &Skin::accent), 1);
        column->addLayout(row);
        break;
    }
    case Form::NotYet:
        setObjectName(u"store.install-state.not-yet"_s);
        column->addWidget(LoopLines::withSymbol(u"exclamationmark.circle"_s, text(form), Ink::amber()));
        // Only this form draws the note; one that comes with "installed" or "building" is not
        // shown. An absent and an empty note are treated alike, so no blank line takes up room.
        if (note && !note->isEmpty()) {
            QLabel *line = LoopLines::text(LoopText::autoDirection(*note), TextStyle::caption(), &Skin::dim);
            line->setObjectName(u"store.install-state.note"_s);
            column->addWidget(line);
        }
        break;
    }
}

StoreInstallState::Form StoreInstallState::formOf(const std::optional<QString> &status)
{
    // A status without a value equals no string, so it needs no check of its own and ends at
    // NotYet, as does an unknown word or another letter case such as "Installed".
    if (status == u"installed")
        return Form::Installed;
    if (status == u"building")
        return Form::Installing;
    return Form::NotYet;
}

QString StoreInstallState::text(Form form)
{
    switch (form) {
    case Form::Installed:
        return L::t(u"מותקנת אצלך"_s, u"Installed for you"_s, u"Установлена"_s);
    case Form::Installing:
        return L::t(u"\u200Fההתקנה רצה בצ'אט של Palivondra"_s, u"Installing in your Palivondra chat"_s,
            u"Устанавливается в чате Palivondra"_s);
    case Form::NotYet:
        // Leaves for the return after the switch, which gives the function a result on every path
        // without a default case.
        break;
    }
    return L::t(u"לא הותקנה עדיין"_s, u"Not installed yet"_s, u"Ещё не установлена"_s);
}

QString StoreInstallState::forPrefix()
{
    return L::t(u"לשימוש: "_s, u"For: "_s, u"Для: "_s);
}

StoreInstallCard::StoreInstallCard(const LearningLoopsPayload::Suggestion &install, QWidget *parent)
    : QWidget(parent)
    , m_install(install)
{
    setObjectName(identity(install));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    build();
}

QString StoreInstallCard::identity(const LearningLoopsPayload::Suggestion &install)
{
    return u"learning-loops.store-install."_s + install.slug.value_or(install.id);
}

QString StoreInstallCard::heading(const LearningLoopsPayload::Suggestion &install)
{
    const QString headline = install.headline();
    if (!headline.isEmpty())
        return headline;
    // An empty slug is passed over like a missing one: with no headline, slug "" and id "a7", the
    // card is headed "a7".
    if (install.slug && !install.slug->isEmpty())
        return *install.slug;
    return install.id;
}

void StoreInstallCard::give(const LearningLoopsPayload::Suggestion &install)
{
    // An equal record keeps the present widgets, so a repeated reply does not replace a running
    // spinner.
    if (install == m_install)
        return;
    m_install = install;
    setObjectName(identity(install));
    build();
}

void StoreInstallCard::build()
{
    // Null only in the constructor's call, which must have set the layout before it. The old card
    // lives until the event loop deletes it, so it is taken out of the layout and hidden first;
    // otherwise it could still be seen beside the new one.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    auto *card = new Card;
    m_body = card;
    const QString name = heading(m_install);
    setAccessibleName(name);
    QLabel *title = LoopLines::text(LoopText::autoDirection(name), TextStyle::headline(), &Skin::text);
    title->setObjectName(u"store.install.headline"_s);
    card->add(title);
    card->add(new StoreInstallState(m_install.status, m_install.note));
    if (m_install.activity && !m_install.activity->isEmpty()) {
        QLabel *purpose
            = LoopLines::text(StoreInstallState::forPrefix() + LoopText::autoDirection(*m_install.activity),
                TextStyle::caption(), &Skin::dim);
        purpose->setObjectName(u"store.install.for"_s);
        card->add(purpose);
    }
    layout()->addWidget(card);
}
