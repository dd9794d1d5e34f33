#pragma once

#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

// The mark of an approved or rejected gallery item: a white mark on a green or pink disc with a
// soft shadow. Any other status word shows nothing and takes no space.
class StatusBadge : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBadge(const QString &status, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    // False for a status word that has no mark.
    bool marks() const { return !m_symbol.isEmpty(); }
    const QString &symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the mark of `status` into `disc` (nothing for a word without one), for views that
    // paint many items themselves.
    static void paint(QPainter &painter, const QRectF &disc, const QString &status);

    static constexpr int symbolSize = 18;
    static constexpr int margin = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
    QString m_symbol;
};
