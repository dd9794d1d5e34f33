#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QHash>
#include <QStringList>

// One row of the sidebar: a symbol, a title and an unread badge, drawn selected while its page
// is the picked one. A title too long for one line takes a second (the row grows), and only a
// title too long for two is cut. Colours are resolved while it paints, so a change of tone needs
// no rebuild.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarRow(const QString &icon, const QString &title, const QString &id, QWidget *parent = nullptr);

    const QString &icon() const { return m_icon; }
    int badge() const { return m_badge; }
    void setBadge(int count);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The title as the row shows it at `width`: one line, or two when one is too short.
    QStringList shownLines(int width) const;
    // The narrowest width at which no word of the title is cut (the title may take two lines).
    int wholeWordsWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int textWidth(int width) const;
    int badgeWidth() const;

    QStringList breakLines(int width) const;

    // The lines found per width, for the title, badge, font and direction they were found with:
    // a layout asks for the same widths many times over while a window first shows.
    struct LinesFor
    {
        QString title;
        int badge = 0;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QHash<int, QStringList> lines;
    };

    QString m_icon;
    mutable LinesFor m_lines;
    int m_badge = 0;
    bool m_selected = false;
    bool m_hovered = false;
};
