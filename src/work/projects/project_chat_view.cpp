/*
 * Puts a shared chat screen over one project's message store and ties it to the project's file
 * state, read marks and call page. The constructor only builds and connects the widgets; a real
 * show starts the work, in which arrive() hands over a pending task and opens the store while the
 * context state is followed under a stop token. m_viewing and m_active decide, with the store's
 * loading state, whether markMessagesRead() acts, so it is tried again after showing, opening, new
 * messages and a change of application state. Hiding or destroying the view stops the following.
 */
#include "work/projects/project_chat_view.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "kit/whole_button.h"
#include "app/placeholder_page.h"
#include "app/surface.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "work/project_app/project_app_entry.h"
#include "work/project_app/project_app_view.h"
#include "work/files/project_context_sheet.h"
#include "work/files/project_context_state.h"
#include "work/projects/project_favorites.h"
#include "work/projects/project_inbox.h"

using namespace Qt::StringLiterals;

namespace {

// Coroutines log through qWarning(lcProjectChat) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcProjectChat, "qv.work.projectchat")

ProjectChatView::CallPage &callPage()
{
    // The installed function lives in a local static built on first use, so setCallPage() does not
    // depend on the order of static initialisation. All project chats share it, and while it is
    // empty openCall() falls back to the placeholder.
    static ProjectChatView::CallPage make;
    return make;
}

constexpr int titleWidth = 96 * 2; // the title's room in the bar: one line, elided past it

// The context bar: a row on the skin's panel under the chat's bar.
class ContextBar final : public QWidget
{
public:
    explicit ContextBar(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"project.chat.contextbar"_s);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Skins::current().panel.resolve());
        // Painted after the panel so that the line stays on top: with a height of 44 it covers the
        // pixel row y = 43.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Skins::current().line.resolve());
    }
};

} // namespace

void ProjectChatView::openOver(
    QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    // The chat heads itself with the project's title, so the stack's bar carries only the way back.
    stack->push(new ProjectChatView(projectId, title, std::move(continuing)), QString(),
        u"project-chat."_s + QString::number(projectId));
}

// Members are initialised in the order the header declares them. m_chat is built from m_store and
// m_title, so both must stay declared before it. The title parameter has been moved from by then,
// which is why the body reads m_title.
ProjectChatView::ProjectChatView(
    qint64 projectId, QString title, std::optional<Continuing> continuing, QWidget *parent)
    : QWidget(parent)
    , m_projectId(projectId)
    , m_title(std::move(title))
    , m_continuing(std::move(continuing))
    , m_store(&ChatStore::project(projectId))
    , m_chat(new ChatView(*m_store, m_title, this))
    , m_context(new ProjectContextState(projectId, this))
    , m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    setObjectName(u"page.project-chat."_s + QString::number(projectId));
    setWindowTitle(m_title);

    // The bar: the favourites at the leading end, the title as a button that opens the project app.
    TitleBar *bar = m_chat->titleBar();
    bar->addLeading(new FavoriteProjectsLink(bar));
    auto *titleButton = new WholeButton(bar);
    titleButton->setObjectName(u"project.chat.app"_s);
    titleButton->setAccessibleName(appLabel());
    // The bar may show a shortened title, so the tooltip carries the whole one, while the
    // accessible name says what the button does.
    titleButton->setToolTip(m_title);
    auto *titleRow = new QHBoxLayout(titleButton);
    titleRow->setContentsMargins({});
    titleRow->setSpacing(7);
    titleRow->addWidget(new AppGlyph(24, titleButton), 0, Qt::AlignVCenter);
    auto *titleText = new QLabel(titleButton);
    titleText->setObjectName(u"project.chat.title"_s);
    titleText->setFont(TextStyle::headline());
    titleText->setTextFormat(Qt::PlainText);
    Tint::text(titleText, &Skin::text);
    // The cut is made once, measured with the font set above, so the font must come first. A title
    // 250 pixels wide is shortened to fit 192; one of 150 stays whole.
    titleText->setText(QFontMetrics(titleText->font()).elidedText(m_title, Qt::ElideRight, titleWidth));
    titleRow->addWidget(titleText);
    connect(titleButton, &QAbstractButton::clicked, this, &ProjectChatView::openApp);
    bar->setCenter(titleButton);

    // The context bar: the state of the project's files, and the voice call.
    auto *contextBar = new ContextBar(this);
    auto *row = new QHBoxLayout(contextBar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    m_contextButton = new WholeButton(contextBar);
    m_contextButton->setObjectName(u"project.chat.context"_s);
    m_contextButton->setMinimumHeight(44);
    auto *label = new QHBoxLayout(m_contextButton);
    label->setContentsMargins({});
    label->setSpacing(8);
    m_contextIcon = new SymbolView(
        m_context->contextIcon(), 18, [] { return Skins::current().accent; }, m_contextButton);
    m_contextText = new QLabel(m_contextButton);
    m_contextText->setObjectName(u"project.chat.context.text"_s);
    m_contextText->setFont(TextStyle::caption());
    m_contextText->setWordWrap(true);
    m_contextText->setTextFormat(Qt::PlainText);
    m_contextText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(m_contextText, &Skin::accent);
    label->addWidget(m_contextIcon, 0, Qt::AlignVCenter);
    label->addWidget(m_contextText, 1);
    row->addWidget(m_contextButton, 1);
    connect(m_contextButton, &QAbstractButton::clicked, this, &ProjectChatView::showContext);
    auto *voice = new SymbolButton(
        u"waveform.circle.fill"_s, 26, [] { return Skins::current().accent; }, contextBar);
    voice->setObjectName(u"project.chat.voice"_s);
    voice->setAccessibleName(voiceCallLabel());
    voice->setToolTip(voiceCallLabel());
    voice->setFrame({44, 44});
    connect(voice, &QAbstractButton::clicked, this, &ProjectChatView::openCall);
    row->addWidget(voice);
    // The frame layout below holds the chat alone; the context bar gets its place through the
    // chat's top inset.
    m_chat->setTopInset(contextBar);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_chat);

    connect(m_context, &ProjectContextState::changed, this, &ProjectChatView::renderBar);
    connect(m_store, &ChatStore::messagesChanged, this, &ProjectChatView::markMessagesRead);
    // Messages that arrive while the application is in the background are turned away by
    // markMessagesRead(), so coming back has to call it again. m_active is updated first because
    // that call tests it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_active = state == Qt::ApplicationActive;
        markMessagesRead();
    });
    // The label has no text until this first call; later ones follow the context state's signal.
    renderBar();
}

ProjectChatView::~ProjectChatView()
{
    // Destroying a std::stop_source does not request a stop, so the token given to follow() has to
    // be told here.
    m_following.request_stop();
}

QString ProjectChatView::voiceCallLabel()
{
    return L::t(u"שיחה קולית בפרויקט"_s, u"Project voice call"_s, u"Голосовой чат проекта"_s);
}

QString ProjectChatView::appLabel()
{
    return L::t(u"פתח את אפליקציית הפרויקט"_s, u"Open the Project App"_s, u"Открыть приложение проекта"_s);
}

void ProjectChatView::setCallPage(CallPage make)
{
    callPage() = std::move(make);
}

void ProjectChatView::renderBar()
{
    const QString text = m_context->contextLabel();
    m_contextText->setText(text);
    m_contextButton->setAccessibleName(text);
    m_contextIcon->setName(m_context->contextIcon());
}

void ProjectChatView::markMessagesRead()
{
    if (!m_viewing || !m_active || m_store->loading())
        return;
    // Only the agent's messages count: with the user's at 4, the agent's at 5 and the user's at 6,
    // the mark goes to 5. Taking the maximum makes the result independent of the list's order.
    // Without an agent message, markRead() gets 0.
    qint64 through = 0;
    for (const ChatMessage &message : m_store->messages()) {
        if (message.role == u"assistant"_s)
            through = std::max(through, message.seq);
    }
    ProjectInbox::shared().markRead(m_projectId, through);
}

void ProjectChatView::showContext()
{
    // The sheet works on the view's own context state, so the bar and the sheet share one source.
    // open() returns at once, hence the sheet deletes itself on closing.
    auto *sheet = new ProjectContextSheet(*m_context, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProjectChatView::openCall()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    const ChatScope scope {m_projectId};
    // The function is looked up at each click, so a call page installed after this view was built
    // is still used.
    QWidget *page = callPage() ? callPage()(scope, m_title) : new PlaceholderPage(Surface::Voice);
    stack->push(page, m_title, u"project-call."_s + QString::number(m_projectId));
}

void ProjectChatView::openApp()
{
    ProjectAppView::push(this, m_projectId, 0);
}

// Static, with a guarded pointer, because the view can be destroyed while the coroutine waits. The
// view is tested again after the wait before it is touched.
QCoro::Task<> ProjectChatView::arrive(QPointer<ProjectChatView> self)
{
    if (!self)
        co_return;
    // Handed over once per screen, however often the user comes back to it.
    if (self->m_continuing && !self->m_continued) {
        self->m_continued = true;
        self->m_store->continueTask(self->m_continuing->number, self->m_continuing->text);
    }
    QPointer<ChatStore> store(self->m_store);
    try {
        co_await store->open();
    } catch (const std::exception &error) {
        // the chat screen shows the store's own trouble
        qInfo(lcProjectChat) << "project chat did not open:" << error.what();
    }
    // Tried even after a failed open. The view may have been hidden during the wait, which
    // markMessagesRead() checks for itself.
    if (self)
        self->markMessagesRead();
}

void ProjectChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and do not start a new viewing. The m_viewing test keeps a repeated show from
    // starting the work twice.
    if (event->spontaneous() || m_viewing)
        return;
    // Set before the next call, which would return at once while it is false.
    m_viewing = true;
    markMessagesRead();
    QCoro::connect(arrive(QPointer(this)), this, [] {});
    // A stopped source cannot be reset, so each viewing gets a new one. The old one is stopped
    // first, so that an earlier following does not go on beside the new one.
    m_following.request_stop();
    m_following = std::stop_source();
    QCoro::connect(m_context->follow(m_following.get_token()), this, [] {});
}

void ProjectChatView::hideEvent(QHideEvent *event)
{
    // Another page covering this one ends the viewing, and the next real show starts it again;
    // minimising the window does not.
    if (!event->spontaneous()) {
        m_viewing = false;
        m_following.request_stop();
    }
    QWidget::hideEvent(event);
}
