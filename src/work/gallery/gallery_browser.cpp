/*
 * Fills a shelf's browser from the gallery model and sends each press back to it by item id.
 * Whenever the model changes, or a chip is chosen, refresh() updates the chips, settles the kind
 * on show and hands its items to one of three views (tiles, document rows, voice rows), giving the
 * other two empty lists. Row widgets are reused, so they hold little beyond an id and what is
 * drawn; lists and buttons look the item up at the moment of a press. Document downloads run
 * through one Act under a key per item, and its change signal updates both the spinners and the
 * failure line. The model is held weakly, and the download coroutine checks that the browser still
 * exists before touching it after a wait.
 */
#include "work/gallery/gallery_browser.h"

#include <QAbstractButton>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/skins.h"
#include "kit/whole_button.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/thin_bar.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "kit/spinner.h"
#include "app/files/stored_files.h"
#include "work/gallery/gallery_grid.h"
#include "net/gallery_images.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_picture.h"
#include "work/gallery/gallery_viewer.h"
#include "work/gallery/gallery_voice.h"
#include "work/records/project_file_copy.h"

using namespace Qt::StringLiterals;

namespace gallery_browser_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

// The symbol's size; the press area around it is 6 larger each way, so 32 by 32.
constexpr int verdictSize = 26;
constexpr int browserRowGap = 8;

// Item 42 gives "d42". openDoc() starts the download under this key and the document list asks for
// it to decide on the spinner, so both must build it here or a running download would show none.
QString downloadKey(qint64 id)
{
    return u"d"_s + QString::number(id);
}

// The grid shape of a picture kind: columns and width : height.
std::pair<int, double> shapeOf(GalleryKind kind)
{
    // The ratio is width over height: 0.5625 is 9 / 16, an upright tile, so a tile 90 wide stands
    // 160 high. Kinds without tiles also reach the default, which does no harm because refresh()
    // then gives the grid an empty list.
    switch (kind.value) {
    case GalleryKind::Short:
        return {3, 0.5625};
    case GalleryKind::Video:
        return {1, 16.0 / 9.0};
    default:
        return {3, 1.0};
    }
}

// refresh() uses this both to fill the grid and to show it. A kind that is neither listed here nor
// given a row list there would leave the space under its chip empty.
bool tiled(GalleryKind kind)
{
    return kind == GalleryKind::Short || kind == GalleryKind::Video || kind == GalleryKind::Image;
}

// The rounded, outlined card a row of the browser stands on.
void paintRowCard(QWidget *row, const QColor &fill, const QColor &edge)
{
    QPainter painter(row);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide is centred on its path, so an outline on the widget's very edge would lose its
    // outer half. With the inset a row 200 wide has its path from 0.5 to 199.5 and the whole line
    // stays inside.
    shape.addRoundedRect(QRectF(row->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

} // namespace

// The part of a document row that opens it: its symbol, its title and, while it downloads, a
// spinner.
class DocButton : public WholeButton
{
public:
    explicit DocButton(QWidget *parent)
        : WholeButton(parent)
        , m_symbol(new SymbolView(
              u"doc.richtext"_s, 22, [] { return Skins::current().accent; }, this))
        , m_title(new QLabel(this))
        , m_spinner(new Spinner(
              16, [] { return Skins::current().accent; }, this))
    {
        // The title wraps, so the height depends on the width. The flag has to be set on this
        // widget and on the row around it for the outer layout to ask for the height at the real
        // width.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // A fixed width around the symbol makes the titles of all rows start at the same distance
        // from the edge, whatever the symbol's own width.
        auto *symbolFrame = new QWidget(this);
        symbolFrame->setFixedWidth(36);
        auto *frameRow = new QHBoxLayout(symbolFrame);
        frameRow->setContentsMargins({});
        frameRow->addWidget(m_symbol, 0, Qt::AlignCenter);
        m_title->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
        m_title->setTextFormat(Qt::PlainText);
        m_title->setWordWrap(true);
        Tint::text(m_title, &Skin::text);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins({});
        row->setSpacing(12);
        row->addWidget(symbolFrame);
        row->addWidget(m_title, 1);
        row->addWidget(m_spinner);
        // The children cover most of the button; letting the mouse through them makes a press
        // anywhere on the symbol, title or spinner a press on the button itself.
        for (QWidget *part : {static_cast<QWidget *>(symbolFrame), static_cast<QWidget *>(m_symbol),
                 static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_spinner)})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_spinner->hide();
    }

    void set(const QString &title, bool busy)
    {
        // The constructor leaves the title's alignment alone, so the first fill sets it; later
        // direction changes come through changeEvent().
        alignTitle();
        m_title->setText(title);
        setAccessibleName(title);
        m_spinner->setVisible(busy);
    }

    QLabel *title() const { return m_title; }
    // Reads the spinner's own hidden flag rather than isVisible(), which would also be false
    // whenever the row or a parent is not on screen.
    bool spinning() const { return !m_spinner->isHidden(); }

protected:
    // Draws nothing but the focus ring: the children paint themselves and the card behind them
    // belongs to DocRow.
    void paintEvent(QPaintEvent *) override { paintFocusRing(this, 8); }

    void changeEvent(QEvent *event) override
    {
        WholeButton::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            alignTitle();
    }

private:
    // Against the interface's leading edge whatever the title's own direction, so that every
    // title starts beside its symbol.
    void alignTitle()
    {
        // AlignAbsolute makes left and right literal. Without it Qt may mirror them for
        // right-to-left content, undoing the choice made from the interface's direction.
        m_title->setAlignment(
            Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    }

    SymbolView *m_symbol;
    QLabel *m_title;
    Spinner *m_spinner;
};

// One document: the part that opens it and its verdicts, on the panel in a rounded, outlined
// shape.
class DocRow : public QWidget
{
public:
    // The verdicts start on id 0, which stands for no item yet; set() gives them the real one
    // before the row is of use.
    DocRow(GalleryModel *model, QWidget *parent)
        : QWidget(parent)
        , m_button(new DocButton(this))
        , m_verdicts(new GalleryVerdicts(model, 0, this))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(m_button, 1);
        row->addWidget(m_verdicts, 0, Qt::AlignVCenter);
        Tint::repaint(this);
    }

    // The id, the title and the verdicts have to change together: a reused row that kept an old id
    // would open or judge the item it showed before.
    void set(const ProjectGallery::Item &item, bool busy)
    {
        m_id = item.id;
        m_button->set(item.title, busy);
        m_verdicts->set(item.id, item.status);
    }

    qint64 id() const { return m_id; }
    DocButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        paintRowCard(this, skin.panel.resolve(), skin.line.resolve());
    }

private:
    DocButton *m_button;
    GalleryVerdicts *m_verdicts;
    qint64 m_id = 0;
};

// The round accent button that plays a voice item or stops it.
class PlayButton : public SymbolButton
{
public:
    explicit PlayButton(QWidget *parent)
        : SymbolButton(
            u"play.fill"_s, 16, [] { return Ink::onAccent(); }, parent)
    {
        setObjectName(u"gallery.voice.play"_s);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before the base class paints the symbol over the
            // disc. Qt allows one active painter on a widget at a time, so a second one opened by
            // the base would fail.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Skins::current().accent.resolve());
            painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        SymbolButton::paintEvent(event);
    }
};

// One voice item: the play button, the title in its own direction over the bar while it plays
// (else its length, when known), and its verdicts; tinted with the accent while it plays.
class VoiceRow : public QWidget
{
public:
    // What stands under the title.
    enum class Under { Nothing, Bar, Time };

    // Static so that the list can ask without a row widget: set() uses the answer to show the
    // parts and GalleryVoiceList::rowHash() uses it to notice a change of height. Both must go by
    // the same rule.
    static Under under(const ProjectGallery::Item &item, bool active)
    {
        // Playing comes first, so an item of unknown length still gets a bar. At rest, a duration
        // of 0 or one that galleryTime() turns into empty text leaves nothing under the title.
        if (active)
            return Under::Bar;
        return item.duration > 0 && !galleryTime(item.duration).isEmpty() ? Under::Time : Under::Nothing;
    }

    VoiceRow(GalleryModel *model, QWidget *parent)
        : QWidget(parent)
        , m_play(new PlayButton(this))
        , m_text(new QWidget(this))
        , m_title(new ClampedText(
              TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text, 2, m_text))
        , m_bar(new ThinBar([] { return Skins::current().accent; }, m_text))
        , m_time(new QLabel(m_text))
        , m_verdicts(new GalleryVerdicts(model, 0, this))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_time->setObjectName(u"gallery.voice.time"_s);
        m_time->setFont(TextStyle::caption());
        m_time->setTextFormat(Qt::PlainText);
        Tint::text(m_time, &Skin::faint);
        QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        textPolicy.setHeightForWidth(true);
        m_text->setSizePolicy(textPolicy);
        auto *column = new QVBoxLayout(m_text);
        column->setContentsMargins({});
        column->setSpacing(6);
        column->addWidget(m_title);
        m_bar->setObjectName(u"gallery.voice.bar"_s);
        column->addWidget(m_bar);
        column->addWidget(m_time);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(m_play, 0, Qt::AlignVCenter);
        row->addWidget(m_text, 1, Qt::AlignVCenter);
        row->addWidget(m_verdicts, 0, Qt::AlignVCenter);
        Tint::repaint(this);
        set(ProjectGallery::Item(), false, 0);
    }

    // Every part is set on each call, including those being hidden, because the widget may have
    // shown another item a moment ago.
    void set(const ProjectGallery::Item &item, bool active, double progress)
    {
        m_id = item.id;
        m_active = active;
        setObjectName(u"gallery.voice."_s + QString::number(item.id));
        setAccessibleName(objectName());
        m_play->setSymbol(active ? u"pause.fill"_s : u"play.fill"_s, [] { return Ink::onAccent(); });
        m_play->setAccessibleName(
            active ? L::t(u"השהה"_s, u"Pause"_s, u"Пауза"_s) : L::t(u"נגן"_s, u"Play"_s, u"Играть"_s));
        m_title->setText(item.title);
        // Goes before the time label's alignment below, which reads the direction of m_text.
        contentDirection(m_text, item.title);
        const Under shown = under(item, active);
        // Back to 0 at rest, so a row that stops or is reused does not keep the old progress in
        // its hidden bar.
        m_bar->setFraction(active ? progress : 0);
        m_bar->setVisible(shown == Under::Bar);
        // A time reads left to right, so the label would put it at the left of a Hebrew title.
        m_time->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (m_text->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
        m_time->setText(shown == Under::Time ? galleryTime(item.duration) : QString());
        m_time->setVisible(shown == Under::Time);
        m_verdicts->set(item.id, item.status);
        // The card's colours follow m_active and are painted by this widget, so a change in the
        // children alone would not redraw them.
        update();
    }

    qint64 id() const { return m_id; }
    bool active() const { return m_active; }
    PlayButton *play() const { return m_play; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        paintRowCard(this, m_active ? skin.accent.opacity(0.1).resolve() : skin.panel.resolve(),
            m_active ? skin.accent.opacity(0.4).resolve() : skin.line.resolve());
    }

private:
    PlayButton *m_play;
    QWidget *m_text;
    ClampedText *m_title;
    ThinBar *m_bar;
    QLabel *m_time;
    GalleryVerdicts *m_verdicts;
    qint64 m_id = 0;
    bool m_active = false;
};

} // namespace gallery_browser_file

using namespace gallery_browser_file;

// The rows of the kind on show (documents or voice items), 8 apart, each known by a letter of its
// kind and its id: only the rows in view exist as widgets.
class GalleryRowList : public LazyColumn
{
public:
    GalleryRowList(QString prefix, QWidget *parent)
        : LazyColumn(parent)
        , m_prefix(std::move(prefix))
    {
        setSpacing(browserRowGap);
        setFirstGuess(64);
    }

    // Replaces the whole list and reloads. For a change inside the same items, such as progress or
    // a spinner, refreshAll() is the lighter way.
    void setItems(QList<ProjectGallery::Item> items)
    {
        m_items = std::move(items);
        reload();
    }

    const QList<ProjectGallery::Item> &items() const { return m_items; }

    // The rows keep their places and show what changed in them.
    void refreshAll()
    {
        // The range includes its last row: three items give refresh(0, 2). An empty list would
        // give 0 to -1, hence the check.
        if (!m_items.isEmpty())
            refresh(0, int(m_items.size()) - 1);
    }

    QWidget *row(qint64 id) const { return rowWidget(key(id)); }
    // Document 7 is "d7" and voice item 7 is "v7". The key comes from the id and not the position,
    // so row() finds the same item after the list is reordered.
    QString key(qint64 id) const { return m_prefix + QString::number(id); }

protected:
    // The item a row shows now; rows are reused, so a press asks by id.
    const ProjectGallery::Item *find(qint64 id) const
    {
        // Searches from the start on each press. The pointer leads into m_items, so it must not be
        // kept past the next setItems().
        const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
            [id](const ProjectGallery::Item &item) { return item.id == id; });
        return found == m_items.cend() ? nullptr : &*found;
    }

    int rowCount() const override { return int(m_items.size()); }
    QString rowKey(int row) const override { return key(m_items.at(row).id); }
    // Made from the title alone: a new verdict leaves the hash as it was, while a new title
    // changes it.
    size_t rowHash(int row) const override { return qHash(m_items.at(row).title); }

    QList<ProjectGallery::Item> m_items;

private:
    QString m_prefix;
};

// Shares the browser's Act, so it can show which documents are downloading, but leaves the
// download itself to the callback it is given.
class GalleryDocList final : public GalleryRowList
{
public:
    using Open = std::function<void(const ProjectGallery::Item &)>;

    GalleryDocList(GalleryModel *model, Act *act, Open open, QWidget *parent)
        : GalleryRowList(u"d"_s, parent)
        , m_model(model)
        , m_act(act)
        , m_open(std::move(open))
    { }

protected:
    // `reused` is null when a new widget is needed. The cast holds because this list creates no
    // row type but DocRow.
    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *view = static_cast<DocRow *>(reused);
        if (!view) {
            view = new DocRow(m_model, this);
            // Connected once, when the widget is made; connecting on each fill would open the
            // document several times after the row had been reused. An item gone from the list
            // since the row was filled makes the press do nothing.
            QObject::connect(view->button(), &QAbstractButton::clicked, this, [this, view] {
                if (const ProjectGallery::Item *item = find(view->id()))
                    m_open(*item);
            });
        }
        const ProjectGallery::Item &item = m_items.at(row);
        // The busy state is read at fill time and not stored, so the spinner follows a download
        // only because the browser calls refreshAll() on each change of the Act.
        view->set(item, m_act->isBusy(downloadKey(item.id)));
        return view;
    }

private:
    GalleryModel *m_model;
    Act *m_act;
    Open m_open;
};

class GalleryVoiceList final : public GalleryRowList
{
public:
    GalleryVoiceList(GalleryModel *model, GalleryVoice *voice, QWidget *parent)
        : GalleryRowList(u"v"_s, parent)
        , m_model(model)
        , m_voice(voice)
    {
        // Refreshing all rows covers both ends of a switch: the row that stops gives up its bar
        // while the one that starts gets it.
        QObject::connect(voice, &GalleryVoice::changed, this, [this] { refreshAll(); });
    }

protected:
    // The line under the title (bar, time or none) changes the row's height.
    size_t rowHash(int row) const override
    {
        const ProjectGallery::Item &item = m_items.at(row);
        // An item with a known length goes from Time to Bar when it starts, so its hash changes;
        // progress is left out, so a moving bar does not count as a new height.
        return qHashMulti(0, item.title, int(VoiceRow::under(item, m_voice->playing() == item.id)));
    }

    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *view = static_cast<VoiceRow *>(reused);
        if (!view) {
            view = new VoiceRow(m_model, this);
            QObject::connect(view->play(), &QAbstractButton::clicked, this, [this, view] {
                if (find(view->id()))
                    m_voice->toggle(view->id(), m_model);
            });
        }
        const ProjectGallery::Item &item = m_items.at(row);
        // There is one player, so its progress goes to every row; VoiceRow::set() uses it only for
        // the active one and draws 0 for the rest.
        view->set(item, m_voice->playing() == item.id, m_voice->progress());
        return view;
    }

private:
    // Held weakly: the pointer turns null if the model is destroyed before the list.
    QPointer<GalleryModel> m_model;
    GalleryVoice *m_voice;
};

GalleryVerdicts::GalleryVerdicts(GalleryModel *model, qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_id(id)
    , m_approve(new SymbolButton(
          u"checkmark.circle"_s, verdictSize, [] { return Skins::current().faint; }, this))
    , m_reject(new SymbolButton(
          u"xmark.circle"_s, verdictSize, [] { return Skins::current().faint; }, this))
{
    m_approve->setObjectName(u"gallery.approve"_s);
    m_reject->setObjectName(u"gallery.reject"_s);
    for (SymbolButton *button : {m_approve, m_reject}) {
        button->setFrame(QSize(verdictSize + 6, verdictSize + 6));
        button->setCursor(Qt::PointingHandCursor);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(6);
    row->addWidget(m_approve);
    row->addWidget(m_reject);
    // m_id is read when the press comes, not when the connection is made, so a reused row judges
    // the item it shows now. The press changes no symbol itself; the look follows from the next
    // set().
    connect(m_approve, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->mark(m_id, u"approved"_s);
    });
    connect(m_reject, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->mark(m_id, u"rejected"_s);
    });
    set(id, QString());
}

void GalleryVerdicts::set(qint64 id, const QString &status)
{
    // Changes the look only and reports nothing to the model, so a refresh can call it freely. A
    // status other than "approved" or "rejected", the empty one included, leaves both outlines.
    m_id = id;
    m_approve->setAccessibleName(L::t(u"אישור"_s, u"Approve"_s, u"Одобрить"_s));
    m_reject->setAccessibleName(L::t(u"דחייה"_s, u"Reject"_s, u"Отклонить"_s));
    if (status == u"approved"_s)
        m_approve->setSymbol(u"checkmark.circle.fill"_s, [] { return Ink::green(); });
    else
        m_approve->setSymbol(u"checkmark.circle"_s, [] { return Skins::current().faint; });
    if (status == u"rejected"_s)
        m_reject->setSymbol(u"xmark.circle.fill"_s, [] { return Ink::pink(); });
    else
        m_reject->setSymbol(u"xmark.circle"_s, [] { return Skins::current().faint; });
}

// Members are initialised in the order the header declares them, and that order matters: m_docs is
// given m_act, and m_voices connects to m_voice in its constructor, so both helpers must be
// declared before the lists.
GalleryBrowser::GalleryBrowser(GalleryModel *model, QString group, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_group(std::move(group))
    // The model's own wording for failures: a refused file, "HTTP <status>", or no connection.
    , m_act(new Act({}, this))
    , m_chipStrip(new QScrollArea(this))
    , m_chipRowWidget(new QWidget)
    , m_chipRow(new QHBoxLayout(m_chipRowWidget))
    , m_grid(new GalleryGrid(model, this))
    , m_voice(new GalleryVoice(this))
    , m_docs(new GalleryDocList(
          model, m_act, [this](const ProjectGallery::Item &item) { openDoc(item); }, this))
    , m_voices(new GalleryVoiceList(model, m_voice, this))
    , m_failure(new QLabel(this))
{
    setObjectName(u"gallery.browser"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_chipStrip->setObjectName(u"gallery.kinds"_s);
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    m_chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the chip row fill the strip when there is room to spare; the stretch at its end then
    // takes the surplus and keeps the chips at their own width on the leading side.
    m_chipStrip->setWidgetResizable(true);
    m_chipStrip->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_chipStrip->viewport()->setAutoFillBackground(false);
    m_chipStrip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chipRowWidget->setAutoFillBackground(false);
    m_chipRow->setContentsMargins({});
    m_chipRow->setSpacing(8);
    // This stretch stays the last entry of the row for good; setChips() inserts each chip just
    // before it.
    m_chipRow->addStretch(1);
    m_chipStrip->setWidget(m_chipRowWidget);

    m_failure->setObjectName(u"gallery.browser.failure"_s);
    m_failure->setFont(TextStyle::caption());
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    Tint::text(m_failure, Ink::pink());
    m_failure->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(spacing);
    column->addWidget(m_chipStrip);
    column->addWidget(m_grid);
    column->addWidget(m_docs);
    column->addWidget(m_voices);
    column->addWidget(m_failure);

    if (m_model)
        connect(m_model, &GalleryModel::changed, this, &GalleryBrowser::refresh);
    // One signal serves both ends of a download: it shows or clears the failure text and lets the
    // document rows read their busy state again.
    connect(m_act, &Act::changed, this, [this] {
        m_failure->setText(m_act->failure());
        m_failure->setVisible(!m_act->failure().isEmpty());
        m_docs->refreshAll();
    });
    // The index counts in the grid's own list, so the viewer has to be given that same list and
    // not a fresh one from the model, which could have another order.
    connect(m_grid, &GalleryGrid::opened, this, [this](int index) {
        if (m_model)
            GalleryViewer::present(this, m_model, m_grid->items(), index);
    });
    // The first fill; after it, refresh() runs on the model's signal or a choice of kind.
    refresh();
}

GalleryBrowser::~GalleryBrowser() = default;

GalleryKind GalleryBrowser::shownKind() const
{
    const QList<GalleryKind> kinds = m_model ? m_model->kinds(m_group) : QList<GalleryKind>();
    // A choice the shelf no longer has is passed over here but not cleared. If Video was chosen
    // and its last item goes, the first kind shows until a video is back.
    if (m_kind && kinds.contains(*m_kind))
        return *m_kind;
    return kinds.isEmpty() ? GalleryKind(GalleryKind::Image) : kinds.first();
}

// Takes any kind, even one the shelf lacks: it is remembered and takes effect once the model lists
// it.
void GalleryBrowser::choose(GalleryKind kind)
{
    m_kind = kind;
    refresh();
}

CapsuleChip *GalleryBrowser::chip(GalleryKind kind) const
{
    // m_chipKinds and m_chips run in parallel, so a place in one is the place in the other. A kind
    // without a chip gives -1 and so null.
    const qsizetype at = m_chipKinds.indexOf(kind);
    return at < 0 ? nullptr : m_chips.at(at);
}

QWidget *GalleryBrowser::docRow(qint64 id) const
{
    return m_docs->row(id);
}

QWidget *GalleryBrowser::voiceRow(qint64 id) const
{
    return m_voices->row(id);
}

// A spontaneous hide comes from the window system, a plain one from the program itself; only the
// latter ends playback.
void GalleryBrowser::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Another page of the shell, or a pop: the sound stops and no row stays active. A minimised
    // window keeps playing.
    if (!event->spontaneous())
        m_voice->stop();
}

void GalleryBrowser::refresh()
{
    // With the model gone the last content stays as it is.
    if (!m_model)
        return;
    const QList<GalleryKind> kinds = m_model->kinds(m_group);
    // Must come before the loop below, which pairs m_chips with m_chipKinds; both may be rebuilt
    // here.
    setChips(kinds);
    const GalleryKind shown = shownKind();
    for (int at = 0; at < m_chips.size(); ++at)
        m_chips.at(at)->setChecked(m_chipKinds.at(at) == shown);

    const QList<ProjectGallery::Item> items = m_model->items(m_group, shown);
    const auto [columns, ratio] = shapeOf(shown);
    // Each view gets either the items or an empty list, never last time's. With documents on show
    // the grid and the voice list are emptied, so hidden views keep no rows of another kind.
    m_grid->setItems(tiled(shown) ? items : QList<ProjectGallery::Item>(), columns, ratio);
    // Voice items play in rows of their own; documents download and open from theirs.
    m_docs->setItems(shown == GalleryKind::Doc ? items : QList<ProjectGallery::Item>());
    m_voices->setItems(shown == GalleryKind::Voice ? items : QList<ProjectGallery::Item>());
    m_grid->setVisible(tiled(shown));
    m_docs->setVisible(shown == GalleryKind::Doc);
    m_voices->setVisible(shown == GalleryKind::Voice);
    // The height may differ with each kind or item count; this makes the page around the browser
    // ask for it again.
    updateGeometry();
}

// Does as little as the change needs: nothing when kinds and counts are the same, new labels when
// only counts differ (4 images become 5), a full rebuild when a kind comes, goes or moves. Keeping
// the chips matters because refresh() runs on every change of the model, and a rebuild would drop
// the focus and any press in progress.
void GalleryBrowser::setChips(const QList<GalleryKind> &kinds)
{
    QList<qsizetype> counts;
    for (const GalleryKind &kind : kinds)
        counts.append(m_model->items(m_group, kind).size());
    if (kinds == m_chipKinds && counts == m_chipCounts)
        return;
    if (kinds == m_chipKinds && m_chips.size() == kinds.size()) {
        // Only the counts moved: the chips stay and take their new looks.
        for (int at = 0; at < kinds.size(); ++at) {
            const GalleryKind kind = kinds.at(at);
            m_chips.at(at)->setLook({kind.symbol(), QString(), kind.label(), QString::number(counts.at(at))});
            m_chips.at(at)->setAccessibleName(kind.label() + u' ' + QString::number(counts.at(at)));
        }
        m_chipCounts = counts;
        return;
    }
    // Deleting a chip also takes it out of the layout and ends its connection, so only the stretch
    // is left in the row when the new chips go in.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (int at = 0; at < kinds.size(); ++at) {
        const GalleryKind kind = kinds.at(at);
        auto *chip = new CapsuleChip(
            {kind.symbol(), QString(), kind.label(), QString::number(counts.at(at))}, 6, m_chipRowWidget);
        chip->setObjectName(u"gallery.kind."_s + kind.raw());
        chip->setAccessibleName(kind.label() + u' ' + QString::number(counts.at(at)));
        // The kind is captured by value, since the loop's variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { choose(kind); });
        // The last place belongs to the stretch: with two chips in, the count is 3 and the next
        // chip goes to place 2, after both and before the stretch.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        m_chips.append(chip);
    }
    // Stored together with the new chips: the comparisons above, chip() and the checked state in
    // refresh() all rely on these lists matching what is in the row.
    m_chipKinds = kinds;
    m_chipCounts = counts;
    m_chipStrip->setVisible(!kinds.isEmpty());
    // A scroll area does not take its content's height by itself, so the strip is fixed to what
    // the chips need.
    m_chipStrip->setFixedHeight(m_chipRow->sizeHint().height());
}

QString GalleryBrowser::docName(const QString &title)
{
    // A slash would be read as a folder boundary in the path: "Plan 3/4" becomes "Plan 3-4". Only
    // an empty title becomes "file"; a title of one slash becomes "-".
    QString name = title;
    name.replace(u'/', u'-');
    return name.isEmpty() ? u"file"_s : name;
}

void GalleryBrowser::openDoc(const ProjectGallery::Item &item)
{
    QPointer self(this);
    // The item is captured by value because the caller's reference leads into the list's items,
    // which a refresh during the download replaces.
    m_act->run(downloadKey(item.id), [self, item]() -> QCoro::Task<> {
        if (self)
            co_await self->download(item);
    });
}

// Takes the item by value so that the coroutine owns it across its waits.
QCoro::Task<> GalleryBrowser::download(ProjectGallery::Item item)
{
    QPointer self(this);
    if (!m_model)
        co_return;
    // Read before the first wait, since the model or the browser may be gone after it. Until
    // `self` is checked below, the steps use only locals and the item.
    const qint64 project = m_model->projectId();
    const QByteArray bytes = co_await API::fetch(m_model->path(item.id, false));
    // The private scratch folder, one folder per item, the file written whole under a safe name.
    const QString copy
        = co_await writeProjectFileCopy(u"gallery"_s, project, item.id, docName(item.title), bytes);
    // An empty path means the copy was not written. Throwing here leaves m_preview on the document
    // opened before.
    if (copy.isEmpty())
        throw API::Failed(0, projectFileCopyFailed(), QString());
    // The browser can be destroyed during either wait; beyond this point its member and its window
    // are used.
    if (!self)
        co_return;
    m_preview = copy;
    // Pictures and text show in the app; other types leave it only when they are on the allow-list.
    // A document row has no "Save a copy…", so a refusal does not point to one.
    StoredFiles::open(window(), copy, QString(), StoredFiles::Copy::NotOffered);
}
