/*
 * Shows one site as a card made from a Look value and reports presses as signals, posting nothing
 * itself. setLook stores the new look first, because the functions that make the parts read it
 * from there, and then either builds the whole card or lets refresh swap the parts whose inputs
 * changed. What is opened or unfolded belongs to the look: a toggle only emits, and the card
 * changes when a new look arrives. Replaced widgets are deleted later, since a press inside one
 * may have caused the change. The height is remembered for one width until the look, font, style
 * or direction changes.
 */
#include "knowledge/portal/site_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/lang.h"
#include "core/markup.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "knowledge/portal/site_connect.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int markSize = 15;
constexpr int stepCircle = 18;
constexpr int errorLines = 3;
// A result line longer than this is cut in its middle before it is measured: the widest card
// shows far fewer characters, and a reply of 100 KB lines is not laid out whole at every paint.
constexpr qsizetype lineKeep = 600;

// One line of plain text on the interface's leading side.
QLabel *plain(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(text, font, tone);
    label->setWordWrap(false);
    return label;
}

// Plain text wrapped onto as many lines as it needs; its heights are remembered by width, which
// keeps a long page of cards cheap to lay out again.
ClampedText *wrapping(const QString &text, const QFont &font, Tone Skin::*tone)
{
    constexpr int enough = 40;
    auto *label = new ClampedText(font, tone, enough);
    label->setText(text);
    return label;
}

// Rich text of the service (bold, links), laid out in the direction its own words lean to.
StyledLabel *marked(const QString &text, const QFont &font, std::function<QColor()> tone)
{
    auto *label = new StyledLabel(Markup::shown(text), font);
    label->setTone(std::move(tone));
    label->leanLike(text);
    return label;
}

// The row comes back without a parent: the caller must set it on a widget or add it to another
// layout, which then owns it.
QHBoxLayout *line(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(spacing);
    return row;
}

// One line of text cut in its middle when the room is short, always left to right.
class MiddleLine final : public QWidget
{
public:
    // A text over the limit keeps its first 300 and last 300 characters around an ellipsis, so one
    // of 1000 loses the 400 in the middle. The tooltip and text() give this shortened form as
    // well.
    explicit MiddleLine(const QString &text, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_text(text.size() > lineKeep ? text.left(lineKeep / 2) + u'…' + text.right(lineKeep / 2) : text)
    {
        setFont(TextStyle::monospaced(TextStyle::caption2()));
        setLayoutDirection(Qt::LeftToRight);
        // Ignored across, together with a minimum width of 0, keeps a long line from widening the
        // card: it takes the width it is given and the paint cuts the text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setToolTip(m_text);
        Tint::repaint(this);
    }
    const QString &text() const { return m_text; }
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setLayoutDirection(Qt::LeftToRight); // a line of output reads left to right
        painter.setPen(Skins::current().dim.resolve());
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
        // AlignAbsolute keeps left meaning left. Without it Qt may mirror the alignment in a
        // right-to-left layout.
        painter.drawText(rect(), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
};

// The ground of the result lines: the skin's line colour at half strength, rounded.
class LinesPanel final : public QWidget
{
public:
    explicit LinesPanel(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // Child widgets inherit the direction, so the toggle under the lines stays on the left in
        // Hebrew too.
        setLayoutDirection(Qt::LeftToRight);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, Skins::current().line.opacity(0.5).resolve());
    }
};

// A workflow step's number in a faint accent circle.
class StepNumber final : public QWidget
{
public:
    explicit StepNumber(int number, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_number(QString::number(number))
    {
        // The widget is square, which is what makes the ellipse drawn over its whole rectangle a
        // circle.
        setFixedSize(stepCircle, stepCircle);
        setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The skin is read at each paint and not kept, so a change of skin needs a repaint and no
        // new widget.
        const Tone accent = Skins::current().accent;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent.opacity(0.15).resolve());
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(accent.resolve());
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// A text button with no frame: the result lines' toggle.
class TextButton final : public QAbstractButton
{
public:
    TextButton(const QString &text, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(TextStyle::semibold(TextStyle::caption2()));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 4};
    }

protected:
    // QAbstractButton draws nothing of its own, so both the text and the sign of keyboard focus
    // have to be painted here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Skins::current().accent.resolve());
        painter.drawText(rect(), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(this, 4);
    }
};

} // namespace

// Starts as an empty frame without margins. The first setLook puts the inner card into it, and
// until then there is nothing to measure or refresh.
SiteCard::SiteCard(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
}

bool SiteCard::setLook(Look look)
{
    // An unchanged look ends here, so a poll that brought nothing new costs one comparison. The
    // test of m_card lets the first look through even if it equals the default one.
    if (m_card && look == m_look)
        return false;
    // The old look is kept aside because sameShape and refresh compare it with the new one, which
    // must already be in m_look when the parts are made.
    const Look was = std::exchange(m_look, std::move(look));
    m_measuredWidth = -1;
    // The name follows the look, as a card may be given another site than the one it showed
    // before.
    setObjectName(u"site."_s + m_look.site.id);
    if (!m_card || !sameShape(was))
        build();
    else
        refresh(was);
    return true;
}

// Layouts ask for the same width many times in a pass, so the last answer is kept. Asked for 400,
// 400 and 360, the card is measured twice. Only one width is remembered, so going back to 400
// measures again.
int SiteCard::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        // A card filled off screen is measured before it is placed: at the width asked, so that
        // its hint lays nothing out at another.
        if (m_card && !isVisible() && m_card->width() != width)
            m_card->resize(width, m_card->height());
        m_measuredHeight = QWidget::heightForWidth(width);
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

void SiteCard::changeEvent(QEvent *event)
{
    // The same look in another font or style takes another height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange)
        m_measuredWidth = -1;
    QWidget::changeEvent(event);
}

// The words are compared exactly, so "Ready" with a capital falls through to the last title, as
// does an empty state.
QString SiteCard::stateTitle(const QString &state)
{
    if (state == u"ready")
        return L::t(u"מוכן"_s, u"Ready"_s, u"Готово"_s);
    if (state == u"partial")
        return L::t(u"חלקי"_s, u"Partial"_s, u"Частично"_s);
    if (state == u"needs_credentials")
        return L::t(u"צריך התחברות"_s, u"Needs sign-in"_s, u"Нужен вход"_s);
    return L::t(u"לא אומת"_s, u"Not verified"_s, u"Не проверено"_s);
}

// Goes by the same words as stateTitle. A state added to one must be added to the other, or the
// pill's words and colour part ways.
Tone SiteCard::stateTone(const QString &state)
{
    if (state == u"ready")
        return Ink::green();
    if (state == u"partial")
        return Ink::amber();
    if (state == u"needs_credentials")
        return Ink::pink();
    return Skins::current().faint;
}

// An action "search" with the parameters q and limit reads "search(q, limit)". One without
// parameters is the bare name, with no empty brackets.
QString SiteCard::signature(const SiteApis::Action &action)
{
    if (action.params.isEmpty())
        return action.name;
    return action.name + u'(' + action.params.join(u", "_s) + u')';
}

// The form in which the look's unfolded set names an action: site "a" and action "b" give "a.b".
// The rows and refresh both take it from here, so that they look up the same key.
QString SiteCard::lineKey(const QString &site, const QString &action)
{
    return site + u'.' + action;
}

// The number is that of all the lines, not of the hidden ones: a folded list of 12 offers "All
// (12)".
QString SiteCard::toggleText(qsizetype lines, bool expanded)
{
    if (expanded)
        return L::t(u"פחות"_s, u"Less"_s, u"Меньше"_s);
    const QString n = QString::number(lines);
    return L::t(u"הכול ("_s + n + u')', u"All ("_s + n + u')', u"Все ("_s + n + u')');
}

// One step gives "Full workflow · 1 step", four give "Full workflow · 4 steps". The Russian text
// puts the number after the noun, so a single form serves all counts.
QString SiteCard::workflowLabel(qsizetype steps)
{
    return Plural::text(steps, {.one = u"התהליך המלא · שלב אחד"_s, .other = u"התהליך המלא · %1 שלבים"_s},
        {.one = u"Full workflow · %1 step"_s, .other = u"Full workflow · %1 steps"_s},
        {.other = u"Полный процесс · шагов: %1"_s});
}

// The order of the tests is the order of preference: a site with both a token and a password shows
// the token text. A password shows the user name instead, and if that is empty the button bar adds
// no badge.
QString SiteCard::badge(const std::optional<SiteApis::Connection> &connection)
{
    if (!connection)
        return {};
    if (connection->token)
        return L::t(u"טוקן שמור"_s, u"Token on file"_s, u"Токен сохранён"_s);
    if (connection->cookies)
        return L::t(u"עוגיות שמורות"_s, u"Cookies on file"_s, u"Cookies сохранены"_s);
    if (connection->password)
        return connection->user;
    return {};
}

QString SiteCard::writesHint()
{
    return L::t(u"פעולות כתיבה רצות דרך הסוכנים, רק לפי בקשה מפורשת:"_s,
        u"Writes run through the agents, only on an explicit request:"_s,
        u"Записи выполняют агенты, только по явной просьбе:"_s);
}

QString SiteCard::commandLine(const QString &site)
{
    return u"site_api.py call "_s + site + u" <action> key=value"_s;
}

QString SiteCard::checkText(bool running)
{
    if (running)
        return L::t(u"בודק…"_s, u"Checking…"_s, u"Проверка…"_s);
    return L::t(u"בדיקת חיבור"_s, u"Check connection"_s, u"Проверить подключение"_s);
}

void SiteCard::build()
{
    // The old card goes at the next turn of the event loop: a press that led here may still be
    // running inside one of its buttons.
    if (m_card) {
        // Deletion is put off, so the old card has to leave the layout and the screen now.
        // Otherwise both cards would stand in the frame until the event loop turns.
        layout()->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater();
    }
    auto *card = new Card;
    m_card = card;
    const SiteApis::SiteRow &site = m_look.site;

    m_head = head();
    card->add(m_head);
    // Assigned even when there is no note: the pointer from the previous build would otherwise go
    // on pointing into a card about to be deleted. The same holds for the workflow and the hint.
    m_note = note();
    if (m_note)
        card->add(m_note);
    m_workflow = site.workflow.isEmpty() ? nullptr : workflow();
    if (m_workflow)
        card->add(m_workflow);
    // The old rows go with the old card. From here on a row's place in the list equals its
    // action's index, which refresh relies on.
    m_rows.clear();
    for (qsizetype i = 0; i < site.actions.size(); ++i) {
        m_rows.append(actionRow(i));
        card->add(m_rows.last());
    }
    m_hint = hint();
    if (m_hint)
        card->add(m_hint);
    card->content()->addSpacing(4);
    m_buttons = buttons();
    card->add(m_buttons);

    layout()->addWidget(card);
    // The frame has no margins, so its contents rectangle is the very place the layout will give
    // the card.
    showPlaced(card, contentsRect());
}

// Tells whether refresh can do the work. It can only swap a part for another, not add or remove
// one, so the note, the workflow and the hint must each be there in both looks or in neither, and
// the number of actions must match. A note that goes from empty to filled therefore means a full
// build, while a renamed action only costs its row. The head and the buttons are in each card and
// need no test.
bool SiteCard::sameShape(const Look &was) const
{
    const SiteApis::SiteRow &site = m_look.site;
    return was.site.actions.size() == site.actions.size()
        && was.site.workflow.isEmpty() == site.workflow.isEmpty()
        && (was.site.shownNote(was.language).isEmpty() == site.shownNote(m_look.language).isEmpty())
        && (writesAny(was) == writesAny(m_look));
}

void SiteCard::replace(QWidget *&part, QWidget *fresh)
{
    // Read before the swap, while the old part still has its place: the new one is shown there
    // first.
    const QRect slot = part->geometry();
    // replaceWidget hands back the layout item of the old widget, and the caller owns it, hence
    // the delete. The widget itself is not deleted by this and remains a child of the card, so it
    // is hidden and released separately.
    delete m_card->content()->replaceWidget(part, fresh);
    part->hide();
    part->deleteLater(); // a press may still be running inside it
    // The part is passed by reference to the pointer, so this updates the member or list entry
    // itself and the next refresh finds the new widget.
    part = fresh;
    showPlaced(fresh, slot);
}

void SiteCard::showPlaced(QWidget *part, const QRect &slot) const
{
    // A part put into a card that is not on screen shows with it, laid out once at the width it
    // is given then. Shown now it would lay its texts out at a new widget's width, which it never
    // has; on a card on screen it is shown in the place it is about to take.
    if (!isVisible())
        return;
    // The place is set before showing, so the part does not appear for a moment at a new widget's
    // default size.
    part->setGeometry(slot);
    part->show();
}

void SiteCard::refresh(const Look &was)
{
    // Only the parts whose inputs changed are made again: a poll that moved one action of a
    // site with many touches that action's row.
    const SiteApis::SiteRow &site = m_look.site;
    const SiteApis::SiteRow &old = was.site;
    // The language goes into the text of all the parts, so a change of it remakes them all. Beyond
    // that, each test below names the inputs its part is made from. A part that starts to read
    // another field needs that field in its test, or it keeps showing the old value.
    const bool language = was.language != m_look.language;
    if (language || old.name != site.name || old.categoryTitle != site.categoryTitle
        || old.state != site.state)
        replace(m_head, head());
    // sameShape has made sure that the new look has a note whenever the old one had, so note()
    // does not return null here. The hint below rests on the same promise.
    if (m_note && (language || old.note != site.note || old.notes != site.notes))
        replace(m_note, note());
    // The id counts because the toggle's object name holds it, and opened because a folded
    // workflow has no step widgets at all.
    if (m_workflow
        && (language || old.id != site.id || old.workflow != site.workflow || was.opened != m_look.opened))
        replace(m_workflow, workflow());
    // The old list and m_rows are indexed without a check: refresh runs only after sameShape found
    // as many actions as before.
    for (qsizetype i = 0; i < site.actions.size(); ++i) {
        const SiteApis::Action &action = site.actions.at(i);
        const QString key = lineKey(site.id, action.name);
        // One key serves for both looks, since it matters only when the site and the action are
        // already equal. A change of running remakes each row, as their run buttons depend on it,
        // while a new result of one action remakes that row alone.
        const bool same = !language && old.id == site.id && old.running == site.running
            && old.actions.at(i) == action && was.unfolded.contains(key) == m_look.unfolded.contains(key);
        if (!same)
            replace(m_rows[i], actionRow(i));
    }
    // Whether there is a hint was settled by sameShape. Its wording depends on the language, and
    // its command line on the id and the owner.
    if (m_hint && (old.id != site.id || was.owner != m_look.owner || language))
        replace(m_hint, hint());
    if (language || old.id != site.id || old.auth != site.auth || was.owner != m_look.owner
        || old.running != site.running || old.connection != site.connection)
        replace(m_buttons, buttons());
}

// A site without actions has none that writes, so it gets no hint.
bool SiteCard::writesAny(const Look &look)
{
    const QList<SiteApis::Action> &actions = look.site.actions;
    return std::any_of(actions.cbegin(), actions.cend(), [](const SiteApis::Action &a) { return a.writes; });
}

QWidget *SiteCard::note() const
{
    const QString text = m_look.site.shownNote(m_look.language);
    // Null tells build to leave the note out instead of adding an empty label with its spacing.
    if (text.isEmpty())
        return nullptr;
    StyledLabel *label = marked(text, TextStyle::caption2(), [] { return Skins::current().dim.resolve(); });
    label->setObjectName(u"siteapi.note"_s);
    return label;
}

QWidget *SiteCard::hint() const
{
    if (!writesAny(m_look))
        return nullptr;
    auto *hint = new QWidget;
    auto *column = new QVBoxLayout(hint);
    column->setContentsMargins({});
    column->setSpacing(2);
    ClampedText *words = wrapping(writesHint(), TextStyle::caption2(), &Skin::faint);
    words->setObjectName(u"siteapi.writes"_s);
    column->addWidget(words);
    // The explanation is for everyone, the command line only for the owner.
    if (m_look.owner) {
        ClampedText *command = wrapping(
            commandLine(m_look.site.id), TextStyle::monospaced(TextStyle::caption2()), &Skin::faint);
        command->setObjectName(u"siteapi.command"_s);
        command->setLayoutDirection(Qt::LeftToRight); // a command reads left to right in every language
        column->addWidget(command);
    }
    return hint;
}

QWidget *SiteCard::head() const
{
    const SiteApis::SiteRow &site = m_look.site;
    auto *head = new QWidget;
    QHBoxLayout *row = line(8);
    head->setLayout(row);
    QLabel *name = plain(site.name, TextStyle::semibold(TextStyle::subheadline()), &Skin::text);
    name->setObjectName(u"siteapi.name"_s);
    row->addWidget(name, 0, Qt::AlignVCenter);
    const QString category = site.shownCategory(m_look.language);
    if (!category.isEmpty()) {
        auto *label = new ClampedText(TextStyle::caption2(), &Skin::faint, 1);
        label->setObjectName(u"siteapi.category"_s);
        label->setText(category);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        row->addWidget(label, 1, Qt::AlignVCenter);
    } else {
        // Takes the room the category would have filled, so the state pill stays at the far edge
        // either way.
        row->addStretch(1);
    }
    auto *state = new Pill(stateTitle(site.state), stateTone(site.state));
    state->setObjectName(u"siteapi.state"_s);
    row->addWidget(state, 0, Qt::AlignVCenter);
    return head;
}

QWidget *SiteCard::workflow()
{
    const SiteApis::SiteRow &site = m_look.site;
    const bool opened = m_look.opened;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(6);

    auto *toggle = new WholeButton;
    toggle->setObjectName(u"portal.workflow."_s + site.id);
    // The checked state is set from the look. A click flips it on this button, but the steps
    // appear only when the page answers with a new look and this part is made again.
    toggle->setCheckable(true);
    toggle->setChecked(opened);
    const QString label = workflowLabel(site.workflow.size());
    toggle->setAccessibleName(label);
    QHBoxLayout *row = line(6);
    toggle->setLayout(row);
    const auto dim = [] { return Skins::current().dim; };
    auto *icon = new SymbolView(u"list.number"_s, 13, dim);
    QLabel *text = plain(label, TextStyle::semibold(TextStyle::caption()), &Skin::text);
    text->setObjectName(u"portal.workflow.label"_s);
    // The folded chevron points the way the text runs: left in Hebrew, right otherwise. Opened, it
    // points down in both.
    const bool rightToLeft = L::current() == L::Language::He;
    const QString folded = rightToLeft ? u"chevron.left"_s : u"chevron.right"_s;
    auto *chevron = new SymbolView(opened ? u"chevron.down"_s : folded, 10, dim);
    // The icon, text and chevron lie on top of the button. Letting the mouse through them makes
    // the whole row pressable.
    for (QWidget *part :
        {static_cast<QWidget *>(icon), static_cast<QWidget *>(text), static_cast<QWidget *>(chevron)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(chevron);
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // A copy, because the listener may give the card a new look while the signal is still
        // being delivered, and a reference into m_look would change under it. The presses below
        // copy the site for the same reason.
        const QString id = m_look.site.id;
        Q_EMIT workflowToggled(id);
    });
    column->addWidget(toggle);
    // The steps of a folded workflow are not made at all, so a long one costs nothing until it is
    // opened.
    if (!opened)
        return box;

    const QStringList steps = site.steps(m_look.language);
    auto *list = new QWidget;
    list->setObjectName(u"portal.steps"_s);
    auto *stepColumn = new QVBoxLayout(list);
    stepColumn->setContentsMargins({});
    stepColumn->setSpacing(6);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QHBoxLayout *stepRow = line(8);
        // Steps are counted from 1 for the reader, so index 0 shows "1". Aligned to the top, the
        // number stays beside the first line of a step that wraps.
        stepRow->addWidget(new StepNumber(int(i) + 1), 0, Qt::AlignTop);
        ClampedText *step = wrapping(steps.at(i), TextStyle::caption(), &Skin::text);
        step->setObjectName(u"portal.step"_s);
        stepRow->addWidget(step, 1);
        stepColumn->addLayout(stepRow);
    }
    column->addWidget(list);
    return box;
}

QWidget *SiteCard::actionRow(qsizetype index)
{
    const SiteApis::SiteRow &site = m_look.site;
    const SiteApis::Action &action = site.actions.at(index);
    auto *row = new QWidget;
    row->setObjectName(u"siteapi.action."_s + action.name);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);

    QHBoxLayout *headLine = line(8);
    // The mark tells whether the action has ever run to the end, not how the last run went: a
    // verified action can have the green check and an error below it.
    auto *mark = action.verified
        ? new SymbolView(u"checkmark.circle.fill"_s, markSize, [] { return Ink::green(); })
        : new SymbolView(u"circle.dotted"_s, markSize, [] { return Skins::current().faint; });
    mark->setObjectName(action.verified ? u"siteapi.verified"_s : u"siteapi.unverified"_s);
    headLine->addWidget(mark, 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *signatureText = new ClampedText(TextStyle::monospaced(TextStyle::caption()), &Skin::text, 1);
    signatureText->setObjectName(u"siteapi.signature"_s);
    signatureText->setShrinkLimit(0.8);
    signatureText->setText(signature(action));
    names->addWidget(signatureText);
    const QString title = action.description(m_look.language);
    if (!title.isEmpty()) {
        StyledLabel *titleLabel
            = marked(title, TextStyle::caption2(), [] { return Skins::current().dim.resolve(); });
        titleLabel->setObjectName(u"siteapi.title"_s);
        names->addWidget(titleLabel);
    }
    headLine->addLayout(names, 1);

    // An action that writes gets a pill where the others have their run button, so it cannot be
    // started from the card.
    if (action.writes) {
        auto *pill = new Pill(L::t(u"כותב"_s, u"Writes"_s, u"Запись"_s), Ink::amber());
        pill->setObjectName(u"siteapi.writes."_s + action.name);
        headLine->addWidget(pill, 0, Qt::AlignVCenter);
    } else {
        auto *run = new ToneButton({site.running ? u"hourglass"_s : u"play.fill"_s, false,
            [] { return Skins::current().accent; }, TextStyle::caption(), 26, 9});
        run->setObjectName(u"siteapi.run."_s + site.id + u'.' + action.name);
        run->setAccessibleName(L::t(u"הרצה"_s, u"Run"_s, u"Запустить"_s));
        run->setToolTip(run->accessibleName());
        // The flag belongs to the site, so while it is set the run buttons of all its actions are
        // off, along with the connection check.
        run->setEnabled(!site.running);
        // The site and action as shown when pressed, not as they were when the row was made.
        connect(run, &QAbstractButton::clicked, this, [this, index] {
            const SiteApis::SiteRow site = m_look.site;
            // A replaced row lives until the event loop turns, and the list may be shorter by
            // then. A press on the row with index 3 of a site that now has three actions emits
            // nothing.
            if (index < site.actions.size())
                Q_EMIT runPressed(site, site.actions.at(index));
        });
        headLine->addWidget(run, 0, Qt::AlignVCenter);
    }
    column->addLayout(headLine);

    // A failed run without an error text adds no line, and neither does a successful one that
    // still carries a text.
    if (action.last && !action.last->ok && !action.last->error.isEmpty()) {
        StyledLabel *error
            = marked(action.last->error, TextStyle::caption2(), [] { return Ink::pink().resolve(); });
        error->setObjectName(u"siteapi.error"_s);
        error->setMaximumLines(errorLines);
        column->addWidget(error);
    }
    // The last run is not looked at, so lines in the payload are shown under an error too.
    if (!action.writes && !action.resultLines.isEmpty())
        column->addWidget(resultLines(action));
    return row;
}

QWidget *SiteCard::resultLines(const SiteApis::Action &action)
{
    const QString key = lineKey(m_look.site.id, action.name);
    const qsizetype total = action.resultLines.size();
    const bool expanded = m_look.unfolded.contains(key);
    // A list of exactly foldedLines lines is shown whole and gets no toggle. One line more brings
    // the toggle and hides that line.
    const qsizetype shown = expanded || total <= foldedLines ? total : foldedLines;

    auto *panel = new LinesPanel;
    panel->setObjectName(u"siteapi.lines."_s + key);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    for (qsizetype i = 0; i < shown; ++i)
        column->addWidget(new MiddleLine(action.resultLines.at(i)));
    // Tested against the total and not the number shown, so an expanded list keeps its toggle and
    // can be folded again.
    if (total > foldedLines) {
        auto *toggle = new TextButton(toggleText(total, expanded));
        toggle->setObjectName(u"siteapi.more."_s + key);
        connect(toggle, &QAbstractButton::clicked, this, [this, key] {
            const QString copy = key; // the row may be made again while the page hears it
            Q_EMIT linesToggled(copy);
        });
        column->addWidget(toggle, 0, Qt::AlignLeft);
    }
    return panel;
}

QWidget *SiteCard::buttons()
{
    const SiteApis::SiteRow &site = m_look.site;
    auto *bar = new QWidget;
    QHBoxLayout *row = line(8);
    bar->setLayout(row);
    const auto accent = [] { return Skins::current().accent; };
    // With no way of connecting on offer for this site and viewer the button is left out, and the
    // check comes first in the bar.
    if (!SiteConnect::offered(site, m_look.owner).isEmpty()) {
        const QString text = L::t(u"חיבור"_s, u"Connect"_s, u"Подключить"_s);
        auto *connectButton
            = new ToneButton({QString(), false, accent, TextStyle::semibold(TextStyle::caption()), 28, 12});
        connectButton->setText(text);
        connectButton->setAccessibleName(text);
        connectButton->setObjectName(u"siteapi.connect."_s + site.id);
        connect(connectButton, &QAbstractButton::clicked, this, [this] {
            const SiteApis::SiteRow site = m_look.site;
            Q_EMIT connectPressed(site);
        });
        row->addWidget(connectButton);
    }
    // Shown whether or not the site has a "verify" action. The card does not look for one and
    // leaves that to the page.
    auto *check
        = new ToneButton({QString(), true, accent, TextStyle::semibold(TextStyle::caption()), 28, 12});
    check->setText(checkText(site.running));
    check->setAccessibleName(check->text());
    check->setObjectName(u"siteapi.check."_s + site.id);
    check->setEnabled(!site.running);
    connect(check, &QAbstractButton::clicked, this, [this] {
        const SiteApis::SiteRow site = m_look.site;
        Q_EMIT checkPressed(site);
    });
    row->addWidget(check);
    // The stretch pushes the badge to the far edge and keeps the buttons together when there is
    // none.
    row->addStretch(1);
    const QString onFile = badge(site.connection);
    if (!onFile.isEmpty()) {
        auto *label = new ClampedText(TextStyle::caption2(), &Skin::faint, 1);
        label->setObjectName(u"siteapi.badge"_s);
        label->setText(onFile);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    return bar;
}
