/*
 * Builds the sheet that explains how usage is counted, as a fixed bar over one scrolling column of
 * sections. present() is the way in: it creates the sheet, opens it without blocking and leaves it
 * to delete itself on closing. The constructor puts all texts in place once, taking the weights
 * from weights() and the intelligence levels from the Degree functions, and small helpers give the
 * labels one common setup.
 */
#include "welcome/plans_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/divider.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "welcome/plans_catalogue.h"

using namespace Qt::StringLiterals;

namespace {

// Makes a label that wraps and shows its text literally, with no markup read from it. The colour
// comes as a pointer to a Skin member, so callers name a role and not a fixed tone. The leading
// alignment follows the layout direction, right in Hebrew and left otherwise.
QLabel *rulesText(const QString &text, const QFont &font, Tone Skin::*role, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Tint::text(label, role);
    return label;
}

QLabel *heading(const QString &text)
{
    return rulesText(text, TextStyle::headline(), &Skin::text, u"rules.title"_s);
}

// The box has no margins of its own, because the column it goes into already sets the distance
// between sections; the 6 is only between title and body.
QWidget *block(const QString &title, const QString &body)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(6);
    column->addWidget(heading(title));
    column->addWidget(rulesText(body, TextStyle::subheadline(), &Skin::dim, u"rules.body"_s));
    return box;
}

} // namespace

// The returned pointer is good only until the sheet closes, since closing deletes it; a caller
// that keeps it needs a guarded pointer such as QPointer.
TaskRules *TaskRules::present(QWidget *parent)
{
    // The sheet belongs to the top-level window and not to the widget that asked, so it blocks
    // that window. Without a parent it stands alone.
    auto *sheet = new TaskRules(parent ? parent->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, unlike exec(), so the caller goes on while the sheet is up.
    sheet->open();
    return sheet;
}

// Built anew at each call with texts from L::t, and listed from lightest to heaviest, the order in
// which the sheet shows them. The figures have at most two digits, which the column width in the
// constructor counts on.
QList<TaskRules::Weight> TaskRules::weights()
{
    return {
        {L::t(u"פעולה או הודעה שנשלחה"_s, u"An action or a message sent"_s,
             u"Действие или отправленное сообщение"_s),
            1},
        {L::t(u"דוח, מסמך, עמוד או שינוי קוד"_s, u"A report, document, page or code change"_s,
             u"Отчёт, документ, страница или изменение кода"_s),
            2},
        {L::t(u"תמונה או אודיו שנוצרו"_s, u"An image or audio generated"_s,
             u"Созданное изображение или аудио"_s),
            3},
        {L::t(u"ריצת מחקר עומק"_s, u"A deep research run"_s, u"Глубокое исследование"_s), 5},
        {L::t(u"וידאו או נכס תלת-ממד"_s, u"A video or 3D asset"_s, u"Видео или 3D-объект"_s), 10},
    };
}

TaskRules::TaskRules(QWidget *parent)
    : QDialog(parent)
{
    const QString title
        = L::t(u"מה נחשב שימוש?"_s, u"What counts as usage?"_s, u"Что считается использованием?"_s);
    setObjectName(u"plans.rules"_s);
    setWindowTitle(title);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    // Only the starting size; the scroll area below takes up whatever height the window has.
    resize(460, 640);
    Tint::repaint(this);

    auto *close = sheetBarButton(u"plans.rules.close"_s, CommonWords::close());
    // Set before the width is read for the balancing widget, as the heavier font can change the
    // button's size hint.
    close->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    // Accepting closes the dialog, and with the attribute set in present() that also deletes it.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // As wide as Close on the other side, so the title stays in the middle.
    auto *balance = new QWidget;
    balance->setFixedWidth(close->sizeHint().width());
    auto *barTitle = new QLabel(title);
    barTitle->setTextFormat(Qt::PlainText);
    Tint::text(barTitle, &Skin::text);
    QWidget *bar = sheetBar(balance, barTitle, close);

    auto *content = new QWidget;
    content->setObjectName(u"plans.rules.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    // The distance between whole sections; the sections' own columns use smaller spacings, so each
    // one reads as a group.
    column->setSpacing(22);

    column->addWidget(block(
        L::t(u"שימוש נמדד בתוצאות, לא בהודעות"_s, u"Usage is measured in outcomes, not messages"_s,
            u"Использование измеряется результатами, а не сообщениями"_s),
        L::t(u"יחידת שימוש אחת היא תוצאה גמורה עם קבלה: הודעה שנשלחה ואושרה אצל הצד השני, פגישה שנקבעה "
             u"ביומן, דוח "
             u"שהופק, עמוד שעלה לאוויר, קוד שנפרס. אין ספירה של טוקנים, הודעות או מושבים."_s,
            u"One unit of usage is a finished outcome with a receipt: a message sent and confirmed on the "
            u"other "
            u"side, a meeting booked in the calendar, a report produced, a page published, code deployed. "
            u"Nothing "
            u"here counts tokens, messages or seats."_s,
            u"Одна задача — это законченный результат с квитанцией: отправленное и подтверждённое сообщение, "
            u"встреча в календаре, готовый отчёт, опубликованная страница, развёрнутый код. Здесь не считают "
            u"токены, сообщения или места."_s)));
    column->addWidget(block(L::t(u"מה לא נספר"_s, u"What never counts"_s, u"Что никогда не считается"_s),
        L::t(u"השיחה איתך חינם. תשובות, שאלות, טיוטות על המסך ותוכניות עבודה הן המוצר מדבר, לא עבודה שנמסרה. "
             u"עבודה "
             u"שנכשלה לא נספרת, ואותה עבודה שנעשתה פעמיים נספרת פעם אחת."_s,
            u"The conversation with you is free. Answers, questions, drafts on screen and plans are the "
            u"product "
            u"talking, not work delivered. Failed work is never counted, and the same work done twice counts "
            u"once."_s,
            u"Разговор с вами бесплатный. Ответы, вопросы, черновики на экране и планы — это продукт "
            u"говорит, а не "
            u"доставленная работа. Неудачная работа не считается, а одна и та же работа, сделанная дважды, "
            u"считается один раз."_s)));

    // A section with its own column instead of a block(), since rows and dividers have to sit
    // between its heading and its closing note.
    auto *heavy = new QWidget;
    heavy->setObjectName(u"plans.rules.weights"_s);
    auto *heavyColumn = new QVBoxLayout(heavy);
    heavyColumn->setContentsMargins({});
    heavyColumn->setSpacing(10);
    heavyColumn->addWidget(heading(L::t(u"כמה נספרת עבודה כבדה"_s, u"What heavy work counts as"_s,
        u"Во сколько обходится тяжёлая работа"_s)));
    heavyColumn->addWidget(
        rulesText(L::t(u"עבודה כבדה נספרת ליותר מאחת, לפי מה שהיא באמת עולה לנו:"_s,
                      u"Heavy work counts as more than one, by what it actually costs us:"_s,
                      u"Тяжёлая работа считается больше чем за одну, по её реальной стоимости "
                      u"для нас:"_s),
            TextStyle::subheadline(), &Skin::dim, u"rules.body"_s));
    for (const Weight &weight : weights()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // The stretch of 1 gives the text all the width the figure leaves, so long texts wrap and
        // the figures stay at the row's end.
        row->addWidget(rulesText(weight.text, TextStyle::subheadline(), &Skin::dim, u"rules.weight.text"_s),
            1, Qt::AlignTop);
        row->addSpacing(8);
        // The same font serves the label and the measurement of its minimum width; with different
        // fonts the figures could stop lining up.
        const QFont digits = TextStyle::weighted(TextStyle::subheadline(), QFont::Bold);
        auto *figure = rulesText(QString::number(weight.weight), digits, &Skin::accent, u"rules.weight"_s);
        // Undoes the wrapping that rulesText() turns on, so a figure such as 10 stays in one
        // piece.
        figure->setWordWrap(false);
        // Every weight as wide as the widest, so that the figures line up at the row's end.
        figure->setMinimumWidth(QFontMetrics(digits).horizontalAdvance(u"00"_s));
        // Replaces the leading alignment from rulesText(). In a column two digits wide, 1 and 10
        // then share their outer edge, in either direction.
        figure->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        row->addWidget(figure, 0, Qt::AlignTop);
        heavyColumn->addLayout(row);
        // Added after every row, the last one too, where it parts the list from the note.
        QWidget *rule = Divider::make();
        rule->setObjectName(u"rules.divider"_s);
        heavyColumn->addWidget(rule);
    }
    heavyColumn->addWidget(rulesText(
        L::t(u"עבודה אחת שמייצרת כמה דברים נספרת פעם אחת, לפי הכבד שבהם. חצי שעה של עבודה שלא סגרה שום "
             u"תוצאה נספרת כ-1."_s,
            u"One job that produces several things counts once, at its heaviest. Half an hour of work "
            u"that finishes no outcome counts as 1."_s,
            u"Одна работа, которая произвела несколько вещей, считается один раз — по самой тяжёлой. "
            u"Полчаса работы, не завершившей ни одного результата, считаются за 1."_s),
        TextStyle::footnote(), &Skin::faint, u"rules.note"_s));
    column->addWidget(heavy);

    auto *degrees = new QWidget;
    degrees->setObjectName(u"plans.rules.degrees"_s);
    auto *degreeColumn = new QVBoxLayout(degrees);
    degreeColumn->setContentsMargins({});
    degreeColumn->setSpacing(10);
    degreeColumn->addWidget(
        heading(L::t(u"דרגות הבינה"_s, u"The degrees of intelligence"_s, u"Степени интеллекта"_s)));
    degreeColumn->addWidget(
        rulesText(L::t(u"מסלול קונה גם כמה עבודה וגם על איזה מוח היא נעשית. אותה משימה, מוח חזק יותר."_s,
                      u"A plan buys how much work, and which brain does it. Same task, stronger thinking."_s,
                      u"Тариф покупает и объём работы, и то, какой ум её делает. Та же задача, более сильное "
                      u"мышление."_s),
            TextStyle::subheadline(), &Skin::dim, u"rules.body"_s));
    // Follows the ladder from the lowest level up, so a key added there gets its entry here
    // without a change to this loop.
    for (const QString &key : Degree::ladder()) {
        auto *entry = new QVBoxLayout;
        // Keeps a level's name close to its description, while the surrounding column puts 10
        // between levels.
        entry->setSpacing(3);
        entry->addWidget(rulesText(Degree::name(key),
            TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text, u"rules.degree"_s));
        entry->addWidget(
            rulesText(Degree::detail(key), TextStyle::footnote(), &Skin::dim, u"rules.degree.detail"_s));
        degreeColumn->addLayout(entry);
    }
    column->addWidget(degrees);

    column->addWidget(
        block(L::t(u"כשנגמרת התקרה"_s, u"When the ceiling is reached"_s, u"Когда достигнут потолок"_s),
            L::t(u"אין חריגה ואין חשבונית מפתיעה. העבודה ממתינה עד שהתקרה מתפנה, כשהמשימה הישנה ביותר יוצאת "
                 u"מחלון 24 "
                 u"השעות, או שמשדרגים מסלול."_s,
                u"There is no overage and no surprise invoice. Work waits until the ceiling clears, as the "
                u"oldest task "
                u"ages out of the 24 hour window, or you upgrade."_s,
                u"Нет перерасхода и неожиданного счёта. Работа ждёт, пока потолок освободится, когда самая "
                u"старая "
                u"задача выйдет из 24-часового окна, или вы перейдёте на более высокий тариф."_s)));
    // Takes the spare height when the window is taller than the text; without it the sections
    // would be spread apart.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"plans.rules.scroll"_s);
    // The content takes the viewport's width, so the labels wrap to it and there is no need for
    // sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the bar never appears or vanishes with the text's height, which would
    // change the width and wrap the labels anew.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the content's background filling on. With it off
    // here and on the viewport, the colour painted by paintEvent() shows through.
    content->setAutoFillBackground(false);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    // The bar and its divider stay outside the scroll area, so the title and Close remain in place
    // while the text moves.
    frame->addWidget(bar);
    frame->addWidget(Divider::make());
    frame->addWidget(scroll, 1);
}

void TaskRules::paintEvent(QPaintEvent *)
{
    // Fills the whole sheet with the current skin's colour, looked up at each paint, behind the
    // unfilled scroll area.
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
