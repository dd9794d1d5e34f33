/*
 * Shows one of a project's two notes fields as selectable text and lets the user edit it in a
 * window-modal sheet. Loading, editing and saving change only the member state and then call
 * render(), which brings the page and the open sheet in line with it. The sheet reports each text
 * change back as the draft, and saving posts that draft and closes the sheet only on success.
 * Loads carry tickets, so an answer overtaken by a newer load or by a save is thrown away.
 */
#include "work/files/project_notes_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <functional>

#include "core/common_words.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "net/api.h"
#include "net/screen.h"
#include "work/records/project_read.h"
#include "work/records/project_records.h"
#include "kit/sheet_bar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int notesEditorHeight = 260;

QString notesLoadFailure()
{
    return L::t(u"לא הצלחנו לטעון את הפרטים."_s, u"Could not load details."_s);
}

QString saveFailure()
{
    return L::t(
        u"השמירה לא הושלמה. הטקסט שלך עדיין כאן."_s, u"Save did not finish. Your text is still here."_s);
}

} // namespace

namespace project_notes {

// The edit sheet: the editor over the failure line, under a bar with Cancel and Save. It cannot be
// dismissed (Escape, closing the window) while the view holds it open for a save.
class Sheet : public QDialog
{
public:
    // The sheet does not know about saving itself: it asks `holding` each time it is about to be
    // dismissed. The view fills in the other behaviour through the public widgets.
    Sheet(const QString &title, std::function<bool()> holding, QWidget *parent)
        : QDialog(parent)
        , editor(new QPlainTextEdit(this))
        , failure(new QLabel(this))
        , cancel(sheetBarButton(u"project.notes.cancel"_s, CommonWords::cancel()))
        , save(sheetBarButton(u"project.notes.save"_s, L::t(u"שמור"_s, u"Save"_s, u"Сохранить"_s)))
        , m_holding(std::move(holding))
    {
        setObjectName(u"project.notes.sheet"_s);
        setWindowTitle(title);
        setWindowModality(Qt::WindowModal);
        resize(520, 440);

        save->setFont(TextStyle::weighted(save->font(), QFont::DemiBold));
        QWidget *bar = sheetBar(cancel, title, save);

        editor->setObjectName(u"project.notes.input"_s);
        editor->setAccessibleName(title);
        editor->setMinimumHeight(notesEditorHeight);
        editor->setFont(TextStyle::body());
        // Hebrew is typed against the right edge, whatever the direction of the text typed.
        QTextOption option = editor->document()->defaultTextOption();
        // AlignAbsolute keeps Qt from mirroring AlignRight to the left side in a right-to-left
        // layout. Other languages use the leading edge.
        option.setAlignment(
            L::current() == L::Language::He ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading);
        editor->document()->setDefaultTextOption(option);

        failure->setObjectName(u"project.notes.failure"_s);
        failure->setTextFormat(Qt::PlainText);
        failure->setWordWrap(true);
        failure->setFont(TextStyle::footnote());
        Tint::text(failure, Ink::pink());
        failure->hide();

        auto *fields = new QVBoxLayout;
        fields->setContentsMargins(16, 4, 16, 16);
        fields->setSpacing(8);
        fields->addWidget(editor, 1);
        fields->addWidget(failure);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins({});
        column->setSpacing(0);
        column->addWidget(bar);
        column->addLayout(fields, 1);
        // Made the default once inside the dialog, so that the dialog gives Save its default back
        // after Cancel has had the focus.
        save->setDefault(true);

        connect(cancel, &QPushButton::clicked, this, &Sheet::reject);
    }

    // Cancel, Escape and closing the window all arrive here, so one test covers them. accept() is
    // not held back, which leaves the view a way to close the sheet after a save.
    void reject() override
    {
        if (m_holding && m_holding())
            return;
        QDialog::reject();
    }

    QPlainTextEdit *editor;
    QLabel *failure;
    QPushButton *cancel;
    QPushButton *save;

private:
    std::function<bool()> m_holding;
};

} // namespace project_notes

using project_notes::Sheet;

// The field name chooses which notes load() shows and is also the JSON key that save() posts, so
// both must agree with the service's naming. The closing render() gives the widgets their first
// state before any load has run.
ProjectNotesView::ProjectNotesView(qint64 id, QString field, QString title, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_field(std::move(field))
    , m_title(std::move(title))
    , m_screen(new Screen(this))
    , m_notes(new QLabel)
    , m_edit(sheetBarButton(u"project.notes.edit"_s, L::t(u"עריכה"_s, u"Edit"_s, u"Изменить"_s)))
{
    setObjectName(u"project.notes.page"_s);
    setWindowTitle(m_title);
    m_screen->setTitle(m_title);
    m_screen->setRefresh([this] { return load(); });
    m_screen->bar()->addTrailing(m_edit);

    auto *card = new Card;
    m_notes->setObjectName(u"project.notes"_s);
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(true);
    m_notes->setFont(TextStyle::body());
    m_notes->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Tint::text(m_notes, &Skin::text);
    card->add(m_notes);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->addWidget(card);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(m_edit, &QPushButton::clicked, this, &ProjectNotesView::edit);
    render();
}

ProjectNotesView::~ProjectNotesView() = default;

QString ProjectNotesView::deviceTitle()
{
    return L::t(u"מכשיר"_s, u"Device"_s, u"Устройство"_s);
}

QString ProjectNotesView::supplierTitle()
{
    return L::t(u"ספקים ויצרנים"_s, u"Suppliers & manufacturers"_s, u"Поставщики и производители"_s);
}

bool ProjectNotesView::fits(const QString &draft)
{
    // Every user-perceived character takes at least one code unit: a short text needs no count.
    if (draft.size() <= limit)
        return true;
    // Only a text with more code units than the limit is counted. It can still fit: an "e"
    // followed by a combining accent is two units but one character for the user.
    return Graphemes::count(draft) <= limit;
}

// Uses the result kept by setDraft(), so that the many calls from render() do not count a long
// text again.
bool ProjectNotesView::canSave() const
{
    return m_editing && !m_busy && m_draftFits;
}

QWidget *ProjectNotesView::sheet() const
{
    return m_sheet;
}

// Reads the project and takes over the one notes field. An open sheet keeps its draft, since only
// m_text changes here. A failed read leaves the text shown, and a quiet one also leaves the
// failure line as it was.
QCoro::Task<> ProjectNotesView::load()
{
    QPointer self(this);
    const NewestStamp::Ticket ticket = m_loadStamp.next();
    const ProjectRead read = co_await readProject(m_id);
    // An overtaken load must not touch anything, including the loading state: the newer load or
    // the save that replaced it takes care of that.
    if (!self || !m_loadStamp.isNewest(ticket))
        co_return;
    if (read.project) {
        m_text = m_field == u"device_notes"_s ? read.project->deviceNotes : read.project->supplierNotes;
        m_failure.clear();
        m_loaded = true;
    } else if (!read.quiet) {
        m_failure = notesLoadFailure();
    }
    m_loading = false;
    render();
}

void ProjectNotesView::edit()
{
    if (!canEdit())
        return;
    m_editing = true;
    // The sheet asks through a guarded pointer whether a save is running, so the question is
    // harmless if the view is already being destroyed.
    auto *sheet = new Sheet(
        m_title, [self = QPointer(this)] { return self && self->m_busy; }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    connect(sheet->editor, &QPlainTextEdit::textChanged, this,
        [this, sheet] { setDraft(sheet->editor->toPlainText()); });
    connect(sheet->save, &QPushButton::clicked, this, [this] { QCoro::connect(save(), this, [] {}); });
    // Comes for both accept and reject, so every way of closing ends the editing. The comparison
    // keeps a late signal from an old sheet from clearing the pointer to a newer one.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet)
            m_sheet = nullptr;
        m_editing = false;
        render();
    });
    sheet->editor->setPlainText(m_text);
    // Set directly as well, so the draft starts as exactly the loaded text and nothing remains
    // from an earlier sheet, whatever the editor signalled.
    setDraft(m_text);
    render();
    sheet->open();
    sheet->editor->setFocus();
}

void ProjectNotesView::setDraft(const QString &draft)
{
    m_draft = draft;
    m_draftFits = fits(m_draft);
    render();
}

QCoro::Task<> ProjectNotesView::save()
{
    // The button state alone is not relied on: a second call during a save ends here because
    // m_busy is set.
    if (!canSave())
        co_return;
    QPointer self(this);
    m_busy = true;
    m_failure.clear();
    render();
    // The posted text is fixed before the wait. On success m_text takes this value, so the page
    // shows what was sent even if m_draft has changed since.
    const QString sent = m_draft;
    bool saved = false;
    try {
        QJsonObject body;
        body.insert(m_field, sent);
        co_await API::post(u"webapi/projects/"_s + QString::number(m_id) + u"/details"_s, body);
        saved = true;
    } catch (const std::exception &) {
        // One text for every failure; the error's own words are not shown.
    }
    if (!self)
        co_return;
    // Cleared before accept() and render(), because the sheet refuses to be dismissed and its
    // buttons stay disabled while this is set.
    m_busy = false;
    if (saved) {
        m_text = sent;
        // A load that left before the write would bring back the notes it replaced.
        m_loadStamp.drop();
        // The dropped load returns before it would reset this, so the page would otherwise stay in
        // its loading state.
        m_loading = false;
        if (m_sheet)
            m_sheet->accept();
        // accept() already does this through the finished signal; the line also covers a save that
        // ends with no sheet left.
        m_editing = false;
    } else {
        // The sheet stays open with the draft, and render() puts the text on its failure line, so
        // the user can try again.
        m_failure = saveFailure();
    }
    render();
}

void ProjectNotesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window, and cause no
    // load. Each time the program itself shows the page, the notes are read again.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

// Sets every widget from the state without asking what changed, so callers must finish updating
// the members first. The same failure text goes to the page and to the open sheet. changed() is
// emitted last and on every call, even when nothing differs.
void ProjectNotesView::render()
{
    m_screen->setLoading(m_loading);
    m_screen->setFailure(m_failure);
    m_notes->setText(m_text.isEmpty() ? L::t(u"אין עדיין פרטים."_s, u"No details yet."_s) : m_text);
    m_edit->setEnabled(canEdit());
    if (m_sheet) {
        m_sheet->save->setEnabled(canSave());
        m_sheet->cancel->setEnabled(!m_busy);
        m_sheet->failure->setText(m_failure);
        m_sheet->failure->setVisible(!m_failure.isEmpty());
    }
    Q_EMIT changed();
}
