#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/newest_stamp.h"

class Spinner;

// One image of one run of a plugin: a screenshot of the request-reliability plugin, a frame
// sheet of motion-design QA. The item a page keeps for the sheet it has open.
struct ReliabilityShotRef
{
    QString run;
    QString name;
    QString plugin;

    // "<plugin>/<run>/<name>".
    QString id() const;
    bool operator==(const ReliabilityShotRef &) const = default;
};

size_t qHash(const ReliabilityShotRef &ref, size_t seed = 0) noexcept;

// The service path of the image; none when the plugin, the run or the name cannot stand as one
// path segment, and then nothing may be requested.
std::optional<QString> shotPath(const QString &plugin, const QString &run, const QString &name);

// An image of a plugin run loaded in place: a rounded panel in the skin's raised colour holding
// the image fitted inside it, else the photo symbol once a load failed, else a spinner. Each time
// the view comes on screen, or its key changes while shown, it fetches the image again with the
// session and decodes it off the main thread no larger than it is shown; leaving the screen
// cancels the load. An image once shown stays until newer bytes decode, also when a later load
// fails. The caller gives the frame.
class ShotLoader : public QWidget
{
    Q_OBJECT
public:
    ~ShotLoader() override;

    const std::optional<QImage> &image() const { return m_image; }
    bool failed() const { return m_failed; }
    // Neither an image nor a failure yet: the spinner shows.
    bool waiting() const { return !m_image && !m_failed; }
    // The path the next load requests; none when a part was refused.
    const std::optional<QString> &path() const { return m_path; }
    // A load is running.
    bool inFlight() const { return m_inFlight; }
    // Loads started so far, for tests of when a view loads again.
    int loads() const { return m_loads; }

    // The box the image is decoded to cover, in points; empty: the view's own size at the load.
    void setDecodeBox(QSize points) { m_box = points; }

    // The decode the worker runs: `bytes` read as an image scaled down to cover `pixels`, null
    // when they are none or too large to decode.
    static QImage decode(const QByteArray &bytes, QSize pixels);

Q_SIGNALS:
    void imageChanged();

protected:
    explicit ShotLoader(QWidget *parent = nullptr);
    // Sets what is loaded; a new key loads again while shown, a new path alone does not.
    void setTarget(std::optional<QString> path, const QString &key);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start();
    void cancel();
    QCoro::Task<> fetch(QString path, QSize pixels, NewestStamp::Ticket ticket);
    void settle(std::optional<QImage> image);
    void refresh();
    QSize pixelBox() const;

    std::optional<QString> m_path;
    QString m_key;
    QSize m_box;
    std::optional<QImage> m_image;
    QPixmap m_fitted; // the image at the size it was last drawn, so a repaint does not scale again
    bool m_failed = false;
    bool m_inFlight = false;
    int m_loads = 0;
    NewestStamp m_stamp;
    Spinner *m_spinner;
};

// A screenshot of a request-reliability run, keyed by its name: a new run alone does not load
// again.
class ReliabilityShot : public ShotLoader
{
    Q_OBJECT
public:
    ReliabilityShot(QString run, QString name, QWidget *parent = nullptr);

    const QString &run() const { return m_run; }
    const QString &name() const { return m_name; }
    void setRun(const QString &run);
    void setName(const QString &name);

private:
    void retarget();

    QString m_run;
    QString m_name;
};
