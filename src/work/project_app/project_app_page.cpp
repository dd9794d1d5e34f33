/*
 * Shows one page of a project's app as a column: header, Health summary, checklist score, markdown
 * body, finish button, file and a failure line. The constructor fixes the order of the pieces
 * once. rebuild() then fills, shows or hides them from m_page, while follow() takes the spinner
 * and the failure text from the screen's Act. setPage() runs both when the page differs, and
 * Act::changed runs follow() alone. The page carries out no action itself: clicks and checklist
 * callbacks go to the ProjectAppView, and without a screen they do nothing.
 */
#include "work/project_app/project_app_page.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/lang.h"
#include "core/markup.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/project_markdown_view.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "app/health_sync.h"
#include "kit/spinner.h"
#include "work/project_app/checklist_score.h"
#include "work/project_app/finish_button.h"
#include "work/project_app/project_app_view.h"
#include "work/records/project_formats.h"
#include "work/project_app/project_sheet.h"

using namespace Qt::StringLiterals;

namespace project_app_page_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int titlePixels = 28;
constexpr int iconPixels = 24;
constexpr int pageTitleLines = 2;
// Smallest share of the title's size that shrinking may reach: 28 px goes down to 19.6.
constexpr qreal titleShrinkLimit = 0.7;

// Name under which follow() asks the Act about this file, such as f12 for id 12. The spinner shows
// only if the fetch runs under the same key.
QString fileKey(const ProjectRow::File &file)
{
    return u"f"_s + QString::number(file.id);
}

} // namespace

// A hairline in the skin's line colour.
class Rule : public QWidget
{
public:
    explicit Rule(QWidget *parent)
        : QWidget(parent)
    {
        // Only the height is fixed; the width comes from the column.
        setFixedHeight(1);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is looked up at each paint and not stored, so a repaint after a skin change
        // is enough.
        QPainter(this).fillRect(rect(), Skins::current().line.resolve());
    }
};

namespace {

// Base for the labels of this page. Wrapping is on, so a long text grows downwards and does not
// force the page wider.
QLabel *pagePlainLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // the service's text, never markup
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

// The page's file: its symbol, name, size and "Open file" in a softly tinted frame, with a spinner
// while it is fetched.
class FileButton : public QAbstractButton
{
public:
    // Builds an empty button: the texts come with set() and the spinner with setBusy(). The parts
    // are children of the button, which frees them.
    explicit FileButton(QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(new SymbolView(
              u"doc"_s, 22, [] { return Skins::current().accent; }, this))
        , m_name(pagePlainLabel(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), this))
        , m_detail(pagePlainLabel(TextStyle::caption(), this))
        , m_spinner(new Spinner(
              18, [] { return Skins::current().accent; }, this))
    {
        setObjectName(u"project.app.file"_s);
        setCursor(Qt::PointingHandCursor);
        m_symbol->setObjectName(u"project.app.file.symbol"_s);
        m_name->setObjectName(u"project.app.file.name"_s);
        m_detail->setObjectName(u"project.app.file.detail"_s);
        m_spinner->setObjectName(u"project.app.file.busy"_s);
        Tint::text(m_name, &Skin::text);
        Tint::text(m_detail, &Skin::dim);
        for (QWidget *part : {static_cast<QWidget *>(m_symbol), static_cast<QWidget *>(m_name),
                 static_cast<QWidget *>(m_detail), static_cast<QWidget *>(m_spinner)})
            part->setAttribute(Qt::WA_TransparentForMouseEvents); // the button takes every click

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto *frame = new QWidget(this);
        // The frame covers the area around the symbol, so it too has to let the mouse through to
        // the button.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A fixed slot, wider than the symbol, keeps the start of the texts in place when set()
        // changes the symbol.
        frame->setFixedWidth(30);
        auto *frameBox = new QHBoxLayout(frame);
        frameBox->setContentsMargins({});
        frameBox->addWidget(m_symbol, 0, Qt::AlignCenter);
        row->addWidget(frame, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(m_name);
        texts->addWidget(m_detail);
        row->addLayout(texts, 1);
        row->addWidget(m_spinner, 0, Qt::AlignVCenter);
        m_spinner->hide();
        Tint::repaint(this);
    }

    // Shows another file in the same button. The spinner is not touched: whether this file is
    // being fetched is for follow() to say.
    void set(const ProjectRow::File &file)
    {
        // Case-sensitive, anywhere in the type, as the service writes it.
        m_symbol->setName(file.contentType.contains(u"pdf"_s) ? u"doc.richtext"_s : u"doc"_s);
        m_name->setText(file.name);
        m_detail->setText(
            projectFileSize(file.size) + u" · "_s + L::t(u"פתח קובץ"_s, u"Open file"_s, u"Открыть файл"_s));
        // The button has no text of its own, and a screen reader would otherwise have nothing to
        // name it by.
        setAccessibleName(file.name);
    }
    // A hidden spinner takes no room in the row, so the texts get a little narrower while it
    // shows. The button itself stays enabled.
    void setBusy(bool busy) { m_spinner->setVisible(busy); }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    // The name and detail labels wrap, so the height depends on the width. These two pass the
    // question to the layout, and a long name in a narrow column makes the button taller instead
    // of being cut off. The layout is set in the constructor, so it is not null here.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tone accent = Skins::current().accent;
        // Half a pixel inwards, so that the 1 px frame falls on whole pixels and is not cut at the
        // widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 14, 14);
        // Fill and frame are the same accent at 8 % and 30 %, so the ground behind the button
        // shows through.
        painter.fillPath(shape, accent.opacity(0.08).resolve());
        painter.setPen(QPen(accent.opacity(0.3).resolve(), 1));
        painter.drawPath(shape);
    }

private:
    SymbolView *m_symbol;
    QLabel *m_name;
    QLabel *m_detail;
    Spinner *m_spinner;
};

namespace {

// Holds one piece with extra room above it, so the column's own spacing stays as it is.
QWidget *spaced(int above, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, above, 0, 0);
    layout->setSpacing(0);
    // Starts hidden, since a holder may have nothing in it yet. A box layout skips hidden widgets
    // together with their spacing, so an unused holder leaves no gap. When shown, spaced(8) below
    // the column's spacing of 14 makes 22.
    box->hide();
    return box;
}

// The Health summary where no Health panel is installed: a small read-only card with how many
// windows, activities and workouts the summary carries.
QString healthLines(const HealthView &seed)
{
    // Counts which of the two windows are present, so the value is 0, 1 or 2.
    const qsizetype windows = (seed.week ? 1 : 0) + (seed.month ? 1 : 0);
    QStringList lines;
    if (windows > 0)
        lines.append(u"windows: "_s + QString::number(windows));
    if (!seed.by_activity.isEmpty())
        lines.append(u"activities: "_s + QString::number(seed.by_activity.size()));
    if (!seed.workouts.isEmpty())
        lines.append(u"workouts: "_s + QString::number(seed.workouts.size()));
    // Empty groups leave no line: a week and three workouts give "windows: 1" and "workouts: 3" on
    // two lines. A summary with nothing in it gives an empty string.
    return lines.join(u'\n');
}

} // namespace

} // namespace project_app_page_file

using namespace project_app_page_file;

struct ProjectAppPage::Parts
{
    // The widgets are owned by their Qt parents; these pointers only reach them. Those for the
    // score and finish button stay null until a page first brings a checklist.
    QVBoxLayout *column = nullptr;
    QWidget *header = nullptr;
    QLabel *icon = nullptr;
    ClampedText *title = nullptr;
    QLabel *subtitle = nullptr;
    QLabel *updated = nullptr;
    QWidget *health = nullptr;
    // Set only when no Health panel is installed. rebuild() tells the two cases apart by whether
    // this is null.
    QLabel *healthText = nullptr;
    QWidget *healthPanel = nullptr;
    // The summary from which the present healthPanel was made, kept to tell whether a new page
    // needs a new panel.
    std::optional<HealthView> healthSeed;
    QWidget *scoreBox = nullptr;
    ChecklistScore *score = nullptr;
    ProjectMarkdownView *markdown = nullptr;
    QWidget *finishBox = nullptr;
    FinishButton *finish = nullptr;
    QWidget *fileBox = nullptr;
    FileButton *file = nullptr;
    QLabel *failure = nullptr;
};

// Lays out the column in its lasting order. Optional pieces get a hidden holder at their place, so
// that rebuild() can fill them later without working out where to insert them.
ProjectAppPage::ProjectAppPage(ProjectApp::Page page, ProjectAppView *screen, QWidget *parent)
    : QWidget(parent)
    , m_page(std::move(page))
    , m_screen(screen)
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(u"project.app.page"_s);
    Parts &p = *m_parts;
    p.column = new QVBoxLayout(this);
    p.column->setContentsMargins({});
    p.column->setSpacing(14);

    p.header = new QWidget(this);
    p.header->setObjectName(u"project.app.page.header"_s);
    auto *headerColumn = new QVBoxLayout(p.header);
    headerColumn->setContentsMargins({});
    headerColumn->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    p.icon = pagePlainLabel(TextStyle::system(iconPixels), p.header);
    p.icon->setObjectName(u"project.app.page.icon"_s);
    // The icon arrives as text, and pagePlainLabel() turns wrapping on; here it must stay on one
    // line beside the title.
    p.icon->setWordWrap(false);
    Tint::text(p.icon, &Skin::text);
    titleRow->addWidget(p.icon, 0, Qt::AlignVCenter);
    // At most two lines, shrinking to 70 % of its size before the last line is cut short.
    p.title
        = new ClampedText(TextStyle::system(titlePixels, QFont::Bold), &Skin::text, pageTitleLines, p.header);
    p.title->setShrinkLimit(titleShrinkLimit);
    p.title->setObjectName(u"project.app.page.title"_s);
    titleRow->addWidget(p.title, 1, Qt::AlignVCenter);
    headerColumn->addLayout(titleRow);
    p.subtitle = pagePlainLabel(TextStyle::body(), p.header);
    p.subtitle->setObjectName(u"project.app.page.subtitle"_s);
    Tint::text(p.subtitle, &Skin::accent, 0.9);
    headerColumn->addWidget(p.subtitle);
    p.updated = pagePlainLabel(TextStyle::caption(), p.header);
    p.updated->setObjectName(u"project.app.page.updated"_s);
    Tint::text(p.updated, &Skin::faint);
    headerColumn->addWidget(p.updated);
    p.column->addWidget(p.header);

    p.column->addWidget(new Rule(this));

    // Decided once, when the page is made. Either branch leaves p.health as the container to show
    // or hide; only the card fills healthText.
    if (HealthSync::hasPanel()) {
        // The Health panel, made anew for each summary the page brings.
        p.health = new QWidget(this);
        auto *healthColumn = new QVBoxLayout(p.health);
        healthColumn->setContentsMargins({});
    } else {
        auto *card = new Card(this);
        auto *healthTitle = pagePlainLabel(TextStyle::headline(), card);
        healthTitle->setText(L::t(u"בריאות"_s, u"Health"_s));
        Tint::text(healthTitle, &Skin::text);
        card->add(healthTitle);
        p.healthText = pagePlainLabel(TextStyle::footnote(), card);
        p.healthText->setObjectName(u"project.app.health.seed"_s);
        Tint::text(p.healthText, &Skin::dim);
        card->add(p.healthText);
        p.health = card;
    }
    p.health->setObjectName(u"project.app.health"_s);
    // The app's own panel: it follows the interface language, not the page's text.
    p.health->setLayoutDirection(QGuiApplication::layoutDirection());
    p.health->hide();
    p.column->addWidget(p.health);

    // No extra room above; the holder just keeps the place between Health and the body for a score
    // that may be made later.
    p.scoreBox = spaced(0, this);
    p.column->addWidget(p.scoreBox);

    // Starts without checks, even for a page with a checklist. rebuild() at the end of the
    // constructor finds the difference and adds them with their callbacks.
    p.markdown = new ProjectMarkdownView(m_page.bodyMd, std::nullopt, this);
    p.markdown->setObjectName(u"project.app.markdown"_s);
    p.column->addWidget(p.markdown);

    p.finishBox = spaced(6, this);
    p.column->addWidget(p.finishBox);

    p.fileBox = spaced(8, this);
    p.file = new FileButton(p.fileBox);
    p.fileBox->layout()->addWidget(p.file);
    // Reads m_page at the time of the click, so after setPage() the same connection opens the new
    // file. The file is checked because it is optional.
    connect(p.file, &QAbstractButton::clicked, this, [this] {
        if (m_screen && m_page.file)
            m_screen->open(*m_page.file);
    });
    p.column->addWidget(p.fileBox);

    p.failure = pagePlainLabel(TextStyle::caption(), this);
    p.failure->setObjectName(u"project.app.write.failure"_s);
    Tint::text(p.failure, Ink::pink());
    p.failure->hide();
    p.column->addWidget(p.failure);
    // Takes the spare height, so a short page stays at the top instead of spreading its pieces
    // apart.
    p.column->addStretch(1);

    // The Act reports its changes through one signal, and follow() reads the state again. Without
    // a screen there is nothing to follow.
    if (m_screen)
        connect(&m_screen->act(), &Act::changed, this, &ProjectAppPage::follow);
    // Both need the whole column to exist, as they use the parts without null checks.
    rebuild();
    follow();
}

ProjectAppPage::~ProjectAppPage() = default;

// Title and subtitle are judged together. When Markup::lean gives no answer for them, the page
// counts as left to right.
Qt::LayoutDirection ProjectAppPage::direction(const ProjectApp::Page &page)
{
    return Markup::lean(QString(page.title + page.subtitle)).value_or(false) ? Qt::RightToLeft
                                                                             : Qt::LeftToRight;
}

void ProjectAppPage::setPage(ProjectApp::Page page)
{
    // An equal page changes nothing, so no text is set again and no Health panel is made anew.
    if (page == m_page)
        return;
    m_page = std::move(page);
    rebuild();
    // The new page may have another file, so the busy state has to be asked for again under its
    // key.
    follow();
}

// Brings the column in line with m_page. Widgets are reused where possible, and an optional piece
// that the page lacks is hidden, not destroyed, so its last content may still be in it.
void ProjectAppPage::rebuild()
{
    Parts &p = *m_parts;
    const ProjectApp::Page &page = m_page;
    // The service's texts decide the direction of the header, the score and the finish button.
    const Qt::LayoutDirection lean = direction(page);

    p.header->setLayoutDirection(lean);
    p.icon->setText(page.icon);
    p.icon->setVisible(!page.icon.isEmpty());
    p.title->setText(page.title);
    p.subtitle->setText(page.subtitle);
    p.subtitle->setVisible(!page.subtitle.isEmpty());
    // A time of zero or less means there is no date, and the line is hidden.
    const QString day = page.updatedAt > 0 ? projectDate(page.updatedAt) : QString();
    p.updated->setText(day.isEmpty() ? QString() : L::t(u"עודכן "_s, u"updated "_s, u"обновлено "_s) + day);
    p.updated->setVisible(!day.isEmpty());

    // First case: the plain card, where new text is enough. Second case: the panel, which is
    // replaced only when there is none yet or the summary differs, so an equal summary keeps the
    // panel and whatever state it has.
    if (page.health && p.healthText) {
        p.healthText->setText(healthLines(*page.health));
    } else if (page.health && (!p.healthPanel || p.healthSeed != page.health)) {
        // Deleting null does nothing, which covers the first summary. Deleting a widget also takes
        // it out of its layout.
        delete p.healthPanel;
        p.healthSeed = page.health;
        p.healthPanel = HealthSync::panel(page.health, false, p.health);
        // HealthSync::panel may give null. Then nothing is added, and the next rebuild with a
        // summary tries again.
        if (p.healthPanel)
            p.health->layout()->addWidget(p.healthPanel);
    }
    p.health->setVisible(page.health.has_value());

    // The callbacks below hold this guarded pointer by value. It turns null when the screen is
    // deleted, so a callback that runs later does nothing instead of reaching freed memory.
    const QPointer<ProjectAppView> screen = m_screen;
    const QString slug = page.slug;
    auto openFinish = [screen, slug] {
        if (screen)
            screen->setSheet(ProjectSheet::finish(slug));
    };
    // Score and finish button are made with the first checklist and updated after that. When the
    // checklist goes they stay in their holders, which are hidden further down.
    if (page.checklist) {
        if (!p.score) {
            p.score = new ChecklistScore(*page.checklist, openFinish, p.scoreBox);
            // Applies only when the widget has not named itself.
            if (p.score->objectName().isEmpty())
                p.score->setObjectName(u"project.app.score"_s);
            p.scoreBox->layout()->addWidget(p.score);
        } else if (p.score->list() != *page.checklist) {
            p.score->setList(*page.checklist);
        }
        if (!p.finish) {
            p.finish = new FinishButton(*page.checklist, openFinish, p.finishBox);
            p.finishBox->layout()->addWidget(p.finish);
        } else {
            p.finish->setList(*page.checklist);
        }
    }
    p.scoreBox->setLayoutDirection(lean);
    p.finishBox->setLayoutDirection(lean);
    p.scoreBox->setVisible(page.checklist.has_value());
    p.finishBox->setVisible(page.checklist.has_value());

    // The body is set only when the text differs, so a change elsewhere on the page does not make
    // the view take it in again.
    if (p.markdown->text() != page.bodyMd)
        p.markdown->setText(page.bodyMd);
    const std::optional<ProjectChecks> &shown = p.markdown->checks();
    // True when the view already shows what the page asks for: an equal list on both sides, or
    // none on either. A list on one side only, or two different lists, counts as a change.
    const bool same = shown ? page.checklist && shown->list == *page.checklist : !page.checklist;
    if (!same) {
        // Left empty when the page has no checklist, and setChecks() then takes the old checks
        // away.
        std::optional<ProjectChecks> checks;
        if (page.checklist) {
            checks.emplace();
            checks->list = *page.checklist;
            // A toggle goes straight to the screen with the task's key, while the two callbacks
            // below open a sheet for the whole task.
            checks->toggle = [screen, slug](const QString &key) {
                if (screen)
                    screen->toggle(slug, key);
            };
            checks->watch = [screen, slug](const ProjectTask &task) {
                if (screen)
                    screen->setSheet(ProjectSheet::watch(slug, task));
            };
            checks->edit = [screen, slug](const ProjectTask &task) {
                if (screen)
                    screen->setSheet(ProjectSheet::target(slug, task));
            };
        }
        p.markdown->setChecks(std::move(checks));
    }

    // Without a file the button keeps its old texts, which are not seen because the holder is
    // hidden.
    if (page.file)
        p.file->set(*page.file);
    p.fileBox->setVisible(page.file.has_value());
}

// Reads the Act afresh and keeps no state between calls, so it can run at any time after
// construction.
void ProjectAppPage::follow()
{
    Parts &p = *m_parts;
    const Act *act = m_screen ? &m_screen->act() : nullptr;
    // Busy only when there is a screen, the page has a file and a fetch of that very file is
    // running; a fetch under another key leaves the spinner hidden.
    p.file->setBusy(act && m_page.file && act->isBusy(fileKey(*m_page.file)));
    const QString failure = act ? act->failure() : QString();
    p.failure->setText(failure);
    // An empty failure hides the line, so it goes away once the Act no longer reports one.
    p.failure->setVisible(!failure.isEmpty());
}
