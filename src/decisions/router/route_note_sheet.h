#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

#include "core/chat_records.h"
#include "decisions/router/route_case.h"

class ChatStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Recorder;
class SymbolButton;

// The sheet a thumb under a route card opens: the owner rates each part of the routing decision
// right or wrong, answers what would have been right for a part rated wrong, and leaves a note,
// typed or dictated; Save sends it all as one route feedback through the store. Window-modal; it
// deletes itself when closed. However it closes, a running recording is thrown away and its file
// removed, and a transcription that answers after that is dropped.
class RouteNoteSheet final : public QDialog
{
    Q_OBJECT
public:
    // The answers of the parts, and the rules that tie them together.
    struct Answers
    {
        QMap<QString, QString> aspects; // aspect key to "up" or "down"; unrated parts absent
        QString want;
        QString level;
        qint64 parts = 0; // 1 to 6; 0 for none chosen
        bool otherParts = false;
        QString partsNote;
        QString continueTask; // ASCII digits, at most 6

        bool down(const QString &aspect) const { return aspects.value(aspect) == u"down"; }
        // A tap on a part's thumb: a chosen thumb withdraws the rating. A part that is not rated
        // wrong afterwards forgets its answers.
        void rate(const QString &aspect, const QString &value);
        // Forgets the answers of that part.
        void clear(const QString &aspect);
        void chooseLevel(const QString &key);
        void chooseParts(qint64 count);
        void flipOther();
        void chooseWant(const QString &key);
        // The task question's "None: it should have been a new task".
        void flipNone();
        // The task number field's text as typed; the field shows continueTask afterwards.
        void typeTask(const QString &typed);
        // The level part is rated wrong and no level is chosen: the sheet cannot be saved.
        bool levelMissing() const { return down(QStringLiteral("level")) && level.isEmpty(); }
        // What is sent beside the vote: "aspects", "parts", "parts_note", "continue_task", each
        // only under its condition.
        QJsonObject rating() const;

        bool operator==(const Answers &) const = default;
    };

    // What Save sends through ChatStore::voteRoute.
    struct Feedback
    {
        QString want;
        QString level;
        QString note;
        QJsonObject rating;
        bool operator==(const Feedback &) const = default;
    };
    static Feedback feedback(const QString &vote, const Answers &answers, const QString &note);
    // The wants the lane question offers for a case of that lane.
    static QStringList laneWants(const QString &lane);

    // Opens the sheet over the parent's window.
    static RouteNoteSheet *open(
        QWidget *parent, const ChatMessage &message, ChatStore &store, const QString &vote);

    RouteNoteSheet(ChatMessage message, ChatStore &store, QString vote, QWidget *parent = nullptr);
    ~RouteNoteSheet() override;

    const Answers &answers() const { return m_answers; }
    const QString &note() const { return m_note; }
    const QString &failed() const { return m_failed; }
    bool hearing() const { return m_hearing; }
    bool saving() const { return m_saving; }
    Recorder &recorder() { return *m_recorder; }

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct AspectRow
    {
        QString key;
        SymbolButton *up = nullptr;
        SymbolButton *down = nullptr;
        QWidget *question = nullptr;
    };
    struct Chip;

    QWidget *aspectRow(const QString &key, QWidget *parent);
    QWidget *question(const QString &key, QWidget *parent);
    QWidget *taskRow(QWidget *parent);
    QWidget *noteSection(QWidget *parent);
    // Brings every control in line with the state.
    void render();
    void toggleRecording();
    QCoro::Task<> startRecording();
    QCoro::Task<> hear(QByteArray audio, float peak);
    void save();
    QCoro::Task<> send(Feedback feedback);
    // Throws a running recording away, releasing the microphone and removing its file.
    void stopListening();

    ChatMessage m_message;
    QPointer<ChatStore> m_store;
    QString m_vote;
    RouteCase m_case;
    std::unique_ptr<Recorder> m_recorder;
    Answers m_answers;
    QString m_note;
    bool m_hearing = false;
    bool m_saving = false;
    bool m_closed = false;
    QString m_failed;

    QList<AspectRow> m_rows;
    QList<std::pair<QString, Chip *>> m_levelChips;
    QList<std::pair<qint64, Chip *>> m_partChips;
    Chip *m_otherChip = nullptr;
    QPlainTextEdit *m_otherText = nullptr;
    Chip *m_noneChip = nullptr;
    QList<std::pair<QString, Chip *>> m_wantChips;
    QWidget *m_laneTask = nullptr; // the task number row under the lane question
    QLineEdit *m_taskField = nullptr;
    QPlainTextEdit *m_noteText = nullptr;
    SymbolButton *m_mic = nullptr;
    QProgressBar *m_level = nullptr;
    QWidget *m_hearingRow = nullptr;
    QLabel *m_failedLine = nullptr;
    QPushButton *m_save = nullptr;
};
