#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include "core/newest_stamp.h"
#include "chat/search/search_hits.h"

class ChatStore;
class PageStack;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QWidget;
class SearchHitModel;
class SearchHitRow;
class SymbolButton;
struct ChatScope;

// Finds messages of one chat on the service by a phrase, searching once typing has paused, and
// opens a found message among its neighbours on the sheet's own page stack. A window-modal sheet,
// made fresh each time it opens; closing it drops its search.
class ChatSearchSheet : public QDialog
{
    Q_OBJECT
public:
    // Opens the sheet over the parent's window; it deletes itself when closed.
    static ChatSearchSheet *open(QWidget *parent, ChatStore &store);

    ChatSearchSheet(ChatStore &store, QWidget *parent = nullptr);
    ~ChatSearchSheet() override;

    // The label of the chat's search button, the same for a project chat.
    static QString buttonLabel();
    static QString title(const ChatScope &scope);
    // The pause after the last change of the phrase before it is sent, in seconds.
    static constexpr double pause = 0.3;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape on a pushed page goes back to the results first.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &text);
    // One search run for the trimmed phrase; `ticket` tells whether a later run has replaced it.
    QCoro::Task<> search(QString phrase, NewestStamp::Ticket ticket);
    void render();
    void openHit(int row);
    void openThread(qint64 number);

    ChatStore &m_store;
    PageStack *m_pages;
    QLineEdit *m_field;
    SymbolButton *m_clear;
    QStackedWidget *m_area;
    QLabel *m_hint;
    QLabel *m_failure;
    QLabel *m_cause;
    QLabel *m_empty;
    QWidget *m_notes;
    QWidget *m_spinnerBox;
    QWidget *m_list;
    QLabel *m_count;
    QListView *m_results;
    SearchHitModel *m_model;
    SearchHitRow *m_rows;

    // The trimmed phrase of the running search.
    QString m_phrase;
    QList<SearchHit> m_hits;
    // The phrase whose reply fills m_hits.
    QString m_searched;
    bool m_failed = false;
    // Why the search failed, in the user's words; empty for a sign-out.
    QString m_failureText;
    bool m_loading = false;
    // A ticket for every change of the phrase: only the newest run may change what is shown.
    NewestStamp m_runs;
};
