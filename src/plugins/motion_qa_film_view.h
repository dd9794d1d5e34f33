#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "net/feed.h"
#include "plugins/motion_qa_records.h"
#include "plugins/motion_qa_sheet.h"

class QVBoxLayout;
class Screen;

// One film that motion-design QA judged: its verdict and time, then a card per known check in the
// fixed order with its defects, their frame-by-frame review and its frame sheets, which open in a
// sheet. Read each time the page comes on screen and on refresh, never polled; writes nothing.
class MotionQAFilmView : public QWidget
{
    Q_OBJECT
public:
    explicit MotionQAFilmView(QString id, QWidget *parent = nullptr);
    ~MotionQAFilmView() override;

    // The run's path with the id as exactly one segment; none for an id that cannot be one, and
    // then nothing is requested.
    static std::optional<QString> pathOf(const QString &id);

    const QString &id() const { return m_id; }
    const Feed<MotionQARunPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    const std::optional<ReliabilityShotRef> &shown() const { return m_shown; }
    MotionQASheetView *sheet() const { return m_sheet; }
    // Opens the sheet of `ref` over the page; one at a time.
    void open(const ReliabilityShotRef &ref);
    QCoro::Task<> reload();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    QWidget *header(const MotionQARunPayload::Run &run) const;
    QWidget *checkCard(const QString &key, const MotionQACheck &check, const QString &run);

    QString m_id;
    bool m_refused;
    Feed<MotionQARunPayload> m_feed;
    Screen *m_screen;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    std::optional<MotionQARunPayload> m_drawn;
    std::optional<ReliabilityShotRef> m_shown;
    QPointer<MotionQASheetView> m_sheet;
};
