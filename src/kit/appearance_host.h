#pragma once

#include <QObject>

// Attached at the app root: applies the stored appearance when it is made and whenever the
// design page stores another, keeps the application palette in the current skin and tone (so
// plain widgets match), and follows the system's own switch between light and dark.
class AppearanceHost : public QObject
{
    Q_OBJECT
public:
    explicit AppearanceHost(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPicked();
    void installPalette();

    bool m_probeQueued = false;
};
