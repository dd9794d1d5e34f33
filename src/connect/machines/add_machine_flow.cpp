/*
 * Shows the three steps of enrolling a machine in one dialog, while a MachineEnrolment object
 * holds the current step and the test's state. The panes are all built once and share that object;
 * each of its changed signals leads to render(), which shows the pane of the current step and
 * hides the other two. Closing goes through done(), which stops the enrolment before it calls the
 * opener back.
 */
#include "connect/machines/add_machine_flow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "connect/accounts/account_parts.h"
#include "connect/machines/add_machine_parts.h"
#include "connect/machines/add_machine_steps.h"
#include "connect/machines/machine_enrolment.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "kit/centred_column.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

AddMachineFlow::AddMachineFlow(std::function<void()> onDone, QWidget *parent)
    : QDialog(parent)
    , m_onDone(std::move(onDone))
    , m_enrolment(new MachineEnrolment(this))
{
    const QString title = L::t(u"הוספת מחשב"_s, u"Add a machine"_s, u"Добавить машину"_s);
    setObjectName(u"machines.sheet"_s);
    setWindowTitle(title);
    // Closing deletes the sheet, so it must be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setLayoutDirection(AccountParts::hebrew() ? Qt::RightToLeft : Qt::LeftToRight);
    resize(520, 660);
    Tint::repaint(this);
    Tint::text(this, &Skin::text);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    // The bar: the closing button in the leading corner, the title in the middle.
    auto *bar = new QGridLayout;
    bar->setContentsMargins(16, 10, 16, 6);
    m_close = new QPushButton(this);
    m_close->setObjectName(u"machines.close"_s);
    m_close->setFlat(true);
    // In a dialog, Enter can click an auto-default button; without this, pressing it while filling
    // in the form could close the sheet.
    m_close->setAutoDefault(false);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFont(TextStyle::body());
    m_close->setStyleSheet(u"QPushButton { border: none; padding: 2px 0; }"_s);
    Tint::text(m_close, &Skin::accent);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    Tint::text(m_title, &Skin::text);
    // Both widgets share cell 0,0, so the title is centred on the whole bar however wide the
    // button's text is.
    bar->addWidget(m_close, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    bar->addWidget(m_title, 0, 0, Qt::AlignCenter);
    frame->addLayout(bar);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);
    m_steps = new AddMachineParts::StepHeader(content);
    column->addWidget(m_steps);
    m_form = new AddMachineForm(m_enrolment, content);
    m_install = new AddMachineInstall(m_enrolment, content);
    m_test = new AddMachineTest(
        m_enrolment, [this] { accept(); }, content);
    column->addWidget(m_form);
    column->addWidget(m_install);
    column->addWidget(m_test);
    column->addStretch(1);
    QScrollArea *scroller = verticalScroller(content);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    frame->addWidget(scroller, 1);

    connect(m_enrolment, &MachineEnrolment::changed, this, &AddMachineFlow::render);
    render();
}

AddMachineFlow::~AddMachineFlow()
{
    // Covers a sheet destroyed without done(), for example along with its parent; onDone is not
    // called then. The enrolment is a child object and still exists at this point.
    m_enrolment->stop();
}

void AddMachineFlow::done(int result)
{
    // Every way out passes here (Done and Close, Escape, the window's button): the opener hears
    // of it once, before the sheet goes.
    m_enrolment->stop();
    if (!m_finished) {
        // Set before the callback runs, so a callback that closes the sheet again cannot be called
        // twice.
        m_finished = true;
        if (m_onDone)
            m_onDone();
    }
    QDialog::done(result);
}

void AddMachineFlow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so a repaint after a skin change shows the new one.
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

void AddMachineFlow::render()
{
    using Step = MachineEnrolment::Step;
    const Step step = m_enrolment->step();
    // The step is tested too, so a test result counts only while the Test step is showing.
    const bool passed
        = step == Step::Test && m_enrolment->test().state == MachineEnrolment::Test::State::Passed;
    const QString closeText = passed ? L::t(u"סיום"_s, u"Done"_s, u"Готово"_s) : CommonWords::close();
    // Only the label changes: a click on "Done" still goes through reject(), so the dialog's
    // result code doesn't tell whether the test passed.
    m_close->setText(closeText);
    m_close->setAccessibleName(closeText);
    m_steps->setCurrent(step == Step::Form ? 0 : step == Step::Install ? 1 : 2);
    m_form->setVisible(step == Step::Form);
    m_install->setVisible(step == Step::Install);
    m_test->setVisible(step == Step::Test);
    // Only the visible pane is drawn, so a hidden one may be out of date until its step comes.
    if (step == Step::Form)
        m_form->render();
    else if (step == Step::Install)
        m_install->render();
    else
        m_test->render();
}
