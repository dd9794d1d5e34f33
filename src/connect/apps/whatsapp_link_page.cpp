/*
 * Shows one slot's linking page and drives it with coroutines. Each showing runs start(), which
 * reads the slot's status and either goes to link() or asks the service to begin linking and calls
 * poll(). The loop then fetches the QR picture, reads the status and waits, over and over, until a
 * status reports the slot connected or the page is hidden. The coroutines only change the page's
 * fields, and render() turns those fields into visible widgets. Two stop sources end the work, one
 * for the showing and one for the loop, and after an await the page's coroutines check that the
 * page still exists before touching it.
 */
#include "connect/apps/whatsapp_link_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/tint.h"
#include "net/api.h"
#include "kit/spinner.h"
#include "connect/apps/connect_records.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double linkStatusTimeout = 25;
constexpr int pictureWidth = 300;
constexpr int inset = 12;
constexpr qreal pictureRadius = 12;
// The wait between cycles is taken in slices, so leaving the page ends it early.
constexpr int waitSlices = 12;

QString slotStatusPath(int slot)
{
    return u"webapi/whatsapp/status?slot="_s + QString::number(slot);
}

// The reset key is left out altogether unless a new code is wanted: slot 2 gives {"slot": 2}, or
// {"slot": 2, "reset": true} with reset.
QJsonObject slotBody(int slot, bool reset)
{
    QJsonObject body;
    body.insert(u"slot"_s, slot);
    if (reset)
        body.insert(u"reset"_s, true);
    return body;
}

// Only a real JSON true counts. A missing key, the number 1 or the string "true" reads as not
// connected, as does the empty object that stands for a failed read.
bool reportsConnected(const QJsonObject &status)
{
    const QJsonValue value = status.value(u"connected"_s);
    return value.isBool() && value.toBool();
}

QString connectedText()
{
    return L::t(u"מחובר."_s, u"Connected."_s, u"Подключено."_s);
}

// A failed read comes back as an empty object, so start() treats it as not connected and goes on
// to ask for linking.
QCoro::Task<QJsonObject> readStatus(int slot)
{
    try {
        co_return co_await API::raw(slotStatusPath(slot), "GET", linkStatusTimeout);
    } catch (...) {
        co_return QJsonObject();
    }
}

// Unlike readStatus(), this tells a failed read from an empty reply, so the loop can keep the last
// status text when the network fails. The out pointer must stay valid until the task ends; the
// loop passes a local of its own frame.
QCoro::Task<bool> readStatusInto(int slot, QJsonObject *out)
{
    try {
        *out = co_await API::raw(slotStatusPath(slot), "GET", linkStatusTimeout);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> askToLink(int slot, bool reset)
{
    // A local of the coroutine, so the body lives in its frame for as long as the post is awaited.
    const QJsonObject body = slotBody(slot, reset);
    try {
        co_await API::post(u"webapi/whatsapp/connect"_s, body);
    } catch (...) { }
}

} // namespace

// The code on its white backing: scaled pixel for pixel, never smoothed, so a scanner sees
// sharp modules.
class QrPicture : public QWidget
{
public:
    explicit QrPicture(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"whatsapp.qr"_s);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setImage(const QImage &image)
    {
        m_image = image;
        // The size hint depends on the picture, and the fixed size policy makes the layout follow
        // the hint, so the layout has to be told to ask again.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        if (m_image.isNull() || m_image.width() <= 0)
            return {pictureWidth + 2 * inset, pictureWidth + 2 * inset};
        // The height follows the picture's proportions at a width of 300: a 100 x 100 code gives
        // 300, and 324 x 324 with the insets. The product is taken in 64 bits so that it can't
        // overflow an int. A very flat picture still gets one pixel, and a very tall one is capped
        // at 1200 before the insets.
        const int height = std::max(1, int(qint64(pictureWidth) * m_image.height() / m_image.width()));
        return {pictureWidth + 2 * inset, std::min(height, 4 * pictureWidth) + 2 * inset};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), pictureRadius, pictureRadius);
        painter.setClipPath(frame);
        // The white is painted before the null check, so a widget without a picture is a blank
        // white tile with rounded corners.
        painter.fillRect(rect(), Qt::white);
        if (m_image.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QRect area = rect().adjusted(inset, inset, -inset, -inset);
        // The picture is fitted inside the insets without distortion and then centred, which keeps
        // a white margin around the code even if the widget isn't exactly its hinted size.
        const QSize fitted = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(area.center());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

WhatsAppLinkPage::WhatsAppLinkPage(int slot, QWidget *parent)
    : QWidget(parent)
    , m_slot(slot)
    , m_waiting(new QWidget(this))
    , m_picture(new QrPicture(this))
    , m_check(new SymbolView(u"checkmark.circle.fill"_s, 54, [] { return Ink::green(); }))
    , m_checkBox(new QWidget(this))
    , m_statusLine(new QLabel(this))
    , m_instruction(new QLabel(this))
    , m_newCode(new ToneButton(
          {u"arrow.clockwise"_s, false, [] { return Skins::current().accent; }, TextStyle::caption(), 28, 12},
          this))
{
    setObjectName(u"whatsapp.link"_s);
    Tint::repaint(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(16);

    m_checkBox->setObjectName(u"whatsapp.linked"_s);
    auto *checkRow = new QVBoxLayout(m_checkBox);
    checkRow->setContentsMargins(0, 40, 0, 40);
    // The check is created before m_checkBox, following the order in which the members are
    // declared, so it can only be given its parent here.
    m_check->setParent(m_checkBox);
    checkRow->addWidget(m_check, 0, Qt::AlignHCenter);
    column->addWidget(m_checkBox, 0, Qt::AlignHCenter);

    column->addWidget(m_picture, 0, Qt::AlignHCenter);

    m_waiting->setObjectName(u"whatsapp.waiting"_s);
    auto *waitRow = new QVBoxLayout(m_waiting);
    waitRow->setContentsMargins(0, 60, 0, 60);
    waitRow->addWidget(new Spinner(
                           28, [] { return Skins::current().accent; }, m_waiting),
        0, Qt::AlignHCenter);
    column->addWidget(m_waiting, 0, Qt::AlignHCenter);

    m_statusLine->setObjectName(u"whatsapp.status"_s);
    // Plain text keeps Qt from guessing at rich text, so markup in a status would show literally.
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setWordWrap(true);
    m_statusLine->setAlignment(Qt::AlignHCenter);
    m_statusLine->setFont(TextStyle::caption());
    Tint::text(m_statusLine, &Skin::dim);
    column->addWidget(m_statusLine);

    m_instruction->setObjectName(u"whatsapp.instruction"_s);
    m_instruction->setText(L::t(u"וואטסאפ > מכשירים מקושרים > קישור מכשיר, וסרוק מכאן."_s,
        u"WhatsApp > Linked devices > Link a device, then scan this."_s,
        u"WhatsApp > Связанные устройства > Привязка устройства, затем сканируйте."_s));
    m_instruction->setWordWrap(true);
    m_instruction->setAlignment(Qt::AlignHCenter);
    m_instruction->setFont(TextStyle::caption2());
    m_instruction->setContentsMargins(24, 0, 24, 0);
    Tint::text(m_instruction, &Skin::faint);
    column->addWidget(m_instruction);

    m_newCode->setObjectName(u"whatsapp.newCode"_s);
    m_newCode->setText(L::t(u"קוד QR חדש"_s, u"New QR code"_s, u"Новый QR-код"_s));
    m_newCode->setAccessibleName(m_newCode->text());
    m_newCode->setCursor(Qt::PointingHandCursor);
    connect(m_newCode, &QAbstractButton::clicked, this, &WhatsAppLinkPage::newCode);
    column->addWidget(m_newCode, 0, Qt::AlignHCenter);
    column->addStretch(1);

    render();
}

WhatsAppLinkPage::~WhatsAppLinkPage()
{
    // Coroutines that are still suspended hold their own tokens, so they can see the stop even
    // after the sources are gone with the page.
    m_visit.request_stop();
    m_ticker.request_stop();
}

QString WhatsAppLinkPage::title(int slot)
{
    return L::t(u"WhatsApp · חשבון "_s, u"WhatsApp · Account "_s, u"WhatsApp · Аккаунт "_s)
        + QString::number(slot);
}

void WhatsAppLinkPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A stop can't be taken back, so each showing needs a fresh source; the old one is stopped
    // first so that two starts never run on. Spontaneous events, such as the window being restored
    // by the system, leave the current work alone.
    m_visit.request_stop();
    m_visit = std::stop_source();
    QCoro::connect(start(m_visit.get_token()), this, [] {});
}

void WhatsAppLinkPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Leaving the page ends its start and its loop.
    m_visit.request_stop();
    m_ticker.request_stop();
    m_polling = false;
}

void WhatsAppLinkPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

QCoro::Task<> WhatsAppLinkPage::start(std::stop_token stop)
{
    // A linked page stays linked: nothing more to start.
    if (m_linked)
        co_return;
    // Taken before the first await. After each await the pointer is tested first, because m_linked
    // may only be read while the page exists.
    QPointer self(this);
    const int slot = m_slot;
    const QJsonObject status = co_await readStatus(slot);
    if (!self || stop.stop_requested() || m_linked)
        co_return;
    if (reportsConnected(status)) {
        link();
        co_return;
    }
    // A failed request is swallowed, so polling begins either way.
    co_await askToLink(slot, false);
    if (!self || stop.stop_requested() || m_linked)
        co_return;
    poll();
}

void WhatsAppLinkPage::poll()
{
    // Stopping the old loop before replacing its source keeps a single loop live; the old one ends
    // at its next check.
    m_ticker.request_stop();
    m_ticker = std::stop_source();
    m_polling = true;
    QCoro::connect(loop(m_ticker.get_token()), this, [] {});
}

QCoro::Task<> WhatsAppLinkPage::loop(std::stop_token stop)
{
    QPointer self(this);
    const int slot = m_slot;
    const QString qrPath = u"webapi/whatsapp/qr?slot="_s + QString::number(slot);
    while (!stop.stop_requested()) {
        try {
            const QByteArray bytes = co_await API::fetch(qrPath);
            if (!self || stop.stop_requested())
                co_return;
            // Bytes that don't decode give a null image, and the code already on screen stays. A
            // failed fetch does the same through the handler below, and the status is still read
            // in that cycle.
            const QImage picture = QImage::fromData(bytes);
            if (!picture.isNull()) {
                m_qr = picture;
                render();
            }
        } catch (...) {
            if (!self || stop.stop_requested())
                co_return;
        }

        QJsonObject status;
        const bool read = co_await readStatusInto(slot, &status);
        if (!self || stop.stop_requested())
            co_return;
        if (read) {
            if (reportsConnected(status)) {
                link();
                co_return;
            }
            // Reached only after a successful read, so a failed one leaves the previous text
            // standing.
            m_status = whatsappState(status);
            render();
        }

        // With a cycle of 6 and 12 slices each sleep is 0.5, so a stopped loop lingers for one
        // slice at most, not for the whole wait.
        for (int slice = 0; slice < waitSlices && !stop.stop_requested(); ++slice) {
            co_await Clock::shared().sleep(cycle / waitSlices);
            if (!self)
                co_return;
        }
    }
}

void WhatsAppLinkPage::newCode()
{
    if (m_linked)
        return;
    // Clearing the picture brings the spinner back until a cycle decodes one again.
    m_qr = QImage();
    render();
    // The reply is not read; the loop's next cycle brings the new code.
    QCoro::connect(askToLink(m_slot, true), this, [] {});
}

void WhatsAppLinkPage::link()
{
    // Called from start() or from the loop itself, and both return right after. The stop is
    // harmless when no loop has run. The fields are set before render(), and linkedNow goes out
    // last, so its receivers find the page already in its linked state.
    m_ticker.request_stop();
    m_polling = false;
    m_linked = true;
    m_status = connectedText();
    render();
    Q_EMIT linkedNow();
}

// Of the check, the picture and the spinner exactly one is chosen: the check once linked,
// otherwise the picture if there is one, otherwise the spinner. The changed signal goes out on
// each call, even if nothing differs from the last one.
void WhatsAppLinkPage::render()
{
    m_checkBox->setVisible(m_linked);
    m_picture->setVisible(!m_linked && !m_qr.isNull());
    m_picture->setImage(m_qr);
    m_waiting->setVisible(!m_linked && m_qr.isNull());
    m_statusLine->setText(m_status);
    m_instruction->setVisible(!m_linked);
    m_newCode->setVisible(!m_linked);
    Q_EMIT changed();
}
