/*
 * Makes the labels, marks, layouts and blocks that other pages compose, from a text, a font and a
 * function that yields a tone. The text makers build on one another: `label` uses `tag`, which is
 * `plain` without wrapping, while `rich` and `english` fill a StyledLabel and `selectable` a
 * read-only editor. Tones travel as functions, so `role` looks its colour up at each call and
 * `fixed` keeps one value. No state is kept between calls. Widgets come back without a parent, so
 * the caller has to place them.
 */
#include "plugins/parts/health_watcher_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

#include "core/markup.h"
#include "kit/card.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/measured_label.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace WatcherParts {

namespace {

// More than any line-limited block can show at the narrowest width a page takes.
constexpr qsizetype charactersPerLine = 400;

// Beyond this many characters the text is not measured whole: it gets a screenful and scrolls.
constexpr qsizetype measuredLength = 20000;
// In pixels: the height of a text too long to measure. A measured text may grow to four times
// this, 1680.
constexpr int tallest = 420;

} // namespace

// A read-only editor in one of two modes, chosen once from the text's length: up to 20000
// characters it is measured whole and shows no scroll bar, beyond that it takes a set height and
// scrolls.
class SelectableText : public QPlainTextEdit
{
public:
    SelectableText(const QString &text, const QFont &font, ToneOf tone)
        : m_long(text.size() > measuredLength)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setFont(font);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(m_long ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        // `m_long` was decided on the text as given, so the breaks that `inBlocks` adds do not
        // affect the mode.
        setPlainText(m_long ? inBlocks(text) : text);
        if (Markup::lean(text).value_or(false))
            document()->setDefaultTextOption([&] {
                // Starting from the document's own option keeps its other settings. A text with no
                // clear lean never gets here and keeps the default direction.
                QTextOption option = document()->defaultTextOption();
                option.setTextDirection(Qt::RightToLeft);
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                return option;
            }());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        Tint::text(this, std::move(tone));
        // Copied after the tone is applied, so only the base changes here; a clear base lets the
        // block behind the editor show through.
        QPalette clear = palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        setPalette(clear);
        setAutoFillBackground(false);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (m_long)
            return tallest;
        // Measures 6 pixels narrower than the widget and adds 6 to the height: at width 200 the
        // text wraps at 194, and 90 pixels of lines give 96. The floor of 1 keeps the rectangle
        // valid at tiny widths, and its great height leaves the lines unbounded.
        const QRect bounds = QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(width - 6, 1), 1 << 20),
            Qt::TextWordWrap | Qt::TextWrapAnywhere, toPlainText());
        return std::min(bounds.height() + 6, tallest * 4);
    }
    QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 200)}; }
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // The size hint's height depends on the current width, so the layout has to ask for it
        // again after a resize.
        updateGeometry();
    }

private:
    // The editor lays out a paragraph whole, again at each width; one of a megabyte stalls it for
    // seconds. Cut into paragraphs of a few lines, at a space where there is one, only those in
    // view are laid out.
    static QString inBlocks(const QString &text)
    {
        constexpr qsizetype block = 2000;
        QString out;
        out.reserve(text.size() + text.size() / block + 1);
        qsizetype from = 0;
        while (text.size() - from > block) {
            // Looks backwards from the block's end for a space. With none after `from`, the text
            // is cut hard at 2000 characters; otherwise the cut moves one past the space, which
            // stays at the end of its block. Either way `cut` ends up beyond `from`, so the loop
            // finishes: 4500 characters without a space become 2000, 2000 and 500.
            qsizetype cut = text.lastIndexOf(u' ', from + block);
            if (cut <= from)
                cut = from + block;
            else
                ++cut;
            out += QStringView(text).mid(from, cut - from);
            // A piece that already ends in a line break gets no second one, which would show as an
            // empty line.
            if (!out.endsWith(u'\n'))
                out += u'\n';
            from = cut;
        }
        out += QStringView(text).mid(from);
        return out;
    }

    bool m_long;
};

ToneOf role(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

ToneOf fixed(const Tone &tone)
{
    // Holds a copy, since the function can outlive the tone it was made from.
    return [tone] { return tone; };
}

QString rlm()
{
    return u"\u200F"_s;
}

QHBoxLayout *row(int spacing)
{
    // Has no owner yet: the caller sets it on a widget or adds it to another layout.
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

QLabel *plain(const QString &text, const QFont &font, ToneOf tone)
{
    auto *label = new MeasuredLabel(text);
    // Without this QLabel guesses the format, and a text that looks like HTML would lose its tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(label, std::move(tone));
    return label;
}

QLabel *tag(const QString &text, const QFont &font, ToneOf tone)
{
    QLabel *label = plain(text, font, std::move(tone));
    label->setWordWrap(false);
    // Maximum makes the natural width the upper limit, so spare room in a row goes to its
    // neighbours.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

StyledLabel *rich(const QString &text, const QFont &font, ToneOf tone, std::optional<int> lines)
{
    // Cut before the markup is parsed, so parsing is bounded too: 3 lines keep the first 1200
    // characters.
    const QString cut = lines ? text.left(*lines * charactersPerLine) : text;
    auto *label = new StyledLabel(Markup::shown(cut), font);
    label->leanLike(cut);
    label->setTone([tone = std::move(tone)] { return tone().resolve(); });
    if (lines)
        label->setMaximumLines(*lines);
    return label;
}

QWidget *label(const QString &symbol, const QString &text, const QFont &font, const Tone &tone)
{
    auto *widget = new QWidget;
    widget->setAccessibleName(text);
    auto *layout = row(6);
    widget->setLayout(layout);
    auto *icon = new SymbolView(symbol, QFontMetrics(font).height() - 2, fixed(tone));
    // The outer widget already carries the title as its name, so the symbol gets an empty one.
    icon->setAccessibleName(QString());
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel *title = tag(text, font, fixed(tone)); // a wrapping label guesses a narrow width
    title->setObjectName(u"label.text"_s);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return widget;
}

QWidget *outcome(std::optional<bool> ok, int size)
{
    const bool failed = ok.has_value() && !*ok;
    auto *mark = new SymbolView(failed ? u"xmark.octagon.fill"_s : u"checkmark.circle.fill"_s, size,
        fixed(failed ? Ink::pink() : Ink::green()));
    mark->setObjectName(u"outcome"_s);
    return mark;
}

QWidget *chevron()
{
    return new SymbolView(u"chevron.forward"_s, 11, role(&Skin::dim));
}

QWidget *selectable(const QString &text, const QFont &font, ToneOf tone)
{
    // Only the parsed text is passed on; its styling runs are left out, as the editor shows plain
    // text.
    return new SelectableText(Markup::shown(text).text, font, std::move(tone));
}

StyledLabel *english(const QString &text, const QFont &font, ToneOf tone)
{
    Markup::Styled styled;
    styled.text = text;
    if (!text.isEmpty())
        styled.runs.append(Markup::Run {0, text.size(), {}, {}});
    auto *label = new StyledLabel(styled, font);
    label->setTone([tone = std::move(tone)] { return tone().resolve(); });
    EnglishBlock::apply(label);
    return label;
}

Card *card()
{
    auto *made = new Card;
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grows.setHeightForWidth(true);
    made->setSizePolicy(grows);
    // A column held to the top lays its rows out by their size hints, cutting wrapped lines
    // short; filling the card it lays them out by the height their width needs.
    made->content()->setAlignment(Qt::Alignment());
    return made;
}

QWidget *raised(QWidget *inside)
{
    auto *panel = new RoundedPanel(role(&Skin::raised), 10);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 10, 10, 10);
    // Adding it to the layout makes `inside` a child of the panel, which then deletes it.
    layout->addWidget(inside);
    return panel;
}

} // namespace WatcherParts
