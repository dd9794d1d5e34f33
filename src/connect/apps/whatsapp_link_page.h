#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <stop_token>

class QLabel;
class QrPicture;
class SymbolView;
class ToneButton;

// The linking page of one WhatsApp slot: it asks the service to start linking, shows the QR code
// the service renders, reads the slot's state every few seconds until the phone is linked, and
// lets the user ask for a fresh code. Everything it sends fails silently: the next cycle retries.
class WhatsAppLinkPage : public QWidget
{
    Q_OBJECT
public:
    explicit WhatsAppLinkPage(int slot, QWidget *parent = nullptr);
    ~WhatsAppLinkPage() override;

    // The bar's title of a slot's page.
    static QString title(int slot);
    // Seconds between two cycles of the loop, on the app clock.
    static constexpr double cycle = 6;

    int slot() const { return m_slot; }
    bool linked() const { return m_linked; }
    const QImage &qr() const { return m_qr; }
    const QString &status() const { return m_status; }
    bool polling() const { return m_polling; }

    // Stops the running loop, if any, and starts a new one.
    void poll();
    // Drops the code and asks the service for a new one; the loop brings it.
    void newCode();

Q_SIGNALS:
    void changed();
    // The phone was seen linked.
    void linkedNow();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> start(std::stop_token stop);
    QCoro::Task<> loop(std::stop_token stop);
    void link();
    void render();

    int m_slot;
    QImage m_qr;
    QString m_status;
    bool m_linked = false;
    bool m_polling = false;
    std::stop_source m_visit; // the start of the current showing
    std::stop_source m_ticker; // the running loop
    QWidget *m_waiting;
    QrPicture *m_picture;
    SymbolView *m_check;
    QWidget *m_checkBox;
    QLabel *m_statusLine;
    QLabel *m_instruction;
    ToneButton *m_newCode;
};
