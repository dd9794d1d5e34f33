/*
 * Lays out the whole page for one LocalModel in the constructor, top to bottom: an about card,
 * three window cards, a speed card and, if there are any, the training rounds. Rows in the about
 * card appear only when their field is set, whereas figure tiles stay in place and pass a missing
 * value to their formatter. The cards' figures go through the local grid(), which names the tiles,
 * and on to ModelTiles::grid(). The record is read only during construction, so showing newer
 * figures takes a new page.
 */
#include "decisions/models/local_model_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/models/local_model_card.h"
#include "decisions/models/model_tiles.h"
#include "decisions/records/local_model_text.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace local_model_detail {

// Used where the text may come from the record: plain format stops QLabel from reading markup into
// it. Fixed sentences call LoopLines::text directly.
QLabel *plain(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = LoopLines::text(text, font, tone);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// ModelTiles::grid() takes a list of QWidget pointers, and a QList of LoopMetric pointers does not
// convert to one, so the tiles are copied across. On the way each gets the prefix and its position
// from one, such as "local-model.speed.tile.1".
QWidget *grid(QList<LoopMetric *> tiles, int rowGap, const QString &prefix)
{
    QList<QWidget *> widgets;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        tiles.at(i)->setObjectName(prefix + QString::number(i + 1));
        widgets << tiles.at(i);
    }
    return ModelTiles::grid(widgets, rowGap);
}

} // namespace local_model_detail

LocalModelDetail::LocalModelDetail(const LocalModel &model, QWidget *parent)
    : QWidget(parent)
    , m_screen(new Screen)
{
    using local_model_detail::grid;
    using local_model_detail::plain;
    setObjectName(u"local-model"_s);
    // The screen's title comes from the card's own helper, so both fall back to the model's name
    // in the same way.
    m_screen->setTitle(LocalModelCard::title(model));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(16);

    auto *about = new Card;
    about->setObjectName(u"local-model.about"_s);
    // The same status line as on the card, here in the headline font, which also makes its symbol
    // larger.
    about->add(LocalModelCard::statusLabel(model, TextStyle::headline()));
    about->add(LoopLines::text(
        L::t(
            u"\u200FNessa מחליטה כל צעד בטלפון של X כשהיא בטוחה. כשהיא לא בטוחה, Rux מחליט במקומה. היא רצה על מחשב משלנו, ולכן כל החלטה שלה חוסכת קריאה בתשלום ל-Rux."_s,
            u"Nessa decides each X phone step when it is sure. When it is not, Rux decides instead. It runs on a machine of our own, so every decision it makes is a paid Rux call saved."_s,
            u"Nessa решает каждый шаг X на телефоне, когда уверена. Когда нет, решает Rux. Она работает на нашем собственном компьютере, поэтому каждое её решение экономит платный вызов Rux."_s),
        TextStyle::subheadline(), &Skin::dim));
    // Each of the three rows below depends on its own field alone; a record with none of them
    // leaves just the status and the explanation in the card.
    if (model.base) {
        QWidget *line = row(
            L::t(u"מודל בסיס"_s, u"Base model"_s, u"Базовая модель"_s), Bidi::isolatedByHebrew(*model.base));
        line->setObjectName(u"local-model.row.base"_s);
        about->add(line);
    }
    if (model.servingVersion) {
        // The version is isolated left to right, so its digits and punctuation keep their order
        // inside a Hebrew row.
        QWidget *line
            = row(L::t(u"גרסה"_s, u"Version"_s, u"Версия"_s), Bidi::isolated(*model.servingVersion, false));
        line->setObjectName(u"local-model.row.version"_s);
        about->add(line);
    }
    if (model.host) {
        QWidget *line
            = row(L::t(u"רץ על"_s, u"Runs on"_s, u"Работает на"_s), LocalModelText::host(*model.host));
        line->setObjectName(u"local-model.row.host"_s);
        about->add(line);
    }
    column->addWidget(about);

    // The windows are handed over as optionals, and window() makes a card even for an absent one,
    // so the page always has these three cards in this order.
    column->addWidget(
        window(L::t(u"היום"_s, u"Today"_s, u"Сегодня"_s), model.today, u"local-model.window.today"_s));
    column->addWidget(
        window(L::t(u"7 ימים"_s, u"7 days"_s, u"7 дней"_s), model.d7, u"local-model.window.d7"_s));
    column->addWidget(
        window(L::t(u"מאז שהתחלנו למדוד"_s, u"Since we started measuring"_s, u"С начала измерений"_s),
            model.all, u"local-model.window.all"_s));

    auto *speed = new Card;
    speed->setObjectName(u"local-model.speed"_s);
    speed->add(plain(L::t(u"מהירות"_s, u"Speed"_s, u"Скорость"_s), TextStyle::headline(), &Skin::text));
    // This tile shows only the service's own median. LocalModelCard::decisionTime() falls back to
    // the latest round's figure, so for a record without the service's median the card can show a
    // time that this tile does not have.
    speed->add(grid(
        {
            new LoopMetric(LocalModelText::seconds(model.nessaDecisionSMedian),
                L::t(u"חציון החלטה של Nessa"_s, u"Nessa, median decision"_s, u"Nessa, медиана решения"_s),
                Ink::green()),
            new LoopMetric(LocalModelText::seconds(model.ruxDecisionSMedian),
                L::t(u"חציון החלטה של Rux"_s, u"Rux, median decision"_s, u"Rux, медиана решения"_s),
                Skins::current().text),
            new LoopMetric(speedup(model.speedup),
                L::t(u"מהירה יותר מ-Rux"_s, u"Faster than Rux"_s, u"Быстрее Rux"_s), Skins::current().accent),
            new LoopMetric(RuxKind::dollars(model.ruxPricePerCallUsd),
                L::t(u"מחיר קריאה ל-Rux"_s, u"Price of one Rux call"_s, u"Цена вызова Rux"_s),
                Skins::current().text),
        },
        16, u"local-model.speed.tile."_s));
    column->addWidget(speed);

    // Without a round the heading and the explanation are left out too, not just the cards.
    if (model.benchmarks && !model.benchmarks->isEmpty()) {
        auto *rounds = new QWidget;
        rounds->setObjectName(u"benchmarks"_s);
        auto *stack = new QVBoxLayout(rounds);
        stack->setContentsMargins({});
        stack->setSpacing(12);
        stack->addWidget(plain(L::t(u"סבבי אימון"_s, u"Training rounds"_s, u"Раунды обучения"_s),
            TextStyle::headline(), &Skin::text));
        // The day in this sentence is fixed text and is not read from the rounds, so it holds only
        // for rounds tested on that day.
        stack->addWidget(LoopLines::text(
            L::t(u"כל גרסה נבדקה על כל צעדי הטלפון של 29 בספטמבר, שהיא לא ראתה באימון, מול הבחירה של Rux."_s,
                u"Every version was tested on all phone steps of 29 Sept, which it never trained on, against Rux's own pick."_s,
                u"Каждая версия проверена на всех шагах телефона за 29 сентября, которых она не видела, против выбора Rux."_s),
            TextStyle::caption(), &Skin::dim));
        // The list is walked backwards because its last entry is the latest: rounds A, B, C are
        // shown as C, B, A. LocalModelCard relies on the same order when it takes constLast().
        for (auto it = model.benchmarks->crbegin(); it != model.benchmarks->crend(); ++it) {
            const LocalModel::Benchmark &bench = *it;
            auto *card = new Card;
            // The version is part of the card's object name, so cards can be told apart by name as
            // long as versions differ. The names of the parts inside repeat from card to card.
            card->setObjectName(u"local-model.bench."_s + bench.version);
            auto *head = new QHBoxLayout;
            head->setSpacing(8);
            QLabel *name = plain(
                LocalModelText::round(bench), TextStyle::semibold(TextStyle::subheadline()), &Skin::text);
            name->setObjectName(u"local-model.bench.round"_s);
            head->addWidget(name, 1, Qt::AlignVCenter);
            // The pill needs a known serving version that equals this round's exactly. If the
            // model serves a version that is not in the list, no round is marked.
            if (model.servingVersion && *model.servingVersion == bench.version) {
                auto *pill = new Pill(L::t(u"בשימוש"_s, u"In use"_s, u"Используется"_s), Ink::green());
                pill->setObjectName(u"local-model.bench.in-use"_s);
                head->addWidget(pill, 0, Qt::AlignVCenter);
            }
            card->content()->addLayout(head);
            // One flag picks both the value and the caption of the fourth tile, so they have to
            // change together. A round with coverageAt99 shows it as the share of steps at 99%
            // accuracy, even if it is 0; a round without it shows confidentAgreeAt09 as how often
            // the model is right when sure.
            const bool covered = bench.coverageAt99.has_value();
            card->add(grid(
                {
                    new LoopMetric(LocalModelText::percent(bench.actionAcc),
                        L::t(u"בחירת פעולה"_s, u"Next action"_s, u"Выбор действия"_s), Skins::current().text),
                    new LoopMetric(LocalModelText::percent(bench.elementMenu8Acc),
                        L::t(u"כפתור מתוך 8"_s, u"Button out of 8"_s, u"Кнопка из 8"_s),
                        Skins::current().text),
                    new LoopMetric(LocalModelText::percent(bench.elementTournamentAcc),
                        L::t(u"כפתור מכל המסך"_s, u"Button from the whole screen"_s,
                            u"Кнопка со всего экрана"_s),
                        Skins::current().text),
                    new LoopMetric(
                        LocalModelText::percent(covered ? bench.coverageAt99 : bench.confidentAgreeAt09),
                        covered ? L::t(u"מהצעדים בדיוק של 99%"_s, u"Of steps at 99% accuracy"_s,
                            u"Доля шагов при точности 99%"_s)
                                : L::t(u"צודקת כשהיא בטוחה"_s, u"Right when it is sure"_s,
                                    u"Права, когда уверена"_s),
                        Ink::green()),
                },
                14, u"local-model.bench.tile."_s));
            stack->addWidget(card);
        }
        column->addWidget(rounds);
    }
    // Takes up the height left over, so on a tall window the cards stay at the top instead of
    // spreading out.
    column->addStretch(1);
    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    // The screen was made without a parent; adding it to this layout makes the page its parent and
    // so its owner.
    layout->addWidget(m_screen);
}

QString LocalModelDetail::speedup(std::optional<double> value)
{
    // NaN and infinity are treated like a missing value, so a ratio with no meaning never reaches
    // the page as a number. Zero is finite and reads "×0.0".
    if (!value || !std::isfinite(*value))
        return LoopText::unknown();
    // One decimal in a fixed English format, whatever the device's locale: 3.46 becomes "×3.5".
    // ModelTiles::count() differs here, as it follows the device. The isolate keeps the sign in
    // front of the number in Hebrew.
    return Bidi::isolated(
        u"×"_s + QLocale(QLocale::English, QLocale::UnitedStates).toString(*value, 'f', 1), false);
}

// Makes a label and value pair for the about card. The value should arrive already isolated if its
// direction matters, since it is shown as given. The widget has no parent until the caller adds it
// to a card.
QWidget *LocalModelDetail::row(const QString &label, const QString &value)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    QLabel *name = LoopLines::text(label, TextStyle::caption(), &Skin::dim);
    // The label stays on one line, so in a narrow card it is the value that has to give way.
    name->setWordWrap(false);
    layout->addWidget(name, 0, Qt::AlignBaseline);
    layout->addSpacing(12);
    // The stretch pushes the value to the trailing edge; the fixed 12 before it keeps a gap even
    // when no room is left.
    layout->addStretch(1);
    QLabel *text = LoopLines::text(value, TextStyle::subheadline(), &Skin::text);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(u"local-model.row.value"_s);
    // Trailing follows the layout direction: right in English and Russian, left in Hebrew.
    text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(text, 0, Qt::AlignBaseline);
    // The row is announced as a whole, for instance "Version: 3", so the value is not heard
    // without its label.
    line->setAccessibleName(label + u": "_s + value);
    return line;
}

Card *LocalModelDetail::window(
    const QString &title, const std::optional<LocalModel::Window> &window, const QString &id)
{
    auto *card = new Card;
    card->setObjectName(id);
    card->add(local_model_detail::plain(title, TextStyle::headline(), &Skin::text));
    // Takes a pointer to a Window member and gives that field, or nullopt of the same optional
    // type when there is no window. Being generic, it serves counts, shares and dollars alike. It
    // holds the window by reference, which is fine because it is used only within this call.
    const auto value = [&window](auto field) { return window ? (*window).*field : std::nullopt; };
    // Tile names are built from the card's id, such as "local-model.window.d7.tile.1", which keeps
    // them distinct across the three windows.
    card->add(local_model_detail::grid(
        {
            new LoopMetric(ModelTiles::count(value(&LocalModel::Window::nessaDecisions)),
                L::t(u"החלטות של Nessa"_s, u"Nessa decisions"_s, u"Решения Nessa"_s), Ink::green()),
            new LoopMetric(ModelTiles::count(value(&LocalModel::Window::ruxDecisions)),
                L::t(u"החלטות של Rux"_s, u"Rux decisions"_s, u"Решения Rux"_s), Skins::current().text),
            new LoopMetric(LocalModelText::percent(value(&LocalModel::Window::nessaShare)),
                L::t(u"חלק של Nessa"_s, u"Nessa's share"_s, u"Доля Nessa"_s), Skins::current().accent),
            new LoopMetric(RuxKind::dollars(value(&LocalModel::Window::savedUsd)),
                L::t(u"היה עולה ב-Rux, נחסך"_s, u"Would have cost on Rux, saved"_s,
                    u"Стоило бы в Rux, сэкономлено"_s),
                Ink::green()),
            new LoopMetric(RuxKind::dollars(value(&LocalModel::Window::ruxSpentUsd)),
                L::t(u"שולם ל-Rux"_s, u"Paid to Rux"_s, u"Оплачено Rux"_s), Skins::current().text),
            new LoopMetric(ModelTiles::count(value(&LocalModel::Window::runs)),
                L::t(u"ריצות בטלפון"_s, u"Phone runs"_s, u"Запуски на телефоне"_s), Skins::current().text),
        },
        16, id + u".tile."_s));
    return card;
}
