#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QStackedWidget;

// A column of pages where each new page goes over the one before it under a bar that leads back:
// the bar's back button names the page below by its title and pops; the page's own title, when
// it has one, stands in the middle of the bar. The root page has no bar.
class PageStack : public QWidget
{
    Q_OBJECT
public:
    // `id` names the parts for tests and screen readers: "<id>.back" for the back button of each
    // bar, "<id>.pushed.<page id>" for a pushed page with its bar.
    PageStack(QWidget *root, QString rootTitle, QString id, QWidget *parent = nullptr);

    // What the bar over a pushed page shows: its title in the middle, or only the way back (a
    // page that heads itself, whose title still names it on the back button of the page above),
    // or no bar at all (a page that offers its own way back).
    enum class Bar { Titled, BackOnly, None };
    // Takes the page over. An empty title draws no title in the bar and names the page "Back".
    // A stack that stands as a page of another stack pushes onto that one.
    void push(QWidget *page, QString title, QString pageId = {}, Bar bar = Bar::Titled);
    // Names a page anew in its bar (a pushed page) and for the pages pushed over it later.
    void setTitle(QWidget *page, QString title);
    // Back by one; the root stays.
    void pop();
    void popToRoot();

    // Pages over the root.
    int depth() const;
    // The page on top, the root when nothing is pushed.
    QWidget *current() const;
    QWidget *root() const { return m_root; }
    QString title() const;

    // The nearest stack that holds `widget`, or null.
    static PageStack *of(const QWidget *widget);

Q_SIGNALS:
    void currentChanged();

private:
    struct Entry
    {
        QWidget *page;
        QWidget *frame; // the page itself for the root, its frame with the bar otherwise
        QString title;
        QWidget *bar; // the bar over a pushed page; none for the root
        Bar shows = Bar::Titled;
    };
    void removeTop();

    QString m_id;
    QStackedWidget *m_stack;
    QWidget *m_root;
    QList<Entry> m_entries;
};
