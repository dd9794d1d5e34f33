#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>

// The wide add button of the marketing pages: a plus and the label in the accent, centred on the
// panel inside a hairline of rounded corners.
class MarketingAddButton : public QAbstractButton
{
    Q_OBJECT
public:
    MarketingAddButton(const QString &name, const QString &text, const QFont &font, int padding, qreal radius,
        QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_padding;
    qreal m_radius;
};
