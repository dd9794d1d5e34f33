#include "connect/machines/add_machine_steps.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

#include "connect/accounts/account_parts.h"
#include "connect/machines/add_machine_parts.h"
#include "platform/share.h"
#include "connect/machines/machine_enrolment.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;
using AddMachineParts::Box;
using AddMachineParts::BoxButton;
using AddMachineParts::PrimaryButton;
using AddMachineParts::symbolLine;

namespace {

QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

std::function<Tone()> role(Tone Skin::*which)
{
    return [which] { return Skins::current().*which; };
}

std::function<Tone()> fixed(const Tone &(*ink)())
{
    return [ink] { return ink(); };
}

// A spinner and a dim line 10 after it.
QWidget *busyLine(QLabel **label, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Spinner(14, role(&Skin::accent), line), 0, Qt::AlignVCenter);
    *label = WrittenText::label(QString(), TextStyle::subheadline(), &Skin::dim, line);
    row->addWidget(*label, 1, Qt::AlignVCenter);
    return line;
}

// Outside text shown whole: a long run without a break (a pasted name, a path) gets invisible break
// chances, so it wraps instead of widening the sheet. Only what is drawn changes.
QString breakable(const QString &text)
{
    constexpr int longestRun = 24;
    QString out;
    out.reserve(text.size() + text.size() / longestRun);
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestRun) {
            out.append(QChar(0x200B));
            run = 1;
        }
        out.append(c);
    }
    return out;
}

QString quoted(const QString &name, const QString &he, const QString &en, const QString &ru)
{
    return L::t(he + u"\"על "_s + name + u", ...\""_s, en + u"\"on my "_s + name + u", ...\""_s,
        ru + u"«на моём "_s + name + u", ...»"_s);
}

} // namespace

AddMachineForm::AddMachineForm(MachineEnrolment *enrolment, QWidget *parent)
    : QWidget(parent)
    , m_enrolment(enrolment)
{
    QVBoxLayout *layout = column(this, 14);
    m_question = WrittenText::label(QString(), TextStyle::headline(), &Skin::text, this);
    layout->addWidget(m_question);

    auto *picker = new QHBoxLayout;
    picker->setSpacing(8);
    for (const MachineKind kind : MachineKind::all()) {
        auto *button = new BoxButton(BoxButton::Arrangement::Stacked, 64, this);
        button->setObjectName(u"machines.kind."_s + kind.raw());
        connect(button, &QAbstractButton::clicked, this, [this, kind] { m_enrolment->setKind(kind); });
        picker->addWidget(button, 1);
        m_kinds.append(button);
    }
    layout->addLayout(picker);

    auto *nameSection = new QWidget(this);
    QVBoxLayout *nameColumn = column(nameSection, 6);
    m_nameLabel = WrittenText::label(QString(), TextStyle::subheadline(), &Skin::dim, nameSection);
    nameColumn->addWidget(m_nameLabel);
    auto *field = new Box(role(&Skin::panel), role(&Skin::line), nameSection);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 8, 12, 8);
    m_name = new QLineEdit(field);
    m_name->setObjectName(u"machines.name"_s);
    m_name->setFrame(false);
    m_name->setFont(TextStyle::body());
    m_name->setInputMethodHints(Qt::ImhNoPredictiveText);
    QPalette clear = m_name->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_name->setPalette(clear);
    Tint::text(m_name, &Skin::text);
    fieldRow->addWidget(m_name);
    connect(
        m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_enrolment->setName(text); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_enrolment->create(); });
    nameColumn->addWidget(field);
    m_hint = WrittenText::label(QString(), TextStyle::caption(), &Skin::faint, nameSection);
    m_hint->setObjectName(u"machines.hint"_s);
    nameColumn->addWidget(m_hint);
    layout->addWidget(nameSection);

    m_failureLine = symbolLine(
        u"exclamationmark.circle"_s, QString(), TextStyle::caption(), fixed(&Ink::pink), &m_failure, this);
    m_failure->setObjectName(u"machines.failure"_s);
    layout->addWidget(m_failureLine);

    m_continue = new PrimaryButton(u"machines.continue"_s, this);
    connect(m_continue, &QAbstractButton::clicked, this, [this] { m_enrolment->create(); });
    layout->addWidget(m_continue);
}

void AddMachineForm::render()
{
    const MachineEnrolment &state = *m_enrolment;
    m_question->setText(L::t(
        u"איזה מחשב מחברים?"_s, u"Which computer are you connecting?"_s, u"Какой компьютер подключаем?"_s));
    const QList<MachineKind> kinds = MachineKind::all();
    for (int i = 0; i < kinds.size(); ++i) {
        const bool chosen = kinds[i] == state.kind();
        m_kinds[i]->setLook(kinds[i].pickerSymbol(), kinds[i].pickerName(),
            role(chosen ? &Skin::text : &Skin::dim),
            chosen ? std::function<Tone()>([] { return Skins::current().accent.opacity(0.18); })
                   : role(&Skin::panel),
            role(chosen ? &Skin::accent : &Skin::line));
        m_kinds[i]->setChecked(chosen);
    }
    m_nameLabel->setText(L::t(u"שם"_s, u"Name"_s, u"Имя"_s));
    if (m_name->text() != state.name())
        m_name->setText(state.name());
    m_name->setPlaceholderText(state.kind().namePlaceholder());
    m_name->setAccessibleName(m_nameLabel->text());
    m_hint->setText(quoted(Bidi::isolated(breakable(state.display())), u"כך תקראו לו בצ'אט: "_s,
        u"This is what you call it in chat: "_s, u"Так вы назовёте её в чате: "_s));
    m_failureLine->setVisible(!state.failure().isEmpty());
    m_failure->setText(breakable(state.failure()));
    m_continue->setTitle(L::t(u"המשך"_s, u"Continue"_s, u"Продолжить"_s));
    m_continue->setBusy(state.creating());
    m_continue->setEnabled(state.canCreate());
    m_continue->update();
}

AddMachineInstall::AddMachineInstall(MachineEnrolment *enrolment, QWidget *parent)
    : QWidget(parent)
    , m_enrolment(enrolment)
{
    QVBoxLayout *layout = column(this, 14);
    m_heading = WrittenText::label(QString(), TextStyle::headline(), &Skin::text, this);
    layout->addWidget(m_heading);
    m_where = WrittenText::label(QString(), TextStyle::subheadline(), &Skin::dim, this);
    layout->addWidget(m_where);

    // The command reads left to right in every language, wraps anywhere and is never cut.
    auto *box = new Box(role(&Skin::raised), role(&Skin::line), this);
    box->setLayoutDirection(Qt::LeftToRight);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 8, 10, 8);
    m_command = new QTextEdit(box);
    m_command->setObjectName(u"machines.command"_s);
    m_command->setReadOnly(true);
    m_command->setAcceptRichText(false);
    m_command->setFrameShape(QFrame::NoFrame);
    m_command->setLayoutDirection(Qt::LeftToRight);
    m_command->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_command->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_command->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = TextStyle::caption();
    mono.setFamily(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    m_command->setFont(mono);
    m_command->viewport()->setAutoFillBackground(false);
    m_command->setStyleSheet(u"QTextEdit { background: transparent; }"_s);
    Tint::text(m_command, &Skin::text);
    boxRow->addWidget(m_command);
    layout->addWidget(box);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_copy = new BoxButton(BoxButton::Arrangement::Inline, 44, this);
    m_copy->setObjectName(u"machines.copy"_s);
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_enrolment->copy(); });
    m_send = new BoxButton(BoxButton::Arrangement::Inline, 44, this);
    connect(m_send, &QAbstractButton::clicked, this,
        [this] { Share::offerText(m_send, m_enrolment->command(), u"install-line.txt"_s); });
    buttons->addWidget(m_copy, 1);
    buttons->addWidget(m_send, 1);
    layout->addLayout(buttons);

    m_carry = WrittenText::label(QString(), TextStyle::caption(), &Skin::faint, this);
    layout->addWidget(m_carry);

    auto *card = new Card(this);
    card->add(symbolLine(
        u"shippingbox"_s, QString(), TextStyle::subheadline(), role(&Skin::dim), &m_installs, card));
    card->add(symbolLine(u"key"_s, QString(), TextStyle::subheadline(), role(&Skin::dim), &m_key, card));
    layout->addWidget(card);

    QWidget *waiting = busyLine(&m_waiting, this);
    m_waiting->setObjectName(u"machines.waiting"_s);
    layout->addSpacing(4);
    layout->addWidget(waiting);
}

void AddMachineInstall::render()
{
    const MachineEnrolment &state = *m_enrolment;
    const MachineKind kind = state.kind();
    m_heading->setText(kind.pasteHeading());
    m_where->setText(kind.whereToPaste());
    if (m_command->toPlainText() != state.command()) {
        m_command->setPlainText(state.command());
        fitCommand();
    }
    m_command->setAccessibleName(state.command().isEmpty() ? QString() : kind.pasteHeading());
    if (state.copied())
        m_copy->setLook(u"checkmark"_s, L::t(u"הועתק"_s, u"Copied"_s, u"Скопировано"_s), role(&Skin::shell),
            fixed(&Ink::green), {});
    else
        m_copy->setLook(u"doc.on.doc"_s, L::t(u"העתקה"_s, u"Copy"_s, u"Копировать"_s), role(&Skin::shell),
            role(&Skin::accent), {});
    m_send->setLook(u"square.and.arrow.up"_s,
        L::t(u"שליחה למחשב"_s, u"Send to computer"_s, u"Отправить на компьютер"_s), role(&Skin::text),
        role(&Skin::panel), role(&Skin::line));
    m_carry->setText(kind.carryHint());
    m_installs->setText(kind.whatItInstalls());
    m_key->setText(L::t(u"השורה הזו היא המפתח של המחשב הזה. אל תשתפו אותה עם אחרים."_s,
        u"This line is this machine's key. Do not share it with anyone else."_s,
        u"Эта строка — ключ этой машины. Не делитесь ею."_s));
    // The name keeps its own direction inside a sentence of either language.
    const QString name = Bidi::isolated(breakable(state.display()));
    m_waiting->setText(L::t(u"מחכים ש-"_s + name + u" יתחבר..."_s,
        u"Waiting for "_s + name + u" to connect..."_s, u"Ждём подключения "_s + name + u"..."_s));
}

void AddMachineInstall::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCommand();
}

// The box grows with its text, so the whole command shows in the sheet's own scrolling.
void AddMachineInstall::fitCommand()
{
    const int width = m_command->viewport()->width();
    if (width <= 0)
        return;
    m_command->document()->setTextWidth(width);
    const int height = int(std::ceil(m_command->document()->size().height()));
    m_command->setFixedHeight(height + m_command->frameWidth() * 2);
}

AddMachineTest::AddMachineTest(MachineEnrolment *enrolment, std::function<void()> finish, QWidget *parent)
    : QWidget(parent)
    , m_enrolment(enrolment)
{
    QVBoxLayout *layout = column(this, 14);
    layout->addWidget(symbolLine(u"checkmark.circle.fill"_s, QString(), TextStyle::headline(),
        fixed(&Ink::green), &m_connected, this));

    auto *card = new Card(this);
    m_running = busyLine(&m_runningText, card);
    card->add(m_running);

    m_passed = new QWidget(card);
    QVBoxLayout *passed = column(m_passed, 10);
    passed->addWidget(symbolLine(u"checkmark.seal.fill"_s, QString(),
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), fixed(&Ink::green), &m_passedTitle,
        m_passed));
    m_passedTitle->setObjectName(u"machines.test.passed"_s);
    m_answered = WrittenText::label(QString(), TextStyle::footnote(), &Skin::dim, m_passed);
    passed->addWidget(m_answered);
    m_rowsBox = new QWidget(m_passed);
    m_rows = new QGridLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setHorizontalSpacing(8);
    m_rows->setVerticalSpacing(6);
    m_rows->setColumnStretch(1, 1);
    passed->addWidget(m_rowsBox);
    card->add(m_passed);

    m_failed = new QWidget(card);
    QVBoxLayout *failed = column(m_failed, 10);
    failed->addWidget(symbolLine(u"exclamationmark.triangle.fill"_s, QString(),
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), fixed(&Ink::pink), &m_failedTitle,
        m_failed));
    m_message = WrittenText::label(QString(), TextStyle::footnote(), &Skin::dim, m_failed);
    m_message->setObjectName(u"machines.test.message"_s);
    failed->addWidget(m_message);
    auto *retry = new QPushButton(m_failed);
    retry->setObjectName(u"machines.retry"_s);
    retry->setFlat(true);
    retry->setAutoDefault(false);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    retry->setStyleSheet(u"QPushButton { border: none; padding: 0; text-align: left; }"_s);
    Tint::text(retry, &Skin::accent);
    connect(retry, &QAbstractButton::clicked, this, [this] { m_enrolment->runTest(); });
    failed->addWidget(retry, 0, Qt::AlignLeading);
    m_retry = retry;
    card->add(m_failed);
    layout->addWidget(card);

    m_chatHint = WrittenText::label(QString(), TextStyle::subheadline(), &Skin::dim, this);
    m_chatHint->setObjectName(u"machines.chat-hint"_s);
    layout->addWidget(m_chatHint);
    m_done = new PrimaryButton(u"machines.done"_s, this);
    connect(m_done, &QAbstractButton::clicked, this, [finish] { finish(); });
    layout->addWidget(m_done);
}

void AddMachineTest::render()
{
    const MachineEnrolment &state = *m_enrolment;
    const QString name = Bidi::isolated(breakable(state.display()));
    const MachineEnrolment::Test &test = state.test();
    using State = MachineEnrolment::Test::State;
    m_connected->setText(L::t(name + u" מחובר"_s, name + u" is connected"_s, name + u" подключена"_s));
    m_running->setVisible(test.state == State::Running);
    m_runningText->setText(L::t(u"מריצים בדיקה על "_s + name + u"..."_s,
        u"Running a test on "_s + name + u"..."_s, u"Проверяем "_s + name + u"..."_s));
    m_passed->setVisible(test.state == State::Passed);
    m_passedTitle->setText(
        L::t(u"בדיקת החיבור עברה"_s, u"Connection test passed"_s, u"Проверка связи пройдена"_s));
    m_answered->setText(L::t(u"הרצנו פקודה אמיתית על המחשב וקיבלנו תשובה:"_s,
        u"We ran a real command on the machine and it answered:"_s,
        u"Мы выполнили на машине настоящую команду, и она ответила:"_s));
    showRows(test.state == State::Passed ? test.rows : QList<std::pair<QString, QString>>());
    m_failed->setVisible(test.state == State::Failed);
    m_failedTitle->setText(
        L::t(u"בדיקת החיבור נכשלה"_s, u"Connection test failed"_s, u"Проверка связи не прошла"_s));
    m_message->setText(breakable(test.message));
    static_cast<QPushButton *>(m_retry)->setText(L::t(u"לנסות שוב"_s, u"Try again"_s, u"Повторить"_s));
    const bool passed = test.state == State::Passed;
    m_chatHint->setVisible(passed);
    m_chatHint->setText(quoted(name, u"מעכשיו אפשר לבקש בצ'אט: "_s, u"From now on, just ask in chat: "_s,
        u"Теперь просто напишите в чате: "_s));
    m_done->setVisible(passed);
    m_done->setTitle(L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
}

void AddMachineTest::showRows(const QList<std::pair<QString, QString>> &rows)
{
    if (rows == m_shownRows)
        return;
    m_shownRows = rows;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rowsBox->setVisible(!rows.isEmpty());
    for (int i = 0; i < rows.size(); ++i) {
        QLabel *label = WrittenText::label(rows[i].first, TextStyle::footnote(), &Skin::faint, m_rowsBox);
        label->setWordWrap(false);
        label->setFixedWidth(92);
        label->setObjectName(u"machines.row.label"_s);
        // A value leans the interface's way, so "220 GB פנויים מתוך 512" reads in order in Hebrew.
        // The parts of "M2 · 8 ליבות" are isolated, so the cores figure stays with its own word.
        QString shown = breakable(rows[i].second);
        if (AccountParts::hebrew()) {
            QStringList parts = shown.split(u" · "_s);
            if (parts.size() > 1) {
                for (QString &part : parts)
                    part = Bidi::isolated(part);
            }
            shown = Bidi::mark(true) + parts.join(u" · "_s);
        }
        QLabel *value = WrittenText::label(shown, TextStyle::footnote(), &Skin::text, m_rowsBox);
        value->setObjectName(u"machines.row.value"_s);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_rows->addWidget(label, i, 0, Qt::AlignTop);
        m_rows->addWidget(value, i, 1, Qt::AlignTop);
    }
}
