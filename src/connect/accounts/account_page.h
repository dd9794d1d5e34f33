#pragma once

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "core/newest_stamp.h"
#include "kit/lazy_rows.h"
#include "kit/skins.h"
#include "net/feed.h"

class Card;

class QHBoxLayout;
class QJsonObject;
class QVBoxLayout;
class Screen;
struct ClaudeSlot;

// The frame both outside-account pages share: the titled screen over a column of cards, the pool
// read through a feed (the stored copy first, only the newest reply shown), a failed read in place
// of the cards, a write's note above them, and the link sheet, which belongs to the page.
class AccountPage : public QWidget
{
    Q_OBJECT
public:
    ~AccountPage() override;

    // What the refresh does: reads the pool on screen again.
    virtual QCoro::Task<> reload() = 0;
    // Opens the link sheet for `slot` (0: a new account), as the connect and add buttons do.
    void connectSlot(int slot);

    // Whether a read of the pool is under way.
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    const QString &note() const { return m_note; }
    // The slot whose link sheet is open; 0 for the one opened by the add button.
    std::optional<int> connecting() const { return m_connecting; }
    Screen *screen() const { return m_screen; }

protected:
    using Done = std::function<QCoro::Task<>()>;

    // When the page reads its pool by itself, besides on refresh and after its writes.
    enum class Reads {
        EachShowing,
        FirstShowing,
    };
    // `path` is the pool page the feed reads first; its stored copy, if any, is on hand at once.
    AccountPage(const QString &name, const QString &title, const QString &path, Decoder decoder, Reads reads,
        QWidget *parent);

    void showEvent(QShowEvent *event) override;
    bool shownOnce() const { return m_shownOnce; }

    // The pool the feed holds, or null.
    const Erased &stored() const { return m_feed.erased(); }
    // Reads the pool page `path`; of reads that overlap, only the newest one's answer is shown.
    QCoro::Task<> loadPool(QString path);
    // What stopped a write: null when it went through.
    struct Written
    {
        std::exception_ptr error;
    };
    static QCoro::Task<Written> post(QString path, QJsonObject body);
    // Each shows at once.
    void setFailure(const QString &failure);
    void setNote(const QString &note);
    // Shows the pool the feed holds, once the page's own constructor is through.
    void showStored();
    void render();
    // Builds the cards again.
    void renderContent();
    QWidget *content() const { return m_content; }
    QDialog *sheetDialog() const { return m_sheet; }

    // The page's own part: the pool the feed brought (null: none), the cards, and the link sheet,
    // which calls `done` once the account is linked.
    virtual void take(const Erased &pool) = 0;
    virtual void fill(QVBoxLayout *column) = 0;
    virtual QDialog *openSheet(int slot, Done done) = 0;
    // The sheet was closed without a link.
    virtual void sheetClosed() { }

    // How a page draws the head of a slot's card.
    struct SlotLook
    {
        QString prefix; // of the objectNames: "claude" names the card "claude-slot-3"
        int dotSize;
        int lineGap; // between the name and the line under it
        QFont nameFont;
        QString line; // the line's part of its objectName: "subtitle" makes "claude-subtitle-3"
        QFont lineFont;
        Tone Skin::*lineTone;
    };
    struct SlotCard
    {
        Card *card;
        QHBoxLayout *row; // the dot, the name and the line; room for more at its end
    };
    // The column of a pool's slots, one row per slot, for the page to add to its column: only the
    // cards in or near sight are made, by `make` given the row's place, so a pool of thousands of
    // slots costs the cards on screen.
    LazyRows *slotRows(QList<LazyRows::Row> rows, std::function<QWidget *(int row)> make);
    // The key of a slot's row among the pool's rows.
    static QString slotKey(const QString &prefix, const ClaudeSlot &slot);
    // Of everything a slot's card shows of the slot.
    static size_t slotHash(const ClaudeSlot &slot);
    // A slot's card, named after its slot, with the dot in `tone`, `name` and `line` under it.
    static SlotCard slotHead(const SlotLook &look, const ClaudeSlot &slot, const QString &name,
        const QString &line, std::function<Tone()> tone);
    // The weekly allowance of a connected slot.
    static QWidget *usage(const QString &prefix, const ClaudeSlot &slot);
    // The header card: the maker's line above `heading`, named "<prefix>-header" and
    // "<prefix>-title"; the page adds its own lines under them.
    static Card *header(const QString &prefix, const QString &maker, const QString &heading);

    static QString systemAccount();
    static QString connectText(bool connected);
    static QString removeText();
    static QString addText();

private:
    void followed();
    void settled(bool fetched);
    // Makes the slots' cards in sight now, at the column's width, rather than a turn or two later:
    // the page never paints a pool without its cards.
    void placeSlots();
    static QCoro::Task<> linked(QPointer<AccountPage> self);

    FeedBase m_feed;
    Screen *m_screen;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QPointer<LazyRows> m_slots;
    Erased m_taken;
    Reads m_reads;
    bool m_shownOnce = false;
    bool m_loading = true;
    QString m_failure;
    QString m_note;
    std::optional<int> m_connecting;
    QPointer<QDialog> m_sheet;
    NewestStamp m_loads;
};
