#pragma once

#include <QJsonObject>

#include <QWidget>

class Pill;
class QLabel;
class WholeButton;

// The trading terminal's card on the Connections page: whether the terminal reports and whether a
// link exists. The whole card opens the terminal page.
class TerminalCard : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalCard(QWidget *parent = nullptr);
    // The status the Connections page read; the card changes only when it is given anew.
    void setStatus(const QJsonObject &mt4);
    const QJsonObject &status() const { return m_status; }

Q_SIGNALS:
    // The terminal page linked or unlinked: the page reloads.
    void changed();

private:
    void render();
    void openPage();

    QJsonObject m_status;
    WholeButton *m_button;
    QLabel *m_detail;
    Pill *m_pill;
};
