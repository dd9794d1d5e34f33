/*
 * Builds and drives a window-modal dialog that sends a command for a machine in one of three
 * modes: act now, create automations, or treat a finding. m_state holds what the user has chosen;
 * control signals go through handlers and setters that change it, and render() then copies it back
 * into the widgets. build() runs once and makes only the controls its mode needs, while
 * renderHeader(), renderChips() and renderTreat() redo the parts that depend on the machines. The
 * coroutines in cyber_command_sheet do the sending and the dictation; they hold the sheet through
 * a QPointer because it deletes itself on closing. A successful send ends in succeed(), which
 * closes the sheet before it awaits the caller's callback.
 */
#include "watcher/worlds/cyber_command_sheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/segmented_picker.h"
#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/night_area.h"
#include "kit/pill.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "net/api.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/actions/cyber_treat.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/cards/cyber_treat_block.h"

using namespace Qt::StringLiterals;

namespace {

// The sheet's one accent: section titles, the filled button and the mic take it, and so does the
// header when no machine is found.
QColor sheetGlow()
{
    return CyberWorlds::sky(CyberWorld::Autonomy).glow;
}

// Wraps its text, because the column has no horizontal scroll bar and a long translation would
// otherwise be cut off.
QLabel *sheetSection(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Bold));
    label->setContentsMargins(0, 2, 0, 0);
    label->setWordWrap(true);
    CyberDrawing::textColour(label, CyberDrawing::night(Skins::current().text));
    return label;
}

// A null machine gives an empty name, and a machine without a label goes by its device id. The
// result is cut to 200 characters, so an overlong label cannot stretch the header without limit.
QString sheetName(const CyberMachine *machine)
{
    if (!machine)
        return {};
    return (machine->label.isEmpty() ? machine->deviceId : machine->label).left(200);
}

// The sheet's content column on its gradient.
class SheetBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The gradient runs over the height of the whole content, not of the visible part, so the
    // colours move along as the sheet scrolls.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, CyberWorlds::sky(CyberWorld::Autonomy).top);
        fill.setColorAt(1, CyberWorlds::sky(CyberWorld::Autonomy).floor);
        painter.fillRect(rect(), fill);
    }
};

// The machine's symbol in a ring of its tone.
class SheetBadge : public QWidget
{
public:
    explicit SheetBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(42, 42);
    }
    // Only stores the values and asks for a repaint. renderHeader() calls it at the end of
    // build(), so tone and icon are set before the badge is first painted.
    void present(const QColor &tone, const QString &icon)
    {
        m_tone = tone;
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Tone::faded(m_tone, 0.7), 2));
        // The 2 px pen is centred on its path, so the ellipse is inset by 1: in the 42 px box the
        // path runs from 1 to 41 and the stroke fills 0 to 42 without being clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // Centred in the ring: 12 + 18 + 12 = 42.
        Symbols::paint(painter, QRectF(12, 12, 18, 18), m_icon, CyberDrawing::night(Skins::current().text),
            layoutDirection());
    }

private:
    QColor m_tone;
    QString m_icon;
};

// A suggestion: the sentence after its symbol, wrapped over as many lines as it needs, so that a
// long one never widens the sheet past its window.
class SheetSuggestion : public QAbstractButton
{
public:
    // The button draws only its background; the words and the symbol are child labels in a layout,
    // since a plain button text would not wrap.
    explicit SheetSuggestion(QWidget *parent)
        : QAbstractButton(parent)
        , m_text(new QLabel(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Repaints the row when the pointer enters or leaves, which the underMouse() test in
        // paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(8);
        auto *icon = new QLabel(this);
        icon->setPixmap(
            Symbols::icon(u"text.badge.plus"_s, CyberDrawing::night(Skins::current().text)).pixmap(14, 14));
        // Lets the mouse through to the button beneath, so a click on the symbol counts as a click
        // on the row. The text label needs the same.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignTop);
        m_text->setFont(TextStyle::caption());
        m_text->setWordWrap(true);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        CyberDrawing::textColour(m_text, CyberDrawing::night(Skins::current().text));
        row->addWidget(m_text, 1);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The label shows the sentence; the button's own text is never painted here, since
    // paintEvent() is overridden, and the accessible name is for screen readers. A new sentence
    // may need another number of lines, so the layout is told to ask for the size again.
    void setSentence(const QString &sentence)
    {
        setText(sentence);
        setAccessibleName(sentence);
        m_text->setText(sentence);
        updateGeometry();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    // A minimum width of 0 lets the column squeeze the row to whatever width the window has; the
    // text then wraps and heightForWidth() gives the height that takes.
    QSize minimumSizeHint() const override { return {0, layout()->minimumSize().height()}; }
    bool hasHeightForWidth() const override { return true; }
    // The layout answers with its margins and the wrapped label counted in, so a narrower row gets
    // taller instead of losing text.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        // White at alpha 26 of 255 (about 10%) while hovered or pressed, 15 (about 6%) at rest.
        painter.fillPath(shape, QColor(255, 255, 255, underMouse() || isDown() ? 26 : 15));
    }

private:
    QLabel *m_text;
};

// The look of a large button: solid accent with black text when filled, a tinted outline
// otherwise. Not ready dims the parts by 0.45, so an outlined button goes from 0.12 to 0.054 in
// its fill and from 0.6 to 0.27 in its border. This is appearance only; render() sets separately
// whether the button takes clicks.
CyberCardButton::Look bigLook(bool filled, bool ready)
{
    const QColor accent = sheetGlow();
    CyberCardButton::Look look;
    look.height = 50;
    look.radius = 14;
    const double shown = ready ? 1.0 : 0.45;
    if (filled) {
        look.label = Tone::faded(Qt::black, shown);
        look.fill = Tone::faded(accent, shown);
        look.border = Qt::transparent;
    } else {
        look.label = Tone::faded(accent, shown);
        look.fill = Tone::faded(accent, 0.12 * shown);
        look.border = Tone::faded(accent, 0.6 * shown);
    }
    look.shadow = Qt::transparent;
    return look;
}

} // namespace

namespace cyber_command_sheet {

// Sends one request and shows its outcome on the sheet. The caller must have checked that the
// sheet exists, as the first line uses it. The arguments are taken by value because the coroutine
// goes on after its caller's references may have ended.
QCoro::Task<> postOnce(QPointer<CyberCommandSheet> sheet, QString path, QJsonObject body, QString started)
{
    sheet->setSending(true);
    QString refused;
    try {
        const QJsonObject reply = co_await API::post(path, body);
        Q_UNUSED(reply);
    } catch (const std::exception &error) {
        // The handler only keeps the text. The sheet may have gone during the request, so it must
        // be checked before anything is shown on it.
        refused = CyberSheet::refusal(error);
    }
    // The user can close the sheet while the request runs, and closing deletes it; there is then
    // nothing left to update.
    if (!sheet)
        co_return;
    if (!refused.isEmpty()) {
        sheet->setFailure(refused);
        sheet->setSending(false);
        co_return;
    }
    // The sending state stays on here, so the spinner runs until the sheet has closed; succeed()
    // clears it at its end.
    co_await sheet->succeed(started);
}

// Sends the chosen actions and the instruction to the machine's "act" path. With no machine, or
// one for which no path can be made, it returns without sending or changing anything.
QCoro::Task<> doNow(QPointer<CyberCommandSheet> sheet)
{
    if (!sheet)
        co_return;
    const CyberMachine *known = sheet->m_state.machine();
    const std::optional<QString> path = known ? CyberSheet::machinePath(*known, u"act"_s) : std::nullopt;
    if (!path)
        co_return;
    // Worked out before the request: setMachines() may replace the machine list while the reply is
    // awaited, and the pointer must not be used after that.
    const QString started = CyberSheet::startedOn(*known);
    const QJsonObject body {{u"actions"_s, QJsonArray::fromStringList(sheet->m_state.actions())},
        {u"instruction"_s, sheet->m_state.instruction()}};
    co_await postOnce(sheet, *path, body, started);
}

// Posts the automations one after another and stops at the first refusal. What was accepted is
// remembered, so a second press sends only the rest: if A is accepted and B refused, the next
// press skips A and posts B. When every body was accepted before, nothing is posted and the sheet
// still closes as a success.
QCoro::Task<> makeRules(QPointer<CyberCommandSheet> sheet)
{
    if (!sheet || !sheet->m_state.machine())
        co_return;
    // Taken once before the first await, so that edits made while the requests run do not change
    // what this press sends.
    const QList<QJsonObject> bodies = CyberSheet::ruleBodies(sheet->m_state);
    sheet->setSending(true);
    QString refused;
    for (const QJsonObject &body : bodies) {
        // The compact JSON serves as the fingerprint of a request. QJsonObject keeps its keys
        // sorted, so equal values give equal bytes, and changing any value in the body makes it
        // count as a new automation.
        const QByteArray sent = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // Made already while the sheet is open, with these very values: not made twice.
        if (sheet->m_accepted.contains(sent))
            continue;
        try {
            const QJsonObject reply = co_await API::post(u"webapi/cyber-watcher/automations"_s, body);
            Q_UNUSED(reply);
        } catch (const std::exception &error) {
            refused = CyberSheet::refusal(error);
        }
        // Checked after each request and before m_accepted or the failure line is touched, since
        // the sheet can close between any two of them.
        if (!sheet)
            co_return;
        if (!refused.isEmpty())
            break;
        // Reached only when the request did not fail, so a refused automation stays open for
        // another try.
        sheet->m_accepted.insert(sent);
    }
    if (!refused.isEmpty()) {
        sheet->setFailure(refused);
        sheet->setSending(false);
        co_return;
    }
    co_await sheet->succeed(CyberSheet::automationOn());
}

// Sends the finding's id, the instruction and the picked option, if there is one, to the machine's
// "treat" path. It needs both a known machine and a finding that is still present; if either is
// missing, it returns without sending.
QCoro::Task<> doTreat(QPointer<CyberCommandSheet> sheet)
{
    if (!sheet)
        co_return;
    const CyberMachine *known = sheet->m_state.machine();
    const std::optional<CyberFinding> finding = sheet->m_state.finding();
    const std::optional<QString> path
        = known && finding ? CyberSheet::machinePath(*known, u"treat"_s) : std::nullopt;
    if (!path)
        co_return;
    QJsonObject body {{u"finding_id"_s, finding->id}, {u"instruction"_s, sheet->m_state.instruction()}};
    // With no option picked the key is left out altogether, not sent empty.
    if (sheet->m_state.pickedOption)
        body.insert(u"option_id"_s, *sheet->m_state.pickedOption);
    const QString started = CyberSheet::startedTreating(*finding);
    co_await postOnce(sheet, *path, body, started);
}

// One button both starts and stops, so the recorder's present state decides the branch. Stopping
// turns the take into text and adds it to the words; starting only opens the microphone and
// redraws.
QCoro::Task<> record(QPointer<CyberCommandSheet> sheet)
{
    if (!sheet)
        co_return;
    // Clears the message of an earlier try, so an old failure does not stand beside a new
    // recording.
    sheet->setFailure({});
    Recorder *recorder = sheet->m_recorder.get();
    if (recorder->recording()) {
        const std::optional<Recorder::Take> take = recorder->stop();
        if (!take) {
            sheet->setFailure(CyberSheet::nothingHeard());
            co_return;
        }
        // Disables the mic button through render() until the text is back, so no second recording
        // can be started from it meanwhile.
        sheet->setHearing(true);
        // The take lives in the coroutine's own frame, so its bytes stay valid during the wait
        // even if the sheet and its recorder go.
        const std::optional<QString> heard = co_await ChatStore::shared().transcribe(take->bytes, take->peak);
        if (!sheet)
            co_return;
        // Text of nothing but spaces counts as a failure. The words are read after the wait, so
        // whatever was typed during it is kept and the dictated text is joined to that.
        if (heard && !heard->trimmed().isEmpty())
            sheet->setWords(CyberSheet::withDictated(sheet->m_state.words, heard->trimmed()));
        else
            sheet->setFailure(CyberSheet::notWritten());
        // Both outcomes arrive here, so the mic button comes back after a failure too.
        sheet->setHearing(false);
        co_return;
    }
    const bool started = co_await recorder->start();
    if (!sheet)
        co_return;
    if (!started)
        sheet->setFailure(CyberSheet::noMicrophone());
    // Redraws after either outcome: the mic turns into a stop button if recording began and stays
    // a record button if not.
    sheet->render();
}

} // namespace cyber_command_sheet

// The order matters: the layout direction and the palette are set before build(), which reads the
// direction for the name and the picker and whose children inherit the palette. render() comes
// last because it needs the widgets to exist.
CyberCommandSheet::CyberCommandSheet(const CyberCommand &command, const QList<CyberMachine> &machines,
    bool canInstruct, Done done, QWidget *parent)
    : QDialog(parent)
    , m_state(CyberSheetState::seeded(command, machines, canInstruct))
    , m_done(std::move(done))
    , m_recorder(Recorder::make())
{
    setObjectName(u"cyber.command"_s);
    NightArea::mark(this);
    // Closing deletes the sheet, so code that runs on after an await must hold it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(CyberSheet::title(command.mode));
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    // Night colours on the dialog itself, which child widgets take over unless they set their own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, CyberWorlds::sky(CyberWorld::Autonomy).top);
    palette.setColor(QPalette::WindowText, CyberDrawing::night(Skins::current().text));
    palette.setColor(QPalette::Text, CyberDrawing::night(Skins::current().text));
    palette.setColor(QPalette::Base, QColor(255, 255, 255, 15));
    palette.setColor(QPalette::PlaceholderText, CyberDrawing::night(Skins::current().faint));
    palette.setColor(QPalette::Button, QColor(255, 255, 255, 20));
    palette.setColor(QPalette::ButtonText, CyberDrawing::night(Skins::current().text));
    setPalette(palette);
    // Each change the recorder reports, such as a new level, redraws the mic button and the level
    // bar.
    connect(m_recorder.get(), &Recorder::changed, this, &CyberCommandSheet::render);
    build();
    resize(520, 720);
    render();
}

CyberCommandSheet::~CyberCommandSheet() = default;

// accept() and reject() both end here, so this one place covers Close, Done, Escape and a
// successful send.
void CyberCommandSheet::done(int result)
{
    // A recording under way when the sheet closes is stopped and thrown away.
    if (m_recorder->recording())
        m_recorder->cancel();
    QDialog::done(result);
}

// Makes the widgets for the sheet's mode, which does not change afterwards. Controls of other
// modes are not created, and the render functions test m_metric, m_chipColumn and m_treatColumn to
// skip them.
void CyberCommandSheet::build()
{
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    QPushButton *close = sheetBarButton(u"cyber.sheet.close"_s, CommonWords::close());
    QPushButton *doneButton = sheetBarButton(u"cyber.sheet.done"_s, L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
    frame->addWidget(sheetBar(close, CyberSheet::title(m_state.command.mode), doneButton));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Content must fit the width, so the long texts in the column wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CyberDrawing::nightScrollBars(scroll);
    frame->addWidget(scroll, 1);
    // Made without a parent; the scroll area takes ownership in setWidget().
    auto *body = new SheetBody;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(18);
    scroll->setWidget(body);
    const CyberCommand::Mode mode = m_state.command.mode;

    // The machine header.
    m_header = new CyberGlass(Tone(sheetGlow(), sheetGlow()), body);
    m_header->setObjectName(u"cyber.sheet.header"_s);
    auto *headRow = new QHBoxLayout;
    headRow->setSpacing(12);
    m_badge = new SheetBadge(m_header);
    headRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // The name and the picker below share one place: renderHeader() shows the picker when there is
    // a choice of machine and the plain name otherwise.
    m_name = new QLabel(m_header);
    m_name->setObjectName(u"cyber.sheet.name"_s);
    m_name->setFont(TextStyle::headline());
    // A machine's label is shown literally, even if it contains something that looks like markup.
    m_name->setTextFormat(Qt::PlainText);
    // A label aligns by its text's direction: a Latin name keeps to the sheet's leading edge.
    m_name->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
        | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    CyberDrawing::textColour(m_name, CyberDrawing::night(Skins::current().text));
    names->addWidget(m_name);
    m_picker = new QToolButton(m_header);
    m_picker->setObjectName(u"cyber.sheet.machine"_s);
    m_picker->setPopupMode(QToolButton::InstantPopup);
    m_picker->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_picker->setAutoRaise(true);
    m_picker->setFont(TextStyle::headline());
    // A tool button puts its icon before the text; giving it the direction opposite to the sheet's
    // puts the chevron after the name.
    m_picker->setLayoutDirection(Qt::RightToLeft == layoutDirection() ? Qt::LeftToRight : Qt::RightToLeft);
    m_picker->setIcon(Symbols::icon(u"chevron.up.chevron.down"_s, CyberDrawing::night(Skins::current().dim)));
    // Left empty here; renderHeader() fills it from the current machines. The picker is its parent
    // because setMenu() does not take ownership.
    m_picker->setMenu(new QMenu(m_picker));
    // The name reads first and the chevron after it, at the leading edge in either direction.
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    names->addLayout(pickerRow);
    m_vitals = new QLabel(m_header);
    m_vitals->setObjectName(u"cyber.sheet.vitals"_s);
    m_vitals->setFont(TextStyle::caption());
    names->addWidget(m_vitals);
    headRow->addLayout(names, 1);
    m_header->content()->addLayout(headRow);
    m_column->addWidget(m_header);

    if (mode == CyberCommand::Mode::Rule) {
        auto *when = new CyberGlass(Tone(sheetGlow(), sheetGlow()), body);
        when->setObjectName(u"cyber.sheet.when"_s);
        auto *whenTitle = new QLabel(L::t(u"מתי"_s, u"When"_s, u"Когда"_s), when);
        whenTitle->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
        CyberDrawing::textColour(whenTitle, sheetGlow());
        when->content()->addWidget(whenTitle);
        // The first string of each pair is the value that picked() hands to setMetric() and that
        // render() passes back; only the second is shown.
        m_metric = new SegmentedPicker({{u"disk"_s, L::t(u"דיסק"_s, u"Disk"_s, u"Диск"_s)},
                                           {u"cpu"_s, L::t(u"מעבד"_s, u"CPU"_s, u"ЦП"_s)},
                                           {u"memory"_s, L::t(u"זיכרון"_s, u"Memory"_s, u"Память"_s)}},
            u"cyber.sheet.metric"_s, when);
        when->content()->addWidget(m_metric);
        m_phrase = new QLabel(when);
        m_phrase->setObjectName(u"cyber.sheet.phrase"_s);
        m_phrase->setFont(TextStyle::headline());
        m_phrase->setWordWrap(true);
        CyberDrawing::textColour(m_phrase, CyberDrawing::night(Skins::current().text));
        when->content()->addWidget(m_phrase);
        m_above = new QSlider(Qt::Horizontal, when);
        m_above->setObjectName(u"cyber.sheet.above"_s);
        // The same limits to which render() clamps the threshold before showing it.
        m_above->setRange(50, 99);
        m_above->setSingleStep(1);
        when->content()->addWidget(m_above);
        // The keys are numbers of checks, not hours: "2" stands for 1 hour and "4" for 2 hours, so
        // a check counts as half an hour.
        m_checks = new SegmentedPicker({{u"1"_s, L::t(u"מיד"_s, u"Right away"_s, u"Сразу"_s)},
                                           {u"2"_s, L::t(u"שעה"_s, u"1 hour"_s, u"1 час"_s)},
                                           {u"4"_s, L::t(u"שעתיים"_s, u"2 hours"_s, u"2 часа"_s)}},
            u"cyber.sheet.checks"_s, when);
        when->content()->addWidget(m_checks);
        m_column->addWidget(when);
        m_when = when;
        connect(m_metric, &SegmentedPicker::picked, this, &CyberCommandSheet::setMetric);
        connect(m_above, &QSlider::valueChanged, this, [this](int value) { setAbove(value); });
        connect(m_checks, &SegmentedPicker::picked, this,
            [this](const QString &value) { setForChecks(value.toInt()); });
    }
    if (mode == CyberCommand::Mode::Treat) {
        // Starts empty; renderTreat() fills it with the finding and its options.
        m_treat = new QWidget(body);
        m_treatColumn = new QVBoxLayout(m_treat);
        m_treatColumn->setContentsMargins(0, 0, 0, 0);
        m_treatColumn->setSpacing(12);
        m_column->addWidget(m_treat);
    } else {
        m_column->addWidget(sheetSection(mode == CyberCommand::Mode::Now
                ? L::t(u"מה לעשות"_s, u"Choose what to do"_s, u"Выберите, что сделать"_s)
                : L::t(u"מה לעשות אז"_s, u"What to do then"_s, u"Что сделать тогда"_s),
            body));
        // The chips get a container of their own, so renderChips() can replace them without moving
        // the sections around them.
        m_chips = new QWidget(body);
        m_chipColumn = new QVBoxLayout(m_chips);
        m_chipColumn->setContentsMargins(0, 0, 0, 0);
        m_chipColumn->setSpacing(8);
        m_column->addWidget(m_chips);
    }
    m_column->addWidget(sheetSection(mode == CyberCommand::Mode::Treat
            ? L::t(u"לכתוב או להקליט איך לטפל בזה"_s, u"Write or record how to treat it"_s,
                u"Напишите или надиктуйте, как это лечить"_s)
            : L::t(u"או לכתוב או להקליט מה צריך לקרות"_s, u"Or write or record what should happen"_s,
                u"Или напишите или надиктуйте, что должно произойти"_s),
        body));

    // The words box.
    auto *box = new QWidget(body);
    box->setObjectName(u"cyber.sheet.wordsbox"_s);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(8);
    m_words = new QPlainTextEdit(box);
    m_words->setObjectName(u"cyber.words"_s);
    m_words->setFont(TextStyle::body());
    m_words->setMinimumHeight(96);
    m_words->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab into the words, so the keyboard can
    // leave the box.
    m_words->setTabChangesFocus(true);
    {
        // Its own palette, which the box's style sheet keeps: an inherited one gives way to the
        // app's day palette there.
        QPalette words = m_words->palette();
        words.setColor(QPalette::Text, CyberDrawing::night(Skins::current().text));
        words.setColor(QPalette::PlaceholderText, CyberDrawing::night(Skins::current().faint));
        m_words->setPalette(words);
    }
    boxColumn->addWidget(m_words);
    auto *micRow = new QHBoxLayout;
    micRow->setSpacing(10);
    m_mic = new CyberCardButton(u"mic.fill"_s, QString(), box);
    m_mic->setObjectName(u"cyber.mic"_s);
    micRow->addWidget(m_mic);
    m_level = new QWidget(box);
    m_level->setObjectName(u"cyber.sheet.level"_s);
    m_level->setFixedHeight(6);
    // The level bar is a plain widget filled with its Window colour; render() shows the level by
    // changing its width.
    m_level->setAutoFillBackground(true);
    QPalette levelPalette = m_level->palette();
    levelPalette.setColor(QPalette::Window, Tone::faded(CyberDrawing::night(Ink::red()), 0.8));
    m_level->setPalette(levelPalette);
    micRow->addWidget(m_level, 0, Qt::AlignVCenter);
    micRow->addStretch(1);
    boxColumn->addLayout(micRow);
    m_caption = new QLabel(box);
    m_caption->setObjectName(u"cyber.sheet.caption"_s);
    m_caption->setFont(TextStyle::caption());
    m_caption->setWordWrap(true);
    CyberDrawing::textColour(m_caption, CyberDrawing::night(Skins::current().faint));
    boxColumn->addWidget(m_caption);
    // The dots in the object name are escaped, because an unescaped dot in a selector would begin
    // a class name.
    box->setStyleSheet(
        u"#cyber\\.sheet\\.wordsbox { background: rgba(255,255,255,15); border: 1px solid "
        "rgba(255,255,255,31); border-radius: 16px; } QPlainTextEdit { background: transparent; "_s
        + CyberDrawing::nightTextSheet(CyberDrawing::night(Skins::current().text)) + u" }"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    m_column->addWidget(box);
    // Typing differs from the state, so it is stored and rendered. When setWords() fills the box
    // it has already set the state, so the texts are equal and this does nothing, which prevents a
    // second round.
    connect(m_words, &QPlainTextEdit::textChanged, this, [this] {
        if (m_words->toPlainText() != m_state.words) {
            m_state.words = m_words->toPlainText();
            render();
        }
    });
    // Done ends the typing and closes the sheet, as Close does: on the desktop a button that only
    // takes the focus off the words would seem to do nothing.
    connect(doneButton, &QPushButton::clicked, this, [this] {
        m_words->clearFocus();
        reject();
    });
    // Bar buttons are no default buttons: a click leaves no default frame on them.
    close->setAutoDefault(false);
    doneButton->setAutoDefault(false);
    connect(m_mic, &QPushButton::clicked, this, [this] {
        QPointer<CyberCommandSheet> self(this);
        QCoro::connect(cyber_command_sheet::record(self), this, [] {});
    });

    // The number of rows is fixed by this first list. render() refreshes their sentences, since
    // these depend on the machine.
    const QStringList sentences = CyberSheet::suggestions(mode, m_state.machine());
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        auto *row = new SheetSuggestion(body);
        row->setObjectName(u"cyber.suggest."_s + QString::number(i));
        m_column->addWidget(row);
        m_suggestions << row;
        // Captures the position and not the sentence, because the row's text may have changed
        // since. The list is read again at the click, and a position past its end does nothing.
        connect(row, &QPushButton::clicked, this, [this, i] {
            const QStringList now = CyberSheet::suggestions(m_state.command.mode, m_state.machine());
            if (i < now.size())
                setWords(CyberSheet::withSuggestion(m_state.words, now.at(i)));
        });
    }

    m_failureLine = new QWidget(body);
    m_failureLine->setObjectName(u"cyber.sheet.failure"_s);
    auto *failureRow = new QHBoxLayout(m_failureLine);
    failureRow->setContentsMargins(0, 0, 0, 0);
    failureRow->setSpacing(6);
    auto *failureIcon = new QLabel(m_failureLine);
    failureIcon->setPixmap(
        Symbols::icon(u"exclamationmark.circle"_s, CyberDrawing::night(Ink::pink())).pixmap(12, 12));
    failureRow->addWidget(failureIcon, 0, Qt::AlignTop);
    m_failureText = new QLabel(m_failureLine);
    m_failureText->setObjectName(u"cyber.sheet.failure.text"_s);
    m_failureText->setFont(TextStyle::caption());
    m_failureText->setWordWrap(true);
    m_failureText->setTextFormat(Qt::PlainText);
    CyberDrawing::textColour(m_failureText, CyberDrawing::night(Ink::pink()));
    failureRow->addWidget(m_failureText, 1);
    m_column->addWidget(m_failureLine);

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    struct Big
    {
        QString id;
        QString title;
        QString icon;
    };
    // The order counts: render() draws the first button filled and puts the spinner on it. Each
    // mode gives at least one entry, which constFirst() below needs. The ids are also what acts()
    // and the click handler tell the buttons apart by.
    QList<Big> bigs;
    if (mode == CyberCommand::Mode::Now)
        bigs = {{u"cyber.now"_s, L::t(u"לעשות עכשיו"_s, u"Do it now"_s, u"Сделать сейчас"_s), u"bolt.fill"_s},
            {u"cyber.automatic"_s,
                L::t(u"להפוך לאוטומטי"_s, u"Make it automatic"_s, u"Сделать автоматическим"_s),
                u"bolt.badge.automatic"_s}};
    else if (mode == CyberCommand::Mode::Rule)
        bigs = {{u"cyber.rule.create"_s,
            L::t(u"ליצור את האוטומציה"_s, u"Create the automation"_s, u"Создать автоматизацию"_s),
            u"bolt.badge.automatic.fill"_s}};
    else
        bigs = {{u"cyber.sheet.treat"_s, L::t(u"לטפל עכשיו"_s, u"Treat it now"_s, u"Лечить сейчас"_s),
            u"bolt.fill"_s}};
    for (const Big &big : bigs) {
        auto *button = new CyberCardButton(big.icon, big.title, body);
        button->setObjectName(big.id);
        button->setFont(TextStyle::headline());
        button->setAccessibleName(big.title);
        buttons->addWidget(button);
        m_buttons << button;
        // The id is copied into the handler, since the list it comes from ends with build().
        connect(button, &QPushButton::clicked, this, [this, id = big.id] {
            if (!m_state.ready())
                return;
            // A machine that is not connected cannot act now: the refusal shows over the buttons,
            // where the eye is, as the service's own would, and nothing is sent.
            if (!acts(id)) {
                setFailure(CyberPhrases::notConnected());
                if (auto *scroll = findChild<QScrollArea *>())
                    scroll->ensureWidgetVisible(m_failureLine);
                return;
            }
            // The last branch takes both "cyber.automatic" and "cyber.rule.create": the second
            // button of the act-now sheet creates automations from the same choices.
            QPointer<CyberCommandSheet> self(this);
            if (id == u"cyber.now"_s)
                QCoro::connect(cyber_command_sheet::doNow(self), this, [] {});
            else if (id == u"cyber.sheet.treat"_s)
                QCoro::connect(cyber_command_sheet::doTreat(self), this, [] {});
            else
                QCoro::connect(cyber_command_sheet::makeRules(self), this, [] {});
        });
    }
    // A child of the first button, so it can be placed in that button's own coordinates. It is
    // black like the filled button's label.
    m_spinner = new Spinner(
        16, [] { return Tone(Qt::black, Qt::black); }, m_buttons.constFirst());
    m_spinner->hide();
    m_offline = new QLabel(body);
    m_offline->setObjectName(u"cyber.sheet.offline"_s);
    m_offline->setFont(TextStyle::caption());
    m_offline->setWordWrap(true);
    m_offline->setAlignment(Qt::AlignCenter);
    CyberDrawing::textColour(m_offline, CyberDrawing::night(Skins::current().faint));
    buttons->addWidget(m_offline);
    m_column->addLayout(buttons);
    m_column->addStretch(1);
    // These fill the parts that depend on the machines. New chips start unchecked, so render() has
    // to follow, as it does in the constructor.
    renderHeader();
    renderChips();
    renderTreat();
}

// Takes a fresh machine list while the sheet is open. It sets only the list and the permission;
// the words, the threshold and the chosen machine id are not touched. The parts are rebuilt first
// and render() comes last, because it sets the checked marks on chips that may be new.
void CyberCommandSheet::setMachines(const QList<CyberMachine> &machines, bool canInstruct)
{
    m_state.machines = machines;
    m_state.canInstruct = canInstruct;
    renderHeader();
    renderChips();
    renderTreat();
    render();
}

// Used by suggestions and dictation. The state is set before the box, so the textChanged handler
// finds both equal and stays quiet.
void CyberCommandSheet::setWords(const QString &words)
{
    m_state.words = words;
    // Setting equal text again would reset the cursor and the undo history for nothing.
    if (m_words->toPlainText() != words)
        m_words->setPlainText(words);
    render();
}

// The offered actions depend on the machine, so the chips are redone before render() marks the
// chosen ones. Picking the current machine again does nothing.
void CyberCommandSheet::pickMachine(const QString &deviceId)
{
    if (deviceId == m_state.machineId)
        return;
    m_state.machineId = deviceId;
    renderHeader();
    renderChips();
    render();
}

void CyberCommandSheet::setMetric(const QString &metric)
{
    m_state.setMetric(metric);
    render();
}

// Comparing doubles exactly is fine for the slider's whole numbers: 80 arrives as 80.0 each time,
// and a repeat ends here without a redraw.
void CyberCommandSheet::setAbove(double above)
{
    if (above == m_state.above)
        return;
    m_state.above = above;
    render();
}

// The picker's text comes through toInt(), which gives 0 for anything that is not a number, so
// zero and below are ignored.
void CyberCommandSheet::setForChecks(int checks)
{
    if (checks == m_state.forChecks || checks <= 0)
        return;
    m_state.forChecks = checks;
    render();
}

void CyberCommandSheet::setSending(bool sending)
{
    m_state.sending = sending;
    render();
}

void CyberCommandSheet::setHearing(bool hearing)
{
    m_state.hearing = hearing;
    render();
}

void CyberCommandSheet::setFailure(const QString &failure)
{
    m_state.failure = failure;
    render();
}

// Closes the sheet first and then awaits the callback, so the user does not wait for it with the
// sheet still open. Past the await the members may be gone, hence the QPointer and the text taken
// by value.
QCoro::Task<> CyberCommandSheet::succeed(QString text)
{
    QPointer<CyberCommandSheet> self(this);
    // Copied out of the sheet, because accept() sets off its deletion and the callback has to
    // outlast that.
    Done done = m_done;
    accept();
    if (done)
        co_await done(std::move(text));
    // The sheet may be gone by now; if it is not, it no longer sends.
    if (self)
        self->setSending(false);
}

// Only acting now and treating need a connected machine; the buttons that create automations pass
// for one that is offline. Without a machine the first two are refused.
bool CyberCommandSheet::acts(const QString &button) const
{
    if (button != u"cyber.now"_s && button != u"cyber.sheet.treat"_s)
        return true;
    const CyberMachine *machine = m_state.machine();
    return machine && machine->online;
}

// Redraws the machine's tone, symbol, name and vitals, and refills the picker's menu. With no
// machine it falls back to the sheet's accent, a laptop symbol and an empty name.
void CyberCommandSheet::renderHeader()
{
    const CyberMachine *machine = m_state.machine();
    const QColor tone = machine ? CyberDrawing::night(machine->tone()) : sheetGlow();
    m_header->setTone(Tone(tone, tone));
    static_cast<SheetBadge *>(m_badge)->present(tone, machine ? machine->icon() : u"laptopcomputer"_s);
    const QString name = sheetName(machine);
    m_name->setText(name);
    const bool picks = m_state.picks();
    m_name->setVisible(!picks);
    m_picker->setVisible(picks);
    if (picks) {
        m_picker->setText(name);
        QMenu *menu = m_picker->menu();
        // Also deletes the entries made last time, which the menu owns, so they do not pile up.
        menu->clear();
        for (const CyberMachine &each : m_state.machines) {
            // Copied, because the list may have been replaced by the time the entry is chosen.
            const QString id = each.deviceId;
            QAction *item = menu->addAction(sheetName(&each), this, [this, id] { pickMachine(id); });
            item->setObjectName(u"cyber.sheet.machine."_s + id);
        }
    }
    m_vitals->setText(CyberSheet::vitalsLine(machine));
    CyberDrawing::textColour(
        m_vitals, CyberDrawing::night(machine && machine->inTrouble() ? Ink::red() : Skins::current().dim));
}

// Compares the wanted chips with those shown and rebuilds only on a difference, so a routine
// refresh leaves focus and hover alone. New chips are unchecked until render() runs.
void CyberCommandSheet::renderChips()
{
    if (!m_chipColumn)
        return;
    const CyberMachine *machine = m_state.machine();
    const bool phone = machine && machine->kind == u"phone"_s;
    QStringList wanted;
    // The suffix is part of the comparison because titles and details differ for a phone: moving
    // from a computer to a phone with the same actions must still rebuild the chips.
    for (CyberAction action : CyberActions::options(machine))
        wanted << CyberActions::rawValue(action) + (phone ? u":phone"_s : QString());
    QStringList shown;
    for (CapsuleChip *chip : std::as_const(m_chipList))
        shown << chip->property("chipKey").toString();
    if (wanted == shown)
        return;
    qDeleteAll(m_chipList);
    m_chipList.clear();
    for (CyberAction action : CyberActions::options(machine)) {
        const QString raw = CyberActions::rawValue(action);
        const QString symbol = action == CyberAction::CleanDisk ? u"internaldrive"_s
            : action == CyberAction::StopHogs                   ? u"cpu"_s
                                                                : u"iphone.gen3.slash"_s;
        auto *chip
            = new CapsuleChip({symbol, QString(), CyberActions::title(action, phone), QString()}, 8, m_chips);
        // The name carries the action without the phone suffix, since render() cuts the prefix off
        // to look it up among the chosen ones; the property holds the full key for the comparison
        // above.
        chip->setObjectName(u"cyber.chip."_s + raw);
        chip->setProperty("chipKey", raw + (phone ? u":phone"_s : QString()));
        chip->setToolTip(CyberActions::detail(action, phone));
        chip->setAccessibleDescription(CyberActions::detail(action, phone));
        m_chipColumn->addWidget(chip, 0, Qt::AlignLeading);
        m_chipList << chip;
        // The click changes the state, and render() then sets the checked mark from it, so the
        // chip and the state agree.
        connect(chip, &QAbstractButton::clicked, this, [this, raw] {
            m_state.toggleAction(raw);
            render();
        });
    }
}

// Clears the column and builds it again from the current finding. Does nothing in the other modes,
// which have no such column.
void CyberCommandSheet::renderTreat()
{
    if (!m_treatColumn)
        return;
    // Taking an item out of a layout does not delete its widget, so both are deleted. Deleting a
    // null widget is harmless.
    while (QLayoutItem *item = m_treatColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<CyberFinding> finding = m_state.finding();
    // A newer machine list may no longer hold the finding. The sheet stays open and says so, and
    // render() disables the treat button.
    if (!finding) {
        auto *gone = new QLabel(L::t(u"הבעיה הזו כבר לא מופיעה בבדיקה האחרונה."_s,
                                    u"That problem is not on the latest check any more."_s,
                                    u"Этой проблемы уже нет в последней проверке."_s),
            m_treat);
        gone->setObjectName(u"cyber.sheet.gone"_s);
        gone->setFont(TextStyle::subheadline());
        gone->setWordWrap(true);
        CyberDrawing::textColour(gone, CyberDrawing::night(Skins::current().dim));
        m_treatColumn->addWidget(gone);
        return;
    }
    const Tone tone = CyberTreat::tone(finding->severity);
    auto *card = new CyberGlass(tone, m_treat);
    card->setObjectName(u"cyber.sheet.finding"_s);
    auto *pillRow = new QHBoxLayout;
    pillRow->addWidget(new Pill(finding->severityWord(), tone, card));
    pillRow->addStretch(1);
    card->content()->addLayout(pillRow);
    auto *title = new CyberAuthored(finding->title.left(2000), card);
    title->setFont(TextStyle::headline());
    CyberDrawing::textColour(title, CyberDrawing::night(Skins::current().text));
    card->content()->addWidget(title);
    if (!finding->evidence.isEmpty()) {
        auto *evidence = new ClampedText(TextStyle::caption(), &Skin::dim, 4, card);
        evidence->setFixedTone(
            Tone(CyberDrawing::night(Skins::current().dim), CyberDrawing::night(Skins::current().dim)));
        evidence->setText(finding->evidence.left(1200));
        evidence->setOwnDirection(true);
        card->content()->addWidget(evidence);
    }
    m_treatColumn->addWidget(card);
    if (finding->options.isEmpty())
        return;
    m_treatColumn->addWidget(
        sheetSection(L::t(u"לבחור דרך"_s, u"Pick a way"_s, u"Выберите способ"_s), m_treat));
    for (const CyberOption &option : finding->options) {
        const QString id = option.id;
        auto *row = new CyberChoiceRow(
            option.title, option.detail, m_state.pickedOption == id, tone, QString(),
            [this, id] {
                m_state.toggleOption(id);
                renderTreat();
                render();
            },
            m_treat);
        row->setObjectName(u"cyber.sheet.option."_s + id);
        m_treatColumn->addWidget(row);
    }
}

// Copies the state into the widgets and reads nothing back from them, so it can run after any
// change and as often as needed. It works on the chips and rows that exist; rebuilding them is
// left to the other render functions.
void CyberCommandSheet::render()
{
    const CyberCommand::Mode mode = m_state.command.mode;
    const CyberMachine *machine = m_state.machine();
    const bool ready = m_state.ready();
    for (CapsuleChip *chip : std::as_const(m_chipList)) {
        // Cuts the prefix off the object name: "cyber.chip.x" gives "x", the form kept in the
        // chosen list.
        const QString raw = chip->objectName().mid(QStringLiteral("cyber.chip.").size());
        chip->setChecked(m_state.chosen.contains(raw));
    }
    // Set only on the automation sheet, and it stands for the slider, the checks and the phrase
    // too, which are made along with it.
    if (m_metric) {
        m_metric->setValue(m_state.metric);
        // Without this the slider would report its value as if the user had moved it, and the
        // rounding would reach the state: 82.5 is shown as 82 and would be stored as 82.
        const QSignalBlocker quiet(m_above);
        m_above->setValue(int(std::clamp(m_state.above, 50.0, 99.0)));
        m_checks->setValue(QString::number(m_state.forChecks));
        // A throwaway rule, filled just so that when() words the condition the way it does for a
        // real one. It gets the threshold from the state, not the slider's rounded value.
        CyberRule rule;
        rule.metric = m_state.metric;
        rule.above = m_state.above;
        rule.forChecks = m_state.forChecks;
        rule.enabled = true;
        m_phrase->setText(rule.when());
    }
    m_words->setPlaceholderText(CyberSheet::placeholder(mode, machine));
    m_caption->setText(CyberSheet::caption(m_state.canInstruct, machine));
    const QStringList sentences = CyberSheet::suggestions(mode, machine);
    // value() gives an empty sentence when the list is shorter than the rows, where at() would go
    // out of range.
    for (qsizetype i = 0; i < m_suggestions.size(); ++i)
        static_cast<SheetSuggestion *>(m_suggestions.at(i))->setSentence(sentences.value(i));

    const bool recording = m_recorder->recording();
    const QColor accent = sheetGlow();
    CyberCardButton::Look mic;
    mic.capsule = true;
    mic.wide = false;
    mic.label = Qt::black;
    mic.fill = recording ? CyberDrawing::night(Ink::red()) : accent;
    mic.border = Qt::transparent;
    mic.shadow = Qt::transparent;
    m_mic->setLook(mic);
    // Writing down comes before recording, so the hourglass shows whenever a take is being turned
    // into text.
    m_mic->setLabel(m_state.hearing ? u"hourglass"_s
            : recording             ? u"stop.circle.fill"_s
                                    : u"mic.fill"_s,
        m_state.hearing ? L::t(u"רושם…"_s, u"Writing it down…"_s, u"Записываю…"_s)
            : recording ? L::t(u"לעצור הקלטה"_s, u"Stop recording"_s, u"Остановить запись"_s)
                        : L::t(u"הקלטה"_s, u"Record"_s, u"Записать"_s));
    m_mic->setEnabled(!m_state.hearing);
    m_level->setVisible(recording);
    // From 20 to 110 px: a level of 0 gives 20, 0.5 gives 65 and 1 gives 110. The 20 keeps the bar
    // visible during silence, and the clamp holds values outside 0 to 1.
    m_level->setFixedWidth(int(std::clamp(double(m_recorder->level()), 0.0, 1.0) * 90 + 20));

    m_failureText->setText(m_state.failure);
    m_failureLine->setVisible(!m_state.failure.isEmpty());

    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        CyberCardButton *button = m_buttons.at(i);
        const bool filled = i == 0;
        // A button for a machine that is not connected is drawn as unable to act, but it takes
        // the click that says why.
        button->setLook(bigLook(filled, ready && acts(button->objectName())));
        // Being offline does not disable a button, but a missing finding disables the treat one,
        // since doTreat() would return without a word.
        bool enabled = ready;
        if (button->objectName() == u"cyber.sheet.treat"_s)
            enabled = ready && m_state.finding().has_value();
        button->setEnabled(enabled);
    }
    // While a write runs, the filled button shows the spinner, whichever was pressed.
    CyberCardButton *filled = m_buttons.constFirst();
    filled->setSymbolHidden(m_state.sending);
    m_spinner->setVisible(m_state.sending);
    // Placed anew on each render while sending, so it follows the symbol's box if the button has
    // changed size.
    if (m_state.sending)
        m_spinner->setGeometry(filled->symbolBox().toAlignedRect());
    // No note means the line is hidden, so it takes no room under the buttons.
    const std::optional<QString> note = CyberSheet::offlineNote(mode, machine);
    m_offline->setText(note.value_or(QString()));
    m_offline->setVisible(note.has_value());
}
