#pragma once

#include <QJsonObject>
#include <QMap>
#include <QWidget>

#include <array>

class Act;
class QLabel;
class QPushButton;
class Pill;
class SymbolView;

// The WhatsApp slots of the Connections page: one card per slot with its state, the way to the
// slot's linking page, and Disconnect for a linked slot. It draws the page's status objects only;
// nothing here polls.
class WhatsAppSection : public QWidget
{
    Q_OBJECT
public:
    WhatsAppSection(Act *act, QWidget *parent = nullptr);

    // The status object of each slot; a slot without one reads as an empty object.
    void setSlots(const QMap<int, QJsonObject> &slots);
    // Slot 1 or 2.
    void disconnectSlot(int slot);
    // Pushes the slot's linking page on the stack that holds the section.
    void openLink(int slot);

Q_SIGNALS:
    // A link ended or a slot was disconnected: the page reloads.
    void changed();

private:
    struct SlotCard
    {
        SymbolView *icon;
        Pill *pill;
        QLabel *link;
        QPushButton *disconnect;
    };
    QWidget *card(int slot);

    Act *m_act;
    std::array<SlotCard, 2> m_cards {};
};
