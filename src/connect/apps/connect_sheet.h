#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include "connect/apps/connect_attempt.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class ToneButton;

// The sheet through which the user connects one toolkit app: what the app needs, a form built
// from the service's fields, and the attempt's progress. It only draws its attempt: closing the
// sheet leaves the attempt running, and the attempt's end closes the sheet when it is still open.
class ConnectSheet : public QDialog
{
    Q_OBJECT
public:
    // Shows a sheet over `parent`'s window, window-modal; it deletes itself when closed.
    static ConnectSheet *open(ConnectAttempt &attempt, QWidget *parent);

    explicit ConnectSheet(ConnectAttempt &attempt, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void buildForm();
    QWidget *fieldBlock(const ConnectField &field);

    QPointer<ConnectAttempt> m_attempt;
    bool m_loadStarted = false;
    QLabel *m_title;
    QWidget *m_loading;
    QLabel *m_headline;
    QWidget *m_form;
    QVBoxLayout *m_formColumn;
    QList<ConnectField> m_shownFields;
    QPushButton *m_guide;
    QWidget *m_noteRow;
    QWidget *m_noteSpinner;
    QLabel *m_note;
    ToneButton *m_button;
};
