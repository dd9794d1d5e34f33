/*
 * Shows one vault item with its fields, and lets the user reveal, copy, edit and delete. Secrets
 * are not in the item the page is given: fetch() asks for a revealed copy when one is needed, and
 * toggle(), copyField() and edit() wait for it. State lives in members, and render() rebuilds the
 * whole body from them after a change. The work is done in coroutines, so after a wait they test
 * that the page still exists and has not closed. When the store locks, closeNow() drops what was
 * revealed before it calls the owner back.
 */
#include "system/vault/vault_detail.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QFrame>
#include <QPalette>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/destructive_question.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_button.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/api.h"
#include "system/vault/vault_editor.h"
#include "system/vault/vault_secret_label.h"
#include "system/vault/vault_signature.h"
#include "system/vault/vault_store.h"
#include "system/vault/vault_text.h"

using namespace Qt::StringLiterals;

namespace vault_detail {

// The same dots stand for every hidden secret, so they say nothing about its length.
const QString hiddenValue = u"••••••••••"_s;
// Sets the signature box's height, and twice this is the height passed when the image is decoded.
constexpr int pictureHeight = 170;
constexpr int picturePadding = 14;

QString deleteWord()
{
    return L::t(u"מחיקה"_s, u"Delete"_s, u"Удалить"_s);
}

QString editWord()
{
    return L::t(u"עריכה"_s, u"Edit"_s, u"Изменить"_s);
}

QString cannotReach()
{
    return L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s);
}

// The kind's symbol on its tint at 0.15, 52 by 52.
class HeaderTile : public QWidget
{
public:
    HeaderTile(VaultKind kind, QWidget *parent)
        : QWidget(parent)
        , m_kind(kind)
    {
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint and not kept, so a repaint after a change of skin picks up the
        // new colour.
        const QColor tint = Vault::tint(m_kind).resolve();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 13, 13);
        painter.fillPath(path, Tone::faded(tint, 0.15));
        // A 24 by 24 symbol at offset 14 sits in the middle of the 52 by 52 tile: 14 + 24 + 14.
        Symbols::paint(painter, QRectF(14, 14, 24, 24), Vault::symbol(m_kind), tint, layoutDirection());
    }

private:
    VaultKind m_kind;
};

// The signature on white, fitted inside the padding; a spinner while there is none.
class PictureBox : public QWidget
{
public:
    // The image is fixed for the box's life. When it arrives later, render() makes a new box, so
    // the spinner never has to be taken out of this one.
    PictureBox(QImage ink, QWidget *parent)
        : QWidget(parent)
        , m_ink(std::move(ink))
    {
        setObjectName(u"vault.signature.image"_s);
        setFixedHeight(pictureHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (m_ink.isNull()) {
            auto *center = new QVBoxLayout(this);
            center->addWidget(new Spinner(22, this), 0, Qt::AlignCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(path, Qt::white);
        if (m_ink.isNull())
            return;
        const QRectF inside
            = QRectF(rect()).adjusted(picturePadding, picturePadding, -picturePadding, -picturePadding);
        QSizeF size = m_ink.size();
        // Fits the image without distortion. In a box 400 wide the inside is 372 by 142; an ink of
        // 1200 by 300 is limited by its width (0.31 against 0.47), becomes 372 by 93 and is
        // centred with 24.5 free above and below.
        size.scale(inside.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(inside.center());
        painter.drawImage(target, m_ink);
    }

private:
    QImage m_ink;
};

} // namespace vault_detail

using namespace vault_detail;

// Sets up the scroll area once; m_column stays for the page's life, and render() replaces only the
// body inside it. The store is kept by reference and must outlive the page.
VaultDetail::VaultDetail(VaultStore &store, VaultItem item, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_item(std::move(item))
    , m_close(std::move(close))
{
    setObjectName(u"vault.detail"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Any change that leaves the store locked closes the page, so an open item does not stay
    // readable after a lock.
    connect(&m_store, &VaultStore::changed, this, [this] {
        if (!m_store.unlocked())
            closeNow();
    });
    // Drawn before anything is fetched, so the page appears at once; a signature shows its spinner
    // meanwhile.
    render();
    // A signature is fetched unasked because the picture is what the page shows. For other kinds
    // the secrets wait until the user reveals, copies or edits.
    if (m_item.shownKind() == VaultKind::Signature)
        QCoro::connect(fetch(), this, [] {});
}

VaultDetail::~VaultDetail()
{
    // The sheet is the window's child, not ours: it must not outlive the page it edits for.
    delete m_sheet.data();
}

// Picks the fields worth a row, in the order of the kind's own list. A secret has no value here,
// so it is judged by whether its key is named in `has`; an item without `has` gets no secret rows.
// Other fields need a non-empty value.
QList<VaultField> VaultDetail::rows(const VaultItem &item)
{
    QList<VaultField> kept;
    const QStringList has = item.has.value_or(QStringList());
    for (const VaultField &field : Vault::fields(item.shownKind())) {
        // The header already shows the title.
        if (field.key == u"title"_s)
            continue;
        if (field.secret) {
            if (has.contains(field.key))
                kept.append(field);
        } else if (!item.value(field.key).value_or(QString()).isEmpty()) {
            kept.append(field);
        }
    }
    return kept;
}

void VaultDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The store may have locked before this page was shown, when its signal could not close it.
    if (!m_store.unlocked())
        closeNow();
}

void VaultDetail::closeNow()
{
    // Several paths can lead here, such as a lock while a deletion is running. The flag lets the
    // callback run once, and the coroutines read it after their waits.
    if (m_closed)
        return;
    m_closed = true;
    // Nothing revealed outlives the decision to close, even while the page waits for deletion.
    m_revealed.reset();
    m_shown.clear();
    m_ink = QImage();
    delete m_sheet.data();
    // Called last, since the owner may dispose of the page in it; no member is touched afterwards.
    if (m_close)
        m_close();
}

// Gets the revealed copy once and keeps it, so later calls return at once until saved() drops it.
// It does not throw for a failed reveal; callers look at m_revealed to learn whether there is one.
QCoro::Task<> VaultDetail::fetch()
{
    if (m_revealed || m_closed)
        co_return;
    QPointer<VaultDetail> self(this);
    // A local copy lives in the coroutine's frame and stays valid even if the page is deleted
    // during the wait.
    const QString id = m_item.id;
    std::optional<VaultItem> answer;
    try {
        VaultItem fresh = co_await VaultStore::reveal(id);
        answer = std::move(fresh);
    } catch (...) {
        // A failed reveal shows nothing: the value stays empty and the next need asks again.
    }
    // The order matters: `self` must be tested before m_closed, which is a member of a page that
    // may be gone. An answer that arrives after closing is dropped, so the secrets are not stored
    // again.
    if (!self || m_closed || !answer)
        co_return;
    m_revealed = std::move(answer);
    if (m_item.shownKind() == VaultKind::Signature) {
        // A missing set of secrets or a missing key gives an empty string here, not an error.
        const QString stored = m_revealed->secrets.value_or(QMap<QString, QString>()).value(u"image"_s);
        m_ink = VaultSignature::decode(stored, QSize(1200, 2 * pictureHeight));
    }
    render();
}

QCoro::Task<> VaultDetail::toggle(QString key)
{
    // Read before the wait, so a tap does what the row showed when it was tapped. Two quick taps
    // on a hidden row both see false and both insert the key: the value ends up shown and does not
    // flip back.
    const bool wasShown = m_shown.contains(key);
    QPointer<VaultDetail> self(this);
    co_await fetch();
    if (!self || m_closed)
        co_return;
    if (wasShown)
        m_shown.remove(key);
    else
        m_shown.insert(key);
    render();
}

// Copies without revealing on screen: the key is not added to m_shown, so a hidden value keeps its
// dots.
QCoro::Task<> VaultDetail::copyField(QString key)
{
    bool secret = false;
    for (const VaultField &field : Vault::fields(kind()))
        if (field.key == key)
            secret = field.secret;
    std::optional<QString> text;
    if (secret) {
        QPointer<VaultDetail> self(this);
        co_await fetch();
        // A failed reveal ends here with no note, so the page does not claim a copy that was not
        // made.
        if (!self || m_closed || !m_revealed)
            co_return;
        text = m_revealed->value(key);
    } else {
        text = m_item.value(key);
    }
    // An absent value leaves the clipboard as it is.
    if (!text)
        co_return;
    VaultStore::copy(*text);
    setNote(VaultText::copied(), false);
}

QCoro::Task<> VaultDetail::edit()
{
    QPointer<VaultDetail> self(this);
    co_await fetch();
    // m_sheet is tested after the wait and not before it: two clicks can both be waiting in
    // fetch(), and the second then finds the sheet the first one opened.
    if (!self || m_closed || m_sheet)
        co_return;
    // Seeded from the revealed copy; after a failed reveal its secret inputs start empty.
    auto *sheet = new VaultEditor(
        m_store, kind(), m_revealed ? *m_revealed : m_item,
        [self](const VaultItem &item) {
            if (self)
                self->saved(item);
        },
        window());
    // Kept because the sheet's parent is the window: closeNow() and the destructor reach it only
    // through this pointer.
    m_sheet = sheet;
    sheet->open();
}

QCoro::Task<> VaultDetail::makePrimary()
{
    QPointer<VaultDetail> self(this);
    std::optional<VaultItem> answer;
    try {
        VaultItem fresh = co_await m_store.save(m_item.id, VaultKind::Signature, {}, true);
        answer = std::move(fresh);
    } catch (...) {
        // The button stays; the list shows the service's state after its next load.
    }
    if (!self || m_closed || !answer)
        co_return;
    // Only the item is replaced. The revealed copy and the decoded picture stay, so the signature
    // does not go back to a spinner.
    m_item = std::move(*answer);
    render();
}

QCoro::Task<> VaultDetail::deleteItem()
{
    QPointer<VaultDetail> self(this);
    // Three outcomes in one value: none means deleted, a text is the note to show, and an empty
    // text is a failure that shows no note, because render() skips an empty one.
    std::optional<QString> failure;
    try {
        co_await m_store.deleteItem(m_item.id);
    } catch (const API::Unauthorized &) {
        // The session deals with a lost sign-in.
        failure = QString();
    } catch (const API::Failed &refused) {
        failure = refused.text();
    } catch (...) {
        failure = cannotReach();
    }
    if (!self || m_closed)
        co_return;
    if (failure) {
        setNote(*failure, true);
        co_return;
    }
    // Reached only after a deletion that succeeded; after a failure the page stays open, so the
    // user can try again.
    closeNow();
}

void VaultDetail::askDelete()
{
    const QString title = m_item.title;
    // The title is joined in and not passed through arg(), so a "%1" in it stays as typed.
    const QString question = L::t(
        u"למחוק את "_s + title + u"?"_s, u"Delete "_s + title + u"?"_s, u"Удалить "_s + title + u"?"_s);
    QPushButton *confirm = nullptr;
    QMessageBox *box = destructiveQuestion(this, question, deleteWord(), u"vault.delete"_s, u'.', &confirm);
    // Connected after the box is built, because the lambda copies `confirm` and it is filled by
    // that call. Closing the box in any way but the confirm button deletes nothing.
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        if (box->clickedButton() == confirm)
            QCoro::connect(deleteItem(), this, [] {});
    });
    box->open();
}

void VaultDetail::saved(const VaultItem &item)
{
    m_item = item;
    // The revealed copy holds the values from before the edit. It must go before the fetch below,
    // which returns at once while there is one; clearing m_shown hides the rows again.
    m_revealed.reset();
    m_shown.clear();
    if (m_item.shownKind() == VaultKind::Signature) {
        // Without this the old signature would stay on screen until the new one is decoded; a null
        // image shows the spinner instead.
        m_ink = QImage();
        QCoro::connect(fetch(), this, [] {});
    }
    render();
}

// The note is kept in members, so it survives later rebuilds until another call replaces it.
void VaultDetail::setNote(QString text, bool failed)
{
    m_note = std::move(text);
    m_noteFailed = failed;
    render();
}

// Builds its widgets under m_body, so render() must have made the new body before it calls this.
// The same holds for signatureCard() and fieldRow().
QWidget *VaultDetail::header()
{
    auto *row = new QWidget(m_body);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new HeaderTile(kind(), row), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout();
    names->setSpacing(3);
    auto *title = new QLabel(m_item.title, row);
    title->setObjectName(u"vault.title"_s);
    title->setFont(TextStyle::semibold(TextStyle::title3()));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Tint::text(title, &Skin::text);
    names->addWidget(title);
    auto *pills = new QHBoxLayout();
    pills->setSpacing(6);
    pills->addWidget(new Pill(Vault::title(kind()), Vault::tint(kind()), row));
    // An item that does not say whether it is primary counts as not primary; signatureCard() reads
    // it the same way and offers the button.
    if (m_item.primary.value_or(false)) {
        auto *primary = new Pill(VaultText::primary(), Ink::gold(), row);
        primary->setObjectName(u"vault.primary"_s);
        pills->addWidget(primary);
    }
    pills->addStretch(1);
    names->addLayout(pills);
    line->addLayout(names, 1);
    auto *edit = new QPushButton(editWord(), row);
    edit->setObjectName(u"vault.edit"_s);
    // `this->` is needed: the local button named edit hides the method of that name.
    connect(edit, &QPushButton::clicked, this, [this] { QCoro::connect(this->edit(), this, [] {}); });
    line->addWidget(edit, 0, Qt::AlignTop);
    return row;
}

QWidget *VaultDetail::signatureCard()
{
    auto *card = new QWidget(m_body);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PictureBox(m_ink, card));
    // Offered only while the item is not primary; after makePrimary() succeeds, the rebuilt card
    // reads the new state.
    if (!m_item.primary.value_or(false)) {
        auto *primary = new QPushButton(VaultText::makePrimary(), card);
        primary->setObjectName(u"vault.signature.primary"_s);
        primary->setIcon(Symbols::icon(u"star.fill"_s, Ink::gold().resolve()));
        primary->setFont(TextStyle::semibold(TextStyle::subheadline()));
        Tint::text(primary, Ink::gold());
        connect(primary, &QPushButton::clicked, this, [this] { QCoro::connect(makePrimary(), this, [] {}); });
        column->addWidget(primary);
    }
    auto *line = new QLabel(VaultText::primaryLine(), card);
    line->setFont(TextStyle::caption());
    line->setWordWrap(true);
    Tint::text(line, &Skin::dim);
    column->addWidget(line);
    return card;
}

QWidget *VaultDetail::fieldRow(const VaultField &field)
{
    auto *row = new QWidget(m_body);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(3);
    auto *label = new QLabel(field.label, row);
    label->setFont(TextStyle::caption());
    Tint::text(label, &Skin::faint);
    texts->addWidget(label);
    // Shown means that the user asked for it, not that the value is there: a secret marked as
    // shown without a revealed copy is drawn empty.
    const bool shown = m_shown.contains(field.key);
    QString value;
    if (!field.secret)
        value = m_item.value(field.key).value_or(QString());
    else if (!shown)
        value = hiddenValue;
    else if (m_revealed)
        value = m_revealed->value(field.key).value_or(QString());
    // Shortens the display only: a value of 450 characters shows its first 400 and an ellipsis,
    // while copyField() reads the full one. Long fields are shown whole.
    if (!field.isLong && value.size() > 400)
        value = value.left(400) + u'…';
    QLabel *shownValue = field.secret ? new VaultSecretLabel(value, row) : new QLabel(value, row);
    shownValue->setObjectName(u"vault.value."_s + field.key);
    shownValue->setTextFormat(Qt::PlainText);
    shownValue->setWordWrap(true);
    shownValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A wrapping label would align a left-to-right value (an address, a password) by its own
    // direction; it stands under its label at the leading edge.
    shownValue->setAlignment(
        (row->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    shownValue->setFont(field.secret && shown ? TextStyle::monospaced(TextStyle::body()) : TextStyle::body());
    // Room for two lines and 2 pixels: a line spacing of 20 gives 42. It must come after
    // setFont(), as the metrics belong to the label's current font.
    if (!field.isLong)
        shownValue->setMaximumHeight(2 * shownValue->fontMetrics().lineSpacing() + 2);
    Tint::text(shownValue, &Skin::text);
    texts->addWidget(shownValue);
    line->addLayout(texts, 1);
    line->addSpacing(6);
    // Copied for the lambdas below: `field` refers to an entry of a list that is local to render()
    // and is gone by the time a button is clicked.
    const QString key = field.key;
    if (field.secret) {
        auto *eye = new SymbolButton(
            shown ? u"eye.slash"_s : u"eye"_s, 18, [] { return Skins::current().dim; }, row);
        eye->setObjectName(u"vault.reveal."_s + key);
        eye->setFrame(QSize(32, 32));
        connect(
            eye, &QAbstractButton::clicked, this, [this, key] { QCoro::connect(toggle(key), this, [] {}); });
        line->addWidget(eye, 0, Qt::AlignTop);
    }
    auto *copy = new SymbolButton(
        u"doc.on.doc"_s, 18, [] { return Skins::current().dim; }, row);
    copy->setObjectName(u"vault.copy."_s + key);
    copy->setFrame(QSize(32, 32));
    connect(
        copy, &QAbstractButton::clicked, this, [this, key] { QCoro::connect(copyField(key), this, [] {}); });
    line->addWidget(copy, 0, Qt::AlignTop);
    return row;
}

// Throws the old body away and builds a new one from the members, so a method that changes state
// has to call this to make it visible. Pointers to widgets of the body must not be kept across it.
void VaultDetail::render()
{
    if (m_body) {
        // A button of the old rows may be the one whose click brought us here: out of the page
        // now, deleted once its signal returned.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // The parent is the scroll area's content widget, the one m_column lays out.
    m_body = new QWidget(m_column->parentWidget());
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(header());
    if (kind() == VaultKind::Signature)
        column->addWidget(signatureCard());
    const QList<VaultField> fields = rows(m_item);
    if (!fields.isEmpty()) {
        auto *card = new Card(m_body);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            card->add(fieldRow(fields.at(i)));
            // Lines go between rows and not after the last: three fields get two.
            if (i + 1 < fields.size()) {
                auto *divider = new QFrame(card);
                divider->setFixedHeight(1);
                divider->setAutoFillBackground(true);
                QPalette palette = divider->palette();
                palette.setColor(QPalette::Window, Skins::current().line.resolve());
                divider->setPalette(palette);
                card->add(divider);
            }
        }
        column->addWidget(card);
    }
    if (!m_note.isEmpty()) {
        auto *note = new QLabel(m_note, m_body);
        note->setObjectName(u"vault.note"_s);
        note->setFont(TextStyle::caption());
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        // Pink for a failure, green for a success, as set along with the text.
        Tint::text(note, m_noteFailed ? Ink::pink() : Ink::green());
        column->addWidget(note);
    }
    // The app's own button: a push button of the platform style lays its icon and text out apart
    // in right to left, the text cut at the far edge.
    auto *remove
        = new ToneButton({u"trash"_s, false, [] { return Ink::pink(); }, TextStyle::body(), 44, 12}, m_body);
    remove->setObjectName(u"vault.delete"_s);
    remove->setText(deleteWord());
    remove->setAccessibleName(deleteWord());
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Goes through the question first; nothing is deleted by this click alone.
    connect(remove, &QAbstractButton::clicked, this, &VaultDetail::askDelete);
    column->addWidget(remove);
    // Takes the spare height, so a short item keeps its parts together at the top.
    column->addStretch(1);
    m_column->addWidget(m_body);
}
