#pragma once

#include <QPointer>
#include <QWidget>

#include "chat/timeline/remote_image.h"
#include "chat/timeline/remote_image_look.h"

class ChatStore;
class QAbstractButton;
class SpinTurn;
class VoiceBar;

// One service file as a widget, drawn as the painted bubble draws it: the picture opens in the
// preview, the chip opens the file and offers to save a copy, a failed fetch offers a retry, and
// an audio file plays in the chat's player through the voice control under its chip, which gives
// way to the voice bar while the player serves the file. It fetches while shown and stops a
// running download when hidden.
class RemoteImageView : public QWidget
{
    Q_OBJECT
public:
    RemoteImageView(ChatStore &store, RemoteImage::Source source, QWidget *parent = nullptr);
    ~RemoteImageView() override;

    RemoteImage &remote() { return *m_remote; }
    // The chip's save button, there only while the file is shown as a chip.
    QAbstractButton *saveButton() const;
    // The voice control of an audio file and the bar in its place, each there only while shown.
    QAbstractButton *voiceButton() const;
    VoiceBar *voiceBar() const { return m_bar; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    // Places the save button, the voice control and the bar for the file's present state.
    void placeControls();
    RemoteImageLook::Voice voice() const;
    // The click or key on the file itself, whatever its state offers.
    void activate();
    QRect box() const;

    QPointer<ChatStore> m_store;
    RemoteImage *m_remote;
    QAbstractButton *m_save;
    QAbstractButton *m_voice;
    QPointer<VoiceBar> m_bar;
    // Turns the spinner while the file is on its way.
    SpinTurn *m_turn;
};
