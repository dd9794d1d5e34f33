#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

#include "chat/composer/slash_commands.h"

class ChatStore;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Recorder;
class SlashMenu;
class SymbolButton;

// The strip at the foot of a chat screen in which the user writes, attaches, records and sends:
// the slash-command menu, the new-project suggestion, then the error line, the video
// compression, the reply chip, the clipboard offer, the attachment chips, "Send attachment
// only" and the input row. What must survive (text, reply target, files) lives in the store;
// the bar only holds what it is doing right now. Main thread.
class ComposerBar : public QWidget
{
    Q_OBJECT
public:
    explicit ComposerBar(ChatStore &store, QWidget *parent = nullptr);
    ~ComposerBar() override;

    // The text field has the keyboard focus.
    bool writing() const;
    void setWriting(bool writing);
    // The slash-command menu is shown.
    bool menuOpen() const { return m_menuOpen; }

    // What the buttons do.
    void sendText();
    void sendAttachmentOnly();
    void addAsProject();
    void dismissProjectSuggestion();
    void cancelReply();
    void dismissClipboardOffer();
    // The "+": its menu of photos, the camera and files.
    void openAttachMenu();
    // The microphone: the first press starts a voice note, the next one stops and sends it.
    QCoro::Task<> toggleRecording();
    void pick(const Cmd &command);
    void run(const Cmd &command, const Cmd::Opt &option);

    // Intake. The clipboard as it is now: a file on it not pasted yet is offered.
    void readClipboard();
    QCoro::Task<> paste();
    // Checks one file (a video compressed first, then at most 90 MiB) and hands its bytes to the
    // store; a refusal shows in the error line. Never throws.
    QCoro::Task<> stage(QString path, QString name, QString mime);
    QCoro::Task<> pickPhotos();
    QCoro::Task<> pickFiles();
    QCoro::Task<> takePhoto();

    // Tests.
    Recorder &recorder() const { return *m_recorder; }
    bool importingMedia() const { return m_importingMedia; }
    std::optional<double> compressing() const { return m_compressing; }
    bool handlingRecording() const { return m_handlingRecording; }
    bool clipboardHasFile() const { return m_clipboardHasFile; }
    bool projectSuggested() const;
    // "Compressing the video before sending 45%".
    static QString compressionText(double fraction);
    // "File too large (143.1 MB). Attach up to 90 MB."
    static QString tooLargeText(qint64 bytes);
    // The largest file the composer attaches: 90 MiB.
    static constexpr qint64 largest = 94371840;
    // Whether a draft mentions a project the way the suggestion listens for.
    static bool mentionsProject(const QString &text);

Q_SIGNALS:
    void writingChanged(bool writing);
    void menuOpenChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    // The fixed texts and icons, in the language and colours of the moment.
    void retranslate();
    // The parts the first picture does not show: the "+" menu and the paste button's look.
    void finishHidden();
    void retranslateHidden();
    // Brings every row in line with the store and the bar's own state.
    void render();
    void renderChips();
    void makeChipTray();
    void draftChanged();
    void fitField();
    void setImporting(bool importing);
    void setCompressing(std::optional<double> fraction);
    // Sends on the main thread after the field was emptied; failures show in the error line.
    void sendLater(QString text);
    void reportPasteFailure(const QStringList &why, const QStringList &formats);
    void reportGalleryFailure(const QString &reason, const QStringList &types);

    QPointer<ChatStore> m_store;
    std::unique_ptr<Recorder> m_recorder;
    bool m_menuOpen = false;
    bool m_importingMedia = false;
    std::optional<double> m_compressing;
    bool m_handlingRecording = false;
    bool m_clipboardHasFile = false;
    int m_clipboardSettled = -1;
    int m_clipboardSeen = -1;
    // Stands in for the platform's change count: bumped on every change of the clipboard.
    int m_clipboardCount = 0;
    bool m_projectSuggestionDismissed = false;
    bool m_rendering = false;
    std::stop_source m_alive; // stopped when the bar goes: a running compression is killed
    QTimer m_clipboardTimer;

    SlashMenu *m_menu = nullptr;
    QWidget *m_suggestion = nullptr;
    QWidget *m_frame = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_compression = nullptr;
    QLabel *m_compressionText = nullptr;
    QWidget *m_compressionBar = nullptr;
    QWidget *m_reply = nullptr;
    QLabel *m_replyAuthor = nullptr;
    QLabel *m_replyText = nullptr;
    QWidget *m_offer = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QPushButton *m_attachmentOnly = nullptr;
    QWidget *m_inputRow = nullptr;
    SymbolButton *m_attach = nullptr;
    QMenu *m_attachMenu = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_fieldPlate = nullptr;
    QPlainTextEdit *m_field = nullptr;
    SymbolButton *m_cancelRecording = nullptr;
    QWidget *m_recordingBar = nullptr;
    SymbolButton *m_mic = nullptr;
    SymbolButton *m_send = nullptr;
};

// The strip that takes the text field's place while a voice note records: a pink dot, the
// loudness meter and "Recording…".
class RecordingBar : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingBar(QWidget *parent = nullptr);
    void setLevel(float level);
    float level() const { return m_level; }
    // The meter's width at this level in a strip whose meter may take `room` pixels.
    static int meterWidth(float level, int room);

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    float m_level = 0;
};
