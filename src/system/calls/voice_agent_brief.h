#pragma once

#include <QString>
#include <QTextEdit>

// The voice agent's brief: a plain text field that grows with its text from one line to three
// and scrolls beyond, on the skin's shell colour in a rounded plate.
class VoiceAgentBrief final : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int mostLines = 3;
    static constexpr int padding = 10;

    explicit VoiceAgentBrief(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // Leaves the field (and its cursor) alone when the text is the same.
    void setText(const QString &text);
    // The lines shown, 1 to 3.
    int lines() const { return m_lines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    int m_lines = 1;
    int m_height = 0;
};
