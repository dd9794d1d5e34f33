#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "kit/keyed_rows.h"
#include "system/board/forum_new_topic.h"
#include "system/board/forum_record.h"
#include "system/board/forum_topic_page.h"

class ChipRow;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SegmentedPicker;
class Spinner;
class SymbolView;
class ToneButton;
class TopicButton;

// The forum tab: new topic and waking the curator, the curator's line, category chips, the
// order, and the topics; a topic opens its page as a sheet. It shows what the board page loaded
// last and never loads by itself.
class ForumSection : public QWidget
{
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<>()>;

    explicit ForumSection(Reload reload, QWidget *parent = nullptr);

    void setForum(const QList<BoardTopic> &topics, const QStringList &categories,
        const std::optional<BoardCurator> &curator);

    QString sort() const;
    const QString &category() const { return m_category; }
    bool waking() const { return m_waking; }
    const QString &failure() const { return m_failure; }
    TopicPage *topicPage() const { return m_page; }
    NewTopicSheet *composer() const { return m_composer; }

    void chooseCategory(const QString &category);
    void chooseSort(const QString &sort);
    void wake();
    void compose();
    void openTopic(qint64 id);

private:
    friend struct ForumWrites;
    void render();

    Reload m_reload;
    QList<BoardTopic> m_topics;
    QStringList m_categories;
    std::optional<BoardCurator> m_curator;
    QString m_category;
    bool m_waking = false;
    QString m_failure;

    ToneButton *m_new;
    ToneButton *m_wake;
    QWidget *m_curatorLine;
    Spinner *m_curatorSpinner;
    SymbolView *m_curatorIcon;
    QLabel *m_curatorText;
    ChipRow *m_chipRow;
    SegmentedPicker *m_sort;
    QLabel *m_failureLine;
    QLabel *m_empty;
    KeyedRows<TopicButton, BoardTopic> *m_rows;
    QPointer<TopicPage> m_page;
    QPointer<NewTopicSheet> m_composer;
};
