#pragma once

#include <QWidget>

#include "kit/appearance.h"

class QAbstractButton;
class QLabel;

// The choice of appearance on the design page: three tiles (auto, day, night), each with a
// miniature of the current skin in its tone, and a caption that says what the choice does.
class AppearancePicker : public QWidget
{
    Q_OBJECT
public:
    explicit AppearancePicker(QWidget *parent = nullptr);

    // What a mode does; for auto, with the tone the system is showing now.
    static QString caption(Appearance::Mode mode);

private:
    void render();

    QList<QAbstractButton *> m_tiles;
    QLabel *m_caption;
};
