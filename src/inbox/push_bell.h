#pragma once

#include <QAbstractButton>

class SymbolView;

// The updates page's bell: "bell" while notifications are allowed, "bell.badge" otherwise; it
// opens the push status sheet over the window.
class PushBell final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PushBell(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {44, 44}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    const QString &symbol() const;

protected:
    void paintEvent(QPaintEvent *) override { }

private:
    void render();

    SymbolView *m_symbol;
};
