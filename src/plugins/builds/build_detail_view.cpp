/*
 * Builds the page of one build in a single pass: the constructor stacks a header card and then
 * either a placeholder or one card per change in a column, and hands that column to the page's
 * Screen. header() and changeCard() only create widgets from m_entry and return them; the
 * constructor places them in the layout, which gives them their parent. Nothing rebuilds the
 * content later, so an open page keeps what it was opened with even when the log behind it
 * reloads.
 */
#include "plugins/builds/build_detail_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/project_markdown_view.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int requestLines = 4;

// The install page's address when the desktop may be handed it: a web address only.
std::optional<QUrl> installAddress(const BuildEntry &entry)
{
    // No result here means no install button: header() builds the button only when an address
    // comes back.
    return webAddressIn(entry.url);
}

} // namespace

// The parameter is moved into m_entry before the body runs, so everything below has to read
// m_entry; `entry` no longer holds the build by then.
BuildDetailView::BuildDetailView(BuildEntry entry, QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.build"_s);
    m_screen->setTitle(BuildText::build(m_entry.build));
    // This page follows no feed, so it ends the loading state itself; its content is complete when
    // the constructor returns.
    m_screen->setLoading(false);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(header());
    // changeList() copies the list on each call, so one local copy serves both the test and the
    // loop. A missing list and an empty one look the same here: both give the placeholder.
    const QList<BuildChange> changes = m_entry.changeList();
    if (changes.isEmpty()) {
        auto *none = new Placeholder(u"doc.text.magnifyingglass"_s, BuildText::noReport());
        none->setObjectName(u"builds.detail.empty"_s);
        column->addWidget(none);
    }
    for (const BuildChange &change : changes)
        column->addWidget(changeCard(change));
    // Takes the spare height, so that a few short cards stay at the top instead of spreading over
    // the page.
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

QString BuildDetailView::taskTitle(qint64 task)
{
    // Plain digits without grouping in every language: 12345 gives "#12345".
    const QString n = QString::number(task);
    return L::t(u"משימה #"_s + n, u"Task #"_s + n, u"Задача #"_s + n);
}

QString BuildDetailView::body(const BuildChange &change)
{
    // Tests whether a report is present, not whether it has text: report "" with headline "Faster
    // start" gives "", and only an absent report lets the headline through.
    if (change.report)
        return *change.report;
    return change.headline.value_or(QString());
}

QWidget *BuildDetailView::header() const
{
    auto *card = new Card;
    card->setObjectName(u"builds.detail.header"_s);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel *title = WrittenText::label(
        BuildText::build(m_entry.build), TextStyle::weighted(TextStyle::title2(), QFont::Bold), &Skin::text);
    title->setWordWrap(false);
    title->setObjectName(u"builds.detail.title"_s);
    line->addWidget(title);
    // installed() is 0 when the app's build text is not a number, so the pill then appears on no
    // build but one numbered 0.
    if (m_entry.build == BuildText::installed()) {
        auto *pill = new Pill(BuildText::onThisPhone(), Ink::green());
        pill->setObjectName(u"builds.detail.installed"_s);
        line->addWidget(pill, 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    card->content()->addLayout(line);

    QLabel *date
        = WrittenText::label(PluginText::date(m_entry.shippedAt), TextStyle::subheadline(), &Skin::dim);
    date->setObjectName(u"builds.detail.date"_s);
    card->add(date);

    // A missing list and an empty one both leave the line out. Otherwise all labels are joined,
    // "beta" and "hotfix" to "beta · hotfix", unlike the log's row, which shows the first label at
    // most.
    if (m_entry.labels && !m_entry.labels->isEmpty()) {
        QLabel *labels
            = WrittenText::label(m_entry.labels->join(u" · "_s), TextStyle::caption(), &Skin::faint);
        labels->setObjectName(u"builds.detail.labels"_s);
        EnglishBlock::apply(labels);
        card->add(labels);
    }
    if (const std::optional<QUrl> url = installAddress(m_entry)) {
        const QString text
            = L::t(u"דף ההתקנה של הגרסה"_s, u"The build's install page"_s, u"Страница установки сборки"_s);
        // The colour is passed as a function, so it is looked up in whichever skin is current when
        // it is called, not fixed when the page is built.
        auto *install = new ToneButton({u"arrow.down.app.fill"_s, false,
            [] { return Skins::current().accent; }, TextStyle::semibold(TextStyle::subheadline()), 32, 12});
        install->setText(text);
        install->setAccessibleName(text);
        install->setObjectName(u"builds.install"_s);
        install->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // The click comes long after this block has ended, so the lambda captures its own copy of
        // the address rather than a reference to `url`.
        const QUrl address = *url;
        connect(install, &QAbstractButton::clicked, install, [address] { openAddress(address); });
        card->content()->addWidget(install, 0, Qt::AlignLeading);
    }
    return card;
}

QWidget *BuildDetailView::changeCard(const BuildChange &change) const
{
    auto *card = new Card;
    // Without a task the name ends in 0. Changes of the same task, or several without one, share a
    // name, so it does not identify a single card.
    card->setObjectName(u"builds.change."_s + QString::number(change.taskId.value_or(0)));
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    if (change.taskId) {
        auto *task = new Pill(taskTitle(*change.taskId), Skins::current().accent2);
        task->setObjectName(u"builds.change.task"_s);
        line->addWidget(task, 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    QLabel *at = WrittenText::label(PluginText::date(change.at), TextStyle::caption2(), &Skin::faint);
    at->setWordWrap(false);
    at->setObjectName(u"builds.change.at"_s);
    line->addWidget(at, 0, Qt::AlignVCenter);
    card->content()->addLayout(line);

    // An absent request and an empty one are treated alike: heading, text and divider go together,
    // and the report follows directly under the task and time.
    if (change.request && !change.request->isEmpty()) {
        QLabel *heading = WrittenText::label(L::t(u"הבקשה"_s, u"The request"_s, u"Запрос"_s),
            TextStyle::semibold(TextStyle::caption()), &Skin::dim);
        heading->setObjectName(u"builds.change.requestTitle"_s);
        card->add(heading);
        auto *request = new StyledLabel(Markup::shown(*change.request), TextStyle::subheadline());
        request->setObjectName(u"builds.change.request"_s);
        request->leanLike(*change.request);
        request->setTone([] { return Skins::current().dim.resolve(); });
        request->setMaximumLines(requestLines);
        card->add(request);
        QWidget *divider = Divider::make();
        divider->setObjectName(u"builds.change.divider"_s);
        card->add(divider);
    }
    // Added even when body() returns an empty text, so a change with neither report nor headline
    // still has its card with the task and time.
    auto *report = new ProjectMarkdownView(body(change), std::nullopt);
    report->setObjectName(u"builds.change.body"_s);
    card->add(report);
    return card;
}
