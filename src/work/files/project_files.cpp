/*
 * Shows a project's attached files as a list and opens one when its row is clicked. A click goes
 * from the row through the list's callback to the page's runner, which runs the download under a
 * key made of the file's id; the rows read that same key back to show a spinner. The download asks
 * the service first and falls back to bytes cached for the user when there is no connection, then
 * writes a private copy and opens that over the page. Cache work runs on pool threads, and after
 * each wait the code checks that the session, block or page it needs is still there.
 */
#include "work/files/project_files.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>
#include <optional>

#include "core/lang.h"
#include "kit/lazy_column.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "kit/spinner.h"
#include "app/files/stored_files.h"
#include "work/records/project_file_copy.h"
#include "work/records/project_formats.h"

using namespace Qt::StringLiterals;

namespace project_files_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int iconColumn = 26;
constexpr int fileSymbolSize = 22;
constexpr int fileChevronSize = 12;
constexpr int fileRowGap = 10;
constexpr int rowGuess = 44;

// The symbols the table draws for the file kinds it has no picture of by that name.
QString drawnFileSymbol(const QString &name)
{
    // A name the table draws is used as it is. The substitutions below apply only to the rest, so
    // "photo" becomes "photo.on.rectangle" only while the table has no "photo", and a name with no
    // substitute ends as "doc.fill".
    if (Symbols::known(name))
        return name;
    if (name == u"doc.richtext"_s)
        return u"doc.text"_s;
    if (name == u"photo"_s)
        return u"photo.on.rectangle"_s;
    if (name == u"film"_s)
        return u"play.fill"_s;
    return u"doc.fill"_s;
}

} // namespace

struct Fetched
{
    QByteArray bytes;
    QString type; // as the reply said, without parameters; empty for kept bytes
};

namespace {

// Tells whether the user and cookie noted before a wait are still the current ones. An empty
// cookie never matches, so a signed-out state does not count as the same session.
bool sameSession(const QString &user, const QString &cookie)
{
    const SessionLink &session = SessionLink::shared();
    return session.currentUser() == user && !cookie.isEmpty() && session.currentCookie() == cookie;
}

// Runs on a pool thread, so it takes its arguments by value and shares nothing with the coroutine
// that started it.
void keep(QByteArray bytes, QString path, QString user)
{
    ProjectCache::write(bytes, path, user);
}

// The file's bytes from the service, kept for this user so that they open again without a
// connection. Not API::fetch: that keeps a copy on the window's thread, and a file may be large.
QCoro::Task<Fetched> fetchKept(QString path)
{
    // Both are read before the first wait. The cache is then written and read under the user who
    // asked for the file, even if somebody else signs in while the request runs.
    const QString user = SessionLink::shared().currentUser();
    const QString cookie = SessionLink::shared().currentCookie();
    if (cookie.isEmpty())
        throw API::Unauthorized();

    // C++ does not allow co_await inside a catch handler, so the handlers only note the error and
    // the cache is read after them. The noted error is also what the caller gets when the cache
    // cannot help.
    std::exception_ptr failure;
    try {
        const API::Reply reply = co_await API::exchange(API::build(path, "GET", cookie));
        // A session that changed during the request leaves the cache untouched; the caller still
        // receives the bytes.
        if (sameSession(user, cookie)) {
            QFuture<void> keeping = QtConcurrent::run(keep, reply.data, path, user);
            co_await keeping;
        }
        co_return Fetched {
            reply.data, QString::fromLatin1(reply.header("Content-Type")).section(u';', 0, 0).trimmed()};
    } catch (const API::TransportError &transport) {
        // A cancelled call is passed on at once: it says nothing about the connection, so kept
        // bytes must not be opened in its place.
        if (transport.cancelled())
            throw;
        failure = std::current_exception();
    } catch (const API::Failed &failed) {
        // The edge answering for a service it cannot reach is no connection either.
        if (!failed.unreachable())
            throw;
        failure = std::current_exception();
    }
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(&ProjectCache::read, path, user);
    const std::optional<QByteArray> kept = co_await reading;
    // The session is compared again because the cache read was another wait. Kept bytes are
    // returned with an empty type, which makes download() use the content type from the project's
    // file entry.
    if (kept && sameSession(user, cookie))
        co_return Fetched {*kept, {}};
    std::rethrow_exception(failure);
}

} // namespace

// One file: its symbol, name and detail line, and the chevron or, while it downloads, a spinner.
class FileRow : public WholeButton
{
public:
    explicit FileRow(QWidget *parent)
        : WholeButton(parent)
        , m_icon(new SymbolView(
              u"doc"_s, fileSymbolSize, [] { return Skins::current().accent; }, this))
        , m_name(new QLabel(this))
        , m_detail(new QLabel(this))
        , m_chevron(new SymbolView(
              u"chevron.forward"_s, fileChevronSize, [] { return Skins::current().faint; }, this))
        , m_spinner(new Spinner(
              fileChevronSize + 4, [] { return Skins::current().accent; }, this))
    {
        // The symbol is centred in a column of fixed width, so the names of all rows start at the
        // same place however wide each symbol is.
        auto *icon = new QWidget(this);
        icon->setFixedWidth(iconColumn);
        auto *iconLayout = new QVBoxLayout(icon);
        iconLayout->setContentsMargins(0, 0, 0, 0);
        iconLayout->addWidget(m_icon, 0, Qt::AlignCenter);

        for (QLabel *label : {m_name, m_detail}) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
        }
        m_name->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Medium));
        Tint::text(m_name, &Skin::text);
        m_detail->setFont(TextStyle::caption2());
        Tint::text(m_detail, &Skin::dim);

        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        texts->addWidget(m_name);
        texts->addWidget(m_detail);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(fileRowGap);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        row->addWidget(m_spinner, 0, Qt::AlignVCenter);
        m_spinner->setObjectName(u"files.spinner"_s);
        m_spinner->hide();
        // The parts let the mouse through, so a press anywhere on the row goes to the button
        // itself. The search is recursive and must come after every part has been created, because
        // it covers only the children that exist by then.
        for (QWidget *part : findChildren<QWidget *>())
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Fills a new row or one that showed another file before, so every part that depends on the
    // file is set again. The object name carries the id, as in "files.row.42", and FileRows reads
    // it back from there for clicks and spinners.
    void setFile(const ProjectRow::File &file, bool busy)
    {
        const QString name = u"files.row."_s + QString::number(file.id);
        if (objectName() != name)
            setObjectName(name);
        m_icon->setName(drawnFileSymbol(ProjectFiles::fileIcon(file.contentType)));
        m_name->setText(file.name);
        m_name->setVisible(!file.name.isEmpty());
        // In Hebrew the line starts at the page's leading edge and the size keeps its own order.
        if (layoutDirection() == Qt::RightToLeft) {
            // U+200F gives the line its right-to-left start, and the pair U+2066 and U+2069
            // isolates the size as left-to-right text. The note stays outside the pair and follows
            // its own direction.
            const QString size = u"\u200F\u2066"_s + projectFileSize(file.size) + u"\u2069"_s;
            m_detail->setText(file.note.isEmpty() ? size : size + u" · "_s + file.note);
        } else {
            m_detail->setText(ProjectFiles::detail(file));
        }
        setAccessibleName(file.name);
        setBusy(busy);
    }

    void setBusy(bool busy)
    {
        m_chevron->setVisible(!busy);
        m_spinner->setVisible(busy);
    }

    // Asks isHidden() and not isVisible(), because the latter is also false for a spinner that is
    // switched on while the page itself is not on screen.
    bool busy() const { return !m_spinner->isHidden(); }

private:
    SymbolView *m_icon;
    QLabel *m_name;
    QLabel *m_detail;
    SymbolView *m_chevron;
    Spinner *m_spinner;
};

} // namespace project_files_file

using namespace project_files_file;

// The rows of a long list exist only near the visible part of the page, so a project with
// hundreds of files opens as fast as one with a few.
class FileRows final : public LazyColumn
{
public:
    FileRows(Act *act, QWidget *parent)
        : LazyColumn(parent)
        , m_act(act)
    {
        setSpacing(2);
        setFirstGuess(rowGuess);
    }

    void setFiles(QList<ProjectRow::File> files)
    {
        // An unchanged list keeps its rows as they are, so setting the same project again causes
        // no reload.
        if (files == m_files)
            return;
        m_files = std::move(files);
        reload();
    }

    // The runner's keys changed: only the rows' spinners follow.
    void showBusy()
    {
        // Only the rows that exist now are visited. A row made or refilled later gets its busy
        // state in fillRow().
        for (QWidget *widget : rowWidgets()) {
            auto *row = static_cast<FileRow *>(widget);
            // The third part of the name is the id: "files.row.42" gives 42 and the key "f42".
            // This must stay the same form as ProjectFiles::key(), or the spinner would never
            // match the running download.
            const qint64 id = row->objectName().section(u'.', 2).toLongLong();
            row->setBusy(m_act && m_act->isBusy(u"f"_s + QString::number(id)));
        }
    }

    std::function<void(const ProjectRow::File &)> opened;

protected:
    int rowCount() const override { return int(m_files.size()); }
    QString rowKey(int row) const override { return QString::number(m_files[row].id); }
    size_t rowHash(int row) const override
    {
        const ProjectRow::File &file = m_files[row];
        return qHashMulti(0, file.name, file.note, file.size);
    }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *widget = static_cast<FileRow *>(reused);
        if (!widget) {
            widget = new FileRow(this);
            // Connected once per widget, while the widget may be refilled for other files. The
            // handler therefore captures no file but looks up the id the row carries at the moment
            // of the click; an id no longer in the list does nothing.
            connect(widget, &QAbstractButton::clicked, this, [this, widget] {
                const qint64 id = widget->objectName().section(u'.', 2).toLongLong();
                for (const ProjectRow::File &file : std::as_const(m_files)) {
                    if (file.id == id) {
                        if (opened)
                            opened(file);
                        return;
                    }
                }
            });
        }
        const ProjectRow::File &file = m_files[row];
        widget->setFile(file, m_act && m_act->isBusy(ProjectFiles::key(file)));
        return widget;
    }

private:
    // Guarded because the runner belongs to the page and not to this list. Without a runner the
    // rows show as not busy.
    QPointer<Act> m_act;
    QList<ProjectRow::File> m_files;
};

// The context is moved into m_context first, so the rows must take the runner from the member and
// not from the emptied parameter.
ProjectFiles::ProjectFiles(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_section(new ProjectSection(L::t(u"קבצים"_s, u"Files"_s, u"Файлы"_s), u"files"_s, this))
    , m_empty(new QLabel(
          L::t(u"עוד לא צורף כלום."_s, u"Nothing attached yet."_s, u"Пока ничего не прикреплено."_s),
          m_section))
    , m_rows(new FileRows(m_context.act, m_section))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_empty->setObjectName(u"files.empty"_s);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setFont(TextStyle::caption());
    Tint::text(m_empty, &Skin::faint);
    m_section->add(m_empty);
    m_rows->setObjectName(u"files.rows"_s);
    m_section->add(m_rows);
    m_rows->hide();
    m_rows->opened = [this](const ProjectRow::File &file) { open(file); };
    if (m_context.act)
        connect(m_context.act, &Act::changed, this, [this] { m_rows->showBusy(); });
}

void ProjectFiles::setProject(const ProjectRow &project)
{
    m_rows->setFiles(project.files);
    m_empty->setVisible(project.files.isEmpty());
    m_rows->setVisible(!project.files.isEmpty());
}

// The PDF test comes first and matches anywhere in the type, while the others need the prefix.
// "application/pdf" gives "doc.richtext", "image/png" gives "photo", and an empty or other type
// gives "doc". The names may lack a picture, so the row passes them through drawnFileSymbol().
QString ProjectFiles::fileIcon(const QString &contentType)
{
    if (contentType.contains(u"pdf"_s))
        return u"doc.richtext"_s;
    if (contentType.startsWith(u"image/"_s))
        return u"photo"_s;
    if (contentType.startsWith(u"video/"_s))
        return u"film"_s;
    if (contentType.startsWith(u"audio/"_s))
        return u"waveform"_s;
    return u"doc"_s;
}

QString ProjectFiles::detail(const ProjectRow::File &file)
{
    const QString size = projectFileSize(file.size);
    return file.note.isEmpty() ? size : size + u" · "_s + file.note;
}

QString ProjectFiles::key(const ProjectRow::File &file)
{
    return u"f"_s + QString::number(file.id);
}

// Without a runner nothing is opened. The task holds its own copy of the file, since the reference
// points into a list that setProject() can replace during the download.
void ProjectFiles::open(const ProjectRow::File &file)
{
    if (!m_context.act)
        return;
    QPointer self(this);
    m_context.act->run(key(file), [self, file]() -> QCoro::Task<> {
        if (self)
            co_await self->download(file);
    });
}

// Runs inside the page's runner, and its errors leave through there. What is needed after a wait
// is copied to locals first, because the block can be destroyed meanwhile; members are touched
// afterwards only behind the check of self.
QCoro::Task<> ProjectFiles::download(ProjectRow::File file)
{
    QPointer self(this);
    QPointer<QWidget> page = m_context.page;
    const qint64 project = m_context.id;
    const Fetched fetched = co_await fetchKept(m_context.path(u"/files/"_s + QString::number(file.id)));
    const QString copy
        = co_await writeProjectFileCopy(u"project-file"_s, project, file.id, file.name, fetched.bytes);
    // An empty path means that the copy could not be written. It is thrown as a failure with
    // status 0 and a ready text, so it takes the same way out as a failed request.
    if (copy.isEmpty())
        throw API::Failed(0, projectFileCopyFailed(), {});
    if (self)
        m_lastOpened = copy;
    // With the page gone there is nothing to open the file over; the written copy stays.
    if (!page)
        co_return;
    // A file nothing here may open explains itself in a message box over the page.
    StoredFiles::open(page, copy, fetched.type.isEmpty() ? file.contentType : fetched.type);
}
