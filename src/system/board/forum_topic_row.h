#pragma once

#include "kit/card.h"
#include "system/board/forum_record.h"

class ClampedText;
class Pill;
class QLabel;
class SymbolView;

// One topic of the forum list: pin, category, last activity, title, excerpt (plain text), author
// and its votes, replies and views.
class TopicRow : public Card
{
    Q_OBJECT
public:
    explicit TopicRow(QWidget *parent = nullptr);
    void setTopic(const BoardTopic &topic);
    const BoardTopic &topic() const { return m_topic; }

private:
    BoardTopic m_topic;
    SymbolView *m_pin;
    SymbolView *m_categoryIcon;
    QLabel *m_category;
    QLabel *m_when;
    ClampedText *m_title;
    ClampedText *m_excerpt;
    QLabel *m_author;
    SymbolView *m_voteIcon;
    QLabel *m_votes;
    QLabel *m_replies;
    QLabel *m_views;
};
