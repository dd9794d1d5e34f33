#include "work/tasks/waiting_approvals.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "core/defaults.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "core/word.h"
#include "kit/tone_button.h"
#include "kit/directed_text.h"
#include "kit/motion.h"
#include "kit/card.h"
#include "kit/directed_layout.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "app/session.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int approvalGap = 12;
constexpr int foldMs = 200;
constexpr int approvalButtonHeight = 30;
const QString boardPath = u"webapi/board"_s;
const QString decisionPath = u"webapi/board/approvals/"_s;

QString headerText()
{
    return L::t(u"ממתין לאישור"_s, u"Waiting for you"_s, u"Ждёт вас"_s);
}

QString moreText(qsizetype more)
{
    const QString n = QString::number(more);
    return L::t(u"עוד "_s + n + u" ממתינים"_s, n + u" more waiting"_s, u"Ещё "_s + n + u" ожидают"_s);
}

QString lessText()
{
    return L::t(u"הצג פחות"_s, u"Show less"_s, u"Свернуть"_s);
}

// A request or a reason longer than this is shown cut, with a mark: a card as tall as a long
// document leaves its buttons far out of reach and costs a redraw of the whole text at every press.
constexpr qsizetype longestText = 4000;

QString bounded(const QString &text)
{
    return Graphemes::shortened(text, longestText);
}

void displayOnly(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A marked-up text of the service in one colour of the look, taking the card's width.
DirectedText *approvalShownText(const QFont &font, std::function<Tone()> tone)
{
    auto *text = new DirectedText;
    text->setFont(font);
    text->setTone(std::move(tone));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    Tint::repaint(text);
    return text;
}

// "Approve" filled with the look's accent, or "Reject" tinted in red: a symbol and a word centred
// in a small rounded button, faded while the decision runs.
ToneButton *decisionButton(const QString &symbol, bool prominent, std::function<Tone()> tone)
{
    auto *button = new ToneButton({symbol, prominent, std::move(tone),
        TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold), approvalButtonHeight});
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The list of cards, clipped to a height that eases between the first card and all of them.
class WaitingApprovals::Fold : public QWidget
{
public:
    explicit Fold(QWidget *parent)
        : QWidget(parent)
        , m_content(new QWidget(this))
        , m_column(new QVBoxLayout(m_content))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(approvalGap);
        m_content->installEventFilter(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QWidget *content() const { return m_content; }
    QVBoxLayout *column() const { return m_column; }

    int fullHeight(int width) const
    {
        return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width)
                                             : m_column->totalSizeHint().height();
    }
    // At most this tall while the list folds or unfolds; nothing: as tall as the cards.
    void setCap(std::optional<int> cap)
    {
        m_cap = cap;
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int full = fullHeight(width);
        return m_cap ? std::min(*m_cap, full) : full;
    }
    QSize sizeHint() const override
    {
        const int width = m_column->totalSizeHint().width();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {m_column->totalMinimumSize().width(), 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cards changed their size: the fold follows, and so does the page around it.
        if (watched == m_content && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void place() { m_content->setGeometry(0, 0, width(), fullHeight(width())); }

    QWidget *m_content;
    QVBoxLayout *m_column;
    std::optional<int> m_cap;
};

// One waiting approval: what the agent wants to do, its risk, why, and the two decisions.
class WaitingApprovals::ApprovalCard : public Card
{
public:
    ApprovalCard(WaitingApprovals *board, const QString &id, QWidget *parent)
        : Card(parent)
        , m_id(id)
        , m_what(approvalShownText(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium),
              [] { return Skins::current().text; }))
        , m_risk(new Pill(QString(), Tone()))
        , m_why(approvalShownText(TextStyle::caption(), [] { return Skins::current().dim; }))
        , m_approve(decisionButton(u"checkmark"_s, true, [] { return Skins::current().accent; }))
        , m_deny(decisionButton(u"xmark"_s, false, [] { return Ink::red(); }))
    {
        auto *top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(8);
        top->addWidget(m_what, 1);
        top->addWidget(m_risk, 0, Qt::AlignTop);
        content()->addLayout(top);
        add(m_why);

        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(10);
        buttons->addWidget(m_approve, 1);
        buttons->addWidget(m_deny, 1);
        content()->addLayout(buttons);

        m_approve->setText(L::t(u"אשר"_s, u"Approve"_s, u"Одобрить"_s));
        m_deny->setText(L::t(u"דחה"_s, u"Reject"_s, u"Отклонить"_s));
        m_approve->setObjectName(u"approval.approve."_s + id);
        m_deny->setObjectName(u"approval.deny."_s + id);
        QObject::connect(
            m_approve, &QAbstractButton::clicked, board, [board, id] { board->decide(id, u"approve"_s); });
        QObject::connect(
            m_deny, &QAbstractButton::clicked, board, [board, id] { board->decide(id, u"deny"_s); });
    }

    void set(const Approval &approval, bool busy)
    {
        // A poll brings the same board again and again: only what changed is laid out anew.
        if (!m_shown || *m_shown != approval) {
            m_what->setRaw(bounded(approval.what));
            m_what->setAccessibleName(Markup::attributed(m_what->raw()).text);
            m_why->setRaw(bounded(approval.why));
            m_why->setAccessibleName(Markup::attributed(m_why->raw()).text);
            m_why->setVisible(!approval.why.isEmpty());
            m_risk->setText(Word::of(approval.risk));
            m_risk->setTone(riskTone(approval.risk));
            m_risk->setVisible(!approval.risk.isEmpty());
            const QString what = Markup::attributed(bounded(approval.what)).text.left(200);
            m_approve->setAccessibleDescription(what);
            m_deny->setAccessibleDescription(what);
            m_shown = approval;
        }
        // An id that cannot be one path segment ("." or "..") can never be sent: nothing to press.
        const bool open = !busy && pathSegment(m_id).has_value();
        for (ToneButton *button : {m_approve, m_deny})
            button->setEnabled(open);
    }

private:
    QString m_id;
    std::optional<Approval> m_shown;
    DirectedText *m_what;
    Pill *m_risk;
    DirectedText *m_why;
    ToneButton *m_approve;
    ToneButton *m_deny;
};

Tone WaitingApprovals::riskTone(const QString &risk)
{
    return Ink::state(risk == u"high"_s ? u"failed"_s : u"queued"_s);
}

WaitingApprovals::WaitingApprovals(QWidget *parent)
    : QWidget(parent)
    , m_feed(boardPath, every)
    , m_session(&Session::shared())
    , m_header(new QWidget)
    , m_count(new Pill(QString(), Ink::amber()))
    , m_failure(new QLabel)
    , m_fold(new Fold(this))
    , m_more(new WholeButton)
    , m_chevron(new SymbolView(u"chevron.down"_s, 12, [] { return Skins::current().accent; }))
    , m_moreText(new QLabel)
    , m_foldMotion(new QVariantAnimation(this))
{
    auto *title = new QLabel(headerText());
    title->setFont(TextStyle::headline());
    title->setTextFormat(Qt::PlainText);
    Tint::text(title, &Skin::text);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 4, 0, 0);
    header->setSpacing(8);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_header->setObjectName(u"tasks.approvals"_s);
    m_header->setAccessibleName(headerText());

    m_failure->setObjectName(u"approvals.failure"_s);
    m_failure->setFont(TextStyle::caption());
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(m_failure, Ink::pink());

    auto *more = new QHBoxLayout(m_more);
    more->setContentsMargins(0, 0, 0, 0);
    more->setSpacing(6);
    more->addStretch(1);
    more->addWidget(m_chevron, 0, Qt::AlignVCenter);
    more->addWidget(m_moreText, 0, Qt::AlignVCenter);
    more->addStretch(1);
    displayOnly(m_chevron);
    displayOnly(m_moreText);
    m_moreText->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    m_moreText->setTextFormat(Qt::PlainText);
    Tint::text(m_moreText, &Skin::accent);
    m_more->setObjectName(u"approvals.more"_s);
    m_more->setMinimumHeight(44);
    m_more->setFocusPolicy(Qt::TabFocus);
    m_more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_more, &QAbstractButton::clicked, this, &WaitingApprovals::toggle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(approvalGap);
    column->addWidget(m_header);
    column->addWidget(m_failure);
    column->addWidget(m_fold);
    column->addWidget(m_more);

    m_foldMotion->setDuration(foldMs);
    m_foldMotion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_foldMotion, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_fold->setCap(value.toInt()); });
    connect(m_foldMotion, &QVariantAnimation::finished, this, &WaitingApprovals::folded);

    connect(&m_feed, &FeedBase::changed, this, &WaitingApprovals::render);
    connect(&m_act, &Act::changed, this, &WaitingApprovals::render);
    connect(m_session, &Session::changed, this, &WaitingApprovals::ownerChanged);
    m_owner = owner();
    watchHost();
    render();
}

WaitingApprovals::~WaitingApprovals()
{
    // The feed's ticker must not outlive the page, and the host must not call into a dead filter.
    m_feed.stopWatching();
    if (m_host)
        m_host->removeEventFilter(this);
}

bool WaitingApprovals::owner() const
{
    return m_session && m_session->isOwner();
}

bool WaitingApprovals::onScreen() const
{
    if (!m_wanted)
        return false;
    if (const QWidget *host = parentWidget())
        return host->isVisible();
    return isVisible();
}

void WaitingApprovals::render()
{
    const BoardFeed *board = owner() ? m_feed.value() : nullptr;
    const QList<Approval> pending = board ? board->pending : QList<Approval>();
    m_drawn = !pending.isEmpty();
    if (m_drawn) {
        m_count->setText(QString::number(pending.size()));
        m_failure->setText(m_act.failure());
        m_failure->setVisible(!m_act.failure().isEmpty());
        const QString label = m_all ? lessText() : moreText(pending.size() - 1);
        m_moreText->setText(label);
        m_more->setAccessibleName(label);
        m_chevron->setName(m_all ? u"chevron.up"_s : u"chevron.down"_s);
        m_more->setVisible(pending.size() > 1);
    }
    renderCards(pending);
    applyVisibility();
}

void WaitingApprovals::renderCards(const QList<Approval> &pending)
{
    const bool every = m_all || m_folding || pending.size() == 1;
    const qsizetype count = every ? pending.size() : std::min<qsizetype>(pending.size(), 1);
    QVBoxLayout *column = m_fold->column();
    QSet<QString> listed;
    listed.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Approval &approval = pending[i];
        // Cards are told apart by id: a second approval under an id already shown is the same one.
        if (listed.contains(approval.id))
            continue;
        const int at = int(listed.size());
        listed.insert(approval.id);
        ApprovalCard *&card = m_shown[approval.id];
        if (!card) {
            card = new ApprovalCard(this, approval.id, m_fold->content());
            card->show();
        }
        card->set(approval, m_act.isBusy(approval.id));
        if (column->indexOf(card) != at) {
            column->removeWidget(card);
            column->insertWidget(at, card);
        }
    }
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: the press that led here may still be on the stack of this card's button.
        ApprovalCard *gone = it.value();
        column->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
        it = m_shown.erase(it);
    }
}

void WaitingApprovals::setVisible(bool visible)
{
    m_wanted = visible;
    m_selfHidden = visible && parentWidget() && !m_drawn;
    QWidget::setVisible(visible && !m_selfHidden);
    follow();
}

void WaitingApprovals::applyVisibility()
{
    // Hidden rather than empty, so that the page's stack keeps no gap for it. A window of its
    // own stays, empty: hiding it would take it off the screen for good.
    if (m_wanted) {
        const bool hide = parentWidget() && !m_drawn;
        if (hide != m_selfHidden) {
            m_selfHidden = hide;
            QWidget::setVisible(!hide);
        }
    }
    follow();
}

void WaitingApprovals::follow()
{
    const bool active = onScreen() && owner();
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        m_feed.start();
    else
        m_feed.stopWatching();
}

void WaitingApprovals::ownerChanged()
{
    const bool now = owner();
    if (now == m_owner)
        return;
    m_owner = now;
    render();
}

void WaitingApprovals::watchHost()
{
    QWidget *host = parentWidget();
    if (host == m_host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (m_host)
        m_host->installEventFilter(this);
}

bool WaitingApprovals::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        watchHost();
        applyVisibility();
    }
    return done;
}

bool WaitingApprovals::eventFilter(QObject *watched, QEvent *event)
{
    // While nothing waits the section is hidden, and only its page tells when it is on screen.
    if (watched == m_host && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        follow();
    return QWidget::eventFilter(watched, event);
}

void WaitingApprovals::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void WaitingApprovals::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    follow();
}

void WaitingApprovals::decide(const QString &id, const QString &decision)
{
    if (!pathSegment(id))
        return;
    // The work is made while run() calls it, so `this` is alive then; send() guards itself after.
    m_act.run(id, [this, id, decision] { return send(id, decision); });
}

QCoro::Task<> WaitingApprovals::send(QString id, QString decision)
{
    QPointer self(this);
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        co_return;
    // Named first: g++ 12 cannot keep a braced temporary alive across the suspension.
    QJsonObject body;
    body.insert(u"decision"_s, decision);
    co_await API::post(decisionPath + *segment, std::move(body));
    if (!self)
        co_return;
    // The card goes only when the board says so; until then its buttons stay off.
    co_await m_feed.load();
}

void WaitingApprovals::toggle()
{
    const int from = m_fold->height();
    m_all = !m_all;
    const bool animate = !Motion::reduced() && isVisible();
    m_foldMotion->stop();
    m_folding = !m_all && animate;
    m_fold->setCap(std::nullopt);
    render();
    if (!animate)
        return;
    const int width = m_fold->width();
    int to = m_fold->fullHeight(width);
    if (!m_all) {
        QLayoutItem *first = m_fold->column()->itemAt(0);
        to = first ? first->heightForWidth(width) : 0;
        if (to < 0 && first)
            to = first->sizeHint().height();
    }
    m_fold->setCap(from);
    m_foldMotion->setStartValue(from);
    m_foldMotion->setEndValue(to);
    m_foldMotion->start();
}

void WaitingApprovals::folded()
{
    m_fold->setCap(std::nullopt);
    if (!m_folding)
        return;
    m_folding = false;
    render();
}
