#include "plugins/models/plugin_neighbours.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/lazy_rows.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "app/placeholder_page.h"
#include "plugins/models/model_systems_card.h"
#include "plugins/models/model_systems_text.h"
#include "plugins/records/plugin_pages.h"

using namespace Qt::StringLiterals;

namespace {

QLabel *headingLabel(const QString &text, const QString &id)
{
    QLabel *label = WrittenText::label(text, TextStyle::headline(), &Skin::text);
    label->setObjectName(id);
    label->setAccessibleName(text);
    return label;
}

// Up to this many unplaced files are laid out in their card at once; a longer list is a lazy one.
constexpr qsizetype eagerFiles = 12;

QWidget *unplacedLine(const QString &path)
{
    auto *file = new ClampedText(TextStyle::monospaced(TextStyle::caption()), &Skin::dim, 1);
    file->setObjectName(u"model-systems.unplaced.file"_s);
    file->setText(Bidi::leftToRightIsolate + path + Bidi::popIsolate);
    file->setAccessibleName(path);
    EnglishBlock::apply(file);
    return file;
}

// The family cards as the rows of a lazy column: a card is made when it comes near sight and
// set aside when it leaves.
class ModelFamilyColumn : public LazyColumn
{
public:
    explicit ModelFamilyColumn(QList<ModelSystems::Family> families)
        : m_families(std::move(families))
    {
        setObjectName(u"model-systems.families"_s);
        setSpacing(12);
        reload();
    }

protected:
    int rowCount() const override { return int(m_families.size()); }
    QString rowKey(int row) const override { return QString::number(row); }
    // A family's card never changes: a new reply makes a new section.
    size_t rowHash(int row) const override { return qHash(row); }
    int estimateRow(int row, int) const override
    {
        // The header and a line per system, near enough that the scroll bar does not jump.
        return 76 + 52 * int(m_families.at(row).systems.size());
    }
    int measureRow(const QWidget *widget, int, int width) const override
    {
        return naturalHeight(widget, width);
    }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        QWidget *slot = reused;
        if (!slot) {
            slot = new QWidget(this);
            auto *frame = new QVBoxLayout(slot);
            frame->setContentsMargins({});
        }
        if (slot->property(familyRow).toInt() != row || !slot->findChild<ModelFamilyCard *>()) {
            delete slot->findChild<ModelFamilyCard *>(QString(), Qt::FindDirectChildrenOnly);
            slot->layout()->addWidget(new ModelFamilyCard(m_families.at(row)));
            slot->setProperty(familyRow, row);
        }
        return slot;
    }

private:
    static constexpr const char *familyRow = "qv.familyRow";

    QList<ModelSystems::Family> m_families;
};

} // namespace

// ---- rows that open a page

PluginPageRow::PluginPageRow(
    const QString &id, const QString &icon, const QString &title, const QString &line, QWidget *parent)
    : PluginPageRow(id, icon, &Skin::accent2, title, line, parent)
{ }

PluginPageRow::PluginPageRow(const QString &id, const QString &icon, Tone Skin::*iconTone,
    const QString &title, const QString &line, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_icon(icon)
    , m_title(title)
{
    auto *button = new WholeButton(this);
    // A button keeps to its natural width by default; on a narrow page the row wraps its lines
    // instead of pushing the whole column past the page's edge.
    button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
    button->setObjectName(u"plugins.open."_s + id);
    button->setAccessibleName(title);
    auto *card = new Card(button);
    // The card only shows; the button around it takes the click.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        new SymbolView(icon, 24, [iconTone] { return Skins::current().*iconTone; }), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // One line, cut short where the row cannot hold it (the button says it whole): a wrapping
    // label guesses its width short and would break the title where it has room.
    auto *name = new ClampedText(TextStyle::headline(), &Skin::text, 1);
    name->setText(title);
    head->addWidget(name, 0);
    m_pill = new Pill(QString(), Skins::current().dim);
    m_pill->hide();
    head->addWidget(m_pill, 0, Qt::AlignVCenter);
    head->addStretch(1);
    text->addLayout(head);
    if (!line.isEmpty())
        text->addWidget(WrittenText::label(line, TextStyle::subheadline(), &Skin::dim));
    row->addLayout(text, 1);
    row->addWidget(
        new SymbolView(u"chevron.forward"_s, 12, [] { return Skins::current().dim; }), 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    auto *inside = new QVBoxLayout(button);
    inside->setContentsMargins({});
    inside->addWidget(card);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &PluginPageRow::open);
}

void PluginPageRow::setPill(const QString &text, const Tone &tone)
{
    m_pill->setText(text);
    m_pill->setTone(tone);
    m_pill->show();
}

void PluginPageRow::open()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    stack->push(new PlaceholderPage(m_icon, m_title, m_id), m_title, m_id);
}

RuxRouterPluginRow::RuxRouterPluginRow(QWidget *parent)
    : PluginPageRow(u"rux-router"_s, u"arrow.triangle.branch"_s, title(), line(), parent)
{
    setObjectName(u"plugins.rux-router"_s);
}

QString RuxRouterPluginRow::title()
{
    return L::t(u"למידת נתב הודעות"_s, u"Message Router Learning"_s, u"Обучение маршрутизатора сообщений"_s);
}

QString RuxRouterPluginRow::line()
{
    return L::t(u"לומד כל 4 הצבעות, ומשתפר גם לבד כל 3 ימים"_s,
        u"Learns every 4 votes, and improves on its own every 3 days"_s,
        u"Учится каждые 4 голоса и сам улучшается каждые 3 дня"_s);
}

void RuxRouterPluginRow::open()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    QWidget *page = PluginPages::routerPage();
    if (!page) {
        PluginPageRow::open();
        return;
    }
    stack->push(page, title(), pageId(), PageStack::Bar::BackOnly);
}

// ---- model systems

ModelSystemsSection::ModelSystemsSection(const ModelSystems &payload, QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    setObjectName(u"model-systems"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_column->installEventFilter(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *heading = new QWidget;
    auto *lines = new QVBoxLayout(heading);
    lines->setContentsMargins(0, 8, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(headingLabel(ModelSystemsText::section(), u"plugins.model-systems"_s));
    QLabel *line = WrittenText::label(ModelSystemsText::sectionLine(), TextStyle::caption(), &Skin::dim);
    line->setObjectName(u"model-systems.line"_s);
    lines->addWidget(line);
    column->addWidget(heading);

    if (payload.unplaced && !payload.unplaced->isEmpty()) {
        auto *card = new Card;
        card->setObjectName(u"model-systems.unplaced"_s);
        auto *note = new QHBoxLayout;
        note->setSpacing(6);
        note->addWidget(new SymbolView(u"exclamationmark.triangle.fill"_s, 14, [] { return Ink::amber(); }),
            0, Qt::AlignTop);
        QLabel *count = WrittenText::label(ModelSystemsText::unplaced(payload.unplaced->size()),
            TextStyle::semibold(TextStyle::subheadline()));
        Tint::text(count, Ink::amber());
        count->setObjectName(u"model-systems.unplaced.note"_s);
        note->addWidget(count, 1);
        card->content()->addLayout(note);
        const QStringList files = *payload.unplaced;
        if (files.size() <= eagerFiles) {
            for (const QString &path : files)
                card->add(unplacedLine(path));
        } else {
            // A scan may name thousands of files: only the lines near sight are made, and the
            // list is shared with the maker rather than copied per line.
            auto *lines = new LazyRows;
            lines->setObjectName(u"model-systems.unplaced.files"_s);
            lines->setSpacing(card->content()->spacing());
            QList<LazyRows::Row> rows;
            rows.reserve(files.size());
            for (qsizetype row = 0; row < files.size(); ++row)
                rows.append({QString::number(row), qHash(files.at(row)), {}});
            lines->setRows(std::move(rows), [files](int row) { return unplacedLine(files.at(row)); });
            card->add(lines);
        }
        column->addWidget(card);
    }
    column->addWidget(new ModelFamilyColumn(payload.families));
}

int ModelSystemsSection::heightForWidth(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.constEnd())
        return *known;
    const int height = m_column->heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

QSize ModelSystemsSection::sizeHint() const
{
    return m_column->sizeHint();
}

QSize ModelSystemsSection::minimumSizeHint() const
{
    return m_column->minimumSizeHint();
}

bool ModelSystemsSection::eventFilter(QObject *watched, QEvent *event)
{
    // The column's layout changed (a font, a language, a row's size): measure again.
    if (watched == m_column && event->type() == QEvent::LayoutRequest) {
        m_heights.clear();
        if (width() > 0)
            m_column->resize(width(), heightForWidth(width()));
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void ModelSystemsSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rows keep their own height whatever the hub gives for a moment (it may squeeze the
    // section for a turn while it settles): a squeeze clips the bottom instead of laying every
    // row out again, and only a new width does that.
    m_column->setGeometry(0, 0, width(), heightForWidth(width()));
}
