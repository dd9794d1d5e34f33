#pragma once

#include <QWidget>

class QLabel;
class SymbolView;

// The empty or failed state of a list or a page: a symbol, a title and, when there is one, a
// detail line, centred across the width.
class Placeholder : public QWidget
{
    Q_OBJECT
public:
    Placeholder(
        const QString &icon, const QString &title, const QString &detail = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    void setIcon(const QString &icon);
    void setTitle(const QString &title);
    void setDetail(const QString &detail);

private:
    SymbolView *m_icon;
    QLabel *m_title;
    QLabel *m_detail;
};
