#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/project_checklist.h"
#include "core/project_task.h"

class QAbstractButton;
class StyledLabel;

// What a checklist page hands to the tasks of its Markdown: the page's checklist and what the
// screen does when a task is ticked, its video is asked for or its target is to be edited. A
// view holding no ProjectChecks shows every task read-only.
struct ProjectChecks
{
    ProjectChecklist list;
    std::function<void(const QString &key)> toggle;
    std::function<void(const ProjectTask &task)> watch;
    std::function<void(const ProjectTask &task)> edit;
};

// The card of one task of a checklist page: its video still with a play badge or its photo, its
// title and detail, the chip with the user's target and the round mark control. The card keeps
// nothing: every tap goes to an action its owner gave, and the owner sets the new values.
// Without an action the control that calls it is drawn disabled (the chip: not drawn).
class ExerciseCard : public QWidget
{
    Q_OBJECT
public:
    struct Values
    {
        ProjectTask task;
        bool done = false;
        std::function<void()> toggle;
        std::function<void()> watch;
        // The names of the two counters: the amount's, then the rounds'.
        QStringList names;
        std::optional<ProjectChecklist::Target> target;
        std::function<void()> edit;
    };

    // Where the pictures come from. The video host and the loading live above the kit: the work
    // feature sets both when it is installed. A picture is loaded without the service's session
    // (it comes from another host), scaled to fill `area` at most; `done` gets a null image when it
    // cannot be had, and is not called once `owner` is gone.
    struct Media
    {
        std::function<QUrl(const QString &videoId)> still;
        std::function<void(
            const QUrl &url, QSize area, QPointer<QObject> owner, std::function<void(QImage)> done)>
            load;
    };
    static void setMedia(Media media);
    static const Media &media();

    // The size of the still and the photo, in points.
    static constexpr QSize pictureSize {62, 86};

    explicit ExerciseCard(Values values, QWidget *parent = nullptr);
    ~ExerciseCard() override;

    const Values &values() const { return m_values; }
    // Shows other values in the same card; a picture already loaded for the same address stays.
    void setValues(Values values);

    // "+ names" without a target, else "12 reps × 3 rounds" and its shorter forms; empty when no
    // chip shows.
    QString chipText() const;
    bool hasTarget() const;

    // The mark control, the still (null for a photo or no media) and the chip (null when none shows).
    QAbstractButton *markControl() const;
    QAbstractButton *stillButton() const;
    QAbstractButton *chipButton() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Parts;
    void rebuild();
    void loadPicture();

    Values m_values;
    std::unique_ptr<Parts> m_parts;
};
