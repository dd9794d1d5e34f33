#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QTimer>

class RootView;
class Session;

// The app's one window. It holds the root view and builds it anew, whole, whenever the
// language or the skin changes, so that every text, colour and the reading direction follow;
// the session and the page picked live outside and survive.
class MacWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MacWindow(Session &session, QWidget *parent = nullptr);
    ~MacWindow() override;

    // Its limits and, once per installation, the first window's frame (`qv.mac.sized`), fitted to
    // the screen's free area.
    static void dress(QMainWindow *window);
    // The frame `wanted` where it fits in `available`; otherwise shrunk to it (never below
    // `least`) and moved as little as keeps it inside.
    static QRect fit(const QRect &wanted, const QRect &available, const QSize &least);

    RootView *root() const { return m_root; }
    // Discards the root and everything below it and builds it in the look in force.
    void rebuild();

Q_SIGNALS:
    void rebuilt();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void lookMayHaveChanged();
    void restoreFrame();
    void saveFrame();

    Session &m_session;
    RootView *m_root = nullptr;
    QString m_identity;
    QTimer m_lookCheck;
    QTimer m_frameSave;
    bool m_frameDirty = false;
};
