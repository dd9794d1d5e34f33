#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>

#include "kit/exercise_card.h"

// The pictures of a checklist page's task cards: the video service's stills and the tasks' own
// photos, both fetched without the service's session (they come from other hosts).

// Loads the picture at `url` scaled to fill `area` and hands it to `done` on the main thread: a
// null image when it cannot be had; nothing at all when `owner` is gone first.
void loadTaskPicture(const QUrl &url, QSize area, QPointer<QObject> owner, std::function<void(QImage)> done);

// What the exercise cards take: the still of a video id on the video service's picture host, and
// loadTaskPicture.
ExerciseCard::Media exerciseMedia();
