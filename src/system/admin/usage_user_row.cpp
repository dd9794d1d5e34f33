/*
 * Builds one person's row in a single pass of the constructor: a stretching column with the name,
 * the accounts and today's messages, then a column with the shares and the bars, then a chevron.
 * The figures are read from the record while it runs and nothing here writes them again, so new
 * figures take a new row. Label colours travel as functions, so they are not fixed at the moment
 * the row is built.
 */
#include "system/admin/usage_user_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "system/admin/usage_meter.h"
#include "system/admin/usage_text.h"

using namespace Qt::StringLiterals;

namespace usage_user_row {

// Plain text is forced because a QLabel otherwise guesses the format, and a name that holds tags
// would be drawn as markup.
QLabel *rowLabel(const QString &shown, const QFont &font, std::function<Tone()> tone)
{
    // One line of the service's text, measured as what it can show.
    auto *out = new QLabel(MeasureCut::head(shown));
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    Tint::text(out, std::move(tone));
    return out;
}

// Captures which colour of the skin is meant, not the colour itself: the skin is looked up again
// at every call.
std::function<Tone()> rowSkin(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

} // namespace usage_user_row

using namespace usage_user_row;

UsageUserRow::UsageUserRow(const User &user, QWidget *parent)
    : RowButton(parent)
{
    setObjectName(u"admin.usage.user."_s + user.identity());
    const QString name = user.username.isEmpty() ? user.scope : user.username;
    setAccessibleName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    QLabel *who
        = rowLabel(name, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), rowSkin(&Skin::text));
    who->setObjectName(u"admin.usage.user.name"_s);
    head->addWidget(who);
    const QString kind = user.kind.value_or(QString());
    // The kind "test" has a name in UsageText too but gets no pill here. The optional is read
    // below without a test, which holds because these three words are among those
    // UsageText::kind() names.
    if (kind == u"owner" || kind == u"swe" || kind == u"design") {
        auto *pill = new Pill(*UsageText::kind(kind), kind == u"owner" ? Ink::green() : Ink::amber());
        pill->setObjectName(u"admin.usage.user.kind"_s);
        head->addWidget(pill);
    }
    head->addStretch(1);
    column->addLayout(head);
    if (user.accounts.isEmpty()) {
        QLabel *none = rowLabel(L::t(u"בלי חשבון"_s, u"No account"_s, u"Без аккаунта"_s),
            TextStyle::caption2(), rowSkin(&Skin::faint));
        none->setObjectName(u"admin.usage.user.noAccount"_s);
        column->addWidget(none);
    }
    for (const PlanUsageFeed::Ref &ref : user.accounts) {
        auto *line = new QHBoxLayout;
        line->setSpacing(5);
        const bool codex = ref.engine == u"codex"_s;
        QLabel *engine
            = rowLabel(UsageText::engine(ref.engine), TextStyle::weighted(TextStyle::caption2(), QFont::Bold),
                codex ? std::function<Tone()>([] { return Ink::green(); }) : rowSkin(&Skin::accent));
        line->addWidget(engine);
        QLabel *account = rowLabel(ref.label.value_or(ref.id), TextStyle::caption2(), rowSkin(&Skin::faint));
        account->setObjectName(u"admin.usage.user.account"_s);
        // The account's name is laid out left to right even when the interface runs the other way.
        account->setLayoutDirection(Qt::LeftToRight);
        line->addWidget(account);
        line->addStretch(1);
        column->addLayout(line);
    }
    // A missing day and a day without a message count both end as none, which reads "Today: —
    // messages".
    const std::optional<double> messages = user.today ? user.today->messages : std::nullopt;
    QLabel *today = rowLabel(L::t(u"היום: "_s, u"Today: "_s, u"Сегодня: "_s) + UsageText::count(messages)
            + L::t(u" הודעות"_s, u" messages"_s, u" сообщ."_s),
        TextStyle::caption2(), rowSkin(&Skin::dim));
    today->setObjectName(u"admin.usage.user.today"_s);
    column->addWidget(today);
    row->addLayout(column, 1);
    row->addSpacing(6);

    auto *figures = new QVBoxLayout;
    figures->setSpacing(4);
    auto *shares = new QWidget;
    // The fixed direction keeps today's share to the left of the week's in a right-to-left
    // interface too.
    shares->setLayoutDirection(Qt::LeftToRight);
    auto *shareRow = new QHBoxLayout(shares);
    shareRow->setContentsMargins({});
    shareRow->setSpacing(4);
    QLabel *day = rowLabel(UsageText::percent(user.today ? user.today->quotaPercent : std::nullopt),
        TextStyle::weighted(TextStyle::subheadline(), QFont::Bold), rowSkin(&Skin::text));
    day->setObjectName(u"admin.usage.user.todayShare"_s);
    shareRow->addWidget(day);
    shareRow->addWidget(rowLabel(u"·"_s, TextStyle::caption(), rowSkin(&Skin::faint)));
    QLabel *week = rowLabel(UsageText::percent(user.week ? user.week->quotaPercent : std::nullopt),
        TextStyle::semibold(TextStyle::caption()), rowSkin(&Skin::dim));
    week->setObjectName(u"admin.usage.user.weekShare"_s);
    shareRow->addWidget(week);
    figures->addWidget(shares, 0, Qt::AlignTrailing);
    // The layouts make the bars a child of the row, so m_bars is a borrowed pointer and is not
    // deleted here.
    m_bars = new UsageBars(user.daily);
    figures->addWidget(m_bars, 0, Qt::AlignTrailing);
    row->addLayout(figures);
    row->addWidget(new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
                       rowSkin(&Skin::faint)),
        0, Qt::AlignVCenter);
}
