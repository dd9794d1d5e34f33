/*
 * Builds the sheet that creates or edits one vault item. What is typed lives in m_values and
 * m_drawing, not in the widgets: an input or button changes that state and calls render(), which
 * brings the widgets into line with it. An existing item is copied in when the sheet is shown,
 * along with m_original, the baseline that tells changed fields from untouched ones. Save hands
 * the outgoing fields to a coroutine that does not depend on the sheet and reports back through
 * finish() if the sheet is still there.
 */
#include "system/vault/vault_editor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "system/vault/vault_signature.h"
#include "system/vault/vault_store.h"
#include "system/vault/vault_text.h"

using namespace Qt::StringLiterals;

namespace vault_editor {

// The layout in padSection() leaves 8 px on each side, so the pad itself gets 214 of these 230 px.
constexpr int padHeight = 230;

// Spaces of every kind and tabs, but not line breaks, at both ends.
QString trimmedTitle(const QString &text)
{
    // isSpace() also accepts line feed and carriage return, so these two are ruled out first; a
    // title holding just a line feed is therefore not blank.
    const auto blank = [](QChar c) { return c != u'\n' && c != u'\r' && (c.isSpace() || c == u'\t'); };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text.at(from)))
        ++from;
    // Stops at `from`, so a text of blanks alone gives an empty result. For "  a b " the loops end
    // at from = 2 and to = 5, and mid(2, 3) is "a b", with the inner space kept.
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Hints steer on-screen keyboards and do not validate: other characters can still arrive by paste
// or a hardware keyboard.
Qt::InputMethodHints hintsFor(const QString &key)
{
    if (key == u"card_number" || key == u"cvv")
        return Qt::ImhDigitsOnly;
    if (key == u"expiry")
        return Qt::ImhPreferNumbers;
    if (key == u"url" || key == u"site")
        return Qt::ImhUrlCharactersOnly;
    return Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
}

// The white box the signature is drawn in, with the old picture and the hint while nothing new
// is drawn, and the line to sign on. White whatever the skin, as paper is.
class PadBox : public QWidget
{
public:
    // Keeps pointers to the editor's own picture and drawing, so both must outlive the box. It
    // sees their new contents without a setter, but someone has to call update(), which render()
    // does.
    PadBox(const QImage *oldPicture, const SignatureDrawing *drawing, QWidget *parent)
        : QWidget(parent)
        , m_oldPicture(oldPicture)
        , m_drawing(drawing)
    {
        setObjectName(u"vault.signbox"_s);
        setFixedHeight(padHeight);
    }

protected:
    // A parent paints before its children, so all of this lies beneath the SignaturePad that fills
    // the box.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(box, Qt::white);
        if (m_drawing->isEmpty()) {
            if (!m_oldPicture->isNull()) {
                const QRectF room = QRectF(rect()).adjusted(18, 18, -18, -18);
                // Fits the picture inside an 18 px margin without distortion. In a box 400 wide
                // the room is 364 x 194, so a 600 x 200 picture becomes about 364 x 121 and is
                // centred, leaving equal space above and below.
                const QSizeF fitted = QSizeF(m_oldPicture->size()).scaled(room.size(), Qt::KeepAspectRatio);
                const QRectF at(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
                painter.setOpacity(0.3);
                painter.drawImage(at, *m_oldPicture);
                // Full opacity again, or the hint and the signing line would be faded as well.
                painter.setOpacity(1);
            }
            QFont font = TextStyle::footnote();
            painter.setFont(font);
            painter.setPen(QColor(0, 0, 0, int(0.35 * 255)));
            const QString hint = m_oldPicture->isNull() ? VaultText::signHere() : VaultText::redraw();
            const int lineHeight = QFontMetrics(font).height();
            // The hint ends 10 px above the bottom and the signing line sits at 230 - 34 = 196.
            // With a text height of 16 the hint spans 204 to 220, clear of the line.
            painter.drawText(
                QRect(0, height() - 10 - lineHeight, width(), lineHeight), Qt::AlignCenter, hint);
        }
        painter.fillRect(QRectF(24, height() - 34, width() - 48, 1), QColor(0, 0, 0, int(0.18 * 255)));
    }

private:
    const QImage *m_oldPicture;
    const SignatureDrawing *m_drawing;
};

} // namespace vault_editor

// The save, run apart from the sheet: the store outlives it, and `saved` is called on success
// even after Cancel closed the sheet.
struct VaultEditorSaving
{
    // Parameters are taken by value because the coroutine goes on after the caller has returned;
    // references to the sheet's members could dangle. The two QPointers turn null when their
    // objects are destroyed.
    static QCoro::Task<> run(QPointer<VaultStore> store, std::optional<QString> id, QString kind,
        QMap<QString, QString> fields, QPointer<VaultEditor> editor, VaultEditor::Saved saved)
    {
        // Stays empty unless the save succeeds, which is how finish() tells success from failure.
        std::optional<VaultItem> item;
        QString failure;
        try {
            // Thrown inside the try so that a missing store ends in the general message below,
            // like other unexpected errors.
            if (!store)
                throw std::runtime_error("no store");
            VaultItem answer = co_await store->save(std::move(id), std::move(kind), std::move(fields), false);
            item = std::move(answer);
        } catch (const API::Failed &failed) {
            // A refusal without a reason still says something: status 500 becomes "HTTP 500".
            failure = failed.reason.isEmpty() ? u"HTTP "_s + QString::number(failed.status) : failed.reason;
        } catch (...) {
            failure = VaultEditor::savingFailed();
        }
        if (item && saved)
            saved(*item);
        // Tested after both the wait and the callback, since the sheet may have been deleted
        // during either.
        if (editor)
            editor->finish(std::move(item), std::move(failure));
    }
};

// `kind` counts for a new item alone; an existing one brings its own. Members are initialised in
// declaration order, so m_kind must be declared before m_item: its initialiser reads `item`, which
// m_item's then moves from.
VaultEditor::VaultEditor(
    VaultStore &store, VaultKind kind, std::optional<VaultItem> item, Saved saved, QWidget *parent)
    : QDialog(parent)
    , m_store(&store)
    , m_kind(item ? item->shownKind() : kind)
    , m_item(std::move(item))
    , m_saved(std::move(saved))
{
    setObjectName(u"vault.editor"_s);
    setWindowModality(Qt::WindowModal);
    // Accepting or rejecting the sheet deletes it, so code that may run later must hold it by
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_item ? editTitle() : newTitle());
    if (m_item && m_item->secrets)
        m_oldPicture = VaultSignature::decode(m_item->secrets->value(u"image"_s), QSize(1200, 600));

    auto *cancel = sheetBarButton(u"vault.cancel"_s, CommonWords::cancel());
    m_saveButton = sheetBarButton(u"vault.save"_s, L::t(u"שמירה"_s, u"Save"_s, u"Сохранить"_s));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &VaultEditor::save);

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    // An existing item gets no picker, in keeping with setKind(), which refuses to change its
    // kind.
    if (!m_item) {
        auto *row = new QHBoxLayout;
        row->addWidget(
            WrittenText::label(L::t(u"סוג"_s, u"Type"_s, u"Тип"_s), TextStyle::subheadline(), &Skin::dim));
        m_kindPicker = new QComboBox;
        m_kindPicker->setObjectName(u"vault.kind"_s);
        m_kindPicker->setAccessibleName(u"vault.kind"_s);
        const QColor ink = Skins::current().text.resolve();
        for (VaultKind one : Vault::allKinds())
            m_kindPicker->addItem(Symbols::icon(Vault::symbol(one), ink), Vault::title(one), int(one));
        m_kindPicker->setCurrentIndex(int(Vault::allKinds().indexOf(m_kind)));
        // The index is a position in allKinds(), the order the entries were added in. `activated`
        // reports the user's choice and not setCurrentIndex(), so setKind() can move the picker
        // without being called again.
        connect(m_kindPicker, &QComboBox::activated, this,
            [this](int index) { setKind(Vault::allKinds().at(index)); });
        row->addWidget(m_kindPicker, 1);
        column->addLayout(row);
    }
    m_fields = new QWidget;
    m_fieldsColumn = new QVBoxLayout(m_fields);
    m_fieldsColumn->setContentsMargins({});
    m_fieldsColumn->setSpacing(8);
    column->addWidget(m_fields);
    QLabel *encrypted = WrittenText::label(VaultText::encrypted(), TextStyle::footnote(), &Skin::faint);
    column->addWidget(encrypted);
    m_pad = padSection();
    column->addWidget(m_pad);
    m_failureLine = WrittenText::label({}, TextStyle::footnote());
    m_failureLine->setObjectName(u"vault.failure"_s);
    Tint::text(m_failureLine, Ink::pink());
    column->addWidget(m_failureLine);
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setWidget(form);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    // The bar is outside the scroll area, so Cancel and Save stay in reach however long the form
    // is.
    frame->addWidget(sheetBar(cancel, m_item ? editTitle() : newTitle(), m_saveButton));
    frame->addWidget(m_scroll, 1);
    resize(460, 620);

    // Must come last: render() touches the pad, the failure line, the scroll area and the Save
    // button, and looks up the inputs that buildFields() makes.
    buildFields();
    render();
}

VaultEditor::~VaultEditor()
{
    // The typed and revealed values go with the sheet.
    m_values.clear();
    m_original.clear();
}

QString VaultEditor::newTitle()
{
    return L::t(u"חדש בכספת"_s, u"New in the vault"_s, u"Новое в хранилище"_s);
}

QString VaultEditor::editTitle()
{
    return L::t(u"עריכה"_s, u"Edit"_s, u"Изменить"_s);
}

QString VaultEditor::savingFailed()
{
    return L::t(u"השמירה נכשלה."_s, u"Saving failed."_s, u"Не удалось сохранить."_s);
}

QWidget *VaultEditor::padSection()
{
    auto *section = new QWidget;
    section->setObjectName(u"vault.signsection"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins({});
    column->setSpacing(8);
    auto *box = new vault_editor::PadBox(&m_oldPicture, &m_drawing, section);
    auto *inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(8, 8, 8, 8);
    m_signPad = new SignaturePad(box);
    inBox->addWidget(m_signPad);
    column->addWidget(box);
    // New strokes go into m_drawing and return to the pad through render(). The hint, the Clear
    // button, ready() and the save all read m_drawing.
    connect(m_signPad, &SignaturePad::changed, this, &VaultEditor::setDrawing);
    m_clear = new QPushButton(Symbols::icon(u"eraser"_s, Ink::red().resolve()), VaultText::clear());
    m_clear->setObjectName(u"vault.sign.clear"_s);
    m_clear->setFlat(true);
    Tint::text(m_clear, Ink::red());
    // An empty drawing brings back the hint and any old picture, and for a new signature turns
    // Save off again.
    connect(m_clear, &QPushButton::clicked, this, [this] { setDrawing({}); });
    auto *clearRow = new QHBoxLayout;
    clearRow->addWidget(m_clear);
    clearRow->addStretch(1);
    column->addLayout(clearRow);
    column->addWidget(WrittenText::label(VaultText::primaryLine(), TextStyle::footnote(), &Skin::faint));
    return section;
}

// Replaces the input rows with those of m_kind, filled from m_values. Text typed under another
// kind stays in the map, so a key both kinds share keeps its text.
void VaultEditor::buildFields()
{
    // takeAt() passes the layout item to the caller, which deletes it; the widget is not owned by
    // that item and has to be disposed of separately.
    while (QLayoutItem *item = m_fieldsColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the form at once: the other kind's inputs must not answer for this one's.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (const VaultField &field : Vault::fields(m_kind)) {
        // A copy for the lambdas below, which run long after `field` has gone.
        const QString key = field.key;
        auto *row = new QWidget;
        if (field.isLong) {
            auto *box = new QVBoxLayout(row);
            box->setContentsMargins({});
            box->setSpacing(4);
            box->addWidget(WrittenText::label(field.label, TextStyle::caption(), &Skin::dim));
            auto *editor = new QPlainTextEdit;
            editor->setObjectName(u"vault.field."_s + key);
            editor->setAccessibleName(field.label);
            editor->setMinimumHeight(70);
            // QPlainTextEdit has no password echo mode, so for a long field `secret` changes the
            // font and adds no eye.
            editor->setFont(field.secret ? TextStyle::monospaced(TextStyle::body()) : TextStyle::body());
            editor->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
            editor->setPlainText(m_values.value(key));
            // textChanged also fires when render() sets the text. The nested render() then finds
            // editor and map equal and goes no further. Connecting after setPlainText() keeps the
            // first fill from counting as an edit.
            connect(editor, &QPlainTextEdit::textChanged, this, [this, key, editor] {
                m_values.insert(key, editor->toPlainText());
                render();
            });
            box->addWidget(editor);
        } else {
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins({});
            QLabel *label = WrittenText::label(field.label, TextStyle::subheadline(), &Skin::dim);
            label->setWordWrap(false);
            label->setFixedWidth(96);
            line->addWidget(label);
            auto *input = new QLineEdit;
            input->setObjectName(u"vault.field."_s + key);
            input->setAccessibleName(field.label);
            input->setPlaceholderText(field.label);
            input->setInputMethodHints(vault_editor::hintsFor(key));
            input->setText(m_values.value(key));
            // textEdited fires for the user's edits and not for setText(), so render() can write
            // to the input without coming back here.
            connect(input, &QLineEdit::textEdited, this, [this, key](const QString &text) {
                m_values.insert(key, text);
                render();
            });
            line->addWidget(input, 1);
            if (field.secret) {
                auto *eye = new SymbolButton(u"eye"_s, 16, [] { return Skins::current().dim; });
                eye->setObjectName(u"vault.eye."_s + key);
                eye->setAccessibleName(u"vault.eye."_s + key);
                eye->setFrame({30, 30});
                connect(eye, &QAbstractButton::clicked, this, [this, key] { toggleVisible(key); });
                line->addWidget(eye);
            }
            if (key == u"password") {
                auto *wand
                    = new SymbolButton(u"wand.and.stars"_s, 16, [] { return Skins::current().accent; });
                wand->setObjectName(u"vault.generate"_s);
                wand->setAccessibleName(u"vault.generate"_s);
                wand->setFrame({30, 30});
                connect(wand, &QAbstractButton::clicked, this, &VaultEditor::generatePassword);
                line->addWidget(wand);
            }
        }
        // Adding the row makes it a descendant of m_fields, where render() finds the inputs by
        // object name.
        m_fieldsColumn->addWidget(row);
    }
}

void VaultEditor::render()
{
    for (const VaultField &field : Vault::fields(m_kind)) {
        const QString text = m_values.value(field.key);
        if (auto *input = m_fields->findChild<QLineEdit *>(u"vault.field."_s + field.key)) {
            // setText() moves the cursor to the end, so it is skipped when nothing differs;
            // otherwise typing in the middle of a word would throw the cursor off at each key.
            if (input->text() != text)
                input->setText(text);
            // A secret starts masked and is readable while its key is in m_visible; the eye's
            // symbol follows the same flag.
            const bool clear = !field.secret || m_visible.contains(field.key);
            input->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
            if (auto *eye = m_fields->findChild<SymbolButton *>(u"vault.eye."_s + field.key))
                eye->setSymbol(clear ? u"eye.slash"_s : u"eye"_s, [] { return Skins::current().dim; });
        } else if (auto *editor = m_fields->findChild<QPlainTextEdit *>(u"vault.field."_s + field.key)) {
            if (editor->toPlainText() != text)
                editor->setPlainText(text);
        }
    }
    const bool signature = m_kind == VaultKind::Signature;
    m_pad->setVisible(signature);
    // Strokes on the pad must not be taken for scrolling.
    m_scroll->setVerticalScrollBarPolicy(signature ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_signPad->setDrawing(m_drawing);
    // The box merely holds pointers and cannot notice a change, so it is repainted here.
    m_pad->findChild<QWidget *>(u"vault.signbox"_s)->update();
    m_clear->setEnabled(!m_drawing.isEmpty());
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
    // Off while a save is running, so a second click cannot send the item twice.
    m_saveButton->setEnabled(!m_busy && ready());
}

// A title of spaces is not enough. A new signature also needs strokes, while an existing one may
// be saved without, for instance to change just its title.
bool VaultEditor::ready() const
{
    if (vault_editor::trimmedTitle(m_values.value(u"title"_s)).isEmpty())
        return false;
    if (m_kind != VaultKind::Signature || m_item)
        return true;
    return !m_drawing.isEmpty();
}

// Runs at each show but fills the values once: a non-empty m_values means there is text that must
// not be overwritten.
void VaultEditor::seed()
{
    if (!m_values.isEmpty() || !m_item)
        return;
    // A field the item has no value for becomes an empty string, in the baseline too, so leaving
    // it empty is not a change.
    for (const VaultField &field : Vault::fields(m_kind))
        m_values.insert(field.key, m_item->value(field.key).value_or(QString()));
    m_original = m_values;
    render();
}

void VaultEditor::setKind(VaultKind kind)
{
    if (m_item || kind == m_kind)
        return;
    // Set before buildFields() and render(), which both take the list of fields from m_kind.
    m_kind = kind;
    if (m_kindPicker)
        m_kindPicker->setCurrentIndex(int(Vault::allKinds().indexOf(kind)));
    buildFields();
    render();
}

void VaultEditor::setValue(const QString &key, const QString &text)
{
    m_values.insert(key, text);
    render();
}

void VaultEditor::setDrawing(const SignatureDrawing &drawing)
{
    m_drawing = drawing;
    render();
}

// Replaces whatever was in the field and unmasks it, so the user can see the new password before
// saving.
void VaultEditor::generatePassword()
{
    m_values.insert(u"password"_s, VaultStore::generate());
    m_visible.insert(u"password"_s);
    render();
}

void VaultEditor::toggleVisible(const QString &key)
{
    // remove() returns true if the key was there, so one test does both: the first click finds
    // nothing and inserts it, the second takes it out.
    if (!m_visible.remove(key))
        m_visible.insert(key);
    render();
}

// A new item sends all fields of its kind, empty ones included; an edit sends the changed ones. If
// the title stays "Bank" and the password goes from "a" to "b", the map holds just the password. A
// field the user emptied is sent as an empty string, not left out.
QMap<QString, QString> VaultEditor::outgoing() const
{
    QMap<QString, QString> fields;
    for (const VaultField &field : Vault::fields(m_kind)) {
        const QString text = m_values.value(field.key);
        if (!m_item || text != m_original.value(field.key))
            fields.insert(field.key, text); // as typed, never trimmed
    }
    if (m_kind == VaultKind::Signature) {
        // Without an encoded picture the key is left out altogether, not sent empty.
        if (const std::optional<QString> image = SignaturePad::png(m_drawing))
            fields.insert(u"image"_s, *image);
    }
    return fields;
}

void VaultEditor::save()
{
    // Checked here as well as on the button, since save() does not rely on how it was called.
    if (m_busy || !ready())
        return;
    m_busy = true;
    render();
    // An item keeps its own kind text, also one this app does not know.
    const QString kind = m_item ? m_item->kind : Vault::rawValue(m_kind);
    const std::optional<QString> id = m_item ? std::optional<QString>(m_item->id) : std::nullopt;
    // The store outlives the sheet; the save's own failures are caught inside it.
    QCoro::connect(
        VaultEditorSaving::run(m_store, id, kind, outgoing(), QPointer<VaultEditor>(this), m_saved),
        m_store.data(), [] {});
}

// On success the sheet closes and `failure` is ignored. On failure it stays open with everything
// typed, and clearing m_busy lets the user try again.
void VaultEditor::finish(std::optional<VaultItem> item, QString failure)
{
    m_busy = false;
    if (item) {
        accept();
        return;
    }
    m_failure = std::move(failure);
    render();
}

// The constructor builds the inputs while m_values is still empty; an existing item's text reaches
// them here, through the render() in seed().
void VaultEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    seed();
}
