#pragma once

#include <QAbstractButton>

#include <functional>

#include "kit/skin.h"

class QGraphicsDropShadowEffect;
class SymbolView;

// The selectable card of one skin on the design page, drawn entirely in that skin's colours:
// its preview, name and mood, and a check mark when it is the skin in use. A click picks it.
class SkinCard : public QAbstractButton
{
    Q_OBJECT
public:
    SkinCard(const Skin &skin, bool selected, std::function<void()> pick, QWidget *parent = nullptr);

    const Skin &skin() const { return m_skin; }
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The selection follows the stored skin, never the click itself.
    void nextCheckState() override { }
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle();

    Skin m_skin;
    std::function<void()> m_pick;
    SymbolView *m_check;
    // Only a focus reached from the keyboard shows its ring.
    bool m_ring = false;
};
