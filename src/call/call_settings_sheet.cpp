/*
 * Builds a scrolling dialog that shows one Call's voice settings and hands changes back to it. The
 * language menu and the slider pass their values to the call, and render() copies the call's state
 * into the widgets when it emits changed(). The interruption controls work on the shared
 * VoiceTuning and get only their readings from the call. The slider is both written by render()
 * and listened to, so render() has to silence it while it writes. The dialog holds a reference to
 * the call, which must therefore outlive it.
 */
#include "call/call_settings_sheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <cmath>

#include "call/call.h"
#include "call/voice_interruption_controls.h"
#include "call/voice_tuning.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/centred_column.h"
#include "kit/divider.h"
#include "kit/measure_cut.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// In per cent: a single step of the slider is 5, a page step 25, and a dragged value is rounded to
// a multiple of 5.
constexpr int volumeStep = 5;

QLabel *sheetText(const QString &text, const QFont &font, Tone Skin::*tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Some of these labels show values from the call's state, which must not be read as rich text.
    label->setTextFormat(Qt::PlainText);
    // The side is chosen by the language and marked absolute, so it does not turn with the layout
    // direction of the parent.
    label->setAlignment(Qt::AlignAbsolute | (L::current() == L::Language::He ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignVCenter);
    Tint::text(label, tone);
    return label;
}

// The card may come with another parent: adding it to the column moves it under the block, which
// then owns it.
QWidget *headedBlock(const QString &heading, QWidget *card, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins({});
    column->setSpacing(10);
    column->addWidget(sheetText(heading, TextStyle::semibold(TextStyle::subheadline()), &Skin::text, block));
    column->addWidget(card);
    return block;
}

} // namespace

CallSettingsSheet::CallSettingsSheet(Call &call, QWidget *parent)
    : QDialog(parent)
    , m_call(call)
{
    setObjectName(u"voice.settings.sheet"_s);
    setWindowTitle(L::t(u"הגדרות קול"_s, u"Voice settings"_s, u"Настройки голоса"_s));
    setWindowModality(Qt::WindowModal);
    // Qt deletes the sheet when it closes, so it must be made with new, and a pointer kept to it
    // is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Set on the dialog itself; child widgets inherit it unless they set their own.
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    resize(460, 720);

    auto *done = sheetBarButton(u"voice.settings.done"_s, L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
    done->setMinimumSize(44, 44);
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    frame->addWidget(sheetBar(nullptr, windowTitle(), done));
    frame->addWidget(Divider::make());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(22);
    frame->addWidget(verticalScroller(content), 1);

    // Next live session: the language menu over the voice row.
    auto *session = new Card(content);
    m_language = new QToolButton(session);
    m_language->setObjectName(u"voice.language"_s);
    m_language->setAccessibleName(L::t(u"שפה"_s, u"Language"_s, u"Язык"_s));
    m_language->setPopupMode(QToolButton::InstantPopup);
    m_language->setAutoRaise(true);
    m_language->setMinimumHeight(44);
    m_language->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_language->setCursor(Qt::PointingHandCursor);
    m_language->setStyleSheet(u"QToolButton { border: none; background: transparent; }"
                              u" QToolButton::menu-indicator { image: none; width: 0; }"_s);
    // The button has no text or icon of its own. This layout inside it sets the name at one end
    // and the chosen language with the chevron at the other.
    auto *labelRow = new QHBoxLayout(m_language);
    labelRow->setContentsMargins({});
    labelRow->setSpacing(8);
    QLabel *languageName
        = sheetText(m_language->accessibleName(), TextStyle::subheadline(), &Skin::text, m_language);
    // The label lies over the button, so presses must fall through it to open the menu. The value
    // and the chevron need the same.
    languageName->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelRow->addWidget(languageName);
    labelRow->addStretch(1);
    m_languageLabel = sheetText({}, TextStyle::subheadline(), &Skin::text, m_language);
    m_languageLabel->setObjectName(u"voice.language.label"_s);
    m_languageLabel->setWordWrap(true);
    // Replaces the absolute side given by sheetText(). Trailing is mirrored in a right-to-left
    // layout, so the value stays at the end away from its name.
    m_languageLabel->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_languageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelRow->addWidget(m_languageLabel, 1);
    auto *chevron = new SymbolView(
        u"chevron.up.chevron.down"_s, 12, [] { return Skins::current().text; }, m_language);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelRow->addWidget(chevron);
    m_languages = new QMenu(m_language);
    m_languages->setObjectName(u"voice.language.menu"_s);
    for (const auto &[code, name] : languageItems()) {
        QAction *item = m_languages->addAction(name);
        item->setData(code);
        // code refers into a temporary list that is gone after the loop, so the slot keeps a copy.
        const QString picked = code;
        connect(item, &QAction::triggered, this, [this, picked] { chooseLanguage(picked); });
    }
    m_language->setMenu(m_languages);
    session->add(m_language);
    session->add(Divider::make());
    auto *voiceRow = new QWidget(session);
    voiceRow->setMinimumHeight(34);
    auto *voiceLine = new QHBoxLayout(voiceRow);
    voiceLine->setContentsMargins({});
    voiceLine->addWidget(
        sheetText(L::t(u"קול"_s, u"Voice"_s, u"Голос"_s), TextStyle::subheadline(), &Skin::dim, voiceRow));
    voiceLine->addStretch(1);
    m_voice = sheetText({}, TextStyle::subheadline(), &Skin::dim, voiceRow);
    m_voice->setObjectName(u"voice.settings.voice"_s);
    voiceLine->addWidget(m_voice);
    session->add(voiceRow);
    column->addWidget(headedBlock(
        L::t(u"השיחה הבאה"_s, u"Next live session"_s, u"Следующий разговор"_s), session, content));

    auto *threshold = new Card(content);
    m_interruption = new VoiceInterruptionControls(VoiceTuning::shared(), {}, threshold);
    threshold->add(m_interruption);
    column->addWidget(threshold);

    const QString volumeName = L::t(u"עוצמת הרמקול"_s, u"Speaker volume"_s, u"Громкость динамика"_s);
    auto *volume = new Card(content);
    auto *volumeRow = new QHBoxLayout;
    volumeRow->addWidget(new SymbolView(
        u"speaker.wave.2.fill"_s, 17, [] { return Skins::current().accent; }, volume));
    volumeRow->addStretch(1);
    m_volumeText
        = sheetText({}, TextStyle::monospaced(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium)),
            &Skin::text, volume);
    m_volumeText->setObjectName(u"voice.volume.value"_s);
    volumeRow->addWidget(m_volumeText);
    volume->content()->addLayout(volumeRow);
    m_volume = new QSlider(Qt::Horizontal, volume);
    m_volume->setObjectName(u"voice.volume"_s);
    m_volume->setAccessibleName(volumeName);
    // snappedVolume() and render() clamp to the same limits, so a new range must be set in all
    // three places.
    m_volume->setRange(0, 300);
    m_volume->setSingleStep(volumeStep);
    m_volume->setPageStep(volumeStep * 5);
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        // Only multiples of the step reach the call. A drag to 143 snaps to 145; setValue() then
        // enters this handler again with 145, which passes the test and is sent once.
        const int snapped = snappedVolume(value);
        if (snapped != value) {
            m_volume->setValue(snapped); // tells again with the snapped value
            return;
        }
        m_call.setSpeaker(snapped);
    });
    volume->add(m_volume);
    column->addWidget(headedBlock(volumeName, volume, content));

    QLabel *note = sheetText(
        L::t(u"שיחות הקול נשארות כאן, בנפרד מהצ׳אט הרגיל. משימות ממשיכות לפעול גם לאחר סיום השיחה."_s,
            u"Voice conversations stay here, separate from Chat. Tasks keep running after you end a call."_s,
            u"Голосовые разговоры остаются здесь, отдельно от чата. Задачи продолжаются после завершения звонка."_s),
        TextStyle::footnote(), &Skin::dim, content);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // With the sheet as receiver, Qt drops the connection when the sheet is deleted, while the
    // call lives on.
    connect(&call, &Call::changed, this, &CallSettingsSheet::render);
    render();
}

// The clamp comes first, and as 0 and 300 are multiples of the step, the rounding cannot leave the
// range. 142 gives 140, 143 gives 145 and 320 gives 300.
int CallSettingsSheet::snappedVolume(int value)
{
    const int clamped = std::clamp(value, 0, 300);
    // The division must be in double: in whole numbers 143 / 5 is already 28, and lround() would
    // have nothing left to round.
    return int(std::lround(clamped / double(volumeStep))) * volumeStep;
}

// QString::number() ignores the locale, so the digits are the same in each language.
QString CallSettingsSheet::volumeText(int percent)
{
    return QString::number(percent) + u'%';
}

QList<std::pair<QString, QString>> CallSettingsSheet::languageItems()
{
    // The first of each pair is what choose() sends as the language; the second is only shown.
    QList<std::pair<QString, QString>> items {
        {u"auto"_s, L::t(u"לפי שפת האפליקציה"_s, u"Follow app language"_s, u"Как в приложении"_s)}};
    for (const Call::Language &language : Call::languages)
        items.append({language.code, language.label});
    return items;
}

// Voice and provider are left out, so choose() sends the present ones along. It returns before the
// reply: the empty callback needs no result, because the new language arrives through changed()
// and render().
void CallSettingsSheet::chooseLanguage(const QString &code)
{
    // The engine drops a choice made while a call is live and tells a failure as its notice.
    QCoro::connect(m_call.choose(std::nullopt, code, std::nullopt), this, [] {});
}

// The colour is resolved at each paint, so after a change of skin a repaint is enough.
void CallSettingsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

void CallSettingsSheet::render()
{
    const Call::State &state = m_call.state();
    m_languageLabel->setText(m_call.languageLabel());
    m_voice->setText(MeasureCut::head(state.voice));
    // The second value is true only in a live call whose microphone is not muted.
    m_interruption->setReading({state.microphoneDB, state.phase.live() && !state.muted,
        state.effectiveThresholdDB, state.microphoneSuppressed});
    m_volumeText->setText(volumeText(state.speaker));
    // Without the blocker, setValue() would send the call's own volume back through setSpeaker(),
    // and a state of 143 would come back as 145. The slider still redraws, since that does not go
    // by signals. The blocker holds to the end of the function, so it must stand before
    // setValue().
    const QSignalBlocker quiet(m_volume);
    m_volume->setValue(std::clamp(state.speaker, 0, 300));
}
