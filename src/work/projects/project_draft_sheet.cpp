/*
 * Turns a request text, with an optional photo, into a project on the server, then swaps its form
 * for the new project's page. The sheet's flags and optional values are the one source of its
 * state: actions change them, and changed() lets render() set the controls before it tells
 * listeners. save() first creates the project and then uploads the photo; m_projectId records that
 * the first step is done, so another attempt resumes at the upload. Picked photos are converted on
 * a worker thread and kept as JPEG bytes. While a save runs or is half done, holdsOpen() blocks
 * closing.
 */
#include "work/projects/project_draft_sheet.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QFuture>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>
#include <memory>

#include "core/common_words.h"
#include "core/decode.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/image_fit.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "kit/spinner.h"
#include "platform/pickers.h"
#include "work/detail/project_detail.h"
#include "work/records/project_records.h"
#include "work/detail/project_workspace_picker.h"
#include "kit/sheet_bar.h"

using namespace Qt::StringLiterals;

namespace project_draft_sheet_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

// A photo file larger than this is no photo anyone means to attach; it is refused unread.
constexpr qint64 fileLimit = 200 * 1024 * 1024;
// Megabytes one decoded picture may take (about 64 megapixels): a small file that claims a huge
// picture is refused before anything is allocated for it.
constexpr int decodeLimitMb = 256;
// The preview's box in logical pixels. readPhoto() asks for twice this size, 920 by 360, so that
// render() has enough detail for a dense screen.
constexpr int previewHeight = 180;
constexpr int previewWidth = 460;
constexpr int requestBoxHeight = 30; // a field's height, as the name field above it has

} // namespace

// The reply of attaching the photo: only that it answered as expected matters.
struct Uploaded
{
    bool ok = false;

    static constexpr const char *decodeName = "Uploaded";
    static Uploaded decode(const Json &json)
    {
        Fields<Uploaded> f(json);
        return {f.req<bool>(u"ok"_s)};
    }
};

namespace {

QString titleText()
{
    return L::t(u"להוסיף לפרויקטים?"_s, u"Add to Projects?"_s, u"Добавить в проекты?"_s);
}

QString createFailure()
{
    return L::t(u"השמירה לא הושלמה. הטקסט והתמונה נשמרו כאן."_s,
        u"Save did not finish. Your text and photo are still here."_s,
        u"Сохранение не завершено. Текст и фото остались здесь."_s);
}

QString uploadFailure()
{
    return L::t(u"הפרויקט נשמר, אבל התמונה לא צורפה. לחץ שמור כדי לצרף אותה."_s,
        u"Project saved, but the photo was not attached. Tap Save to attach it."_s,
        u"Проект сохранён, но фото не добавлено. Нажмите Сохранить ещё раз."_s);
}

QString unreadablePhoto()
{
    return L::t(u"לא הצלחנו לפתוח את התמונה. נסה לבחור שוב."_s,
        u"Could not open the photo. Please choose again."_s, u"Не удалось открыть фото. Выберите снова."_s);
}

// Returned without a parent, as draftButton() and rule() do too: the caller must place the widget
// in a layout, which gives it an owner.
QLabel *sectionHeader(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(TextStyle::footnote());
    Tint::text(label, &Skin::dim);
    return label;
}

QPushButton *draftButton(const QString &name, const QString &text)
{
    auto *made = new QPushButton(text);
    made->setObjectName(name);
    // Set apart from the text because render() empties the Save button's text during a save; the
    // accessible name stays.
    made->setAccessibleName(text);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

QFrame *rule()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain QFrame line is drawn in the widget's foreground colour, so the line's colour is set
    // the way a text colour is.
    Tint::text(line, &Skin::line);
    return line;
}

} // namespace

// The request under its header, framed as the name field above it is, but read only: a request
// opened empty (the projects page opens the sheet so) still shows the field its header heads.
class RequestBox : public QWidget
{
public:
    explicit RequestBox(QLabel *text)
    {
        setObjectName(QStringLiteral("project.request.box"));
        auto *inside = new QVBoxLayout(this);
        inside->setContentsMargins(10, 7, 10, 7);
        inside->addWidget(text);
        setMinimumHeight(requestBoxHeight);
        // Maximum keeps the box from growing past its text, which leaves spare height to the
        // stretch at the form's end. The minimum height holds an empty box open.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(skin.line.resolve(), 1));
        painter.setBrush(skin.panel.resolve());
        // A pen one pixel wide is centred on its path. Moving the edges in by half a pixel puts
        // the line on whole pixels inside the widget: a box 300 wide is outlined from 0.5 to
        // 299.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// What the worker hands back for a picked file: the JPEG, and a small picture of it to show.
struct ReadPhoto
{
    // Empty when the file could not be read or its JPEG went over the limit; the preview then
    // stays null.
    std::optional<QByteArray> jpeg;
    QImage preview;
};

namespace {

// Runs on a worker thread.
ReadPhoto readPhoto(QString file, qint64 limit)
{
    // Works only on its own copies of the arguments and touches no member of the sheet, which may
    // be closed while this runs.
    ReadPhoto read;
    read.jpeg = ProjectDraftSheet::reencode(file, limit);
    if (read.jpeg) {
        QBuffer buffer;
        buffer.setData(*read.jpeg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        // Read from the new JPEG and not from the picked file, so the preview shows what will be
        // uploaded, already upright and on white.
        read.preview = ImageFit::read(reader, QSize(previewWidth, previewHeight) * 2);
    }
    return read;
}

} // namespace

} // namespace project_draft_sheet_file

using namespace project_draft_sheet_file;

// The form of a sheet not finished yet; the sheet sets every control from its state in render().
class ProjectDraftSheet::Form : public QWidget
{
public:
    // These pointers do not own the controls; Qt's parent widgets do. The form remains in the
    // stacked widget after finish(), so render() can still write to all of them.
    QPushButton *cancel = nullptr;
    QPushButton *save = nullptr;
    Spinner *saving = nullptr;
    QWidget *body = nullptr;
    QLineEdit *title = nullptr;
    ProjectWorkspacePicker *picker = nullptr;
    QLabel *request = nullptr;
    QPushButton *gallery = nullptr;
    Spinner *loading = nullptr;
    QLabel *preview = nullptr;
    QPushButton *remove = nullptr;
    QLabel *failure = nullptr;
};

// m_title is worked out from m_text, since the parameter has been moved from; m_text must
// therefore stay declared before it. The request id is made once per sheet, so repeated attempts
// to create the project send the same one.
ProjectDraftSheet::ProjectDraftSheet(
    QString text, std::function<void()> saved, qint64 initialWorkspace, QWidget *parent)
    : QDialog(parent)
    , m_text(std::move(text))
    , m_saved(std::move(saved))
    , m_workspace(initialWorkspace)
    , m_requestId(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_title(initialTitle(m_text))
{
    setObjectName(u"project.draft"_s);
    setWindowTitle(titleText());
    setWindowModality(Qt::WindowModal);
    resize(520, 600);

    m_form = new Form;
    Form &form = *m_form;
    const QString cancelText = CommonWords::cancel();
    const QString saveText = L::t(u"שמור"_s, u"Save"_s, u"Сохранить"_s);
    form.cancel = draftButton(u"project.cancel"_s, cancelText);
    form.cancel->setFlat(true);
    form.save = draftButton(u"project.save"_s, saveText);
    // Keeps its width while the spinner stands in for its text.
    form.save->setMinimumWidth(form.save->sizeHint().width());
    form.saving = new Spinner(
        16, [] { return Skins::current().accent; }, form.save);
    auto *inSave = new QHBoxLayout(form.save);
    inSave->setContentsMargins({});
    inSave->addWidget(form.saving, 0, Qt::AlignCenter);
    form.saving->hide();

    form.body = new QWidget;
    auto *fields = new QVBoxLayout(form.body);
    fields->setContentsMargins(16, 12, 16, 16);
    fields->setSpacing(8);

    const QString nameText = L::t(u"שם הפרויקט"_s, u"Project name"_s, u"Название проекта"_s);
    fields->addWidget(sectionHeader(nameText));
    form.title = new QLineEdit(m_title);
    form.title->setObjectName(u"project.title"_s);
    form.title->setAccessibleName(nameText);
    form.title->setPlaceholderText(nameText);
    // AlignAbsolute keeps Qt from mirroring the alignment in a right-to-left layout, where a plain
    // AlignRight would end up on the left.
    form.title->setAlignment(
        L::current() == L::Language::He ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading);
    // A starting name longer than the field would otherwise show its end, where the cursor stands.
    form.title->setCursorPosition(0);
    fields->addWidget(form.title);
    fields->addSpacing(8);

    // The picker reads and writes the choice through these two functions, so m_workspace is the
    // value that both canSave() and save() use. Writing goes through changed() because a new
    // workspace can enable Save.
    form.picker = new ProjectWorkspacePicker({[this] { return m_workspace; },
                                                 [this](qint64 id) {
                                                     m_workspace = id;
                                                     changed();
                                                 }},
        {}, false);
    fields->addWidget(form.picker);
    fields->addSpacing(8);

    fields->addWidget(sectionHeader(L::t(u"הבקשה שלך"_s, u"Your request"_s, u"Ваш запрос"_s)));
    form.request = new QLabel;
    form.request->setObjectName(u"project.request"_s);
    // A request that contains markup is shown as it was written.
    form.request->setTextFormat(Qt::PlainText);
    form.request->setText(m_text);
    form.request->setWordWrap(true);
    form.request->setFont(TextStyle::body());
    form.request->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fields->addWidget(new RequestBox(form.request));
    fields->addSpacing(8);

    const QString galleryText = L::t(u"הוספה מהגלריה"_s, u"Add from gallery"_s, u"Добавить из галереи"_s);
    form.gallery = draftButton(u"project.gallery"_s, galleryText);
    form.gallery->setIcon(Symbols::icon(u"photo.badge.plus"_s, Skins::current().accent.resolve()));
    form.gallery->setFlat(true);
    Tint::text(form.gallery, &Skin::accent);
    fields->addWidget(form.gallery, 0, Qt::AlignLeading);
    form.loading = new Spinner(20, [] { return Skins::current().accent; });
    form.loading->setObjectName(u"project.photo.loading"_s);
    fields->addWidget(form.loading, 0, Qt::AlignLeading);
    form.preview = new QLabel;
    form.preview->setObjectName(u"project.photo.preview"_s);
    form.preview->setAccessibleName(L::t(u"תמונה"_s, u"Photo"_s, u"Фото"_s));
    form.preview->setAlignment(Qt::AlignCenter);
    form.preview->setMaximumHeight(previewHeight);
    fields->addWidget(form.preview, 0, Qt::AlignHCenter);
    const QString removeText = L::t(u"הסר תמונה"_s, u"Remove photo"_s, u"Удалить фото"_s);
    form.remove = draftButton(u"project.photo.remove"_s, removeText);
    form.remove->setFlat(true);
    Tint::text(form.remove, Ink::red());
    fields->addWidget(form.remove, 0, Qt::AlignLeading);

    form.failure = new QLabel;
    form.failure->setObjectName(u"project.failure"_s);
    form.failure->setWordWrap(true);
    form.failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Tint::text(form.failure, Ink::pink());
    fields->addWidget(form.failure);
    fields->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(form.body);

    auto *formLayout = new QVBoxLayout(m_form);
    formLayout->setContentsMargins({});
    formLayout->setSpacing(0);
    formLayout->addWidget(sheetBar(form.cancel, titleText(), form.save));
    formLayout->addWidget(rule());
    formLayout->addWidget(scroll, 1);

    auto *pages = new QStackedWidget;
    pages->setObjectName(u"project.draft.pages"_s);
    pages->addWidget(m_form);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(pages);
    // Only a button already inside the sheet becomes its default: one made default before would be
    // forgotten when the sheet opens, and the first button, Cancel, would answer Enter instead.
    form.save->setDefault(true);

    // render() may set the field from m_title, which raises this signal again; the equality test
    // keeps that from calling changed() a second time.
    connect(form.title, &QLineEdit::textChanged, this, [this](const QString &typed) {
        if (typed == m_title)
            return;
        m_title = typed;
        changed();
    });
    connect(form.cancel, &QPushButton::clicked, this, &ProjectDraftSheet::reject);
    // The outcome is told through the sheet's state, so nothing is left to do when the coroutine
    // ends.
    connect(form.save, &QPushButton::clicked, this, [this] { QCoro::connect(save(), this, [] {}); });
    connect(form.gallery, &QPushButton::clicked, this, [this] { QCoro::connect(pickPhoto(), this, [] {}); });
    connect(form.remove, &QPushButton::clicked, this, &ProjectDraftSheet::removePhoto);
    // Typing starts in the name. Left to the window, the focus would go to Cancel, the first in
    // the chain, and make it the button that Enter presses.
    form.title->setFocus();
    // The spinner, preview, Remove button and failure text were built without regard to state;
    // this first pass hides those that do not apply.
    render();
}

ProjectDraftSheet::~ProjectDraftSheet() = default;

QString ProjectDraftSheet::initialTitle(const QString &text)
{
    // Trimmed before the cut, so leading blank space does not use up the limit.
    return Graphemes::left(text.trimmed(), titleLimit);
}

// Gives a JPEG of at most limit bytes, or nothing. The picture is decoded and written anew, so any
// format Qt can read will do. The quality is fixed: a result that is too large is refused, not
// compressed further.
std::optional<QByteArray> ProjectDraftSheet::reencode(const QString &file, qint64 limit)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > fileLimit)
        return std::nullopt;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&source);
    reader.setAllocationLimit(decodeLimitMb);
    reader.setAutoTransform(true); // upright, as the camera meant it
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: see-through parts would turn black, so they go on white.
        QImage flat(image.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the fill must come before the drawing.
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // The painter has to let go of the image before it is moved.
        painter.end();
        image = std::move(flat);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        return std::nullopt;
    buffer.close();
    // The limit applies to the finished JPEG and not to the picked file, so a large source may
    // pass and a small one with many pixels may fail.
    if (jpeg.size() > limit)
        return std::nullopt;
    return jpeg;
}

ProjectDraftSheet::State ProjectDraftSheet::state() const
{
    // The order of the tests matters, because the project id stays set during the upload and after
    // finishing. HalfDone is what remains: the project exists, no save is running, and the photo
    // is not attached yet.
    if (m_complete)
        return State::Finished;
    if (m_busy)
        return State::Saving;
    return m_projectId ? State::HalfDone : State::Editing;
}

QString ProjectDraftSheet::title() const
{
    return m_title;
}

// A project id does not block saving, since that is how a failed upload is tried again. A loading
// photo does, or the project would be saved without it. A name made only of spaces is refused, but
// trimming serves the test alone: save() sends the name as typed.
bool ProjectDraftSheet::canSave() const
{
    // "Shared with me" belongs to other accounts: until the picker has put an own workspace in its
    // place there is nowhere to create the project.
    return !m_busy && !m_loadingPhoto && !m_complete && !m_title.trimmed().isEmpty()
        && Graphemes::count(m_title) <= titleLimit && m_workspace != 0
        && m_workspace != ProjectWorkspacePicker::sharedWithMe;
}

QCoro::Task<> ProjectDraftSheet::save()
{
    // Repeats the test behind the button's enabled state, so a direct call, or a second one during
    // a save, does nothing.
    if (!canSave())
        co_return;
    // The sheet can be destroyed during either await, so self is tested after each before a member
    // is touched.
    QPointer self(this);
    m_busy = true;
    m_failure.clear();
    changed();

    bool failed = false;
    // Skipped once the id is known: an attempt after a failed upload must not create the project a
    // second time.
    if (!m_projectId) {
        const QJsonObject body {{u"title"_s, m_title}, {u"context"_s, m_text},
            {u"client_request_id"_s, m_requestId}, {u"workspace_id"_s, m_workspace}};
        std::shared_ptr<const ProjectReply> created;
        try {
            // The reply comes back type-erased. The decoder named here and the cast below must
            // name the same type.
            Erased value = co_await API::post(u"webapi/projects"_s, body, Decoder::of<ProjectReply>());
            created = std::static_pointer_cast<const ProjectReply>(value);
        } catch (const std::exception &) {
            failed = true; // any failure reads the same to the user; the input stays
        }
        if (!self)
            co_return;
        if (created) {
            m_projectId = created->project.id;
            m_projectTitle = created->project.title;
        } else {
            failed = true;
        }
    }
    // Without a photo the save goes on to finish(). That also gives a way out of a failed upload:
    // when the user removes the photo and saves again, the id is set and m_imageData is empty, so
    // both steps are skipped and the sheet finishes.
    if (!failed && m_imageData) {
        const QString path = u"webapi/projects/"_s + QString::number(*m_projectId) + u"/files"_s;
        bool attached = false;
        try {
            // m_busy keeps removePhoto() and usePhoto() from changing the bytes while they are
            // being uploaded.
            Erased value = co_await API::upload(path, u"file"_s, *m_imageData, u"photo.jpg"_s,
                u"image/jpeg"_s, {}, std::nullopt, QString(), Decoder::of<Uploaded>());
            attached = value != nullptr;
        } catch (const std::exception &) {
            attached = false;
        }
        if (!self)
            co_return;
        if (attached) {
            m_imageData.reset();
            m_preview = QImage();
        } else {
            failed = true;
        }
    }
    if (failed) {
        // The id tells which step failed: without one the project was not created, with one only
        // the photo is outstanding.
        m_failure = m_projectId ? uploadFailure() : createFailure();
        // Cleared before changed(), so that render() enables Save for the next attempt.
        m_busy = false;
        changed();
        co_return;
    }
    finish();
}

// Called by save() once m_projectId is set, which is why it is read here without a test.
void ProjectDraftSheet::finish()
{
    m_complete = true;
    m_busy = false;
    const qint64 id = *m_projectId;
    // The name in the server's reply wins; the typed one stands in when that is empty.
    const QString title = m_projectTitle.isEmpty() ? m_title : m_projectTitle;
    // Saved, the sheet no longer asks: it shows the project, named after it.
    setWindowTitle(title);

    auto *done = draftButton(u"project.done"_s, L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto *stack = new PageStack(ProjectDetail::page(id, title), title, u"project.sheet"_s);
    m_finished = new QWidget;
    m_finished->setObjectName(u"project.finished"_s);
    auto *column = new QVBoxLayout(m_finished);
    column->setContentsMargins({});
    column->setSpacing(0);
    // The project's page below heads itself and names the project: the bar carries only "Done".
    column->addWidget(sheetBar(nullptr, QString(), done));
    column->addWidget(rule());
    column->addWidget(stack, 1);
    auto *pages = findChild<QStackedWidget *>(u"project.draft.pages"_s);
    // The form is kept as the hidden page and not deleted, because changed() below still renders
    // into it.
    pages->addWidget(m_finished);
    pages->setCurrentWidget(m_finished);
    // Like Save, Done is made the default only after it has been placed inside the sheet.
    done->setDefault(true);
    changed();

    QPointer self(this);
    // Called through a copy because the callback may destroy the sheet, and m_saved with it, while
    // it is still running. The focus is moved only if the sheet survived.
    if (const std::function<void()> saved = m_saved)
        saved();
    if (self)
        done->setFocus();
}

QCoro::Task<> ProjectDraftSheet::usePhoto(QString file)
{
    // Loading and saving exclude each other: this refuses during a save, and canSave() refuses
    // during a load.
    if (m_loadingPhoto || m_busy || m_complete)
        co_return;
    QPointer self(this);
    m_loadingPhoto = true;
    changed();
    ReadPhoto read;
    try {
        // Decoding and encoding a large picture takes time, so it runs on a worker thread and the
        // sheet stays responsive.
        QFuture<ReadPhoto> reading = QtConcurrent::run(readPhoto, file, photoLimit);
        read = co_await reading;
    } catch (const std::exception &) {
        read = {};
    }
    if (!self)
        co_return; // the sheet closed meanwhile: there is no one to show the photo to
    // A failed read leaves an earlier photo attached and only sets the message. A good one
    // replaces the photo and clears any message, including that of a failed upload.
    if (read.jpeg) {
        m_imageData = std::move(read.jpeg);
        m_preview = read.preview;
        m_failure.clear();
    } else {
        m_failure = unreadablePhoto();
    }
    m_loadingPhoto = false;
    changed();
}

QCoro::Task<> ProjectDraftSheet::pickPhoto()
{
    try {
        // The sheet may be closed while the picker is open. The picked copy still has to be
        // deleted then, so only the use of the photo depends on self.
        QPointer self(this);
        const std::optional<QString> copy = co_await Pickers::image(this);
        if (!copy)
            co_return;
        // Awaited so that the copy is not deleted while the worker is still reading it.
        if (self)
            co_await usePhoto(*copy);
        QFile::remove(*copy); // ours alone: the photo now lives as JPEG bytes, if at all
    } catch (const std::exception &) {
        // nothing picked: the form stays as it was
    }
}

void ProjectDraftSheet::removePhoto()
{
    // Loading and saving both rely on the photo staying as it is until they end.
    if (m_busy || m_loadingPhoto)
        return;
    m_imageData.reset();
    m_preview = QImage();
    changed();
}

void ProjectDraftSheet::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape with reject(), which refuses in the same state; accepting the
    // key here keeps it from going any further.
    if (event->key() == Qt::Key_Escape && holdsOpen()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProjectDraftSheet::closeEvent(QCloseEvent *event)
{
    // Ignoring the event is what tells Qt to leave the window open.
    if (holdsOpen()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProjectDraftSheet::reject()
{
    // Cancel ends up here. Done uses accept(), which has no such test and needs none: the button
    // is made in finish(), after m_complete is set.
    if (holdsOpen())
        return;
    QDialog::reject();
}

bool ProjectDraftSheet::holdsOpen() const
{
    // True during a save and after a failed upload; false before the first save, after a failed
    // creation and once finished. A loading photo does not hold the sheet, as usePhoto() copes
    // with its closing.
    return m_busy || (m_projectId && !m_complete);
}

void ProjectDraftSheet::changed()
{
    // Rendering comes before the signal, so listeners find the controls already in step with the
    // state.
    render();
    Q_EMIT stateChanged();
}

void ProjectDraftSheet::render()
{
    Form &form = *m_form;
    // Name and workspace are sent only when the project is created, so both lock once it exists,
    // and Cancel with them. The photo can still be replaced or removed.
    const bool created = m_projectId.has_value();
    form.body->setEnabled(!m_busy);
    form.title->setEnabled(!created);
    // setText() moves the cursor to the end. Without this test, a keystroke in the middle of the
    // name could throw the cursor there.
    if (form.title->text() != m_title)
        form.title->setText(m_title);
    form.picker->setEnabled(!created);
    form.cancel->setEnabled(!m_busy && !created);
    form.save->setEnabled(canSave());
    form.save->setText(m_busy ? QString() : L::t(u"שמור"_s, u"Save"_s, u"Сохранить"_s));
    form.saving->setVisible(m_busy);
    // During a save this button is off as well, because a control inside the disabled body cannot
    // be enabled by itself.
    form.gallery->setEnabled(!m_loadingPhoto);
    form.loading->setVisible(m_loadingPhoto);
    const bool shown = m_imageData && !m_preview.isNull();
    if (shown) {
        // The picture is scaled in device pixels and then marked with the ratio. On a screen with
        // ratio 2 the box is 920 by 360, so a 4:3 picture becomes 480 by 360 pixels and is drawn
        // 240 by 180. Without the mark it would appear twice that size.
        const qreal ratio = devicePixelRatioF();
        QPixmap picture = QPixmap::fromImage(m_preview.scaled(
            QSize(previewWidth, previewHeight) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        form.preview->setPixmap(picture);
    } else {
        form.preview->clear();
    }
    form.preview->setVisible(shown);
    form.remove->setVisible(shown);
    form.remove->setEnabled(!m_loadingPhoto);
    form.failure->setText(m_failure);
    form.failure->setVisible(!m_failure.isEmpty());
}
