#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "work/gallery/gallery_kind.h"
#include "work/records/project_app_records.h"

class Act;
class CapsuleChip;
class GalleryGrid;
class GalleryModel;
class GalleryVoice;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class SymbolButton;
class GalleryDocList;
class GalleryVoiceList;

// The approve and reject buttons of a gallery item's row: the filled symbol in its colour while
// the item has that verdict, the outline otherwise. A press gives the verdict through the model,
// or withdraws it when the item already has it.
class GalleryVerdicts : public QWidget
{
    Q_OBJECT
public:
    GalleryVerdicts(GalleryModel *model, qint64 id, QWidget *parent = nullptr);

    void set(qint64 id, const QString &status);
    SymbolButton *approve() const { return m_approve; }
    SymbolButton *reject() const { return m_reject; }

private:
    QPointer<GalleryModel> m_model;
    qint64 m_id;
    SymbolButton *m_approve;
    SymbolButton *m_reject;
};

// The media of one shelf (the empty key: those on no shelf), one kind at a time: a row of kind
// chips with their counts, then the chosen kind's picture tiles (a tile opens the viewer), voice
// rows (played in place, one at a time) or document rows, then the last download's failure. It shows what the
// model holds at each moment and stands at its full height inside the page that scrolls it.
class GalleryBrowser : public QWidget
{
    Q_OBJECT
public:
    GalleryBrowser(GalleryModel *model, QString group, QWidget *parent = nullptr);
    ~GalleryBrowser() override;

    const QString &group() const { return m_group; }
    // The kind the user last chose; kept when a reload takes it away, so it comes back with it.
    const std::optional<GalleryKind> &kind() const { return m_kind; }
    // The kind on show: the chosen one while the shelf has it, else the shelf's first kind, else
    // images.
    GalleryKind shownKind() const;
    // What choosing a chip does.
    void choose(GalleryKind kind);

    CapsuleChip *chip(GalleryKind kind) const;
    QList<CapsuleChip *> chips() const { return m_chips; }
    GalleryGrid *grid() const { return m_grid; }
    // The row of a document on show, while it exists.
    QWidget *docRow(qint64 id) const;
    // The row of a voice item on show, while it exists.
    QWidget *voiceRow(qint64 id) const;
    // The player of the voice rows; it stops when the browser leaves the screen.
    GalleryVoice *voice() const { return m_voice; }
    Act *act() const { return m_act; }
    // The local copy of the document opened last; empty before any.
    const QString &preview() const { return m_preview; }

    // Downloads a document into its own private folder ("gallery-<project>-<item>") under its
    // title and opens it in the app's preview (or, for an allow-listed type, on the desktop). A
    // second call while the same document downloads does nothing.
    void openDoc(const ProjectGallery::Item &item);
    // The name a document is saved under: its title with "/" made "-", or "file".
    static QString docName(const QString &title);

    static constexpr int spacing = 14;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void setChips(const QList<GalleryKind> &kinds);
    QCoro::Task<> download(ProjectGallery::Item item);

    QPointer<GalleryModel> m_model;
    QString m_group;
    std::optional<GalleryKind> m_kind;
    QString m_preview;
    Act *m_act;
    QScrollArea *m_chipStrip;
    QWidget *m_chipRowWidget;
    QHBoxLayout *m_chipRow;
    QList<CapsuleChip *> m_chips;
    QList<GalleryKind> m_chipKinds;
    QList<qsizetype> m_chipCounts;
    GalleryGrid *m_grid;
    GalleryVoice *m_voice;
    GalleryDocList *m_docs;
    GalleryVoiceList *m_voices;
    QLabel *m_failure;
};
