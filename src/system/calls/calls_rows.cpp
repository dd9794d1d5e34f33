#include "system/calls/calls_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "kit/card.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "system/calls/calls_phrases.h"

using namespace Qt::StringLiterals;

namespace calls_rows {

// A stamp the service sent far too long is cut for the row; the detail shows it whole.
constexpr qsizetype longestTimeLine = 120;
constexpr qsizetype longestSummary = 1000;
const char *const rowProperty = "callsRow";

QString rowIcon(const CallsPayload::Row &row)
{
    if (row.voicemail)
        return u"recordingtape"_s;
    if (row.direction == u"agent")
        return u"sparkles"_s;
    if (row.direction == u"outgoing")
        return u"phone.arrow.up.right"_s;
    return u"phone.arrow.down.left"_s;
}

std::function<Tone()> rowIconTone(const CallsPayload::Row &row)
{
    if (row.voicemail)
        return [] { return Ink::amber(); };
    return [] { return Skins::current().accent; };
}

// One call: its icon, number, time line and status, and two lines of summary.
class CallRow final : public WholeButton
{
public:
    explicit CallRow(QWidget *parent)
        : WholeButton(parent)
    {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins({});
        auto *card = new Card;
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        outer->addWidget(card);
        QVBoxLayout *column = card->content();
        column->setSpacing(6);
        auto *head = new QHBoxLayout;
        head->setContentsMargins({});
        head->setSpacing(10);
        column->addLayout(head);
        m_icon = new SymbolView(u"phone"_s, 20, [] { return Skins::current().accent; });
        head->addWidget(m_icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins({});
        texts->setSpacing(2);
        m_number = new QLabel;
        m_number->setObjectName(u"calls.row.number"_s);
        m_number->setFont(TextStyle::semibold(TextStyle::subheadline()));
        // A number reads left to right in every language, kept at the row's leading edge.
        m_number->setTextFormat(Qt::PlainText);
        Tint::text(m_number, &Skin::text);
        m_time = new QLabel;
        m_time->setObjectName(u"calls.row.time"_s);
        m_time->setFont(TextStyle::caption2());
        m_time->setTextFormat(Qt::PlainText);
        m_time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        Tint::text(m_time, &Skin::faint);
        // The stamp reads in its own direction and keeps to the row's leading edge.
        m_time->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
        texts->addWidget(m_number);
        texts->addWidget(m_time);
        head->addLayout(texts, 1);
        m_pill = new Pill(QString(), Ink::pink());
        m_pill->setObjectName(u"calls.row.status"_s);
        m_pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        head->addWidget(m_pill, 0, Qt::AlignVCenter);
        m_summary = new DirectedText;
        m_summary->setObjectName(u"calls.row.summary"_s);
        m_summary->setFont(TextStyle::caption());
        m_summary->setTone([] { return Skins::current().dim; });
        m_summary->setLineLimit(2);
        column->addWidget(m_summary);
    }

    void fill(const CallsPayload::Row &row)
    {
        const QString id = u"calls.row."_s + row.id;
        setObjectName(id);
        setAccessibleName(id);
        m_icon->setName(rowIcon(row));
        m_icon->setTone(rowIconTone(row));
        const QString number = CallsPhrases::pretty(row.other);
        m_number->setText(Bidi::isolated(number, false));
        // Marks inside a number still lay it out left to right, at the edge the page leads from.
        m_number->setLayoutDirection(Qt::LeftToRight);
        m_number->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
        QString line = CallsPhrases::timeLine(row);
        if (line.size() > longestTimeLine)
            line = line.left(longestTimeLine) + u'…';
        m_time->setText(line);
        m_pill->setText(CallsPhrases::statusTitle(row.status));
        m_pill->setTone(CallsPhrases::statusTone(row.status));
        // Two lines are all it shows: the beginning of a summary of megabytes is all it lays out.
        m_summary->setRaw(row.summary.left(longestSummary));
        m_summary->setVisible(!row.summary.isEmpty());
    }

private:
    SymbolView *m_icon;
    QLabel *m_number;
    QLabel *m_time;
    Pill *m_pill;
    DirectedText *m_summary;
};

} // namespace calls_rows

CallsRows::CallsRows(QWidget *parent)
    : LazyColumn(parent)
{
    setSpacing(10);
    setFirstGuess(70);
}

void CallsRows::setCalls(QList<CallsPayload::Row> calls)
{
    if (calls == m_calls)
        return;
    m_calls = std::move(calls);
    reload();
}

int CallsRows::rowCount() const
{
    return int(m_calls.size());
}

QString CallsRows::rowKey(int row) const
{
    return m_calls.at(row).id;
}

size_t CallsRows::rowHash(int row) const
{
    const CallsPayload::Row &call = m_calls.at(row);
    return qHashMulti(0, call.summary.isEmpty(), call.summary.size() > 80, call.at.size() > 60);
}

int CallsRows::estimateRow(int row, int) const
{
    return m_calls.at(row).summary.isEmpty() ? 70 : 104;
}

int CallsRows::measureRow(const QWidget *widget, int, int width) const
{
    // A row without a summary has no text that wraps, so no height for a width of its own.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

QWidget *CallsRows::fillRow(int row, QWidget *reused)
{
    auto *made = static_cast<calls_rows::CallRow *>(reused);
    if (!made) {
        made = new calls_rows::CallRow(this);
        QObject::connect(made, &QAbstractButton::clicked, this, [this, made] {
            const int at = made->property(calls_rows::rowProperty).toInt();
            if (opened && at >= 0 && at < m_calls.size())
                opened(m_calls.at(at));
        });
    }
    made->setProperty(calls_rows::rowProperty, row);
    made->fill(m_calls.at(row));
    return made;
}
