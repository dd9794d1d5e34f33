/*
 * Collects a name and a link in a modal dialog and passes them to a callback. Edits to the name
 * and changes of the busy flag both end in refreshSave(), the one place that decides whether Save
 * is enabled. A click on Save hands over the trimmed name, while Cancel rejects the dialog.
 */
#include "system/marketing/add_platform_sheet.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// A sheet of medium height: the two fields and room around them.
constexpr QSize addSheetSize {520, 300};

// Narrower than QChar::isSpace(), which would also accept line breaks and non-breaking spaces.
bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

AddPlatformSheet::AddPlatformSheet(Save save, QWidget *parent)
    : QDialog(parent)
    , m_save(std::move(save))
    , m_name(new QLineEdit)
    , m_url(new QLineEdit)
    , m_saveButton(sheetBarButton(u"platform-add.save"_s, L::t(u"שמירה"_s, u"Save"_s, u"Сохранить"_s)))
{
    setObjectName(u"platform-add.sheet"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title());
    resize(addSheetSize);
    Tint::repaint(this);

    auto *cancel = sheetBarButton(u"platform-add.cancel"_s, CommonWords::cancel());
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    frame->addWidget(sheetBar(cancel, title(), m_saveButton));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(20, 16, 20, 20);
    form->setSpacing(10);
    m_name->setObjectName(u"platform-add.name"_s);
    m_name->setPlaceholderText(
        L::t(u"שם, למשל Threads"_s, u"Name, for example Threads"_s, u"Name, for example Threads"_s));
    m_name->setAccessibleName(m_name->placeholderText());
    m_name->setFont(TextStyle::body());
    m_url->setObjectName(u"platform-add.url"_s);
    m_url->setPlaceholderText(
        L::t(u"קישור לפרופיל (לא חובה)"_s, u"Profile link (optional)"_s, u"Profile link (optional)"_s));
    m_url->setAccessibleName(m_url->placeholderText());
    m_url->setFont(TextStyle::body());
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // A link reads left to right in every language.
    m_url->setLayoutDirection(Qt::LeftToRight);
    form->addWidget(m_name);
    form->addWidget(m_url);
    form->addStretch(1);
    frame->addLayout(form, 1);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Just the name is watched, since the link is optional and has no say in whether Save is
    // enabled.
    connect(m_name, &QLineEdit::textChanged, this, &AddPlatformSheet::refreshSave);
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so a sheet built without a callback ignores
        // the click.
        if (!m_saveButton->isEnabled() || !m_save)
            return;
        // The name goes out without its outer blanks; the link goes out exactly as typed and may
        // be empty.
        m_save(trimmed(m_name->text()), m_url->text());
    });
    // No text has changed yet, so this first call is what disables Save while the name is empty.
    refreshSave();
}

QString AddPlatformSheet::title()
{
    return L::t(u"פלטפורמה חדשה"_s, u"New platform"_s, u"New platform"_s);
}

QString AddPlatformSheet::trimmed(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text.at(from)))
        ++from;
    // The lower bound stops this loop at the first one's position. For " My App\t" from is 1 and
    // to is 7, giving six characters; for three blanks from is already 3, the loop does not run
    // and the result is empty.
    while (to > from && isSpaceOrTab(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

void AddPlatformSheet::setTexts(const QString &name, const QString &url)
{
    // A name that differs from the current one emits textChanged, which updates Save without a
    // call here.
    m_name->setText(name);
    m_url->setText(url);
}

QString AddPlatformSheet::name() const
{
    return m_name->text();
}

QString AddPlatformSheet::url() const
{
    return m_url->text();
}

void AddPlatformSheet::setBusy(bool busy)
{
    m_busy = busy;
    refreshSave();
}

void AddPlatformSheet::refreshSave()
{
    // Tests the same trimmed text that a click would send, so a name of blanks alone cannot be
    // saved.
    m_saveButton->setEnabled(!m_busy && !trimmed(m_name->text()).isEmpty());
}

void AddPlatformSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
