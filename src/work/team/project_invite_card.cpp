#include "work/team/project_invite_card.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "core/markup.h"
#include "kit/tone_button.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "work/records/project_page.h"

using namespace Qt::StringLiterals;

namespace {

const QString answerKey = u"invite"_s;
constexpr int inviteButtonHeight = 32;
constexpr int summaryLines = 3;

// A rounded answer button: filled with the look's accent when it is the prominent one, else
// tinted with it; faded while it cannot be pressed.
ToneButton *answerButton(const QString &text, bool prominent, const QString &name)
{
    auto *button = new ToneButton({QString(), prominent, [] { return Skins::current().accent; },
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), inviteButtonHeight, 16});
    button->setText(text);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

QString inviterLine(const QString &name)
{
    return L::t(u"הזמנה לפרויקט מ-"_s + name, name + u" invited you to a project"_s,
        name + u" приглашает вас в проект"_s);
}

} // namespace

ProjectInviteCard::ProjectInviteCard(ProjectInvite invite, Done done, QWidget *parent)
    : Card(parent)
    , m_invite(std::move(invite))
    , m_done(std::move(done))
    , m_act(Collab::say)
    , m_join(answerButton(L::t(u"הצטרף"_s, u"Join"_s, u"Присоединиться"_s), true, u"project.invite.accept"_s))
    , m_decline(
          answerButton(L::t(u"דחה"_s, u"Decline"_s, u"Отклонить"_s), false, u"project.invite.decline"_s))
    , m_failure(new QLabel)
{
    setObjectName(u"project.invite"_s);

    // 1. Who invites, into which project.
    auto *top = new QHBoxLayout;
    top->setContentsMargins({});
    top->setSpacing(10);
    const int symbol = QFontMetrics(TextStyle::title3()).height();
    top->addWidget(new SymbolView(u"person.badge.plus"_s, symbol, [] { return Skins::current().accent; }), 0,
        Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setContentsMargins({});
    names->setSpacing(3);
    const QString name = m_invite.from ? m_invite.from->name : QString();
    auto *from = ProjectSection::text(TextStyle::caption(), &Skin::dim, u"project.invite.from"_s);
    from->setRaw(inviterLine(name));
    from->setAccessibleName(Markup::attributed(from->raw()).text);
    names->addWidget(from);
    auto *title = ProjectSection::text(TextStyle::headline(), &Skin::text, u"project.invite.title"_s);
    title->setRaw(m_invite.projectTitle);
    title->setAccessibleName(Markup::attributed(m_invite.projectTitle).text);
    names->addWidget(title);
    top->addLayout(names, 1);
    content()->addLayout(top);

    // 2. The project's summary, when it has one.
    if (!m_invite.projectSummary.isEmpty()) {
        auto *summary = ProjectSection::text(TextStyle::footnote(), &Skin::dim, u"project.invite.summary"_s);
        summary->setLineLimit(summaryLines);
        summary->setRaw(m_invite.projectSummary);
        summary->setAccessibleName(Markup::attributed(m_invite.projectSummary).text);
        add(summary);
    }

    // 3. The answers, 4. the failure of the last one.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins({});
    buttons->setSpacing(10);
    buttons->addWidget(m_join, 0, Qt::AlignVCenter);
    buttons->addWidget(m_decline, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    content()->addLayout(buttons);
    connect(m_join, &QAbstractButton::clicked, this, [this] { answer(true); });
    connect(m_decline, &QAbstractButton::clicked, this, [this] { answer(false); });

    m_failure->setObjectName(u"project.invite.failure"_s);
    m_failure->setFont(TextStyle::footnote());
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(m_failure, Ink::pink());
    add(m_failure);

    connect(&m_act, &Act::changed, this, &ProjectInviteCard::render);
    render();
}

QString ProjectInviteCard::path(qint64 id)
{
    return u"webapi/collab/invites/"_s + QString::number(id);
}

void ProjectInviteCard::answer(bool accept)
{
    // One answer at a time, whichever button: the act drops a second one under the same key.
    m_act.run(answerKey, [this, accept] { return send(m_invite.id, accept); });
}

QCoro::Task<> ProjectInviteCard::send(qint64 id, bool accept)
{
    // Copied first: a reload of the owner's page that lands while the answer is on its way drops
    // this card (the service lists the invitation no more), and the page must still hear of the
    // answer it gave.
    const Done done = m_done;
    // Named first: g++ 12 cannot keep a braced temporary alive across the suspension.
    QJsonObject body;
    body.insert(u"accept"_s, accept);
    co_await API::post(path(id), std::move(body));
    if (done)
        co_await done(accept);
}

void ProjectInviteCard::render()
{
    const bool busy = !m_act.busy().isEmpty();
    m_join->setEnabled(!busy);
    m_decline->setEnabled(!busy);
    m_failure->setText(m_act.failure());
    m_failure->setVisible(!m_act.failure().isEmpty());
}
