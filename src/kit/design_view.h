#pragma once

#include <QWidget>

class DesignHero;
class QScrollArea;
class SkinCard;

// The steps of the settings navigation that lead here; the shell keeps a list of them and
// starts it as [Design] when Skins::reopenDesign() is set.
enum class DesignRoute { Settings, Design };

// The design page: the appearance picker, the skin in use, a hint, and one card per skin.
// Picking a card applies that skin (the interface is then rebuilt and comes back here, scrolled
// as it was, so the next click lands on the card the reader sees).
class DesignView : public QWidget
{
    Q_OBJECT
public:
    explicit DesignView(QWidget *parent = nullptr);

    static QString title();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    DesignHero *m_hero;
    QScrollArea *m_scroll;
    QList<SkinCard *> m_cards;
};
