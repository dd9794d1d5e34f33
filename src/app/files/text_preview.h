#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "kit/window_overlay.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

// A stored text file over the whole window, read-only: its first 2 MiB at most, with a line
// saying the rest was left out. Nothing in it is ever run. Escape or the close button closes it.
class ChatTextPreview : public WindowOverlay
{
    Q_OBJECT
public:
    static constexpr qint64 shownBytes = 2 * 1024 * 1024;

    // `cut`: the file goes on beyond `text`.
    ChatTextPreview(QString text, bool cut, QString name, QWidget *window);

    // Reads `file` and shows it over `window`; nothing when the file cannot be read.
    static ChatTextPreview *present(QWidget *window, const QString &file);

    QPlainTextEdit *view() const { return m_view; }

protected:
    QList<QWidget *> focusOrder() const override;
    QWidget *initialFocus() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPlainTextEdit *m_view;
    QLabel *m_cut;
    QAbstractButton *m_close;
};
