#include "work/project_app/exercise_media.h"

#include <QCoroTask>

#include "net/picture_fetch.h"
#include "chat/timeline/video_links.h"

void loadTaskPicture(const QUrl &url, QSize area, QPointer<QObject> owner, std::function<void(QImage)> done)
{
    if (!owner || !done)
        return;
    // Called back only while the owner lives; a load cut short is no picture to show.
    QCoro::connect(PictureFetch::fetch(url, area, owner), owner.data(),
        [owner, done = std::move(done)](PictureFetch::Fetched fetched) {
            if (fetched.cancelled || !owner)
                return;
            done(std::move(fetched.image));
        });
}

ExerciseCard::Media exerciseMedia()
{
    ExerciseCard::Media media;
    media.still = &VideoLinks::thumbnailAddress;
    media.load = &loadTaskPicture;
    return media;
}
