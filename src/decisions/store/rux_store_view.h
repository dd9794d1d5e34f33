#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <stop_token>

#include "decisions/records/rux_store_records.h"
#include "net/feed.h"

class ChipRow;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class Screen;
class SegmentedPicker;
class ToneButton;

namespace rux_store_view {
class StoreRow;
}

// The store of ready-made decision systems: today's picks, a search, the open or closed code
// segments, the topic chips, and the matching systems 40 at a time with their install badges,
// each opening its own page. It loads each time it comes into view; never by a poll.
class RuxStoreView : public QWidget
{
    Q_OBJECT
public:
    explicit RuxStoreView(QWidget *parent = nullptr);
    ~RuxStoreView() override;

    static QString title();
    // "webapi/learning-loops/store?lang=<language>".
    static QString path(const QString &language);
    static constexpr qsizetype page = 40;

    const Feed<RuxStorePayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    QList<RuxStorePayload::Item> items() const;
    QList<RuxStorePayload::Item> coded() const;
    QList<RuxStorePayload::Item> matches() const;
    // The first install of the slug the page lists.
    std::optional<LearningLoopsPayload::Suggestion> install(const QString &slug) const;
    // The label of a topic id; the id itself when no topic has it; empty for none.
    QString topicName(const std::optional<QString> &id) const;
    // Whether the picks show: there are picks, and no query (spaces included), topic or code.
    bool picksShown() const;
    // The slugs of the rows listed, in order.
    QStringList shownRows() const;
    // Row cards are still being made for the rows listed.
    bool drawing() const;
    qsizetype shownCount() const { return m_shown; }
    const QString &topic() const { return m_topic; }

    void setQuery(const QString &query);
    void setCode(const QString &code);
    void setTopic(const QString &topic);
    void showMore();

    // The tournament line: "Rux ran a tournament over 130 systems and kept 40. These 3 fit our work best."
    static QString tournament(const RuxStorePayload::Picks &picks, qsizetype count);
    // "Installed" (green), "Installing" (accent), or none for any other word.
    static std::optional<QString> badge(const std::optional<QString> &status);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void renderPicks();
    void renderChips();
    void renderRows();
    void centreChip();
    QCoro::Task<> centreLater(std::stop_token stop);
    QWidget *pickOf(const RuxStorePayload::Pick &pick);
    QWidget *badgeRow(const QString &slug, QWidget *first);
    void open(const RuxStorePayload::Item &item, std::optional<QString> why, std::optional<QString> how);

    Feed<RuxStorePayload> m_feed;
    Screen *m_screen;
    QWidget *m_picks;
    QVBoxLayout *m_picksColumn;
    QLineEdit *m_search;
    SegmentedPicker *m_code;
    QScrollArea *m_strip;
    ChipRow *m_chips; // by topic id, "" for all
    QLabel *m_count;
    QWidget *m_empty;
    QVBoxLayout *m_rows;
    QList<rux_store_view::StoreRow *> m_rowWidgets;
    // Cards of rows no longer listed, hidden, to be filled with the next rows.
    QList<rux_store_view::StoreRow *> m_spareRows;
    QStringList m_rowSlugs;
    bool m_growing = false;
    ToneButton *m_more;
    QString m_topic;
    QString m_query;
    QString m_code_;
    qsizetype m_shown = page;
    qsizetype m_itemCount = -1;
    std::stop_source m_centring;
};
