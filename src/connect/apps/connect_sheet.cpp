/*
 * Shows one ConnectAttempt as a dialog: the constructor builds the widgets once, and render sets
 * their text and visibility from the attempt each time it emits changed. The first showing starts
 * the load, the button starts the connection, and typed text goes back through setValue, which
 * emits changed and so leads to render again. The sheet keeps no results of its own beyond a copy
 * of the fields it has laid out. The attempt isn't owned here: closing deletes the sheet and
 * leaves the attempt alone, while the attempt's finished signal or its destruction closes the
 * sheet.
 */
#include "connect/apps/connect_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common_words.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "kit/centred_column.h"
#include "kit/ink.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/app_icon.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int iconSize = 52;
constexpr int padding = 20;
constexpr int spacing = 16;
constexpr int fieldPadding = 10;
constexpr qreal fieldRadius = 10;

QString closeText()
{
    return CommonWords::close();
}

bool hebrew()
{
    return L::current() == L::Language::He;
}

// An edge of the sheet, whatever the direction of the text it holds: a key or a server's
// English reason in a Hebrew sheet still keeps to the column's side.
Qt::Alignment edge(Qt::Alignment side)
{
    // In Hebrew the leading edge becomes the right one. visualAlignment also marks the result as
    // absolute, so the label or input doesn't mirror it a second time for its own direction.
    return QStyle::visualAlignment(hebrew() ? Qt::RightToLeft : Qt::LeftToRight, side);
}

QLabel *textLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(edge(Qt::AlignLeading) | Qt::AlignVCenter);
    // Names, help and errors come from the service, so they are shown literally; with automatic
    // detection, text that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

ConnectSheet *ConnectSheet::open(ConnectAttempt &attempt, QWidget *parent)
{
    auto *sheet = new ConnectSheet(attempt, parent ? parent->window() : nullptr);
    // The sheet frees itself once closed, so a caller mustn't keep the returned pointer past that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    return sheet;
}

// Member order matters: m_formColumn takes m_form, and the spinner and the note take m_noteRow, so
// the class has to declare the parents first. Widgets made here without a parent get one when they
// are added to a layout.
ConnectSheet::ConnectSheet(ConnectAttempt &attempt, QWidget *parent)
    : QDialog(parent)
    , m_attempt(&attempt)
    , m_title(textLabel(TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), nullptr))
    , m_loading(new QWidget)
    , m_headline(textLabel(TextStyle::subheadline(), nullptr))
    , m_form(new QWidget)
    , m_formColumn(new QVBoxLayout(m_form))
    , m_guide(new QPushButton)
    , m_noteRow(new QWidget)
    , m_noteSpinner(new Spinner(
          14, [] { return Skins::current().accent; }, m_noteRow))
    , m_note(textLabel(TextStyle::caption(), m_noteRow))
    , m_button(new ToneButton({QString(), true, [] { return Skins::current().accent; },
          TextStyle::weighted(TextStyle::body(), QFont::DemiBold), 40, 16}))
{
    const QString heading = L::t(u"חיבור"_s, u"Connection"_s, u"Подключение"_s);
    setObjectName(u"connect.sheet"_s);
    setWindowTitle(heading);
    setLayoutDirection(hebrew() ? Qt::RightToLeft : Qt::LeftToRight);
    resize(460, 560);
    Tint::repaint(this);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(padding, 10, padding, 10);
    auto *barTitle = textLabel(TextStyle::headline(), this);
    barTitle->setWordWrap(false);
    barTitle->setText(heading);
    Tint::text(barTitle, &Skin::text);
    auto *close = new QPushButton(closeText(), this);
    close->setObjectName(u"connect.close"_s);
    close->setAccessibleName(closeText());
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    Tint::text(close, &Skin::accent);
    // Closing leaves the attempt to the page: a provider's window may still be finishing.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // As wide as Close on the other side, so the title sits in the middle.
    auto *balance = new QWidget(this);
    balance->setFixedWidth(close->sizeHint().width());
    bar->addWidget(balance);
    bar->addStretch(1);
    bar->addWidget(barTitle);
    bar->addStretch(1);
    bar->addWidget(close);
    frame->addLayout(bar);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    QScrollArea *scroll = verticalScroller(content);
    scroll->setObjectName(u"connect.scroll"_s);
    frame->addWidget(scroll, 1);

    // The header: the logo, the title and the slug.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AppIcon(attempt.target().app.slug, iconSize, content));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_title->setObjectName(u"connect.title"_s);
    Tint::text(m_title, &Skin::text);
    auto *slug = textLabel(TextStyle::caption2(), content);
    slug->setText(attempt.target().app.slug);
    Tint::text(slug, &Skin::faint);
    names->addWidget(m_title);
    names->addWidget(slug);
    header->addLayout(names, 1);
    column->addLayout(header);

    m_loading->setObjectName(u"connect.loading"_s);
    auto *loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(0, 30, 0, 30);
    loadingRow->addWidget(new Spinner(
                              28, [] { return Skins::current().accent; }, m_loading),
        0, Qt::AlignHCenter);
    column->addWidget(m_loading);

    m_headline->setObjectName(u"connect.headline"_s);
    Tint::text(m_headline, &Skin::dim);
    column->addWidget(m_headline);

    m_form->setObjectName(u"connect.form"_s);
    m_formColumn->setContentsMargins(0, 0, 0, 0);
    m_formColumn->setSpacing(spacing);
    m_form->setVisible(false);
    column->addWidget(m_form);

    m_guide->setObjectName(u"connect.guide"_s);
    m_guide->setText(L::t(u"איפה למצוא את זה"_s, u"Where to find this"_s, u"Где это найти"_s));
    m_guide->setAccessibleName(m_guide->text());
    m_guide->setFlat(true);
    // A link, not a button: no frame and no inset, so it lines up with the column.
    m_guide->setStyleSheet(u"QPushButton { border: none; padding: 0; }"_s);
    m_guide->setCursor(Qt::PointingHandCursor);
    m_guide->setFont(TextStyle::caption());
    m_guide->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Tint::text(m_guide, &Skin::accent);
    connect(m_guide, &QPushButton::clicked, this, [this] {
        if (const auto url = m_attempt ? m_attempt->guide() : std::nullopt)
            openAddress(*url);
    });
    column->addWidget(m_guide, 0, Qt::AlignLeading);

    m_noteRow->setObjectName(u"connect.noteRow"_s);
    auto *noteLine = new QHBoxLayout(m_noteRow);
    noteLine->setContentsMargins(0, 0, 0, 0);
    noteLine->setSpacing(8);
    noteLine->addWidget(m_noteSpinner, 0, Qt::AlignVCenter);
    m_note->setObjectName(u"connect.note"_s);
    noteLine->addWidget(m_note, 1, Qt::AlignVCenter);
    column->addWidget(m_noteRow);

    m_button->setObjectName(u"connect.button"_s);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This connect is QObject's, wiring the signal; the one called on the attempt starts the
    // connection and does nothing while one is running.
    connect(m_button, &ToneButton::clicked, this, [this] {
        if (m_attempt)
            m_attempt->connect();
    });
    column->addWidget(m_button);
    column->addStretch(1);

    connect(&attempt, &ConnectAttempt::changed, this, &ConnectSheet::render);
    // The attempt ends by asking to be closed; a sheet closed earlier is gone and misses it.
    connect(&attempt, &ConnectAttempt::finished, this, &QDialog::accept);
    connect(&attempt, &QObject::destroyed, this, &QDialog::reject);
    // Nothing is emitted until the load answers, so this first pass sets the title and shows the
    // loading spinner; for an attempt that has already loaded it shows that state at once.
    render();
}

void ConnectSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being minimised, and the flag keeps
    // that from starting a second load.
    if (m_loadStarted || !m_attempt)
        return;
    m_loadStarted = true;
    // The load belongs to this showing: a sheet closed before it answers wants nothing of it.
    QCoro::connect(m_attempt->load(), this, [] {});
}

void ConnectSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

void ConnectSheet::render()
{
    if (!m_attempt)
        return;
    const ConnectAttempt &attempt = *m_attempt;
    m_title->setText(attempt.title());
    m_loading->setVisible(!attempt.requirements() && attempt.note().isEmpty());
    m_headline->setText(attempt.headline());
    m_headline->setVisible(!attempt.headline().isEmpty());
    // Each keystroke ends up here through setValue. Rebuilding then would delete the very input
    // being typed in, with its focus and cursor, so the form is remade when the field list itself
    // differs.
    if (attempt.fields() != m_shownFields)
        buildForm();
    m_guide->setVisible(attempt.guide().has_value());
    m_noteRow->setVisible(!attempt.note().isEmpty());
    m_noteSpinner->setVisible(attempt.busy());
    m_note->setText(attempt.note());
    // Passed as a function, so the colour is worked out from the role and look of the moment; once
    // the attempt is gone it falls back to dim.
    Tint::text(m_note, [attempt = m_attempt] { return attempt ? attempt->tone() : Skins::current().dim; });
    m_button->setText(attempt.buttonText());
    m_button->setAccessibleName(attempt.buttonText());
    m_button->setVisible(attempt.offersButton());
    // Two separate rules: a settled attempt hides the button, a busy one or a blank required field
    // greys it out. Filling the last required field enables it on that keystroke.
    m_button->setEnabled(!attempt.busy() && !attempt.missing());
}

void ConnectSheet::buildForm()
{
    // takeAt hands over the layout item, and deleting the item doesn't delete its widget, so both
    // are deleted here.
    while (QLayoutItem *item = m_formColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Kept for the comparison in render; without it every change would remake the form.
    m_shownFields = m_attempt->fields();
    for (const ConnectField &field : std::as_const(m_shownFields))
        m_formColumn->addWidget(fieldBlock(field));
    m_form->setVisible(!m_shownFields.isEmpty());
}

QWidget *ConnectSheet::fieldBlock(const ConnectField &field)
{
    auto *block = new QWidget(m_form);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    const QString label = field.label();
    auto *title = textLabel(TextStyle::weighted(TextStyle::caption(), QFont::Medium), block);
    title->setText(label);
    Tint::text(title, &Skin::text);
    column->addWidget(title);

    auto *ground = new RoundedPanel([] { return Skins::current().panel; }, fieldRadius, block);
    auto *inside = new QHBoxLayout(ground);
    inside->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    auto *input = new QLineEdit(ground);
    input->setObjectName(u"connect.field."_s + field.name);
    input->setAccessibleName(label);
    input->setPlaceholderText(label);
    input->setFrame(false);
    input->setFont(TextStyle::body());
    QPalette clear = input->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    input->setPalette(clear);
    Tint::text(input, &Skin::text);
    // Both cases come out as left: in a Hebrew sheet the trailing edge is the left one, and in the
    // others the leading edge is. Keys and IDs thus start at the left in every language.
    input->setAlignment(edge(hebrew() ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter);
    if (field.isSecret) {
        input->setEchoMode(QLineEdit::Password);
        // Asks input methods not to store the text, suggest words or change its case; the plain
        // branch leaves out just the first.
        input->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    } else {
        input->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    }
    // Filled before textChanged is connected, so restoring a value isn't taken for typing. Text
    // entered earlier under the same name comes back when the form is rebuilt or a new sheet
    // opens.
    input->setText(m_attempt->value(field.name));
    // The handler outlives this call, and field refers into m_shownFields, which the next rebuild
    // replaces, so the name is copied.
    const QString name = field.name;
    connect(input, &QLineEdit::textChanged, this, [this, name](const QString &text) {
        if (m_attempt)
            m_attempt->setValue(name, text);
    });
    inside->addWidget(input);
    column->addWidget(ground);

    if (const auto help = field.help()) {
        auto *note = textLabel(TextStyle::caption2(), block);
        note->setText(*help);
        Tint::text(note, &Skin::faint);
        column->addWidget(note);
    }
    return block;
}
