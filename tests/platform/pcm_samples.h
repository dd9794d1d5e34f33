#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

// Synthetic PCM for the tests of the microphone, the converter and the player.
namespace pcmtest {

inline QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat result;
    result.setSampleRate(rate);
    result.setChannelCount(channels);
    result.setSampleFormat(sampleFormat);
    return result;
}

// Samples as the device gives them: the machine's own byte order.
template <typename T> QByteArray raw(const std::vector<T> &samples)
{
    return QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(T)));
}

// What a capture hands out: little-endian 16-bit samples.
inline QList<qint16> samplesOf(const QByteArray &pcm)
{
    QList<qint16> samples;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += 2)
        samples.append(qFromLittleEndian<qint16>(pcm.constData() + at));
    return samples;
}

inline QByteArray pcm(const QList<qint16> &samples)
{
    QByteArray bytes(samples.size() * 2, Qt::Uninitialized);
    for (qsizetype at = 0; at < samples.size(); ++at)
        qToLittleEndian(samples[at], bytes.data() + at * 2);
    return bytes;
}

// A tone (1 kHz unless told) at half of full scale, in the given format (every channel the same).
inline QByteArray tone(const QAudioFormat &of, double seconds, double hertz = 1000.0)
{
    const int frames = int(of.sampleRate() * seconds);
    std::vector<double> values;
    for (int frame = 0; frame < frames; ++frame) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * hertz * frame / of.sampleRate());
        for (int channel = 0; channel < of.channelCount(); ++channel)
            values.push_back(value);
    }
    switch (of.sampleFormat()) {
    case QAudioFormat::Float:
        return raw(std::vector<float>(values.begin(), values.end()));
    case QAudioFormat::Int32: {
        std::vector<qint32> samples;
        for (const double value : values)
            samples.push_back(qint32(std::lround(value * 2147483647.0)));
        return raw(samples);
    }
    default: {
        std::vector<qint16> samples;
        for (const double value : values)
            samples.push_back(qint16(std::lround(value * 32767.0)));
        return raw(samples);
    }
    }
}

// Noise, the same every run, so a cut that changes the output shows.
inline QByteArray noise(const QAudioFormat &of, double seconds)
{
    const int count = int(of.sampleRate() * seconds) * of.channelCount();
    quint32 state = 12345;
    std::vector<double> values;
    for (int at = 0; at < count; ++at) {
        state = state * 1664525U + 1013904223U;
        values.push_back(double(state >> 8) / double(1 << 24) * 2.0 - 1.0);
    }
    switch (of.sampleFormat()) {
    case QAudioFormat::Float:
        return raw(std::vector<float>(values.begin(), values.end()));
    case QAudioFormat::Int32: {
        std::vector<qint32> samples;
        for (const double value : values)
            samples.push_back(qint32(value * 2147483647.0));
        return raw(samples);
    }
    default: {
        std::vector<qint16> samples;
        for (const double value : values)
            samples.push_back(qint16(value * 32767.0));
        return raw(samples);
    }
    }
}

} // namespace pcmtest
