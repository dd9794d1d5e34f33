#include "work/detail/project_knowledge_card.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "core/common_words.h"
#include "core/graphemes.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/markup.h"
#include "kit/card.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace project_knowledge_card_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int entryGap = 4;
constexpr int itemGap = 8;
constexpr int fewestDetailLines = 3;
constexpr int mostDetailLines = 8;
constexpr int cardRowGuess = 52;
constexpr double faded = 0.45;

QLabel *cardPlainLabel(const QFont &font, std::function<Tone()> tone, const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Tint::text(label, std::move(tone));
    return label;
}

// Free text typed in Hebrew starts at the right whatever the first letter typed.
Qt::Alignment cardTypedAlignment()
{
    return L::current() == L::Language::He ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading;
}

// The byline as the row shows it: in the card's direction, with the name and the day (either may
// be written in the other direction) each kept in one piece.
QString shownByline(const ProjectKnowledge &entry, bool rightToLeft)
{
    const QString name = entry.author ? entry.author->name : QString();
    const QString day = entry.createdAt > 0 ? ProjectKnowledgeCard::abbreviatedDate(
                            entry.createdAt, QLocale::system(), QTimeZone::systemTimeZone())
                                            : QString();
    QStringList parts;
    if (!name.isEmpty())
        parts.append(Bidi::isolated(name));
    if (!day.isEmpty())
        parts.append(Bidi::isolated(day));
    return parts.isEmpty() ? QString() : Bidi::mark(rightToLeft) + parts.join(u" \u00B7 "_s);
}

// What the card's buttons of text alone share: the pointing hand, focus from the keyboard only, as
// wide as their text, and drawn anew with the skin.
void asTextButton(QAbstractButton *button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Tint::repaint(button);
}

// The keyboard focus's ring around a button of text alone, in the accent and at full strength
// however faded or pressed the text is drawn.
void ringFocus(QPainter &painter, const QRect &bounds)
{
    painter.setOpacity(1);
    painter.setPen(QPen(Skins::current().accent.resolve(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(bounds).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
}

} // namespace

// A button that is only its text, in one tone; faded while it cannot be pressed, ringed while it
// has the keyboard's focus.
class TextButton : public QAbstractButton
{
public:
    TextButton(const QString &text, const QFont &font, std::function<Tone()> tone, const QString &name)
        : m_tone(std::move(tone))
    {
        setText(text);
        setAccessibleName(text);
        setObjectName(name);
        setFont(font);
        asTextButton(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        return {metrics.horizontalAdvance(text()) + 8, metrics.height() + 6};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(faded);
        else if (isDown())
            painter.setOpacity(0.7);
        painter.setPen(m_tone().resolve());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus() && m_keyboardFocus)
            ringFocus(painter, rect());
    }

private:
    std::function<Tone()> m_tone;
    bool m_keyboardFocus = false;
};

// The kind menu's button: the chosen kind's label and a chevron after it, in the accent. Only
// the label and the chevron are drawn (the style's own menu arrow would sit under the text).
class KindButton : public QToolButton
{
public:
    KindButton()
    {
        setPopupMode(QToolButton::InstantPopup);
        asTextButton(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        return {metrics.horizontalAdvance(text()) + chevronGap + chevronSize + 8, metrics.height() + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.7);
        const QColor accent = Skins::current().accent.resolve();
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const QRect inside = rect().adjusted(4, 0, -4, 0);
        const QRect label = QStyle::visualRect(
            layoutDirection(), inside, QRect(inside.left(), inside.top(), textWidth, inside.height()));
        const QRect chevron = QStyle::visualRect(layoutDirection(), inside,
            QRect(inside.left() + textWidth + chevronGap, inside.center().y() - chevronSize / 2 + 1,
                chevronSize, chevronSize));
        painter.setPen(accent);
        painter.drawText(label, Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), text());
        Symbols::paint(painter, chevron, u"chevron.down"_s, accent);
        if (hasFocus())
            ringFocus(painter, rect());
    }

private:
    static constexpr int chevronSize = 10;
    static constexpr int chevronGap = 5;
};

// One entry: the kind and title (pressing them opens and closes the details), the details when
// open, and the byline with "Delete" where the user may delete it.
class EntryRow : public QWidget
{
public:
    explicit EntryRow(QWidget *parent)
        : QWidget(parent)
        , m_toggle(new WholeButton(this))
        , m_pill(new Pill(QString(), Tone(), m_toggle))
        , m_title(ProjectSection::text(TextStyle::subheadline(), &Skin::text, QString()))
        , m_body(cardPlainLabel(
              TextStyle::footnote(), [] { return Skins::current().dim; }, QString()))
        , m_byline(cardPlainLabel(
              TextStyle::caption2(), [] { return Skins::current().faint; }, QString()))
        , m_delete(new TextButton(
              L::t(u"מחק"_s, u"Delete"_s, u"Удалить"_s), TextStyle::caption2(), [] { return Ink::red(); },
              QString()))
    {
        m_toggle->setObjectName(u"project.knowledge.entry.toggle"_s);
        m_pill->setObjectName(u"project.knowledge.entry.kind"_s);
        m_title->setObjectName(u"project.knowledge.entry.title"_s);
        m_body->setObjectName(u"project.knowledge.entry.body"_s);
        m_byline->setObjectName(u"project.knowledge.entry.byline"_s);
        m_delete->setObjectName(u"project.knowledge.entry.delete"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, entryGap, 0, entryGap);
        column->setSpacing(entryGap);

        auto *head = new QHBoxLayout(m_toggle);
        head->setContentsMargins({});
        head->setSpacing(itemGap);
        m_title->setParent(m_toggle);
        head->addWidget(m_pill, 0, Qt::AlignTop);
        head->addWidget(m_title, 1);
        m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_toggle->setFocusPolicy(Qt::TabFocus);
        // A button keeps to one line's height unless told otherwise; this one grows with its title.
        QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
        grows.setHeightForWidth(true);
        m_toggle->setSizePolicy(grows);
        column->addWidget(m_toggle);

        m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_body->hide();
        column->addWidget(m_body);

        auto *foot = new QHBoxLayout;
        foot->setContentsMargins({});
        foot->setSpacing(itemGap);
        m_byline->setWordWrap(false);
        m_byline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        foot->addWidget(m_byline, 1, Qt::AlignVCenter);
        foot->addWidget(m_delete, 0, Qt::AlignTrailing | Qt::AlignVCenter);
        column->addLayout(foot);
    }

    QAbstractButton *toggle() const { return m_toggle; }
    QAbstractButton *deleteButton() const { return m_delete; }
    qint64 id() const { return m_id; }

    void setEntry(const ProjectKnowledge &entry, bool open, bool busy)
    {
        m_id = entry.id;
        // Only the row carries the entry's id: a row set aside for reuse loses its name, and with
        // it every search by name finds only entries on screen.
        setObjectName(u"project.knowledge.entry."_s + QString::number(entry.id));
        m_pill->setText(Collab::kind(entry.kind));
        // Exactly "bug": a kind spelt otherwise is no bug.
        m_pill->setTone(entry.kind == u"bug"_s ? Ink::pink() : Skins::current().accent2);
        m_title->setRaw(entry.title);
        m_toggle->setAccessibleName(m_pill->text() + u": "_s + Markup::attributed(entry.title).text);
        if (m_body->text() != entry.body)
            m_body->setText(entry.body);
        // The details are the author's own words: they run right to left only when they lean so.
        m_body->setLayoutDirection(Bidi::direction(entry.body));
        m_body->setVisible(open && !entry.body.isEmpty());
        m_byline->setText(shownByline(entry, layoutDirection() == Qt::RightToLeft));
        // Neither author nor day: the line takes no room (nor does it when "Delete" is absent too).
        m_byline->setVisible(!m_byline->text().isEmpty());
        m_delete->setVisible(entry.canDelete);
        setBusy(busy);
    }

    void setBusy(bool busy) { m_delete->setEnabled(!busy); }

private:
    qint64 m_id = 0;
    WholeButton *m_toggle;
    Pill *m_pill;
    DirectedText *m_title;
    QLabel *m_body;
    QLabel *m_byline;
    TextButton *m_delete;
};

namespace {

QCoro::Task<> erase(QString path, std::function<QCoro::Task<>()> reload)
{
    co_await API::remove(std::move(path));
    // The list changes only through the project read again; nothing is taken out here first.
    if (reload)
        co_await reload();
}

} // namespace

} // namespace project_knowledge_card_file

using namespace project_knowledge_card_file;

// The entries of a long list exist as widgets only near the visible part of the page, so a
// project with hundreds of entries opens as fast as one with a few.
class ProjectKnowledgeCard::Rows final : public LazyColumn
{
public:
    explicit Rows(ProjectKnowledgeCard *card)
        : LazyColumn(nullptr)
        , m_card(card)
    {
        setFirstGuess(cardRowGuess);
    }

    void setEntries(const QList<ProjectKnowledge> &entries)
    {
        if (entries == m_entries)
            return;
        m_entries = entries;
        reload();
    }

    void refreshEntry(qint64 id)
    {
        for (int row = 0; row < m_entries.size(); ++row) {
            if (m_entries[row].id == id)
                refresh(row, row);
        }
    }

    void showBusy(bool busy)
    {
        for (QWidget *widget : rowWidgets())
            static_cast<EntryRow *>(widget)->setBusy(busy);
    }

protected:
    int rowCount() const override { return int(m_entries.size()); }
    QString rowKey(int row) const override { return QString::number(m_entries[row].id); }
    size_t rowHash(int row) const override
    {
        const ProjectKnowledge &entry = m_entries[row];
        return qHashMulti(qHash(entry), m_card->m_open.contains(entry.id));
    }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *widget = static_cast<EntryRow *>(reused);
        if (!widget) {
            widget = new EntryRow(this);
            connect(widget->toggle(), &QAbstractButton::clicked, this,
                [card = m_card, widget] { card->toggle(widget->id()); });
            connect(widget->deleteButton(), &QAbstractButton::clicked, this,
                [card = m_card, widget] { card->remove(widget->id()); });
        }
        const ProjectKnowledge &entry = m_entries[row];
        widget->setEntry(entry, m_card->m_open.contains(entry.id), !m_card->m_act->busy().isEmpty());
        return widget;
    }
    int measureRow(const QWidget *widget, int, int width) const override
    {
        return naturalHeight(widget, width);
    }

private:
    ProjectKnowledgeCard *m_card;
    QList<ProjectKnowledge> m_entries;
};

ProjectKnowledgeCard::ProjectKnowledgeCard(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_act(new Act(Collab::say, this))
    , m_kind(Collab::kinds().first())
    , m_card(new Card(this))
{
    setObjectName(u"knowledge"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_card);
    m_card->setObjectName(u"project.knowledge"_s);
    const QString heading = L::t(u"ידע משותף"_s, u"Shared knowledge"_s, u"Общие знания"_s);
    m_card->setAccessibleName(heading);

    // 1. Header: symbol and label, then the number of entries at the trailing edge.
    auto *head = new QHBoxLayout;
    head->setContentsMargins({});
    head->setSpacing(itemGap);
    const QFont headline = TextStyle::headline();
    const int symbol = QFontMetrics(headline).height();
    head->addWidget(new SymbolView(u"books.vertical.fill"_s, symbol, [] { return Skins::current().accent; }),
        0, Qt::AlignVCenter);
    QLabel *label = cardPlainLabel(
        headline, [] { return Skins::current().text; }, u"project.knowledge.heading"_s);
    label->setText(heading);
    head->addWidget(label, 1, Qt::AlignVCenter);
    m_count = cardPlainLabel(
        TextStyle::caption(), [] { return Skins::current().dim; }, u"project.knowledge.count"_s);
    m_count->setWordWrap(false);
    head->addWidget(m_count, 0, Qt::AlignVCenter);
    m_card->content()->addLayout(head);

    // 2. What the card is for, 3. what an empty list says.
    QLabel *explanation = cardPlainLabel(
        TextStyle::footnote(), [] { return Skins::current().dim; }, u"project.knowledge.about"_s);
    explanation->setText(L::t(u"החלטות, מוסכמות ותגליות שכל הצוות וכל שיחה עם ה-AI בפרויקט רואים."_s,
        u"Decisions, conventions and findings every teammate and every AI chat in this project sees."_s,
        u"Решения, соглашения и находки, которые видят вся команда и каждый чат с ИИ в проекте."_s));
    m_card->add(explanation);
    m_empty = cardPlainLabel(
        TextStyle::caption(), [] { return Skins::current().faint; }, u"project.knowledge.empty"_s);
    m_empty->setText(L::t(u"עוד אין כאן כלום. הוסף החלטה, או בקש מה-AI בשיחה לשמור משהו לצוות."_s,
        u"Nothing here yet. Add a decision, or ask the AI in chat to save something for the team."_s,
        u"Пока пусто. Добавьте решение или попросите ИИ в чате сохранить что-то для команды."_s));
    m_card->add(m_empty);

    // 4. The entries.
    m_rows = new Rows(this);
    m_rows->setObjectName(u"project.knowledge.entries"_s);
    m_card->add(m_rows);

    // 5. The way into the form, or the form.
    m_add = new ToneButton({u"plus"_s, false, [] { return Skins::current().accent; },
        TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold), 30, 12});
    const QString addText
        = L::t(u"הוסף לידע המשותף"_s, u"Add to shared knowledge"_s, u"Добавить в общие знания"_s);
    m_add->setText(addText);
    m_add->setAccessibleName(addText);
    m_add->setObjectName(u"project.knowledge.add"_s);
    m_add->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_card->content()->addWidget(m_add, 0, Qt::AlignLeading);
    // The form is made when first opened: most visits only read.
    m_formHolder = new QWidget;
    auto *holder = new QVBoxLayout(m_formHolder);
    holder->setContentsMargins({});
    m_card->add(m_formHolder);

    // 6. The failure of the last write.
    m_failure = cardPlainLabel(
        TextStyle::footnote(), [] { return Ink::pink(); }, u"project.knowledge.failure"_s);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_card->add(m_failure);

    connect(m_add, &QAbstractButton::clicked, this, [this] { setAdding(true); });
    connect(m_act, &Act::changed, this, &ProjectKnowledgeCard::render);
    render();
    hide();
}

ProjectKnowledgeCard::~ProjectKnowledgeCard() = default;

void ProjectKnowledgeCard::ensureForm()
{
    if (m_form)
        return;
    m_form = buildForm();
    m_formHolder->layout()->addWidget(m_form);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { setAdding(false); });
    connect(m_save, &QAbstractButton::clicked, this, &ProjectKnowledgeCard::add);
    connect(m_title, &QLineEdit::textChanged, this, &ProjectKnowledgeCard::render);
    connect(m_details, &QTextEdit::textChanged, this, &ProjectKnowledgeCard::render);
}

QWidget *ProjectKnowledgeCard::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"project.knowledge.form"_s);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins({});
    column->setSpacing(itemGap);

    auto *kindRow = new QHBoxLayout;
    kindRow->setContentsMargins({});
    kindRow->setSpacing(itemGap);
    const QString kindText = L::t(u"סוג"_s, u"Kind"_s, u"Тип"_s);
    QLabel *kindLabel = cardPlainLabel(
        TextStyle::footnote(), [] { return Skins::current().dim; }, QString());
    kindLabel->setText(kindText);
    kindLabel->setWordWrap(false);
    kindRow->addWidget(kindLabel, 0, Qt::AlignVCenter);
    m_kindButton = new KindButton;
    m_kindButton->setObjectName(u"project.knowledge.kind"_s);
    m_kindButton->setAccessibleName(kindText);
    m_kindButton->setFont(TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold));
    m_kinds = new QMenu(m_kindButton);
    m_kinds->setObjectName(u"project.knowledge.kinds"_s);
    auto *group = new QActionGroup(m_kinds);
    for (const QString &kind : Collab::kinds()) {
        QAction *choice = m_kinds->addAction(Collab::kind(kind));
        choice->setObjectName(u"project.knowledge.kind."_s + kind);
        choice->setCheckable(true);
        choice->setData(kind);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, kind] { chooseKind(kind); });
    }
    m_kindButton->setMenu(m_kinds);
    kindRow->addWidget(m_kindButton, 0, Qt::AlignVCenter);
    kindRow->addStretch(1);
    column->addLayout(kindRow);

    const QString titleText = L::t(u"כותרת"_s, u"Title"_s, u"Заголовок"_s);
    m_title = new QLineEdit;
    m_title->setObjectName(u"project.knowledge.title"_s);
    m_title->setAccessibleName(titleText);
    m_title->setPlaceholderText(titleText);
    m_title->setAlignment(cardTypedAlignment());
    m_title->setFont(TextStyle::subheadline());
    column->addWidget(m_title);

    const QString detailsText
        = L::t(u"פרטים (לא חובה)"_s, u"Details (optional)"_s, u"Подробности (необязательно)"_s);
    m_details = new QTextEdit;
    m_details->setObjectName(u"project.knowledge.details"_s);
    m_details->setAccessibleName(detailsText);
    m_details->setPlaceholderText(detailsText);
    m_details->setAcceptRichText(false);
    m_details->setTabChangesFocus(true);
    m_details->setFont(TextStyle::subheadline());
    m_details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QTextOption option = m_details->document()->defaultTextOption();
    option.setAlignment(cardTypedAlignment());
    m_details->document()->setDefaultTextOption(option);
    connect(m_details->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &ProjectKnowledgeCard::fitDetails);
    column->addWidget(m_details);
    fitDetails();

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins({});
    buttons->setSpacing(12);
    const QString saveText = L::t(u"שמור לצוות"_s, u"Save for the team"_s, u"Сохранить для команды"_s);
    auto *save = new ToneButton({QString(), true, [] { return Ink::green(); },
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), 32, 16});
    save->setText(saveText);
    save->setAccessibleName(saveText);
    save->setObjectName(u"project.knowledge.save"_s);
    save->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_save = save;
    m_cancel = new TextButton(
        CommonWords::cancel(), TextStyle::subheadline(), [] { return Skins::current().accent; },
        u"project.knowledge.cancel"_s);
    buttons->addWidget(m_save, 0, Qt::AlignVCenter);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return form;
}

void ProjectKnowledgeCard::setProject(const ProjectRow &project)
{
    m_entries = project.knowledge;
    m_rows->setEntries(m_entries);
    render();
    setVisible(project.team.has_value());
}

QString ProjectKnowledgeCard::writeKey()
{
    return u"knowledge"_s;
}

QString ProjectKnowledgeCard::abbreviatedDate(double seconds, const QLocale &locale, const QTimeZone &zone)
{
    // Beyond some 290,000 years either side the milliseconds no longer fit: no day then.
    if (!std::isfinite(seconds) || std::abs(seconds) > 9.0e12)
        return {};
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000)), zone);
    return locale.toString(moment.date(), Dates::abbreviatedDateFormat(locale));
}

QString ProjectKnowledgeCard::byline(
    const ProjectKnowledge &entry, const QLocale &locale, const QTimeZone &zone)
{
    const QString name = entry.author ? entry.author->name : QString();
    if (!(entry.createdAt > 0))
        return name;
    const QString day = abbreviatedDate(entry.createdAt, locale, zone);
    if (name.isEmpty())
        return day;
    return name + u" \u00B7 "_s + day;
}

bool ProjectKnowledgeCard::savable(const QString &title, const QString &details)
{
    // Blanks alone are no title: besides spaces and tabs, whatever the trim before sending would
    // take (line breaks, no-break spaces), which would leave the service an empty title.
    return !title.trimmed().isEmpty() && Graphemes::count(title) <= titleLimit
        && Graphemes::count(details) <= detailsLimit;
}

QString ProjectKnowledgeCard::details() const
{
    // Exactly as typed: the editor's own plain text turns no-break spaces into spaces.
    if (!m_details)
        return {};
    QString text = m_details->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void ProjectKnowledgeCard::add()
{
    if (!m_adding || !m_form || !m_act->busy().isEmpty() || !savable(m_title->text(), details()))
        return;
    // Built outside the coroutine: a braced list inside one trips the compiler.
    QJsonObject body;
    body.insert(u"kind"_s, m_kind);
    body.insert(u"title"_s, m_title->text().trimmed());
    body.insert(u"body"_s, details());
    m_act->run(writeKey(), [this, path = m_context.path(u"/knowledge"_s), body, reload = m_context.reload] {
        return send(path, body, reload);
    });
}

QCoro::Task<> ProjectKnowledgeCard::send(
    QString path, QJsonObject body, std::function<QCoro::Task<>()> reload)
{
    QPointer self(this);
    co_await API::post(std::move(path), std::move(body));
    if (self)
        saved();
    // Awaited inside the write, so the key stays taken until the new list is in.
    if (reload)
        co_await reload();
}

void ProjectKnowledgeCard::saved()
{
    // The kind stays: the next entry is often of the same kind.
    if (m_form) {
        m_title->clear();
        m_details->clear();
    }
    setAdding(false);
}

void ProjectKnowledgeCard::remove(qint64 entry)
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
        [entry](const ProjectKnowledge &held) { return held.id == entry; });
    if (found == m_entries.cend() || !found->canDelete || !m_act->busy().isEmpty())
        return;
    m_act->run(writeKey(),
        [path = m_context.path(u"/knowledge/"_s + QString::number(entry)), reload = m_context.reload] {
            return erase(path, reload);
        });
}

void ProjectKnowledgeCard::toggle(qint64 entry)
{
    if (!m_open.remove(entry))
        m_open.insert(entry);
    m_rows->refreshEntry(entry);
}

void ProjectKnowledgeCard::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    if (adding)
        ensureForm();
    render();
    if (adding)
        m_title->setFocus(Qt::OtherFocusReason);
}

void ProjectKnowledgeCard::chooseKind(const QString &kind)
{
    m_kind = kind;
    render();
}

void ProjectKnowledgeCard::fitDetails()
{
    const QFontMetrics metrics(m_details->font());
    const int margins
        = int(std::ceil(2 * m_details->document()->documentMargin())) + 2 * m_details->frameWidth();
    const int shown = int(std::ceil(m_details->document()->size().height())) + 2 * m_details->frameWidth();
    const int fewest = fewestDetailLines * metrics.lineSpacing() + margins;
    const int most = mostDetailLines * metrics.lineSpacing() + margins;
    const int height = std::clamp(shown, fewest, most);
    if (m_details->height() != height || m_details->minimumHeight() != height)
        m_details->setFixedHeight(height);
}

void ProjectKnowledgeCard::render()
{
    const bool busy = !m_act->busy().isEmpty();
    m_count->setText(QString::number(m_entries.size()));
    m_empty->setVisible(m_entries.isEmpty());
    m_rows->setVisible(!m_entries.isEmpty());
    m_rows->showBusy(busy);

    m_add->setVisible(!m_adding);
    m_formHolder->setVisible(m_adding);
    if (m_form) {
        m_kindButton->setText(Collab::kind(m_kind));
        for (QAction *choice : m_kinds->actions())
            choice->setChecked(choice->data().toString() == m_kind);
        m_save->setEnabled(!busy && savable(m_title->text(), details()));
    }

    m_failure->setText(m_act->failure());
    m_failure->setVisible(!m_act->failure().isEmpty());
}
