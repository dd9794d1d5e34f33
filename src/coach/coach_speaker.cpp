#include "coach/coach_speaker.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

#include "coach/coach_reply_records.h"
#include "platform/pcm_player.h"

CoachSpeaker::CoachSpeaker(QObject *parent)
    : QObject(parent)
{
    renew();
}

CoachSpeaker::~CoachSpeaker() = default;

void CoachSpeaker::renew()
{
    m_player = std::make_unique<PcmPlayer>(sampleRate);
    connect(m_player.get(), &PcmPlayer::interrupted, this, &CoachSpeaker::outputLost);
}

void CoachSpeaker::start()
{
    try {
        m_player->start();
        return;
    } catch (const PcmPlayer::Trouble &) {
        // An output left half open by a route that changed under it often starts when made
        // anew; only the second refusal is the caller's to hear.
    }
    renew();
    m_player->start();
}

void CoachSpeaker::play(const QByteArray &data, Heard heard)
{
    if (data.size() < 2)
        throw CoachSpeechStream::Invalid();
    const qsizetype frames = data.size() / 2;
    std::vector<float> samples(static_cast<size_t>(frames));
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        const auto value = qint16(quint16(bytes[2 * i]) | quint16(bytes[2 * i + 1]) << 8);
        samples[size_t(i)] = float(value) / 32768.0f;
    }
    start();
    const qint64 run = m_run;
    const qsizetype size = data.size(); // an odd last byte counts as played
    QPointer self(this);
    // Told on the player's thread: the report hops to ours before anything is touched.
    m_player->schedule(std::move(samples), [self, run, size, heard = std::move(heard)] {
        QObject *context = self.data();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context,
            [self, run, size, heard] {
                if (self)
                    heard(run, size);
            },
            Qt::QueuedConnection);
    });
}

void CoachSpeaker::rebuild()
{
    ++m_run;
    m_player->stop();
}

void CoachSpeaker::stop()
{
    ++m_run;
    m_player->flush();
}
