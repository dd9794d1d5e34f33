/*
 * Shows the welcome chapters in a pager that can be dragged, with dots and buttons below. Every
 * change of chapter goes through Welcome::setPage(), whether it comes from the main button, the
 * arrow keys or a finished drag; it stores the page, slides the pager and refreshes the button and
 * dots. The pager itself only reports where a drag ended. m_replay decides the ways out: a replay
 * closes, while a first run goes on to the plans or marks the person as onboarded.
 */
#include "welcome/welcome_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/common_words.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "welcome/facet.h"
#include "welcome/operator_sphere.h"
#include "welcome/plans_cover.h"

using namespace Qt::StringLiterals;

namespace {

// The facet picks the sphere and also the tone of the pill that holds the proof.
struct Chapter
{
    Facet facet;
    QString title;
    QString line;
    QString proof;
};

// The texts are resolved at the time of the call, in the language then current. The number of
// entries has to agree with Welcome::chapterCount: the pager goes by this list, but the dots and
// the test for the last chapter go by the constant.
QList<Chapter> chapters()
{
    return {
        {Facet::Tools, L::t(u"שולח משימה. מקבל תוצאה."_s, u"Send the task. Get the result."_s),
            L::t(
                u"משפט אחד, בהקלטה או בכתב. הוא אוסף את ההקשר, עושה את העבודה בכלים שלך, ומחזיר את התוצאה."_s,
                u"One sentence, typed or spoken. It gathers the context, does the work in your own tools, "
                u"and brings "
                u"back the result."_s),
            L::t(u"החזק וסובב"_s, u"Hold it and turn it"_s)},
        {Facet::Memory, L::t(u"זוכר את העסק שלך."_s, u"It remembers your business."_s),
            L::t(u"לקוחות, מחירים, הבטחות, מה סוכם ומתי. התשובה בחודש השישי טובה מזו של השבוע הראשון."_s,
                u"Clients, prices, promises, what was agreed and when. The answer in month six beats the "
                u"answer in "
                u"week one."_s),
            L::t(u"אתה מפסיק לחזור על עצמך"_s, u"You stop repeating yourself"_s)},
        {Facet::Routines, L::t(u"עובד בזמן שאתה ישן."_s, u"It works while you sleep."_s),
            L::t(
                u"תדריך בוקר, מעקב אחרי הצעות, רדיפה אחרי חשבוניות. מתאר את השגרה פעם אחת, היא רצה מעכשיו לבד."_s,
                u"Morning brief, quote follow-ups, invoice chases. Describe the routine once and it runs "
                u"from then "
                u"on."_s),
            L::t(u"העבודה החוזרת יורדת מהיומן"_s, u"The repeating work leaves your calendar"_s)},
        {Facet::Receipts, L::t(u"כלום לא גמור עד שנבדק."_s, u"Nothing is done until it is checked."_s),
            L::t(
                u"מה נשלח, מה השתנה, מה המערכת השנייה אישרה. אם שלב נפל, אתה שומע את זה במילים ולא ב״בוצע״."_s,
                u"What was sent, what changed, what the other system confirmed. If a step failed you are "
                u"told "
                u"plainly, not with a cheerful “done”."_s),
            L::t(u"אפשר לסמוך על המילה הושלם"_s, u"You can trust the word finished"_s)},
    };
}

// The page is returned without a parent and is adopted by WelcomePager.
QWidget *chapterPage(const Chapter &chapter, int index)
{
    auto *page = new QWidget;
    page->setObjectName(u"welcome.chapter.%1"_s.arg(index));
    // Set on each page because the pager is fixed left to right, and its children would otherwise
    // inherit that even in Hebrew.
    page->setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    auto *sphere = new OperatorSphere(chapter.facet, 268, page);
    sphere->setObjectName(u"welcome.sphere"_s);
    auto *title = new QLabel(chapter.title, page);
    title->setObjectName(u"welcome.title"_s);
    title->setFont(TextStyle::weighted(TextStyle::title2(), QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    Tint::text(title, &Skin::text);
    auto *line = new QLabel(chapter.line, page);
    line->setObjectName(u"welcome.line"_s);
    line->setFont(TextStyle::subheadline());
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    Tint::text(line, &Skin::dim);
    auto *proof = new Pill(chapter.proof, Facets::tone(chapter.facet), page);
    proof->setObjectName(u"welcome.proof"_s);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(28, 0, 28, 0);
    column->setSpacing(0);
    column->addStretch(1);
    // The sphere takes three shares of the spare height against one each for the stretches above
    // and below.
    column->addWidget(sphere, 3, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(title);
    column->addSpacing(12);
    column->addWidget(line);
    column->addSpacing(12);
    column->addWidget(proof, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(24);
    return page;
}

// The page dots under the chapters.
class Dots : public QWidget
{
public:
    // Keeps a reference to the caller's page number and not a copy, so it needs no setter. The
    // argument must be a variable that stays valid while this widget paints, and whoever changes
    // it has to call update().
    Dots(const int &page, QWidget *parent)
        : QWidget(parent)
        , m_page(page)
    {
        setObjectName(u"welcome.dots"_s);
        setFixedHeight(18);
        setLayoutDirection(Qt::LeftToRight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double step = 14;
        // Centres the row: with four chapters and a width of 400 the first dot is at 200 - 21 =
        // 179 and the last at 221.
        const double left = width() / 2.0 - step * (Welcome::chapterCount - 1) / 2;
        for (int i = 0; i < Welcome::chapterCount; ++i) {
            painter.setBrush(
                i == m_page ? Skins::current().text.resolve() : Skins::current().faint.resolve());
            painter.drawEllipse(QPointF(left + i * step, height() / 2.0), 3.5, 3.5);
        }
    }

private:
    const int &m_page;
};

} // namespace

// The chapters side by side, always left to right; dragging them (outside a sphere, which turns
// instead) moves to the neighbouring chapter.
class WelcomePager : public QWidget
{
public:
    // The callback gets the page a drag ended on. The pager does not move there itself; it waits
    // for moveTo().
    WelcomePager(QList<QWidget *> pages, std::function<void(int)> settled, QWidget *parent)
        : QWidget(parent)
        , m_pages(std::move(pages))
        , m_settled(std::move(settled))
    {
        setObjectName(u"welcome.pager"_s);
        setLayoutDirection(Qt::LeftToRight);
        // Parenting hands the pages over to the pager, which deletes them with itself. place()
        // gives them their positions and shows them.
        for (QWidget *page : m_pages)
            page->setParent(this);
        m_slide.setDuration(350);
        m_slide.setEasingCurve(QEasingCurve::InOutCubic);
        connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_offset = value.toDouble();
            place();
        });
    }
    // The running slide is stopped first, or it would go on overwriting m_offset. The new one
    // starts from the current offset, so it picks up smoothly wherever a drag or an earlier slide
    // left the pages.
    void moveTo(int page, bool animated)
    {
        m_slide.stop();
        // Holds the destination from the start of the slide, while m_offset is still on its way;
        // mouseReleaseEvent() relies on that.
        m_target = page;
        if (animated && !Motion::reduced()) {
            m_slide.setStartValue(m_offset);
            m_slide.setEndValue(double(page));
            m_slide.start();
        } else {
            m_offset = page;
            place();
        }
    }
    double offset() const { return m_offset; }
    QSize sizeHint() const override { return {400, 520}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // Stopping the slide leaves the pages where they are, and the drag continues from that offset.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressX = event->position().x();
        m_pressOffset = m_offset;
        m_slide.stop();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressX || width() <= 0)
            return;
        const double last = double(m_pages.size() - 1);
        // Dragging left moves forward: with a width of 400, going from x 300 to x 180 adds 0.3 to
        // the offset. The clamp stops the first and last chapters from being pulled away from the
        // edge.
        m_offset = std::clamp(m_pressOffset - (event->position().x() - *m_pressX) / width(), 0.0, last);
        place();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (!m_pressX)
            return;
        // Ends the drag, so later moves are ignored until the next press.
        m_pressX.reset();
        // A quarter of a page is enough to turn it.
        const double moved = m_offset - m_pressOffset;
        // Measured from the page it was heading for, so a press that stops a slide half way
        // does not count the slide as a drag.
        int page = m_target;
        // A drag of 0.3 from chapter 0 leads to chapter 1, one of 0.2 back to 0. If a slide from 0
        // to 1 is stopped at 0.5 and released without moving, it carries on to 1. One drag turns
        // at most one page from the target.
        if (moved > 0.25)
            page += 1;
        else if (moved < -0.25)
            page -= 1;
        page = std::clamp(page, 0, int(m_pages.size()) - 1);
        // Called even when the page is unchanged, because the moveTo() that follows is what slides
        // a short drag back into place.
        m_settled(page);
    }

private:
    void place()
    {
        for (int i = 0; i < m_pages.size(); ++i) {
            // At offset 0.5 and a width of 400 the first pages stand at -200, 200 and 600, and the
            // third is hidden. At rest a single page is visible.
            const int x = int(std::lround((i - m_offset) * width()));
            m_pages[i]->setGeometry(x, 0, width(), height());
            m_pages[i]->setVisible(x > -width() && x < width());
        }
    }

    QList<QWidget *> m_pages;
    std::function<void(int)> m_settled;
    // Position in pages, not pixels: 1.5 is half way between the second and third chapter. A
    // resize therefore needs no more than place().
    double m_offset = 0;
    // Has a value only during a drag. It is optional because 0 is a valid place to press.
    std::optional<double> m_pressX;
    double m_pressOffset = 0;
    int m_target = 0;
    QVariantAnimation m_slide;
};

Welcome::Welcome(bool replay, QWidget *parent)
    : QWidget(parent)
    , m_replay(replay)
{
    setObjectName(replay ? u"welcome.replay"_s : u"root.welcome"_s);
    // Lets the page take the keyboard focus, without which the arrow keys would not reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    QList<QWidget *> pages;
    const QList<Chapter> all = chapters();
    for (int i = 0; i < all.size(); ++i)
        pages.append(chapterPage(all.at(i), i));
    m_pager = new WelcomePager(
        pages, [this](int page) { setPage(page); }, this);

    m_top = new QPushButton(replay ? CommonWords::close() : L::t(u"דלג"_s, u"Skip"_s), this);
    m_top->setObjectName(u"welcome.top"_s);
    m_top->setFlat(true);
    m_top->setFont(TextStyle::footnote());
    m_top->setCursor(Qt::PointingHandCursor);
    Tint::text(m_top, &Skin::dim);
    // The first run skips to the plans and not past them; m_account is the button that ends the
    // welcome directly.
    connect(m_top, &QPushButton::clicked, this, [this] { m_replay ? leave() : showPlans(); });

    m_main = new QPushButton(this);
    m_main->setObjectName(u"welcome.main"_s);
    m_main->setDefault(true);
    m_main->setMinimumHeight(40);
    m_main->setFont(TextStyle::headline());
    m_main->setCursor(Qt::PointingHandCursor);
    connect(m_main, &QPushButton::clicked, this, [this] {
        if (m_page < chapterCount - 1)
            setPage(m_page + 1);
        else
            showPlans();
    });

    m_account = new QPushButton(
        replay ? CommonWords::close() : L::t(u"כבר יש לי חשבון"_s, u"I already have an account"_s), this);
    m_account->setObjectName(u"welcome.account"_s);
    m_account->setAccessibleName(u"welcome.account"_s);
    m_account->setFlat(true);
    m_account->setFont(TextStyle::footnote());
    m_account->setCursor(Qt::PointingHandCursor);
    Tint::text(m_account, &Skin::dim);
    connect(m_account, &QPushButton::clicked, this, [this] { m_replay ? leave() : setOnboarded(); });

    m_dots = new Dots(m_page, this);

    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(20, 10, 20, 0);
    topRow->addStretch(1);
    topRow->addWidget(m_top);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 18);
    buttons->setSpacing(10);
    buttons->addWidget(m_main);
    buttons->addWidget(m_account, 0, Qt::AlignHCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addLayout(topRow);
    column->addWidget(m_pager, 1);
    column->addWidget(m_dots);
    column->addLayout(buttons);
    // Has to come after m_main and m_dots exist, as it writes to both; it also gives the main
    // button its first text.
    render();
    Tint::repaint(this);
}

void Welcome::setPage(int page)
{
    // Callers may ask for a page outside the range: Left on the first chapter asks for -1 and gets
    // 0.
    page = std::clamp(page, 0, chapterCount - 1);
    // Stored before render(), which takes the button text from it, and the dots read this same
    // variable when they paint.
    m_page = page;
    m_pager->moveTo(page, true);
    render();
}

void Welcome::render()
{
    m_main->setText(
        m_page < chapterCount - 1 ? L::t(u"הלאה"_s, u"Next"_s) : L::t(u"ראה מסלולים"_s, u"See the plans"_s));
    // The dots do not paint from this property but from m_page, so the update() below is what
    // moves the mark.
    m_dots->setProperty("page", m_page);
    m_dots->update();
}

void Welcome::keyPressEvent(QKeyEvent *event)
{
    // The pager runs left to right in every language, so the arrows point the same way.
    if (event->key() == Qt::Key_Right)
        setPage(m_page + 1);
    else if (event->key() == Qt::Key_Left)
        setPage(m_page - 1);
    else
        QWidget::keyPressEvent(event);
}

void Welcome::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}

void Welcome::leave()
{
    // Outside a page stack there is nothing to pop, and the signal alone tells that the person is
    // leaving.
    if (PageStack *stack = PageStack::of(this))
        stack->pop();
    Q_EMIT left();
}

void Welcome::setOnboarded()
{
    // Stored before the signal, so whoever reacts to it finds the flag already set.
    Defaults::set(u"qv.onboarded"_s, true);
    Q_EMIT onboarded();
}

void Welcome::showPlans()
{
    // The cover keeps the callback beyond this call, so it must check that the page still exists.
    // Running it ends the welcome just as the account link does on a first run.
    QPointer self(this);
    // Over the window's content, under its menu bar: the menus stay at hand while the plans show.
    auto *main = qobject_cast<QMainWindow *>(window());
    // Falls back to the whole window when that is not a main window or has no central widget.
    QWidget *over = main && main->centralWidget() ? main->centralWidget() : window();
    auto *cover = new PlansCover(over, [self] {
        if (self)
            self->setOnboarded();
    });
    cover->show();
}
