#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "net/feed.h"
#include "plugins/records/motion_qa_records.h"
#include "plugins/motion/motion_qa_sheet.h"
#include "plugins/reliability/shot_run_page.h"

class QVBoxLayout;

// One film that motion-design QA judged: its verdict and time, then a card per known check in the
// fixed order with its defects, their frame-by-frame review and its frame sheets, which open in a
// sheet. Read each time the page comes on screen and on refresh, never polled; writes nothing.
class MotionQAFilmView : public ShotRunPage
{
    Q_OBJECT
public:
    explicit MotionQAFilmView(QString id, QWidget *parent = nullptr);
    ~MotionQAFilmView() override;

    // The run's path with the id as exactly one segment; none for an id that cannot be one, and
    // then nothing is requested.
    static std::optional<QString> pathOf(const QString &id);

    const Feed<MotionQARunPayload> &feed() const { return m_feed; }
    MotionQASheetView *sheet() const { return static_cast<MotionQASheetView *>(openSheet()); }

private:
    void render();
    QWidget *header(const MotionQARunPayload::Run &run) const;
    QWidget *checkCard(const QString &key, const MotionQACheck &check, const QString &run);

    Feed<MotionQARunPayload> m_feed;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    std::optional<MotionQARunPayload> m_drawn;
};
