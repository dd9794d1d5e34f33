/*
 * Shows the team of one project and sends the changes a user makes to it. setProject copies the
 * project's team record, refits the rows to it and decides by canInvite which parts show; follow
 * then decides what can be pressed. Every write runs in the one Act under the same key with
 * teamWrite as its body, so two never overlap. A write does not touch the lists itself: a member
 * or invitation appears or goes when setProject is called with a newer record. The invitation
 * panel and the leave question keep their own state between records, and setProject brings both
 * into line with the new one.
 */
#include "work/team/project_team_card.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/common_words.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"
#include "work/team/team_picker.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int teamRowGap = 10;
constexpr int discSize = 34;
constexpr int panelPad = 12;
constexpr int panelRadius = 18;
constexpr int symbolSize = 18;
constexpr int panelMotionMs = 320;
const QString usernamePath = u"webapi/collab/username"_s;

// The card follows the interface language: a name written in the other direction still starts
// at the card's leading edge, where the names above and below it start.
Qt::Alignment leading()
{
    // AlignAbsolute is what makes the choice hold. Without it Qt swaps left and right in a
    // right-to-left layout, so the AlignRight picked here would end up on the left.
    return (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignAbsolute | Qt::AlignVCenter;
}

// Builds the labels of the card with one shared look. The tone is a function rather than a colour,
// handed on to Tint::text. Names come from other accounts, so the format is plain text: a name
// holding tags is shown letter for letter.
QLabel *teamLabel(const QFont &font, const std::function<Tone()> &tone, const QString &name, QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setObjectName(name);
    text->setFont(font);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(leading());
    Tint::text(text, tone);
    return text;
}

// Takes a member pointer into Skin, not a Tone, so that each call of the function reads the skin
// current at that moment; a Tone taken here would stay that of the skin in use when the label was
// built.
QLabel *teamLabel(const QFont &font, Tone Skin::*role, const QString &name, QWidget *parent)
{
    return teamLabel(
        font, [role] { return Skins::current().*role; }, name, parent);
}

QString cancelWord()
{
    return CommonWords::cancel();
}

// One write of the card: the request, then the card's own step (only while the card lives),
// then the page's reload, all inside the one running action so nothing else starts meanwhile.
QCoro::Task<> teamWrite(QString path, QJsonObject body, QPointer<ProjectTeamCard> card,
    std::function<void(ProjectTeamCard &)> then, std::function<QCoro::Task<>()> after)
{
    // The parameters are taken by value because they must live in the coroutine's frame across the
    // suspension; references would point at the caller's finished locals. If the post throws,
    // neither the card's step nor the reload runs.
    co_await API::post(std::move(path), std::move(body));
    if (card && then)
        then(*card);
    // Not tied to the card: when it was destroyed during the request, the step above is skipped
    // but this one still runs.
    if (after)
        co_await after();
}

// "Leave project": a capsule outlined in the colour of destructive actions.
class LeaveButton : public QAbstractButton
{
public:
    explicit LeaveButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"project.team.leave"_s);
        setText(L::t(u"צא מהפרויקט"_s, u"Leave project"_s, u"Покинуть проект"_s));
        setAccessibleName(text());
        setFont(TextStyle::footnote());
        setCursor(Qt::PointingHandCursor);
        // A click does not take the focus, so the thicker outline that paintEvent draws for focus
        // does not follow a mouse press.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Tint::repaint(this);
    }

    QSize sizeHint() const override
    {
        // Symbol 14, gap 6, and 14 of padding at each end. Words 80 wide in a font 16 high give
        // 128 by 30. paintEvent repeats the 14 and the 6 in its own sums, so the two must change
        // together.
        return {fontMetrics().horizontalAdvance(text()) + 14 + 6 + 28, fontMetrics().height() + 14};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        const QColor tone = Ink::red().resolve();
        // A pen is centred on its path, so half of it falls outside; the inset keeps the one-pixel
        // outline from being cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = tone;
        fill.setAlphaF(isDown() ? 0.2f : (underMouse() && isEnabled() ? 0.12f : 0.0f));
        painter.setPen(QPen(tone, hasFocus() ? 2 : 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Centres symbol, gap and words as one group. At width 128 with words 80 wide, start is
        // 14: left to right the symbol takes 14 to 28 and the words begin at 34; right to left the
        // words begin at 14 and the symbol takes 100 to 114.
        const int start = (width() - (14 + 6 + textWidth)) / 2;
        const QRectF symbol(rtl ? width() - start - 14 : start, (height() - 14) / 2.0, 14, 14);
        Symbols::paint(painter, symbol, u"rectangle.portrait.and.arrow.right"_s, tone, layoutDirection());
        painter.setPen(tone);
        const QRect words(rtl ? start : start + 20, 0, textWidth + 1, height());
        painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

// The accent disc of the button that opens the invitation panel: a plus, a cross while open.
class ProjectTeamCard::PlusDisc : public QWidget
{
public:
    explicit PlusDisc(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(discSize, discSize);
        // The disc lies on top of the plus button, so presses have to pass through it to reach the
        // button. The text beside it is set the same way.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::repaint(this);
    }
    void setOpen(bool open)
    {
        m_open = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        painter.setPen(Qt::NoPen);
        painter.setBrush(skin.accent.resolve());
        painter.drawEllipse(QRectF(rect()));
        const qreal mark = 14;
        Symbols::paint(painter, QRectF((width() - mark) / 2, (height() - mark) / 2, mark, mark),
            m_open ? u"xmark"_s : u"plus"_s, skin.shell.resolve());
    }

private:
    bool m_open = false;
};

// One member: crown or person, the name (and " (you)") over the user name, the role pill, and
// the remove button where the user may remove.
class ProjectTeamCard::MemberRow : public QWidget
{
public:
    explicit MemberRow(ProjectTeamCard *card)
        : QWidget(card)
        , m_symbol(new SymbolView(
              u"circle"_s, symbolSize, [] { return Skins::current().dim; }, this))
        , m_name(teamLabel(TextStyle::subheadline(), &Skin::text, u"project.team.person.name"_s, this))
        , m_username(teamLabel(TextStyle::caption2(), &Skin::faint, u"project.team.person.username"_s, this))
        , m_role(new Pill(QString(), Tone(), this))
        , m_remove(new SymbolButton(
              u"person.badge.minus"_s, 18, [] { return Ink::red(); }, this))
    {
        m_role->setObjectName(u"project.team.member.role"_s);
        m_remove->setFrame({30, 30});
        m_remove->setAccessibleName(L::t(u"הסר"_s, u"Remove"_s, u"Удалить"_s));
        m_remove->setToolTip(m_remove->accessibleName());
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins({});
        row->setSpacing(teamRowGap);
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setContentsMargins({});
        lines->setSpacing(2);
        lines->addWidget(m_name);
        lines->addWidget(m_username);
        row->addLayout(lines, 1);
        row->addWidget(m_role, 0, Qt::AlignVCenter);
        row->addWidget(m_remove, 0, Qt::AlignVCenter);
        // The id is read at the press, not captured here, because setMember gives the same row to
        // another member when the list changes.
        connect(m_remove, &QAbstractButton::clicked, card, [this, card] { card->removeMember(m_id); });
    }

    // Called again on a row that may have shown somebody else, so each branch sets every part that
    // differs. If the owner's row is next filled with a member, a part left out would keep the
    // crown or the gold.
    void setMember(const ProjectTeam::Member &member, bool canInvite)
    {
        m_id = member.id;
        setObjectName(u"project.team.member."_s + member.id);
        m_remove->setObjectName(u"project.team.remove."_s + member.id);
        const bool owner = member.role == u"owner"_s;
        if (owner) {
            m_symbol->setName(u"crown.fill"_s);
            m_symbol->setTone([] { return Ink::gold(); });
            m_role->setText(L::t(u"בעלים"_s, u"Owner"_s, u"Владелец"_s));
            m_role->setTone(Ink::gold());
        } else {
            m_symbol->setName(u"person.crop.circle"_s);
            m_symbol->setTone([] { return Skins::current().dim; });
            m_role->setText(L::t(u"חבר צוות"_s, u"Member"_s, u"Участник"_s));
            m_role->setTone(Skins::current().accent);
        }
        m_name->setText(member.name + (member.you ? L::t(u" (אני)"_s, u" (you)"_s, u" (вы)"_s) : QString()));
        m_username->setText(u"@"_s + member.username);
        // Without a user name the text would be a lone "@", so the line is hidden.
        m_username->setVisible(!member.username.isEmpty());
        // The owner's row has no remove button, even for a user who may invite.
        m_remove->setVisible(canInvite && !owner);
    }

    void setBusy(bool busy) { m_remove->setEnabled(!busy); }

private:
    QString m_id;
    SymbolView *m_symbol;
    QLabel *m_name;
    QLabel *m_username;
    Pill *m_role;
    SymbolButton *m_remove;
};

// One open invitation: the envelope, who was invited, the pill and "Cancel".
class ProjectTeamCard::InviteRow : public QWidget
{
public:
    explicit InviteRow(ProjectTeamCard *card)
        : QWidget(card)
        , m_name(teamLabel(TextStyle::subheadline(), &Skin::text, u"project.team.invitee"_s, this))
        , m_cancel(new QToolButton(this))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins({});
        row->setSpacing(teamRowGap);
        row->addWidget(new SymbolView(
                           u"envelope"_s, symbolSize, [] { return Ink::amber(); }, this),
            0, Qt::AlignVCenter);
        row->addWidget(m_name, 1);
        auto *pill = new Pill(L::t(u"הזמנה נשלחה"_s, u"Invited"_s, u"Приглашён"_s), Ink::amber(), this);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        m_cancel->setText(cancelWord());
        m_cancel->setAccessibleName(cancelWord());
        m_cancel->setAutoRaise(true);
        m_cancel->setFont(TextStyle::caption());
        m_cancel->setCursor(Qt::PointingHandCursor);
        Tint::text(m_cancel, &Skin::accent);
        row->addWidget(m_cancel, 0, Qt::AlignVCenter);
        // As in the member rows, the id is read at the press, since the row is refilled for other
        // invitations.
        connect(m_cancel, &QAbstractButton::clicked, card, [this, card] { card->cancelInvite(m_id); });
    }

    void setInvite(const ProjectTeam::Invite &invite)
    {
        m_id = invite.id;
        setObjectName(u"project.team.invited."_s + QString::number(invite.id));
        m_cancel->setObjectName(u"project.team.cancel."_s + QString::number(invite.id));
        // An invitation without a name shows the user name in its place.
        m_name->setText(invite.name.isEmpty() ? invite.username : invite.name);
    }

    void setBusy(bool busy) { m_cancel->setEnabled(!busy); }

private:
    qint64 m_id = 0;
    QLabel *m_name;
    QToolButton *m_cancel;
};

// Builds each fixed part once; later records only fill, show, hide or move them. Members are
// initialised in the order the class declares them, not the order written here, so m_card has to
// be declared before the widgets that take it as parent, and likewise m_panel before
// m_panelColumn, m_plus before m_disc and m_handleBlock before m_handle.
ProjectTeamCard::ProjectTeamCard(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_act(new Act(&Collab::say, this))
    , m_card(new Card(this))
    , m_count(teamLabel(TextStyle::caption(), &Skin::dim, u"project.team.count"_s, m_card))
    , m_memberColumn(new QVBoxLayout)
    , m_inviteColumn(new QVBoxLayout)
    , m_picker(new TeamPicker(m_card))
    , m_plus(new WholeButton(m_card))
    , m_panel(new RoundedPanel([] { return Skins::current().raised; }, panelRadius, m_card))
    , m_panelColumn(new QVBoxLayout(m_panel))
    , m_invite(
          new RoundField({u"at"_s, L::t(u"שם משתמש או מייל"_s, u"Username or email"_s, u"Имя или почта"_s),
                             true, u"project.team.invite"_s, L::t(u"הזמן"_s, u"Invite"_s, u"Пригласить"_s),
                             u"project.team.inviteSend"_s},
              m_panel))
    , m_leave(new LeaveButton(m_card))
    , m_handleBlock(new QWidget(m_card))
    , m_handle(new RoundField({u"person"_s, L::t(u"שם המשתמש שלך"_s, u"Your username"_s, u"Ваше имя"_s),
                                  false, u"project.team.handle"_s, L::t(u"שמור"_s, u"Save"_s, u"Сохранить"_s),
                                  u"project.team.handleSave"_s},
          m_handleBlock))
    , m_column(m_card->content())
    , m_note(teamLabel(
          TextStyle::footnote(), [] { return Ink::green(); }, u"project.team.note"_s, m_card))
    , m_failure(teamLabel(
          TextStyle::footnote(), [] { return Ink::pink(); }, u"project.team.failure"_s, m_card))
    , m_motion(new QVariantAnimation(this))
    , m_memberSlot(new QWidget(m_card))
    , m_disc(new PlusDisc(m_plus))
{
    setObjectName(u"team"_s);
    m_card->setObjectName(u"project.team"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_card);

    // 1. Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView(
                          u"person.2.fill"_s, symbolSize, [] { return Skins::current().text; }, m_card),
        0, Qt::AlignVCenter);
    QLabel *title = teamLabel(TextStyle::headline(), &Skin::text, u"project.team.title"_s, m_card);
    title->setText(L::t(u"צוות"_s, u"Team"_s, u"Команда"_s));
    title->setWordWrap(false);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_count->setWordWrap(false);
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    // 2. What sharing means.
    QLabel *explanation = teamLabel(TextStyle::footnote(), &Skin::dim, u"project.team.explanation"_s, m_card);
    explanation->setText(L::t(
        u"כל אחד מדבר עם ה-AI בשיחה פרטית משלו. הידע המשותף, הקבצים וההוראות של הפרויקט משותפים לכולם."_s,
        u"Everyone talks to the AI in their own private chat. The project's shared knowledge, files and instructions are common to all."_s,
        u"У каждого свой личный чат с ИИ. Общие знания, файлы и инструкции проекта видят все."_s));
    m_column->addWidget(explanation);

    // 3.–4. Members, then invitations.
    m_memberColumn->setSpacing(teamRowGap);
    m_inviteColumn->setSpacing(teamRowGap);
    m_column->addLayout(m_memberColumn);
    m_column->addLayout(m_inviteColumn);

    // 5. Adding and inviting.
    m_picker->setAdd([this](const ProjectTeam::Mate &mate) { add(mate); });
    m_column->addWidget(m_picker);
    m_plus->setObjectName(u"project.team.plus"_s);
    const QString inviteOutside = L::t(
        u"הזמן מישהו מחוץ לצוות"_s, u"Invite someone outside the team"_s, u"Пригласить не из команды"_s);
    m_plus->setAccessibleName(inviteOutside);
    m_plus->setFocusPolicy(Qt::TabFocus);
    auto *plusRow = new QHBoxLayout(m_plus);
    plusRow->setContentsMargins({});
    plusRow->setSpacing(teamRowGap);
    plusRow->addWidget(m_disc, 0, Qt::AlignVCenter);
    QLabel *plusText = teamLabel(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text,
        u"project.team.plus.text"_s, m_plus);
    plusText->setText(inviteOutside);
    plusText->setAttribute(Qt::WA_TransparentForMouseEvents);
    plusRow->addWidget(plusText, 1, Qt::AlignVCenter);
    m_column->addWidget(m_plus);

    m_panel->setObjectName(u"project.team.panel"_s);
    m_panelColumn->setContentsMargins(panelPad, panelPad, panelPad, panelPad);
    m_panelColumn->setSpacing(10);
    QLabel *anyone
        = teamLabel(TextStyle::caption(), &Skin::dim, u"project.team.panel.explanation"_s, m_panel);
    anyone->setText(L::t(u"כל מי שיש לו חשבון Palivondra. הוא יקבל הזמנה ויבחר אם להצטרף."_s,
        u"Anyone with a Palivondra account. They get an invitation and choose to join."_s,
        u"Любой с аккаунтом Palivondra. Он получит приглашение и решит сам."_s));
    m_panelColumn->addWidget(anyone);
    m_panelColumn->addWidget(m_invite);
    m_panel->hide();
    m_column->addWidget(m_panel);

    // 6. Leaving, and the member's own user name below it.
    m_column->addWidget(m_leave, 0, Qt::AlignLeading);
    auto *slot = new QVBoxLayout(m_memberSlot);
    slot->setContentsMargins({});
    m_column->addWidget(m_memberSlot);

    m_handleBlock->setObjectName(u"project.team.username"_s);
    auto *handleColumn = new QVBoxLayout(m_handleBlock);
    handleColumn->setContentsMargins({});
    handleColumn->setSpacing(6);
    QLabel *pick
        = teamLabel(TextStyle::caption(), &Skin::dim, u"project.team.username.explanation"_s, m_handleBlock);
    pick->setText(L::t(u"בחר שם משתמש כדי שאחרים יוכלו להזמין אותך."_s,
        u"Pick a username so others can invite you."_s, u"Выберите имя, чтобы вас могли пригласить."_s));
    handleColumn->addWidget(pick);
    handleColumn->addWidget(m_handle);
    slot->addWidget(m_handleBlock);

    // 7.–8. What the last write said.
    m_column->addWidget(m_note);
    m_column->addWidget(m_failure);

    connect(m_plus, &QAbstractButton::clicked, this, &ProjectTeamCard::toggleInviting);
    connect(m_invite, &RoundField::run, this, &ProjectTeamCard::invite);
    // Typing and every change of the act lead to follow, so the buttons' state is worked out in
    // one place.
    connect(m_invite, &RoundField::textChanged, this, &ProjectTeamCard::follow);
    connect(m_handle, &RoundField::run, this, &ProjectTeamCard::saveHandle);
    connect(m_handle, &RoundField::textChanged, this, &ProjectTeamCard::follow);
    connect(m_leave, &QAbstractButton::clicked, this, &ProjectTeamCard::confirmLeave);
    connect(m_act, &Act::changed, this, &ProjectTeamCard::follow);

    m_motion->setDuration(panelMotionMs);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    // The value is the share of the panel that shows: at 0.5 with a measured height of 240 the
    // panel is held to 120 and half faded. The height comes from toggleInviting, which must
    // measure before it starts the motion.
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double shown = value.toDouble();
        m_panel->setMaximumHeight(std::max(0, int(shown * m_panelHeight)));
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_panel->graphicsEffect()))
            fade->setOpacity(std::clamp(shown, 0.0, 1.0));
    });
    // Runs when the motion reaches its end, not when toggleInviting stops it halfway. Lifting the
    // limit lets the panel grow again, for instance when the user-name block appears in it, and
    // clearing the effect also deletes it. A closing panel is hidden only now, so that its folding
    // can be seen.
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_panel->setGraphicsEffect(nullptr);
        if (!m_inviting)
            m_panel->hide();
    });

    // Starts with no note, with both field buttons disabled because the fields are empty, and
    // hidden until setProject brings a project that has a team.
    setNote({});
    follow();
    hide();
}

// Rejecting the box runs its finished handler at once, while m_confirmation still exists. As a
// child widget the box would otherwise be deleted by the base class, after the members of this
// class are gone. A rejection is not a button click, so it does not start leave().
ProjectTeamCard::~ProjectTeamCard()
{
    if (m_confirmation)
        m_confirmation->reject();
}

// Null while no question is open.
QMessageBox *ProjectTeamCard::confirmation() const
{
    return m_confirmation;
}

// Strips spaces and tabs only; line breaks and other kinds of space stay. For a space, a tab,
// "dana" and a space, start stops at 2 and end at 6, which leaves "dana". For text that is all
// blank, start meets end and the result is empty.
QString ProjectTeamCard::trimmed(const QString &typed)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = typed.size();
    while (start < end && blank(typed.at(start)))
        ++start;
    while (end > start && blank(typed.at(end - 1)))
        --end;
    return typed.mid(start, end - start);
}

QString ProjectTeamCard::joinedNote(const QString &name)
{
    return TeamPicker::faceName(name)
        + L::t(u" הצטרף לפרויקט."_s, u" joined the project."_s, u" в проекте."_s);
}

// Brings the card to a new record and may be called any number of times, also while a write is
// running or the leave question is open. Typed text, the note and the open state of the panel are
// kept.
void ProjectTeamCard::setProject(const ProjectRow &project)
{
    // A copy, because presses that come later check it for canInvite. The reference below points
    // into this copy and is good only until the next assignment.
    m_team = project.team;
    if (!m_team) {
        if (m_confirmation)
            m_confirmation->reject();
        hide();
        return;
    }
    const ProjectTeam &team = *m_team;
    m_count->setText(QString::number(team.members.size()));

    // Rows are refilled in place by position; rows past a shorter list are hidden, not deleted,
    // since a press of one may still be on its way through the event loop.
    while (m_members.size() < team.members.size()) {
        auto *row = new MemberRow(this);
        m_memberColumn->addWidget(row);
        m_members.append(row);
    }
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i < team.members.size())
            m_members[i]->setMember(team.members[i], team.canInvite);
        m_members[i]->setVisible(i < team.members.size());
    }
    while (m_invites.size() < team.invites.size()) {
        auto *row = new InviteRow(this);
        m_inviteColumn->addWidget(row);
        m_invites.append(row);
    }
    for (qsizetype i = 0; i < m_invites.size(); ++i) {
        if (i < team.invites.size())
            m_invites[i]->setInvite(team.invites[i]);
        m_invites[i]->setVisible(i < team.invites.size());
    }

    if (team.canInvite)
        m_picker->setRoster(team.roster);
    m_picker->setVisible(team.canInvite && !team.roster.isEmpty());
    m_plus->setVisible(team.canInvite);
    // While the motion runs it governs the panel. When closing, m_inviting is already false, so
    // setting the visibility here would cut the folding short; the finished handler hides the
    // panel instead.
    if (m_motion->state() != QAbstractAnimation::Running)
        m_panel->setVisible(team.canInvite && m_inviting);
    m_leave->setVisible(!team.canInvite);
    // Somebody who may now invite can no longer leave from here: the button is hidden, and leave()
    // would refuse the answer.
    if (team.canInvite && m_confirmation)
        m_confirmation->reject();

    // The user-name block lives in the invitation panel for those who invite, under the leave
    // button for members; moving it keeps what was typed.
    const bool needsName = team.me && team.me->needsUsername;
    QLayout *home = team.canInvite ? static_cast<QLayout *>(m_panelColumn) : m_memberSlot->layout();
    // Moved only when it is not there yet, so an ordinary refresh leaves the field alone while the
    // user types. Adding it to the other layout gives it a new parent, which can hide it, so its
    // visibility is set after the move.
    if (home->indexOf(m_handleBlock) < 0)
        home->addWidget(m_handleBlock);
    m_handleBlock->setVisible(needsName);
    // Hidden when the block is in the panel or not needed, so an empty slot takes no room below.
    m_memberSlot->setVisible(!team.canInvite && needsName);

    // Rows added above start out enabled. This call may come from the reload inside a write that
    // is still running, and follow then disables them like the others.
    follow();
    show();
}

// Starts a write on the project's team. The action captures copies and a guarded pointer to the
// card instead of a bare this, so teamWrite can tell whether the card is still there when the
// answer arrives.
void ProjectTeamCard::send(QJsonObject body, Then then)
{
    m_act->run(QString::fromLatin1(writeKey),
        [path = m_context.path(u"/team"_s), body = std::move(body), self = QPointer(this),
            then = std::move(then),
            reload = m_context.reload] { return teamWrite(path, body, self, then, reload); });
}

void ProjectTeamCard::invite()
{
    const QString identifier = trimmed(m_invite->text());
    // The act would drop a second write by itself, but the line below would already have wiped the
    // note of the last one, so the check comes first.
    if (!m_act->busy().isEmpty() || identifier.isEmpty())
        return;
    setNote({});
    // Runs only after the request succeeded, so after a failure the typed name stays in the field
    // for another try.
    send({{u"op"_s, u"invite"_s}, {u"identifier"_s, identifier}}, [](ProjectTeamCard &card) {
        card.setNote(L::t(u"ההזמנה נשלחה."_s, u"Invitation sent."_s, u"Приглашение отправлено."_s));
        card.m_invite->setText({});
    });
}

void ProjectTeamCard::add(const ProjectTeam::Mate &mate)
{
    if (!m_act->busy().isEmpty() || !m_team || !m_team->canInvite)
        return;
    setNote({});
    // The note is made before the request, because the mate is only a reference and may be gone by
    // the time the answer comes.
    send({{u"op"_s, u"add"_s}, {u"member"_s, mate.id}},
        [note = joinedNote(mate.name)](ProjectTeamCard &card) { card.setNote(note); });
}

void ProjectTeamCard::removeMember(const QString &id)
{
    if (!m_act->busy().isEmpty() || !m_team || !m_team->canInvite)
        return;
    setNote({});
    // No step of its own: the row goes when a record without this member arrives.
    send({{u"op"_s, u"remove"_s}, {u"member"_s, id}}, {});
}

void ProjectTeamCard::cancelInvite(qint64 id)
{
    if (!m_act->busy().isEmpty())
        return;
    setNote({});
    send({{u"op"_s, u"cancel"_s}, {u"invite_id"_s, QJsonValue(id)}}, {});
}

void ProjectTeamCard::confirmLeave()
{
    // Leaves an open question as it is instead of stacking a second one, and does not ask while a
    // write is running.
    if ((m_confirmation && m_confirmation->isVisible()) || !m_act->busy().isEmpty())
        return;
    auto *box = new QMessageBox(this);
    box->setObjectName(u"project.team.leave.dialog"_s);
    box->setIcon(QMessageBox::Warning);
    const QString title = L::t(u"לצאת מהפרויקט?"_s, u"Leave this project?"_s, u"Покинуть проект?"_s);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(L::t(u"השיחה הפרטית שלך נשארת שלך. הידע ששיתפת נשאר בפרויקט."_s,
        u"Your private chat stays yours. Knowledge you shared stays with the project."_s,
        u"Ваш личный чат остаётся вашим. Общие знания остаются в проекте."_s));
    QPushButton *confirm
        = box->addButton(L::t(u"צא"_s, u"Leave"_s, u"Покинуть"_s), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"project.team.leave.confirm"_s);
    Tint::text(confirm, Ink::red());
    QPushButton *cancel = box->addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(u"project.team.leave.cancel"_s);
    // Nothing irreversible on Enter or Escape.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *button) {
        if (button == confirm)
            leave();
    });
    // Forgets only its own box, so a late finish of an old one cannot clear the pointer to a newer
    // one.
    connect(box, &QDialog::finished, this, [this, box] {
        if (m_confirmation == box)
            m_confirmation.clear();
    });
    // The box deletes itself once closed. open() below returns at once, so the answer comes
    // through the signals connected above and not as a result here.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_confirmation = box;
    box->open();
}

void ProjectTeamCard::leave()
{
    // Checked again because a new record may have arrived while the question was open.
    if (!m_team || m_team->canInvite)
        return;
    // No reload after leaving: the page's finish closes the page the user no longer shares.
    m_act->run(QString::fromLatin1(writeKey), [path = m_context.path(u"/team"_s), finish = m_context.finish] {
        // The empty card and step make teamWrite go straight from the request to finish. If the
        // request throws, the page stays open.
        return teamWrite(path, {{u"op"_s, u"leave"_s}}, {}, {}, finish);
    });
}

// The user name belongs to the account and not to the project, so this posts to usernamePath and
// builds its own action instead of using send(). It shares the key, so it cannot overlap with a
// team write.
void ProjectTeamCard::saveHandle()
{
    if (!m_act->busy().isEmpty() || Graphemes::count(m_handle->text()) < shortestHandle)
        return;
    m_act->run(QString::fromLatin1(writeKey),
        [body = QJsonObject {{u"username"_s, trimmed(m_handle->text())}}, self = QPointer(this),
            reload = m_context.reload] {
            return teamWrite(
                usernamePath, body, self,
                [](ProjectTeamCard &card) {
                    card.setNote(L::t(u"שם המשתמש נשמר."_s, u"Username saved."_s, u"Имя сохранено."_s));
                },
                reload);
        });
}

// Flips the panel and unfolds or folds it. Without motion, when reduced motion is asked for, the
// card is not visible or the user may not invite, the end state is set directly, and any limit or
// effect left by a stopped run is removed.
void ProjectTeamCard::toggleInviting()
{
    m_inviting = !m_inviting;
    m_disc->setOpen(m_inviting);
    const bool canInvite = m_team && m_team->canInvite;
    const bool animate = !Motion::reduced() && isVisible() && canInvite;
    m_motion->stop();
    if (!animate) {
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_panel->setGraphicsEffect(nullptr);
        m_panel->setVisible(canInvite && m_inviting);
    } else {
        // Fades in while it unfolds from its top edge, and back; a press halfway turns it round
        // from where it stands.
        const int width = std::max(m_panel->width(), m_card->contentsRect().width());
        const int full = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : -1;
        m_panelHeight = full > 0 ? full : m_panel->sizeHint().height();
        // The share showing now: a panel measured at 240 and caught at 96 gives 0.4, so the motion
        // runs from 0.4 to its new end without a jump. A hidden panel starts from 0, and the inner
        // max keeps a measured height of 0 from dividing by zero.
        const double from = m_panel->isVisible()
            ? std::clamp(
                double(std::min(m_panel->height(), m_panelHeight)) / std::max(m_panelHeight, 1), 0.0, 1.0)
            : 0.0;
        // A run stopped halfway leaves its effect in place, and it is used again with the opacity
        // it had.
        if (!m_panel->graphicsEffect())
            m_panel->setGraphicsEffect(new QGraphicsOpacityEffect(m_panel));
        // Limited before it is shown, or the panel could appear at full height before the first
        // step of the motion.
        m_panel->setMaximumHeight(int(from * m_panelHeight));
        m_panel->show();
        m_motion->setStartValue(from);
        m_motion->setEndValue(m_inviting ? 1.0 : 0.0);
        m_motion->start();
    }
    if (m_inviting && canInvite)
        m_invite->field()->setFocus(Qt::OtherFocusReason);
}

// An empty note hides the label, so it leaves no gap in the card.
void ProjectTeamCard::setNote(const QString &note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

// Works everything out afresh from the act and the two fields, so it can be called at any time and
// in any order. The plus button is left out on purpose of this list: it opens the panel and writes
// nothing, so it stays usable during a write.
void ProjectTeamCard::follow()
{
    const bool busy = !m_act->busy().isEmpty();
    for (MemberRow *row : std::as_const(m_members))
        row->setBusy(busy);
    for (InviteRow *row : std::as_const(m_invites))
        row->setBusy(busy);
    m_picker->setBusy(busy);
    m_leave->setEnabled(!busy);
    m_invite->setActionDisabled(busy || trimmed(m_invite->text()).isEmpty());
    m_handle->setActionDisabled(busy || Graphemes::count(m_handle->text()) < shortestHandle);
    m_failure->setText(m_act->failure());
    m_failure->setVisible(!m_act->failure().isEmpty());
}
