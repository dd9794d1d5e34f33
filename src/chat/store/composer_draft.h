#pragma once

#include <QObject>
#include <QString>

// The composer's text of one chat; the composer's text field is bound to it.
class ComposerDraft final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (m_text == text)
            return;
        m_text = text;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QString m_text;
};
