#include "app/files/text_preview.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// Longest run of text laid out as one paragraph. A paragraph is laid out whole as soon as any of
// it shows, and a megabyte without a line break took seconds; cut in pieces, only those on screen
// are laid out.
constexpr qsizetype pieceLength = 4096;
constexpr int continued = 1; // block state: this block goes on from the one before, with no break

// A read-only view whose copies join the pieces of a long line again.
class ReadingView : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    void showText(QString text)
    {
        // Only line feeds end paragraphs here, so the pieces counted below are the view's blocks.
        text.replace(u"\r\n"_s, u"\n"_s);
        for (QChar &c : text) {
            if (c == u'\r' || c == QChar::ParagraphSeparator)
                c = u'\n';
            else if (c.unicode() == 0xFDD0
                || c.unicode() == 0xFDD1) // the document would open frames at these
                c = QChar::ReplacementCharacter;
        }
        QString pieces;
        pieces.reserve(text.size() + text.size() / pieceLength + 1);
        QList<int> continuations;
        int block = 0;
        qsizetype line = 0;
        for (;;) {
            qsizetype end = text.indexOf(u'\n', line);
            if (end < 0)
                end = text.size();
            qsizetype at = line;
            while (end - at > pieceLength) {
                qsizetype cut = at + pieceLength;
                // After a space where one is near, so that the piece ends where wrapping could.
                const qsizetype space
                    = QStringView(text).mid(cut - pieceLength / 4, pieceLength / 4).lastIndexOf(u' ');
                if (space >= 0)
                    cut = cut - pieceLength / 4 + space + 1;
                else if (text.at(cut - 1).isHighSurrogate())
                    --cut;
                pieces += QStringView(text).mid(at, cut - at);
                pieces += u'\n';
                continuations.append(++block);
                at = cut;
            }
            pieces += QStringView(text).mid(at, end - at);
            if (end == text.size())
                break;
            pieces += u'\n';
            ++block;
            line = end + 1;
        }
        setPlainText(pieces);
        for (const int number : std::as_const(continuations))
            document()->findBlockByNumber(number).setUserState(continued);
    }

protected:
    QMimeData *createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        QString copied;
        for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
             block = block.next()) {
            const int from = std::max(start - block.position(), 0);
            const int to = std::min(end - block.position(), block.length() - 1);
            if (block.position() > start && block.userState() != continued)
                copied += u'\n';
            copied += block.text().mid(from, to - from);
        }
        auto *data = new QMimeData;
        data->setText(copied);
        return data;
    }
};

QPlainTextEdit *readingView(QString text, QWidget *parent)
{
    auto *view = new ReadingView(parent);
    view->setObjectName(u"chat.text.view"_s);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // every line wraps
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->showText(std::move(text));
    return view;
}

QString cutText()
{
    return L::t(u"מוצגים רק 2 ה־MB הראשונים של הקובץ."_s, u"Only the first 2 MB of this file are shown."_s,
        u"Показаны только первые 2 МБ файла."_s);
}

} // namespace

ChatTextPreview::ChatTextPreview(QString text, bool cut, QString name, QWidget *window)
    : WindowOverlay(window)
    , m_view(readingView(std::move(text), this))
    , m_cut(new QLabel(cutText(), this))
    , m_close(new SymbolButton(
          u"xmark"_s, 22, [] { return Skins::current().text; }, this))
{
    setObjectName(u"chat.text.preview"_s);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    Tint::repaint(this);

    auto *title = new QLabel(name, this);
    title->setObjectName(u"chat.text.name"_s);
    title->setFont(TextStyle::headline());
    title->setTextFormat(Qt::PlainText);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::text(title, &Skin::text);

    m_close->setObjectName(u"chat.text.close"_s);
    m_close->setAccessibleName(WindowOverlay::closeText());
    connect(m_close, &QAbstractButton::clicked, this, &ChatTextPreview::dismiss);

    m_cut->setObjectName(u"chat.text.cut"_s);
    m_cut->setFont(TextStyle::footnote());
    m_cut->setWordWrap(true);
    m_cut->setVisible(cut);
    Tint::text(m_cut, &Skin::dim);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 8, 8);
    header->addWidget(title, 1);
    header->addWidget(m_close);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_view, 1);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 6, 16, 8);
    footer->addWidget(m_cut);
    column->addLayout(footer);
}

ChatTextPreview *ChatTextPreview::present(QWidget *window, const QString &file)
{
    if (!window)
        return nullptr;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = in.read(shownBytes);
    if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
        return nullptr;
    const bool cut = !in.atEnd();
    // A byte order mark says UTF-16 or UTF-32; anything else is read as UTF-8. The decoder keeps
    // a character cut in half at the limit to itself instead of showing a broken one.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    auto *preview = new ChatTextPreview(std::move(text), cut, QFileInfo(file).fileName(), window);
    preview->show();
    return preview;
}

void ChatTextPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

QList<QWidget *> ChatTextPreview::focusOrder() const
{
    return {m_view, m_close};
}

QWidget *ChatTextPreview::initialFocus()
{
    return m_view;
}
