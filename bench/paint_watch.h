#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QWidget>

// Signals the first paint of a widget named `name` that appears under `root`.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *root, QString name)
        : m_root(root)
        , m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->objectName() == m_name) {
            auto *widget = static_cast<QWidget *>(watched);
            if (m_root->isAncestorOf(widget))
                m_painted = true;
        }
        return false;
    }

private:
    QWidget *m_root;
    QString m_name;
    bool m_painted = false;
};
