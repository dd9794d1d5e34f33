#pragma once

#include <QList>
#include <QString>

#include <optional>

// The kinds of gallery media. The raw value is the wire word of an item's `kind`; the order of
// `all()` is the order of every list of kinds and counts in the gallery.
struct GalleryKind
{
    enum Case { Short, Video, Image, Voice, Doc };

    Case value = Short;

    GalleryKind(Case value)
        : value(value)
    { }

    // Every kind, in the fixed order.
    static const QList<GalleryKind> &all();
    // The kind of a wire word; none for any word outside the table.
    static std::optional<GalleryKind> from(const QString &raw);

    QString raw() const;
    // The plural caption in the interface language.
    QString label() const;
    // The system symbol name on the home cards and the kind chips.
    QString symbol() const;

    bool operator==(const GalleryKind &) const = default;
};
