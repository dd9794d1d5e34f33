#pragma once

#include <QWidget>

#include "core/app_error.h"

class QLabel;

// The compact note of an error the service embedded in a payload: its kind and title as the
// heading, its detail below, read left to right even in a right-to-left page.
class AppErrorNote : public QWidget
{
    Q_OBJECT
public:
    explicit AppErrorNote(const AppErrorPayload &error, QWidget *parent = nullptr);

    // "Usage limit: Out of tokens", or the kind alone without a title.
    static QString heading(const AppErrorPayload &error);
    // "app-error." and the source; "unknown" stands in for a missing source.
    static QString identifier(const AppErrorPayload &error);

    QLabel *headingLabel() const { return m_heading; }
    // Null when the error has no detail.
    QLabel *detailLabel() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void align();

    QLabel *m_heading;
    QLabel *m_detail = nullptr;
};
