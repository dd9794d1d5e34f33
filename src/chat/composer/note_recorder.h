#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "app/recorder.h"

class Capture;
class QTimer;

// The composer's microphone: records one voice note at a time into a private WAV file in the
// scratch folder (16 kHz, mono, 16-bit PCM) while publishing its loudness every 80 ms. It holds
// the voice player for the length of a note, tells the voice pilot when recording starts and ends,
// and opens and closes the audio session only while the pilot is off. Main thread.
class NoteRecorder final : public Recorder
{
    Q_OBJECT
public:
    NoteRecorder();
    // A note still recording is thrown away.
    ~NoteRecorder() override;

    QCoro::Task<bool> start() override;
    std::optional<Take> stop() override;
    void cancel() override;

    // Makes every new composer record with a NoteRecorder.
    static void install();

private:
    struct Sink;

    // Ends the note: steps every stop and cancel share, also when nothing records.
    void end();
    void discard();
    // Sets `recording` and tells the voice pilot of every change.
    void setNoteRecording(bool on);
    void meter();
    void brokeOffByItself();

    std::shared_ptr<Sink> m_sink; // shared with the capture thread, which appends to it
    std::unique_ptr<Capture> m_capture;
    QTimer *m_meter;
    QString m_file;
    float m_peak = 0;
};
