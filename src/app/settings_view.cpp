/*
 * Builds the settings page once and then keeps it in step with the session. The constructor lays
 * out the sections from top to bottom, and render() refills the parts that depend on the account,
 * both at the end of construction and on each Session::changed. Picks go the other way: language,
 * voice and sign-out end in calls on Session, while reduced motion and the task message switch are
 * stored on their own. Account deletion and the voice status read are coroutines that can outlive
 * the page, so both check that it still exists before touching it again.
 */
#include "settings_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/design_settings_row.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "app/segmented_picker.h"
#include "app/session.h"

using namespace Qt::StringLiterals;

namespace {

const QString taskTriggerKey = u"qv.exp.taskTrigger"_s;
constexpr double voiceStatusTimeout = 25;

// Empty until installVoiceControls() is called. buildVoice() reads it during construction, so
// installing a factory later affects only pages built after that.
SettingsView::Factory &voiceControlsFactory()
{
    static SettingsView::Factory factory;
    return factory;
}

// Plain text is forced because some of these strings come from the account or from the service: a
// name holding angle brackets is shown as typed and not read as markup. The role is a pointer to a
// Skin member, so callers name a tone and not a fixed colour.
QLabel *textLabel(const QString &text, const QFont &font, Tone Skin::*role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(label, role);
    return label;
}

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    return textLabel(text, TextStyle::caption2(), &Skin::faint, parent);
}

// A row that leads to another page: what it shows, then a chevron at the trailing end.
class LinkRow : public QAbstractButton
{
public:
    LinkRow(const QString &id, QWidget *parent)
        : QAbstractButton(parent)
        , m_row(new QHBoxLayout(this))
    {
        setObjectName(id);
        setAccessibleName(id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_row->setContentsMargins(0, 4, 0, 4);
        m_row->setSpacing(10);
        // The tone is fetched through a function, so the symbol can ask the current skin for it
        // again instead of keeping the one from construction.
        m_row->addWidget(new SymbolView(
            u"chevron.forward"_s, 12, [] { return Skins::current().faint; }, this));
        Tint::repaint(this);
    }
    // What the row shows, made with the row as its parent; the whole row takes the click.
    void setContent(QWidget *content)
    {
        // The chevron has been in the row since construction, so index 0 puts the content ahead of
        // it, and the stretch of 1 gives the content the spare width.
        m_row->insertWidget(0, content, 1);
        // findChildren() walks all descendants, so labels nested inside the content let the mouse
        // through to the row as well. Widgets added to the content after this call are not
        // covered; finish the content first.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest the row paints nothing of its own; the highlight appears only under the mouse or
        // with keyboard focus.
        if (!hasFocus() && !underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(-6, 0, 6, 0), 6, 6);
        painter.fillPath(path, Skins::current().line.opacity(0.5).resolve());
    }

private:
    QHBoxLayout *m_row;
};

// An on/off switch with its title at the leading end; the whole row takes the click.
class Toggle : public QAbstractButton
{
public:
    Toggle(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFont(TextStyle::subheadline());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    QSize sizeHint() const override
    {
        // The 16 spare pixels exceed the gap of 12 that paintEvent() keeps beside the track. A
        // title 100 wide asks for 154, and painting at that width leaves it 154 - 38 - 12 = 104,
        // so it is not elided.
        return {fontMetrics().horizontalAdvance(text()) + trackWidth + 16, 28};
    }
    // Leaves the title out of the minimum, so a narrow column can squeeze the switch and
    // paintEvent() then elides the text.
    QSize minimumSizeHint() const override { return {trackWidth + 16, 28}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = isRightToLeft();
        // The track sits at the trailing edge, which is the left one in a right-to-left layout. In
        // a widget of 300 by 28 it starts at x = 262 left to right, or x = 0 right to left, with y
        // = 3 in both.
        const QRectF track(
            rtl ? 0 : width() - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
        QPainterPath capsule;
        capsule.addRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
        painter.fillPath(capsule, isChecked() ? skin.accent.resolve() : skin.line.resolve());
        if (hasFocus())
            painter.strokePath(capsule, QPen(skin.accent.opacity(0.6).resolve(), 1.5));
        // A knob of 18 in a track of 22 leaves 2 pixels above and below, the same inset used at
        // the sides.
        const qreal knob = trackHeight - 4;
        // On means the knob is at the trailing end, so the side flips with the direction: checked
        // is right in left-to-right and left in right-to-left, and unchecked is the opposite in
        // each.
        const bool knobAtRight = isChecked() != rtl;
        // QRectF::right() is the true edge, x plus width, with none of QRect's off-by-one. For a
        // track from 262 to 300 the knob starts at 280 when at the right and at 264 when at the
        // left.
        const QRectF dot(
            knobAtRight ? track.right() - knob - 2 : track.left() + 2, track.top() + 2, knob, knob);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Ink::onAccent().resolve());
        painter.drawEllipse(dot);
        // The text area is mirrored by hand to match the track, since painting does not go through
        // a layout. The alignment below needs its own mirroring for the same reason.
        const QRect textRect = rtl ? QRect(trackWidth + 12, 0, width() - trackWidth - 12, height())
                                   : QRect(0, 0, width() - trackWidth - 12, height());
        painter.setFont(font());
        painter.setPen(skin.text.resolve());
        painter.drawText(textRect,
            QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter),
            fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;
};

QPushButton *destructiveButton(const QString &text, const QString &id, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setAccessibleName(id);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TextStyle::body());
    Tint::text(button, Ink::red());
    return button;
}

// The experimental section is written in its three languages, chosen by the stored code.
QString experimental(const QString &he, const QString &en, const QString &ru)
{
    return L::t(he, en, ru);
}

// Takes the task by value so that the coroutine frame owns it until it finishes. Callers pass a
// temporary, which a reference parameter would leave dangling after the first suspension.
QCoro::Task<> quietly(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &) {
        // sign-out and preference writes never fail towards the page
    }
}

} // namespace

// The builders must all run before render(), which uses the widgets they store in members without
// checking for null. The session's signal is connected after them for the same reason.
SettingsView::SettingsView(QWidget *parent)
    : QWidget(parent)
    , m_session(Session::shared())
{
    setObjectName(u"settings"_s);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"settings.scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 18, 24, 28);
    auto *content = new QWidget(page);
    content->setMaximumWidth(680);
    centring->addStretch(0);
    centring->addWidget(content, 1);
    centring->addStretch(0);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(6);

    auto *title = textLabel(
        L::t(u"הגדרות"_s, u"Settings"_s), TextStyle::system(26, QFont::Bold), &Skin::text, content);
    title->setObjectName(u"settings.title"_s);
    column->addWidget(title);

    buildAccount(column);
    buildDesign(column);
    buildLanguage(column);
    buildVoice(column);
    buildExperimental(column);
    buildSignOut(column);
    buildDeletion(column);
    column->addStretch(1);

    connect(&m_session, &Session::changed, this, &SettingsView::render);
    Tint::repaint(this);
    render();
}

// The value label has the same object name in each row, so look it up beneath its line and not
// from the page. The title does not wrap, while a long value may.
QWidget *SettingsView::row(const QString &title, const QString &value, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins({});
    row->setSpacing(12);
    auto *name = textLabel(title, TextStyle::subheadline(), &Skin::dim, line);
    name->setWordWrap(false);
    auto *shown = textLabel(value, TextStyle::subheadline(), &Skin::text, line);
    shown->setObjectName(u"value"_s);
    shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(shown);
    line->setAccessibleName(title);
    line->setAccessibleDescription(value);
    return line;
}

void SettingsView::installVoiceControls(Factory factory)
{
    voiceControlsFactory() = std::move(factory);
}

// Appends a header and an empty card to the column and returns the card for the caller to fill.
// The column must already be installed on a widget, because that widget becomes the parent of
// both. The header's object name is derived from the id, so "settings.account" gives
// "settings.account.header".
Card *SettingsView::section(QVBoxLayout *column, const QString &header, const QString &id)
{
    QWidget *parent = column->parentWidget();
    if (!header.isEmpty()) {
        auto *label = textLabel(
            header, TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold), &Skin::dim, parent);
        label->setContentsMargins(6, 16, 6, 2);
        label->setObjectName(id + u".header"_s);
        column->addWidget(label);
    } else {
        // Stands in for the top margin of 16 that a header label would bring, keeping sections
        // without a header equally far from what is above.
        column->addSpacing(16);
    }
    auto *card = new Card(parent);
    card->setObjectName(id);
    card->setAccessibleName(id);
    column->addWidget(card);
    return card;
}

// Only the empty card is made here; renderAccount() supplies its rows.
void SettingsView::buildAccount(QVBoxLayout *column)
{
    m_account = section(column, L::t(u"חשבון"_s, u"Account"_s), u"settings.account"_s);
}

// Rebuilds the rows from nothing, since which of them exist depends on the session. No pointer to
// a row may be kept across a render, because the next one deletes it.
void SettingsView::renderAccount()
{
    QVBoxLayout *rows = m_account->content();
    // takeAt() only detaches the item and leaves both it and its widget to the caller, so each is
    // deleted here. Without deleting the widget, old rows would stay as children of the card.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto add = [&](const QString &id, const QString &title, const QString &value) {
        QWidget *line = row(title, value, m_account);
        line->setObjectName(id);
        m_account->add(line);
    };
    const QString label = m_session.label();
    if (!label.isEmpty())
        add(u"settings.user"_s, L::t(u"משתמש"_s, u"User"_s), label);
    add(u"settings.role"_s, L::t(u"תפקיד"_s, u"Role"_s), Word::of(m_session.role()));
    if (!m_session.plan().isEmpty()) {
        // The service's label is preferred, with the plan's own value as the fallback. A label
        // without a plan shows no row at all.
        const QString plan = m_session.planLabel().isEmpty() ? m_session.plan() : m_session.planLabel();
        add(u"settings.plan"_s, L::t(u"מנוי"_s, u"Plan"_s), plan);
    }
    const Session::Usage &credits = m_session.credits();
    // With 40 used and a limit of 100 this reads "40/100", and without a limit just "40". The test
    // is for the presence of a limit and not its size, so a limit of 0 would still read "40/0".
    add(u"settings.month"_s, L::t(u"החודש"_s, u"This month"_s),
        credits.limit ? QString::number(credits.used) + u'/' + QString::number(*credits.limit)
                      : QString::number(credits.used));
    const Session::Usage &daily = m_session.daily();
    // Unlike the monthly row, this one is left out altogether when there is no limit.
    if (daily.limit) {
        add(u"settings.daily"_s, L::t(u"ב-24 השעות"_s, u"Last 24 hours"_s),
            QString::number(daily.used) + u'/' + QString::number(*daily.limit));
    }

    auto *link = new LinkRow(u"settings.tour"_s, m_account);
    auto *tour = new QWidget(link);
    auto *tourRow = new QHBoxLayout(tour);
    tourRow->setContentsMargins({});
    tourRow->setSpacing(8);
    tourRow->addWidget(new SymbolView(
        u"sparkles"_s, 15, [] { return Skins::current().accent; }, tour));
    tourRow->addWidget(
        textLabel(L::t(u"סיור בפתיחה"_s, u"The opening tour"_s), TextStyle::subheadline(), &Skin::text, tour),
        1);
    link->setContent(tour);
    // The link is new on each render, so it is connected each time; the old connection went away
    // with the old link.
    connect(link, &QAbstractButton::clicked, this, &SettingsView::tourRequested);
    m_account->add(link);
}

void SettingsView::buildDesign(QVBoxLayout *column)
{
    Card *card = section(column, L::t(u"עיצוב"_s, u"Design"_s, u"Оформление"_s), u"settings.designSection"_s);
    auto *link = new LinkRow(u"settings.design"_s, card);
    link->setContent(new DesignSettingsRow(link));
    connect(link, &QAbstractButton::clicked, this, &SettingsView::designRequested);
    card->add(link);
    auto *reduce = new Toggle(L::t(u"צמצום תנועה"_s, u"Reduce motion"_s, u"Уменьшить движение"_s), card);
    reduce->setObjectName(u"settings.reduceMotion"_s);
    reduce->setAccessibleName(u"settings.reduceMotion"_s);
    // Set before the signal is connected, so showing the stored state does not write it back.
    // render() does not touch this switch.
    reduce->setChecked(Motion::reduced());
    connect(reduce, &QAbstractButton::toggled, this, [](bool on) { Motion::setReduced(on); });
    card->add(reduce);
}

void SettingsView::buildLanguage(QVBoxLayout *column)
{
    Card *card = section(column, L::t(u"שפה"_s, u"Language"_s), u"settings.language"_s);
    card->add(textLabel(
        L::t(u"שפת הממשק"_s, u"Interface language"_s), TextStyle::subheadline(), &Skin::text, card));
    // Each language is named in its own language, whatever the interface shows.
    m_language = new SegmentedPicker(
        {{u"he"_s, u"עברית"_s}, {u"en"_s, u"English"_s}, {u"ru"_s, u"Русский"_s}}, u"settings.lang"_s, card);
    connect(m_language, &SegmentedPicker::picked, this, &SettingsView::pickLanguage);
    card->add(m_language);
    card->add(noteLabel(L::t(u"הבחירה נשמרת בשרת, כך שהיא תופסת גם בטלגרם ובזיכרון."_s,
                            u"The pick is stored server side, so Telegram and memory follow it too."_s),
        card));
}

void SettingsView::buildVoice(QVBoxLayout *column)
{
    Card *card = section(column, L::t(u"קול"_s, u"Voice"_s), u"settings.voiceSection"_s);
    card->add(
        textLabel(L::t(u"מענה קולי"_s, u"Spoken replies"_s), TextStyle::subheadline(), &Skin::text, card));
    m_voice
        = new SegmentedPicker({{u"on"_s, L::t(u"פעיל"_s, u"On"_s)}, {u"off"_s, L::t(u"כבוי"_s, u"Off"_s)}},
            u"settings.voice"_s, card);
    // Saving goes through quietly(), so a failed write raises nothing here. The value shown is set
    // again from the session's preferences at the next render().
    connect(m_voice, &SegmentedPicker::picked, this, [this](const QString &value) {
        QCoro::connect(quietly(m_session.setPref(u"voice_mode"_s, value)), this, [] {});
    });
    card->add(m_voice);
    // Starts empty and hidden; render() shows it once a voice status reply holds a reason.
    m_voiceReason = noteLabel({}, card);
    m_voiceReason->setObjectName(u"settings.voice.reason"_s);
    m_voiceReason->hide();
    card->add(m_voiceReason);
    // The extra controls are optional: without an installed factory the section goes straight on
    // to the note.
    if (voiceControlsFactory())
        card->add(voiceControlsFactory()(card));
    m_voiceNote
        = noteLabel(L::t(u"ההעדפה נשמרת. שיחה חיה עדיין אינה זמינה בחשבון הזה."_s,
                        u"Your preference is saved. Live calling is not yet available for this account."_s),
            card);
    m_voiceNote->setObjectName(u"settings.voice.note"_s);
    card->add(m_voiceNote);
}

void SettingsView::buildExperimental(QVBoxLayout *column)
{
    Card *card
        = section(column, experimental(u"ניסיוני"_s, u"Experimental"_s, u"Эксперимент"_s), u"settings.exp"_s);
    m_taskTrigger
        = new Toggle(experimental(u"הצגת ההודעה שהפעילה משימה"_s, u"Show the message that started a task"_s,
                         u"Показывать сообщение, запустившее задачу"_s),
            card);
    m_taskTrigger->setObjectName(u"settings.exp.taskTrigger"_s);
    m_taskTrigger->setAccessibleName(u"settings.exp.taskTrigger"_s);
    // Loaded before connecting, as with the motion switch. This flag is kept through Defaults and
    // not among the session's preferences, so it does not travel with setPref().
    m_taskTrigger->setChecked(Defaults::flag(taskTriggerKey));
    connect(
        m_taskTrigger, &QAbstractButton::toggled, this, [](bool on) { Defaults::set(taskTriggerKey, on); });
    card->add(m_taskTrigger);
    auto *footer = noteLabel(
        experimental(
            u"ליד כל משימה, בזמן שהיא עובדת ובתשובה הסופית שלה, כפתור פותח את ההודעה שהפעילה אותה ואת "
            u"היסטוריית כל ההודעות במשימה."_s,
            u"Beside every task, while it works and on its final answer, a button opens the message that "
            u"started "
            u"it and the history of every message in it."_s,
            u"У каждой задачи, пока она работает и в её итоговом ответе, кнопка открывает сообщение, которое "
            u"её "
            u"запустило, и историю всех сообщений задачи."_s),
        column->parentWidget());
    footer->setContentsMargins(6, 2, 6, 0);
    column->addWidget(footer);
}

void SettingsView::buildSignOut(QVBoxLayout *column)
{
    Card *card = section(column, {}, u"settings.signOutSection"_s);
    auto *signOut = destructiveButton(L::t(u"יציאה"_s, u"Sign out"_s), u"settings.signOut"_s, card);
    // quietly() holds nothing of the page, so signing out can go on even if the page is destroyed
    // on the way.
    connect(signOut, &QPushButton::clicked, this,
        [this] { QCoro::connect(quietly(m_session.signOut()), this, [] {}); });
    card->content()->addWidget(signOut, 0, Qt::AlignLeading);
}

void SettingsView::buildDeletion(QVBoxLayout *column)
{
    // One wrapper holds the spacing, the card and the failure note, so renderDeletion() can hide
    // the whole section with a single call.
    m_deletion = new QWidget(column->parentWidget());
    m_deletion->setObjectName(u"settings.deletion"_s);
    auto *inner = new QVBoxLayout(m_deletion);
    inner->setContentsMargins({});
    inner->setSpacing(6);
    Card *card = section(inner, {}, u"settings.deletionCard"_s);
    auto *line = new QWidget(card);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins({});
    m_delete
        = destructiveButton(L::t(u"מחיקת החשבון"_s, u"Delete account"_s), u"settings.deleteAccount"_s, line);
    connect(m_delete, &QPushButton::clicked, this, &SettingsView::confirmDeletion);
    m_spinner = new Spinner(18, line);
    m_spinner->setObjectName(u"settings.deleteAccount.busy"_s);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_spinner);
    card->add(line);
    m_deleteFailedNote
        = textLabel(L::t(u"לא הצלחנו למחוק את החשבון. בדקו את החיבור ונסו שוב."_s,
                        u"The account could not be deleted. Check the connection and try again."_s),
            TextStyle::caption(), &Skin::text, m_deletion);
    Tint::text(m_deleteFailedNote, Ink::red());
    m_deleteFailedNote->setObjectName(u"settings.deleteAccount.failed"_s);
    m_deleteFailedNote->setContentsMargins(6, 0, 6, 0);
    inner->addWidget(m_deleteFailedNote);
    column->addWidget(m_deletion);
}

// Copies the session's state and the last voice status into the widgets. It can run at any time
// after construction and asks the service for nothing, so repeating it is harmless to the state.
void SettingsView::render()
{
    renderAccount();
    m_language->setValue(L::code());
    // An account that has never picked a voice mode is shown as "on".
    m_voice->setValue(m_session.prefs().value(u"voice_mode"_s, u"on"_s));
    // A missing key yields an undefined value, for which isString() is false. So an empty reply, a
    // reason of another type and an empty string all hide the label.
    const QJsonValue reason = m_voiceLive.value(u"reason"_s);
    const bool hasReason = reason.isString() && !reason.toString().isEmpty();
    m_voiceReason->setText(hasReason ? reason.toString() : QString());
    m_voiceReason->setVisible(hasReason);
    m_voiceNote->setVisible(!m_session.may(u"voice"_s));
    renderDeletion();
}

// Shows the two flags that deleteAccount() drives: while m_deleting is set the button is disabled
// and the spinner is visible, and m_deleteFailed alone decides on the note. Owners and admins do
// not get the section.
void SettingsView::renderDeletion()
{
    m_deletion->setVisible(!m_session.isOwner() && m_session.role() != u"admin"_s);
    m_delete->setEnabled(!m_deleting);
    m_spinner->setVisible(m_deleting);
    m_deleteFailedNote->setVisible(m_deleteFailed);
}

void SettingsView::pickLanguage(const QString &code)
{
    // Announcing the language rebuilds the whole window, this page with it, so it waits until
    // the click has been handled. It is announced before the session stores it, since the
    // announcement only comes for a language that differs from the stored one.
    QMetaObject::invokeMethod(
        &LookStore::shared(),
        [code] {
            LookStore::shared().setLanguage(code);
            Session &session = Session::shared();
            QCoro::connect(quietly(session.setPref(u"lang"_s, code)), &session, [] {});
        },
        Qt::QueuedConnection);
}

// open() returns at once, so the answer arrives through buttonClicked. The dialog deletes itself
// on closing, which is why it is created on the heap and not kept in a member.
void SettingsView::confirmDeletion()
{
    auto *dialog = new QMessageBox(this);
    dialog->setObjectName(u"settings.deleteAccount.dialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setWindowTitle(L::t(u"למחוק את החשבון?"_s, u"Delete your account?"_s));
    dialog->setText(L::t(u"למחוק את החשבון?"_s, u"Delete your account?"_s));
    dialog->setInformativeText(L::t(
        u"החשבון, השיחות, הפרויקטים, האוטומציות והקבצים נמחקים מהשרתים שלנו מיד. אי אפשר לבטל את זה."_s,
        u"Your account, chats, projects, automations and files are erased from our servers now. This cannot "
        u"be undone."_s));
    QPushButton *confirm = dialog->addButton(
        L::t(u"מחיקת החשבון שלי"_s, u"Delete my account"_s), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"settings.deleteAccount.confirm"_s);
    Tint::text(confirm, Ink::red());
    QPushButton *cancel = dialog->addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(u"settings.deleteAccount.cancel"_s);
    // Cancel is both the default and the escape button, so neither Enter nor Esc can confirm the
    // deletion by accident.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // Buttons are compared by pointer, so the translated captions play no part. The m_deleting
    // check keeps a second deletion from starting while one is still out.
    connect(dialog, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *button) {
        if (button == confirm && !m_deleting)
            QCoro::connect(deleteAccount(), this, [] {});
    });
    dialog->open();
}

QCoro::Task<> SettingsView::deleteAccount()
{
    // Made before the first suspension. After the co_await no member may be used until this
    // pointer has been checked, since the page may have been destroyed meanwhile.
    QPointer self(this);
    m_deleting = true;
    // Clears the note of an earlier attempt, so a retry shows only the spinner.
    m_deleteFailed = false;
    renderDeletion();
    bool deleted = false;
    try {
        deleted = co_await m_session.deleteAccount();
    } catch (const std::exception &) {
        deleted = false;
    }
    if (!self)
        co_return; // deleted: the session left the signed-in state and took the page with it
    m_deleting = false;
    // A reply of false and a thrown std::exception end the same way: the button is enabled again
    // and the failure note appears.
    m_deleteFailed = !deleted;
    renderDeletion();
}

QCoro::Task<> SettingsView::loadVoiceStatus()
{
    QPointer self(this);
    // The ticket is drawn before the permission check, so even a call that returns early outdates
    // a read still under way.
    const NewestStamp::Ticket ticket = m_voiceLoads.next();
    if (!m_session.may(u"voice"_s))
        co_return;
    QJsonObject reply;
    try {
        reply = co_await API::raw(u"webapi/voice-live/status"_s, "GET", voiceStatusTimeout);
    } catch (const std::exception &) {
        reply = {}; // no reason shown, nothing else changes
    }
    // The pointer is tested first because m_voiceLoads belongs to the page. If two reads overlap
    // and the first answers last, its ticket is no longer the newest and its reply is dropped.
    if (!self || !m_voiceLoads.isNewest(ticket))
        co_return;
    // After a failed read this stores an empty object, so a reason shown earlier disappears at the
    // render that follows.
    m_voiceLive = reply;
    render();
}

// The status is read again each time the page is shown, not just once. Showing it twice in quick
// succession can leave two reads out, which the tickets in loadVoiceStatus() sort out.
void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QCoro::connect(loadVoiceStatus(), this, [] {});
}

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up on each paint, so a change of skin needs only a repaint here.
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
