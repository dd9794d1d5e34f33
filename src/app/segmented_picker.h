#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;

// A row of mutually exclusive choices, one of them picked. Each choice is a button named
// "<id>.<value>" so that tests and screen readers reach it.
class SegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    struct Choice
    {
        QString value;
        QString title;
    };

    SegmentedPicker(const QList<Choice> &choices, const QString &id, QWidget *parent = nullptr);

    QString value() const;
    // Shows the choice with this value picked (none when no choice has it); announces nothing.
    void setValue(const QString &value);
    // Renames the choice with this value (a count in its title changed, say).
    void setTitle(const QString &value, const QString &title);

Q_SIGNALS:
    // The user picked a choice other than the one shown.
    void picked(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Choice> m_choices;
    QButtonGroup *m_group;
    int m_shown = -1;
};
