/*
 * Runs the default camera and passes its preview frames, readiness, still pictures and failures to
 * the handlers in Events. Shutter ties a camera, an image capture and a video sink together
 * through one capture session, and turns their signals into handler calls. Errors of the camera
 * and of the capture both end in fail(), which carries no detail.
 */
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <vector>

#include "media/media_parts.h"

namespace media::parts {

namespace {

class Shutter final : public Camera
{
public:
    // The default camera is picked here once; a later change of the system's default does not move
    // this object to another device.
    explicit Shutter(Events events)
        : m_events(std::move(events))
        , m_session(new QMediaCaptureSession)
        , m_camera(new QCamera(QMediaDevices::defaultVideoInput()))
        , m_capture(new QImageCapture)
        , m_sink(new QVideoSink)
    {
        m_session->setCamera(m_camera);
        m_session->setImageCapture(m_capture);
        m_session->setVideoSink(m_sink);
        // Each handler is called as a copy: the one it calls may destroy this camera.
        m_links.push_back(QObject::connect(
            m_sink, &QVideoSink::videoFrameChanged, m_session, [this](const QVideoFrame &frame) {
                // The frame is turned into an image only when a handler is set, as the conversion
                // costs time on each frame.
                if (const auto handler = m_events.frame)
                    handler(frame.toImage());
            }));
        m_links.push_back(QObject::connect(
            m_capture, &QImageCapture::readyForCaptureChanged, m_session, [this](bool ready) {
                if (const auto handler = m_events.ready)
                    handler(ready);
            }));
        m_links.push_back(QObject::connect(
            m_capture, &QImageCapture::imageCaptured, m_session, [this](int, const QImage &image) {
                // The unnamed int is the id of the request; it is dropped, so pictures are not
                // matched to their capture() calls.
                if (const auto handler = m_events.captured)
                    handler(image);
            }));
        m_links.push_back(QObject::connect(
            m_camera, &QCamera::errorOccurred, m_session, [this](QCamera::Error error, const QString &) {
                if (error != QCamera::NoError)
                    fail();
            }));
        m_links.push_back(QObject::connect(m_capture, &QImageCapture::errorOccurred, m_session,
            [this](int, QImageCapture::Error error, const QString &) {
                if (error != QImageCapture::NoError)
                    fail();
            }));
    }

    // The parts go from the event loop, in the order they were made: this may run inside one of
    // their signals.
    ~Shutter() override
    {
        // Cut by hand and first: the context is m_session, which outlives this object until the
        // event loop deletes it. A signal sent in between, such as one from the stop below, would
        // otherwise run a lambda on a destroyed object.
        for (const QMetaObject::Connection &link : m_links)
            QObject::disconnect(link);
        m_camera->stop();
        m_session->deleteLater();
        m_camera->deleteLater();
        m_capture->deleteLater();
        m_sink->deleteLater();
    }

    void start() override { m_camera->start(); }
    void stop() override { m_camera->stop(); }
    // Only asks for a picture: it arrives later through imageCaptured, or the failure through
    // errorOccurred.
    void capture() override { m_capture->capture(); }

private:
    void fail()
    {
        if (const auto handler = m_events.failed)
            handler();
    }

    Events m_events;
    // Plain pointers without a parent, because the destructor has to end them with deleteLater()
    // and not delete them on the spot.
    QMediaCaptureSession *m_session;
    QCamera *m_camera;
    QImageCapture *m_capture;
    QVideoSink *m_sink;
    std::vector<QMetaObject::Connection> m_links;
};

} // namespace

std::unique_ptr<Camera> camera(Camera::Events events)
{
    return std::make_unique<Shutter>(std::move(events));
}

} // namespace media::parts
