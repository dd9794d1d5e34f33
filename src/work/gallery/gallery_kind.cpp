/*
 * Ties each gallery kind to its wire word, caption and symbol through one switch apiece, and reads
 * a wire word back by comparing it with raw() of the kinds in all(). A new kind needs a place in
 * all() as well as in the three switches, or from() does not find it.
 */
#include "work/gallery/gallery_kind.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

const QList<GalleryKind> &GalleryKind::all()
{
    static const QList<GalleryKind> kinds {Short, Video, Image, Voice, Doc};
    return kinds;
}

std::optional<GalleryKind> GalleryKind::from(const QString &raw)
{
    // The match is exact, case included: "video" gives Video, while "Video" and an empty word give
    // none.
    for (const GalleryKind &kind : all()) {
        if (kind.raw() == raw)
            return kind;
    }
    return std::nullopt;
}

QString GalleryKind::raw() const
{
    switch (value) {
    case Short:
        return u"short"_s;
    case Video:
        return u"video"_s;
    case Image:
        return u"image"_s;
    case Voice:
        return u"voice"_s;
    case Doc:
        return u"doc"_s;
    }
    // Reached only by a value outside the enum; the switch covers every named kind.
    return {};
}

QString GalleryKind::label() const
{
    switch (value) {
    case Short:
        return L::t(u"שורטים"_s, u"Shorts"_s, u"Шортсы"_s);
    case Video:
        return L::t(u"סרטונים"_s, u"Videos"_s, u"Видео"_s);
    case Image:
        return L::t(u"תמונות"_s, u"Images"_s, u"Фото"_s);
    case Voice:
        return L::t(u"קול"_s, u"Voice"_s, u"Голос"_s);
    case Doc:
        return L::t(u"מסמכים"_s, u"Documents"_s, u"Документы"_s);
    }
    return {};
}

QString GalleryKind::symbol() const
{
    switch (value) {
    case Short:
        return u"play.rectangle.on.rectangle.fill"_s;
    case Video:
        return u"film.fill"_s;
    case Image:
        return u"photo.fill.on.rectangle.fill"_s;
    case Voice:
        return u"waveform"_s;
    case Doc:
        return u"doc.text.fill"_s;
    }
    return {};
}
