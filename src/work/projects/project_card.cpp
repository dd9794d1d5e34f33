/*
 * Shows one project as a card of stacked parts: title and status, summary, team, milestones,
 * stalled warning, latest update and open actions. The constructor builds every part once and lays
 * it out; render then fills in the texts and hides the parts the project has nothing for, both at
 * first and after setProject brings a different value. spoken joins the texts of the parts in use
 * into one accessible name, reading them back from the widgets, so it is right only after render
 * has filled them.
 */
#include "work/projects/project_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "core/lang.h"
#include "core/markup.h"
#include "core/word.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "work/detail/milestone_bar.h"
#include "work/records/project_formats.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int cardBarHeight = 4;
constexpr int pillGap = 6;
constexpr int updateLines = 3;
// The corner the lists lay the favourite star over.
constexpr int starRoom = 30;

// Takes the tone as a pointer to a Skin member and looks it up in the current skin on each call,
// so the text follows a change of skin. The height-for-width policy lets the layout give wrapped
// text the height it needs at the card's width.
DirectedText *cardShownText(const QFont &font, Tone Skin::*role)
{
    auto *text = new DirectedText;
    text->setFont(font);
    text->setTone([role] { return Skins::current().*role; });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::repaint(text);
    return text;
}

QLabel *captionLabel()
{
    auto *label = new QLabel;
    label->setFont(TextStyle::caption2());
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

Pill *countPill(const Tone &tone, const QString &name)
{
    auto *pill = new Pill(QString(), tone);
    pill->setObjectName(name);
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    return pill;
}

// A plain container for a row of parts. Like the labels and pills it lets mouse events through, so
// that a click on it is not swallowed before it reaches the clickable row around the card.
QWidget *bare()
{
    auto *widget = new QWidget;
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// QString::number ignores the locale and adds no group separators: 12000 gives "12000".
QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

ProjectCard::ProjectCard(ProjectRow project, QWidget *parent)
    : Card(parent)
    , m_project(std::move(project))
    , m_title(WrittenText::label(QString(), TextStyle::headline(), &Skin::text))
    , m_status(new Pill(QString(), Tone()))
    , m_summary(cardShownText(TextStyle::footnote(), &Skin::dim))
    , m_team(new Pill(QString(), Skins::current().accent))
    , m_bar(milestoneBar(u"project.card.bar"_s, cardBarHeight))
    , m_milestones(captionLabel())
    , m_countdown(captionLabel())
    , m_stalled(bare())
    , m_stalledText(captionLabel())
    , m_update(cardShownText(TextStyle::caption2(), &Skin::faint))
    , m_counts(bare())
    , m_running(countPill(Skins::current().accent, u"project.card.running"_s))
    , m_onUs(countPill(Skins::current().accent2, u"project.card.onUs"_s))
    , m_onYou(countPill(Ink::amber(), u"project.card.onYou"_s))
{
    // 1. The title with its status, clear of the star's corner. The title keeps to the
    // interface's side whatever its own script, as titles do; the texts under it run by theirs.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *header = new QHBoxLayout;
    header->setContentsMargins({});
    // The stretch gives the title all the spare width, while the status pill keeps its own size.
    header->addWidget(m_title, 1, Qt::AlignTop);
    header->addSpacing(8);
    header->addWidget(m_status, 0, Qt::AlignTop);
    header->addSpacing(starRoom);
    m_title->setObjectName(u"project.card.title"_s);
    m_status->setObjectName(u"project.card.status"_s);
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    content()->addLayout(header);

    // 2. The summary, 3. the team.
    m_summary->setObjectName(u"project.card.summary"_s);
    add(m_summary);
    m_team->setObjectName(u"project.card.team"_s);
    m_team->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The alignment keeps the pill at its own width; without it the layout would stretch it across
    // the card.
    content()->addWidget(m_team, 0, Qt::AlignLeading);

    // 4. Milestones and the countdown.
    auto *progress = new QVBoxLayout;
    progress->setContentsMargins({});
    progress->setSpacing(4);
    progress->addWidget(m_bar);
    auto *line = new QHBoxLayout;
    line->setContentsMargins({});
    m_milestones->setObjectName(u"project.card.milestones"_s);
    Tint::text(m_milestones, &Skin::faint);
    m_countdown->setObjectName(u"project.card.countdown"_s);
    line->addWidget(m_milestones, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(m_countdown, 0, Qt::AlignVCenter);
    progress->addLayout(line);
    content()->addLayout(progress);

    // 5. The stalled warning.
    auto *stalled = new QHBoxLayout(m_stalled);
    stalled->setContentsMargins({});
    stalled->setSpacing(4);
    // The symbol takes its size from the caption font, so the two stay in proportion when the font
    // changes.
    const int symbol = m_stalledText->fontMetrics().height();
    stalled->addWidget(new SymbolView(u"exclamationmark.triangle.fill"_s, symbol, [] { return Ink::pink(); }),
        0, Qt::AlignVCenter);
    m_stalledText->setWordWrap(true);
    Tint::text(m_stalledText, Ink::pink());
    stalled->addWidget(m_stalledText, 1, Qt::AlignVCenter);
    m_stalled->setObjectName(u"project.card.stalled"_s);
    add(m_stalled);

    // 6. The latest update.
    m_update->setObjectName(u"project.card.update"_s);
    m_update->setLineLimit(updateLines);
    add(m_update);

    // 7. The open actions.
    auto *counts = new QHBoxLayout(m_counts);
    counts->setContentsMargins({});
    counts->setSpacing(pillGap);
    for (Pill *pill : {m_running, m_onUs, m_onYou})
        counts->addWidget(pill, 0, Qt::AlignVCenter);
    counts->addStretch(1);
    m_counts->setObjectName(u"project.card.counts"_s);
    add(m_counts);

    // Has to come last: render calls setVisible(true), and a widget no layout has given a parent
    // yet would open as a window of its own.
    render();
}

void ProjectCard::setProject(ProjectRow project)
{
    // Compares the whole value, so a poll that brings nothing new sets no text and causes no new
    // layout.
    if (project == m_project)
        return;
    m_project = std::move(project);
    render();
}

// The team pill's text, or an empty string when the pill is to be hidden. The row list calls this
// too, for the key that tells it whether a measured card height still holds.
QString ProjectCard::teamText(const ProjectRow &project)
{
    if (!project.team)
        return {};
    const ProjectTeam &team = *project.team;
    // Checked before the count: a member reads whose project it is, whatever the size of the team.
    if (team.role == u"member"_s)
        return Collab::sharedBy(team.ownerName());
    // A memberCount of 3 gives "Team of 4"; with 0 the owner is alone and there is no text.
    if (team.memberCount >= 1) {
        // The service counts the others; the team shown includes the owner. Saturates rather
        // than wrapping for a count no team has.
        const qint64 size
            = team.memberCount < std::numeric_limits<qint64>::max() ? team.memberCount + 1 : team.memberCount;
        return L::t(u"צוות של "_s, u"Team of "_s, u"Команда из "_s) + number(size);
    }
    return {};
}

// Brings every part up to date, including those that now have nothing to show, because the card
// may have held another project before. A new text that wraps, or a new part that hides, must also
// enter heightKey in the row list, which reuses a measured height while that key stays equal.
void ProjectCard::render()
{
    const ProjectRow &project = m_project;

    const QString title = Markup::attributed(project.title).text;
    m_title->setText(title);
    m_title->setAccessibleName(title);
    const QString status = Word::of(project.status);
    m_status->setText(status);
    m_status->setTone(Ink::state(project.status));
    // A project without a status word has nothing to say in its pill; an empty capsule is noise.
    m_status->setVisible(!status.isEmpty());

    // The widget gets the raw text with its markup, while the accessible name gets the parsed
    // text, so that no markup is read aloud.
    m_summary->setRaw(project.summary);
    m_summary->setAccessibleName(Markup::attributed(project.summary).text);
    m_summary->setVisible(!project.summary.isEmpty());

    const QString team = teamText(project);
    m_team->setText(team);
    m_team->setVisible(!team.isEmpty());

    // A progress of 45 becomes the fraction 0.45; the caption below prints the number as reported.
    m_bar->setFraction(double(project.milestoneProgress) / 100);
    const QString milestones
        = number(project.milestoneProgress) + u"% "_s + L::t(u"אבני דרך"_s, u"of milestones"_s, u"вех"_s);
    m_milestones->setText(milestones);
    m_bar->setAccessibleName(milestones);
    m_countdown->setText(projectCountdown(project.updateDueInSec));
    // Both cases set the colour, or a card that was overdue once would stay amber for its next
    // project.
    if (project.updateOverdue)
        Tint::text(m_countdown, Ink::amber());
    else
        Tint::text(m_countdown, &Skin::faint);

    m_stalledText->setText(L::t(u"שום דבר לא זז כאן מאז "_s, u"Nothing has moved here since "_s,
                               u"Здесь ничего не двигалось с "_s)
        + projectDate(project.lastProgressAt));
    m_stalled->setVisible(project.stalled);

    const QString update = project.lastUpdate ? project.lastUpdate->summary : QString();
    m_update->setRaw(update);
    m_update->setAccessibleName(Markup::attributed(update).text);
    m_update->setVisible(!update.isEmpty());

    if (project.actionCounts) {
        const ProjectRow::Counts &counts = *project.actionCounts;
        m_running->setText(
            number(counts.running) + L::t(u" רצות עכשיו"_s, u" running now"_s, u" выполняется"_s));
        // The running and on-you pills go away at 0; the on-us pill is left showing, so it can
        // read "0 on us".
        m_running->setVisible(counts.running >= 1);
        m_onUs->setText(number(counts.agentOpen) + L::t(u" עלינו"_s, u" on us"_s, u" на нас"_s));
        m_onYou->setText(number(counts.userOpen) + L::t(u" עליך"_s, u" on you"_s, u" на вас"_s));
        m_onYou->setVisible(counts.userOpen >= 1);
    }
    // Stands outside the condition so that a project without counts hides the row. The pills then
    // still hold their former texts, which is why spoken checks actionCounts before reading them.
    m_counts->setVisible(project.actionCounts.has_value());

    // Comes after all the texts and visibility are set, since spoken reads both from the widgets.
    setAccessibleName(spoken());
}

QString ProjectCard::spoken() const
{
    // isHidden tells whether the pill itself was hidden, not whether it is on screen, so the name
    // is complete even before the card is first shown.
    QStringList said {m_title->accessibleName(), !m_status->isHidden() ? m_status->text() : QString()};
    if (!m_project.summary.isEmpty())
        said.append(m_summary->accessibleName());
    if (!m_team->text().isEmpty())
        said.append(m_team->text());
    said.append({m_milestones->text(), m_countdown->text()});
    if (m_project.stalled)
        said.append(m_stalledText->text());
    if (!m_update->raw().isEmpty())
        said.append(m_update->accessibleName());
    if (m_project.actionCounts) {
        for (const Pill *pill : {m_running, m_onUs, m_onYou}) {
            if (!pill->isHidden())
                said.append(pill->text());
        }
    }
    // Parts without text drop out before the join, so a title "Launch" without a status is
    // followed by one comma, not two.
    said.removeAll(QString());
    return said.join(u", "_s);
}
