/*
 * Builds the page of one store system and runs its install request. The constructor lays out the
 * fixed cards once; only the body of the install box is thrown away and remade, by
 * renderInstall(), whenever the install state changes. A press goes through send(), which marks
 * the request as running and redraws, then request() posts the wish, stores the outcome in
 * m_install or m_failure and redraws again. m_sending, m_failure, m_install and m_wishText are the
 * state those steps share, so they must be set before renderInstall() is called.
 */
#include "decisions/store/rux_store_item_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/loop_text.h"
#include "core/open_address.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_estimate.h"
#include "decisions/store/store_install_card.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace rux_store_item_view {

// True only for a text that is present and not empty, so callers may dereference the optional
// after it.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace rux_store_item_view

// The item and install record are moved into the members, so the body reads m_item and m_install
// and must not go back to the parameters of the same meaning.
RuxStoreItemView::RuxStoreItemView(RuxStorePayload::Item item,
    std::optional<LearningLoopsPayload::Suggestion> install, QString topic, std::optional<QString> why,
    std::optional<QString> how, QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_install(std::move(install))
    , m_screen(new Screen)
{
    using namespace rux_store_item_view;
    setObjectName(u"store.item-page"_s);
    m_screen->setTitle(title());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *header = new Card;
    header->setObjectName(u"store.header"_s);
    QLabel *name = LoopLines::text(
        LoopText::autoDirection(m_item.name()), TextStyle::semibold(TextStyle::title3()), &Skin::text);
    name->setObjectName(u"store.name"_s);
    header->add(name);
    const QString metaLine = meta(m_item, topic);
    if (!metaLine.isEmpty()) {
        QLabel *label = LoopLines::text(metaLine, TextStyle::caption(), &Skin::dim);
        label->setObjectName(u"store.meta"_s);
        header->add(label);
    }
    const QString summary = m_item.line();
    // The one-line summary is left out when it equals the full text, so the header does not say
    // the same thing twice. A missing text compares as empty, which a non-empty summary never
    // matches.
    if (!summary.isEmpty() && summary != m_item.text.value_or(QString())) {
        QLabel *label
            = LoopLines::text(LoopText::autoDirection(summary), TextStyle::subheadline(), &Skin::text);
        label->setObjectName(u"store.summary"_s);
        header->add(label);
    }
    if (filled(m_item.text)) {
        QLabel *label
            = LoopLines::text(LoopText::autoDirection(*m_item.text), TextStyle::subheadline(), &Skin::dim);
        label->setObjectName(u"store.description"_s);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        header->add(label);
    }
    column->addWidget(header);
    column->addWidget(new RuxEstimateCard(m_item.cost));

    // The "how it fits" part lives inside this card, so a how without a why is not shown.
    if (filled(why)) {
        auto *card = new Card;
        card->setObjectName(u"store.why"_s);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(new SymbolView(u"sparkles"_s, QFontMetrics(TextStyle::headline()).height(),
                            [] { return Skins::current().text; }),
            0, Qt::AlignTop);
        head->addWidget(LoopLines::text(L::t(u"למה כדאי להתקין את זה אצלנו"_s, u"Why install it for us"_s,
                                            u"Зачем ставить это нам"_s),
                            TextStyle::headline(), &Skin::text),
            1);
        card->content()->addLayout(head);
        card->add(LoopLines::text(LoopText::autoDirection(*why), TextStyle::subheadline(), &Skin::text));
        if (filled(how)) {
            card->content()->addSpacing(4);
            card->add(LoopLines::text(L::t(u"איך זה ישתלב במערכת שלנו"_s, u"How it fits our system"_s,
                                          u"Как это встроится в нашу систему"_s),
                TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
            QLabel *fit
                = LoopLines::text(LoopText::autoDirection(*how), TextStyle::subheadline(), &Skin::dim);
            fit->setObjectName(u"store.how"_s);
            card->add(fit);
        }
        column->addWidget(card);
    }

    auto *code = new Card;
    code->setObjectName(u"store.code-card"_s);
    // A missing openSource counts as closed code, and the repo link is added only on the open
    // branch.
    const bool open = m_item.openSource.value_or(false);
    const std::optional<QUrl> repo = webAddressIn(m_item.repo);
    if (open) {
        code->add(LoopLines::withSymbol(u"chevron.left.forwardslash.chevron.right"_s,
            L::t(u"קוד פתוח: Palivondra מתקין אותה מהקוד שלה."_s,
                u"Open source: Palivondra installs it from its code."_s,
                u"Открытый код: Palivondra ставит её из кода."_s),
            Ink::green()));
        if (repo)
            code->add(
                LoopLines::outwardLink(u"store.repo"_s, L::t(u"הקוד"_s, u"The code"_s, u"Код"_s), *repo));
    } else {
        code->add(LoopLines::withSymbol(u"lightbulb"_s,
            L::t(u"הקוד סגור: Palivondra בונה אצלך גרסה קטנה של הרעיון."_s,
                u"Closed code: Palivondra builds a small version of the idea for you."_s,
                u"Закрытый код: Palivondra соберёт небольшую версию идеи."_s),
            Ink::amber()));
    }
    // Source and repo are compared as the raw optional texts, not as parsed addresses: two
    // spellings of one address count as different and the source link is added.
    if (const std::optional<QUrl> source = webAddressIn(m_item.source);
        source && (!m_item.repo || m_item.source != m_item.repo))
        code->add(LoopLines::outwardLink(
            u"store.source"_s, L::t(u"המקור"_s, u"The source"_s, u"Источник"_s), *source));
    column->addWidget(code);

    auto *box = new Card;
    box->setObjectName(u"store.install-card"_s);
    box->add(
        LoopLines::text(L::t(u"התקנה"_s, u"Install"_s, u"Установка"_s), TextStyle::headline(), &Skin::text));
    // The heading stays in the card itself; renderInstall() replaces only the widget below it.
    // m_installBox has to be set before the renderInstall() call that ends the constructor, since
    // that call adds to it.
    m_installBox = box->content();
    column->addWidget(box);
    column->addStretch(1);
    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    renderInstall();
}

QString RuxStoreItemView::title()
{
    return L::t(u"מערכת"_s, u"System"_s, u"Система"_s);
}

std::optional<QString> RuxStoreItemView::installPath(const QString &slug)
{
    // The slug comes from data, so it is turned into a single path segment first; when that fails
    // there is no path, and request() reports a failure without posting.
    const std::optional<QString> segment = pathSegment(slug);
    if (!segment)
        return std::nullopt;
    return u"webapi/learning-loops/store/"_s + *segment;
}

std::optional<LearningLoopsPayload::Suggestion> RuxStoreItemView::installFrom(
    const QJsonObject &reply, const QString &slug)
{
    const QJsonValue value = reply.value(u"install"_s);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject install = value.toObject();
    // A missing member and one that is not a string both become none, so a reply of the wrong
    // shape loses that field and nothing else.
    const auto text = [&install](const QString &key) -> std::optional<QString> {
        const QJsonValue member = install.value(key);
        if (!member.isString())
            return std::nullopt;
        return member.toString();
    };
    LearningLoopsPayload::Suggestion out;
    // The fallback covers a missing id, not an empty one. For the slug "x", {"install": {"id": 7,
    // "status": "building"}} gives id "x" and status "building"; formShown() is then false and the
    // form gives way to the state.
    out.id = text(u"id"_s).value_or(slug);
    out.title = text(u"title"_s);
    out.activity = text(u"activity"_s);
    out.note = text(u"note"_s);
    out.status = text(u"status"_s);
    out.slug = slug;
    return out;
}

QString RuxStoreItemView::failureText(const QString &code)
{
    // Two codes share one sentence because they mean the same to the user: a second install is not
    // possible now. Codes not listed in this method, and the empty code request() passes for
    // failures without one, get the general sentence at the end.
    if (code == u"already_building" || code == u"already_installed")
        return L::t(u"\u200Fהמערכת הזאת כבר בהתקנה או מותקנת"_s,
            u"This system is already installing or installed"_s,
            u"Эта система уже устанавливается или установлена"_s);
    if (code == u"chat_unavailable")
        return L::t(u"הצ'אט לא זמין כרגע, נסה שוב בעוד רגע"_s,
            u"Chat is unavailable right now, try again in a moment"_s,
            u"Чат сейчас недоступен, попробуйте чуть позже"_s);
    return L::t(u"לא הצלחתי, נסה שוב"_s, u"That did not go through, try again"_s,
        u"Не получилось, попробуйте ещё раз"_s);
}

QString RuxStoreItemView::meta(const RuxStorePayload::Item &item, const QString &topic)
{
    QStringList parts;
    // The topic is wrapped in an optional so that all three go through the same test, and empty
    // parts leave no stray separator: topic "CRM", date "May 3" and no author read "CRM · May 3".
    for (const std::optional<QString> &part : {std::optional<QString>(topic), item.date, item.author}) {
        if (rux_store_item_view::filled(part))
            parts << LoopText::autoDirection(*part);
    }
    return parts.join(u" · "_s);
}

bool RuxStoreItemView::formShown(const std::optional<LearningLoopsPayload::Suggestion> &install)
{
    // A record whose status is missing is not "pending", so it hides the form. A false result also
    // implies that m_install holds a value, which renderInstall() relies on when it dereferences
    // it.
    return !install || install->status == u"pending";
}

void RuxStoreItemView::renderInstall()
{
    // The typed text is saved before the editor goes away, and put into the next editor. When no
    // editor exists the last saved text stays.
    if (m_wish)
        m_wishText = m_wish->toPlainText();
    if (m_installBody) {
        // Removal from the layout leaves the old body a visible child until it is deleted, so it
        // is hidden at once. Deletion waits for the event loop because send() gets here from the
        // click of a button inside that same body.
        m_installBox->removeWidget(m_installBody);
        m_installBody->hide();
        m_installBody->deleteLater();
    }
    m_button = nullptr;
    m_wish = nullptr;
    m_installBody = new QWidget;
    auto *lines = new QVBoxLayout(m_installBody);
    lines->setContentsMargins({});
    lines->setSpacing(10);
    // For a "pending" install both show: its state here and the form below.
    if (m_install)
        lines->addWidget(new StoreInstallState(m_install->status, m_install->note));
    if (!formShown(m_install)) {
        if (m_install->activity && !m_install->activity->isEmpty())
            lines->addWidget(LoopLines::text(
                StoreInstallState::forPrefix() + LoopText::autoDirection(*m_install->activity),
                TextStyle::caption(), &Skin::dim));
    } else {
        lines->addWidget(LoopLines::text(
            L::t(u"איך תרצה את ההתקנה? לאיזה שימוש?"_s, u"How do you want it installed? What is it for?"_s,
                u"Как установить? Для чего?"_s),
            TextStyle::subheadline(), &Skin::dim));
        // The editor stays editable while a request runs. Text typed then survives the redraw
        // through m_wishText but is not part of the request already sent.
        m_wish = new QPlainTextEdit;
        m_wish->setObjectName(u"store.instructions"_s);
        m_wish->setPlaceholderText(L::t(u"למשל: לסנן לידים מהאתר שלנו לפי תחום ותקציב"_s,
            u"For example: sort leads from our site by field and budget"_s,
            u"Например: сортировать лиды с сайта по сфере и бюджету"_s));
        m_wish->setPlainText(m_wishText);
        const int line = QFontMetrics(m_wish->font()).lineSpacing();
        // Between three and eight lines of text plus 20 pixels: with a line spacing of 18 the
        // height ranges from 74 to 164.
        m_wish->setMinimumHeight(3 * line + 20);
        m_wish->setMaximumHeight(8 * line + 20);
        lines->addWidget(m_wish);
        auto *button = new ToneButton({u"arrow.down.circle.fill"_s, true,
            [] { return Skins::current().accent; }, TextStyle::body(), 44, 12});
        button->setObjectName(u"store.install"_s);
        const QString label = m_sending
            ? L::t(u"שולח…"_s, u"Sending…"_s, u"Отправка…"_s)
            : L::t(u"התקן דרך Palivondra"_s, u"Install with Palivondra"_s, u"Установить через Palivondra"_s);
        button->setText(label);
        button->setAccessibleName(label);
        button->setEnabled(!m_sending);
        connect(button, &QAbstractButton::clicked, this, &RuxStoreItemView::send);
        lines->addWidget(button);
        m_button = button;
        // The Hebrew sentence opens with a Latin name, so it starts with a right-to-left mark;
        // going by the first strong character, it would otherwise be taken as left to right.
        lines->addWidget(LoopLines::text(
            L::t(u"\u200FPalivondra מקבל את זה כהודעה בצ'אט שלך ומתקין את המערכת לפי השימוש שכתבת."_s,
                u"Palivondra gets this as a message in your chat and installs the system for the use you wrote."_s,
                u"Palivondra получит это сообщением в вашем чате и установит систему под ваш сценарий."_s),
            TextStyle::caption(), &Skin::faint));
    }
    // Outside the branches above, so a failure shows whether or not the form does.
    if (!m_failure.isEmpty()) {
        m_failureLabel = LoopLines::inked(m_failure, TextStyle::caption(), Ink::red());
        m_failureLabel->setObjectName(u"store.failure"_s);
        lines->addWidget(m_failureLabel);
    }
    m_installBox->addWidget(m_installBody);
}

void RuxStoreItemView::send()
{
    // The flag guards calls that do not come through the disabled button, as send() is public.
    if (m_sending)
        return;
    // Set before the redraw, which reads it to disable the button and change its label; clearing
    // m_failure here takes the previous attempt's message off the page.
    m_sending = true;
    m_failure.clear();
    const QString wish = m_wish ? m_wish->toPlainText() : m_wishText;
    renderInstall();
    QCoro::connect(request(wish), this, [] {});
}

// The wish is taken by value because the coroutine outlives the call in send(); a reference would
// dangle after the first suspension.
QCoro::Task<> RuxStoreItemView::request(QString wish)
{
    // The page can be closed while the reply is awaited. Until self has been checked, the code
    // after the await may use only locals and static methods, never members.
    QPointer self(this);
    std::optional<LearningLoopsPayload::Suggestion> made;
    QString failure;
    if (const std::optional<QString> path = installPath(m_item.slug)) {
        // Copied into the coroutine's frame, since m_item may be gone when the reply arrives.
        const QString slug = m_item.slug;
        try {
            QCoro::Task<QJsonObject> sending = API::post(*path,
                QJsonObject {{u"action"_s, u"install"_s}, {u"instructions"_s, wish}, {u"lang"_s, L::code()}});
            const QJsonObject reply = co_await std::move(sending);
            made = installFrom(reply, slug);
        } catch (const API::Failed &refusal) {
            failure = failureText(refusal.code);
        } catch (...) {
            failure = failureText(QString());
        }
    } else {
        // A slug that cannot be one segment of the path is never sent.
        failure = failureText(QString());
    }
    // The page was destroyed during the wait, so there is no state left to update and nothing to
    // redraw.
    if (!self)
        co_return;
    m_sending = false;
    m_failure = failure;
    // After a failure or a reply without an install object the earlier record stays, so the form
    // comes back with the wish still in it.
    if (made)
        m_install = made;
    renderInstall();
}
