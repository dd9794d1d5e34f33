#pragma once

#include <QDialog>

#include "plugins/reliability/reliability_shot.h"

class QPushButton;
class QScrollArea;

// The full-width sheet of one run image: the name, isolated left to right, as its title; Close
// (and Esc) dismisses it. The image fills the width, at least 500 points high, and a tall one
// scrolls; it does not zoom. The sheet's own loading view fetches the image afresh.
class ShotSheet : public QDialog
{
    Q_OBJECT
public:
    const ReliabilityShotRef &ref() const { return m_ref; }
    ShotLoader *loader() const { return m_loader; }
    QPushButton *closeButton() const { return m_close; }
    // The title as shown.
    static QString title(const ReliabilityShotRef &ref);

    static constexpr int minimumImageHeight = 500;

protected:
    ShotSheet(ReliabilityShotRef ref, ShotLoader *loader, const QString &closeName, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    ReliabilityShotRef m_ref;
    ShotLoader *m_loader;
    QWidget *m_column;
    QScrollArea *m_scroll;
    QPushButton *m_close;
};

// A request-reliability screenshot; only the reference's run and name count.
class ReliabilityShotSheet : public ShotSheet
{
    Q_OBJECT
public:
    explicit ReliabilityShotSheet(ReliabilityShotRef ref, QWidget *parent = nullptr);
};
