#pragma once

#include <QWidget>

class QLabel;
class SkinDots;

// The settings row that leads to the design page: the picked skin's dots, "Skin" and its name.
class DesignSettingsRow : public QWidget
{
    Q_OBJECT
public:
    explicit DesignSettingsRow(QWidget *parent = nullptr);

private:
    void render();

    SkinDots *m_dots;
    QLabel *m_name;
};
