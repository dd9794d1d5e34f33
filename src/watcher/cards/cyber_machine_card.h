#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <optional>

#include "kit/tone.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/records/cyber_records.h"

class ClampedText;
class CyberDetails;
class CyberPage;
class QHBoxLayout;
class QLabel;

// A flat button of a machine card, painted as the card asks: a capsule or a rounded rectangle,
// a fill, a border and, for a machine in trouble, a coloured shadow. Its label is a symbol and a
// text side by side.
class CyberCardButton : public QPushButton
{
    Q_OBJECT
public:
    struct Look
    {
        QColor label;
        QColor fill;
        QColor border; // transparent: none
        QColor shadow; // transparent: none
        bool capsule = false;
        int height = 40;
        bool wide = true;
        double radius = 12; // of the rectangle; a capsule is round

        bool operator==(const Look &) const = default;
    };

    CyberCardButton(const QString &icon, const QString &text, QWidget *parent = nullptr);
    void setLabel(const QString &icon, const QString &text);
    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    const QString &icon() const { return m_icon; }
    // Where the symbol is drawn, beside the text: something that stands in for it goes there.
    QRectF symbolBox() const;
    // The symbol's place stays, empty: a spinner is shown there instead. A button without a
    // symbol name has no such place at all.
    void setSymbolHidden(bool hidden);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The shape, the text as it fits, and where the symbol and the text are drawn.
    struct Parts
    {
        QRectF shape;
        QString words;
        QRectF symbol;
        QRectF text;
    };
    Parts parts() const;

    QString m_icon;
    Look m_look;
    bool m_symbolHidden = false;
    QPointer<class SoftShadow> m_shadow;
};

// One machine of the watcher page: whether it is connected and guarded, what it does now, what
// its last check found and what was last done on it, with its Watch, command and Check now
// buttons. The card is kept for its machine across feed values and takes each new record in
// place; the parts that depend on the record change only when it changed.
class CyberMachineCard : public CyberGlass
{
    Q_OBJECT
public:
    CyberMachineCard(CyberPage *page, const CyberMachine &machine, QWidget *parent = nullptr);

    void refresh(const CyberMachine &machine);
    const CyberMachine &machine() const { return m_machine; }

    // The name the card shows: the label, or the id when the label is empty.
    static QString displayName(const CyberMachine &machine);
    // "Online", the last-seen phrase, or "Not connected yet".
    static QString subtitle(const CyberMachine &machine, double now);

    struct Gauge
    {
        QString label;
        double value = 0;

        bool operator==(const Gauge &) const = default;
    };
    // The gauges in their order, each only with its value; memory is the share in use.
    static QList<Gauge> gauges(const CyberMachine &machine);

    enum class Status { Busy, NeverChecked, Checked };
    static Status status(const CyberMachine &machine);
    // The line under the verdict: the summary is shown as written elsewhere; this is the words
    // for a healthy check that said nothing, and none otherwise.
    static std::optional<QString> quietLine(const CyberCheck &check);
    // The never-checked sentence, which depends on guarding.
    static QString firstCheckLine(const CyberMachine &machine);
    // A command button for watched machines and for those that were checked.
    static bool hasCommand(const CyberMachine &machine);
    // The Watch button's accessible label.
    static QString watchLabel(const CyberMachine &machine);
    // Check now takes a tap only from an online, idle machine whose check is not already going.
    static bool canCheck(const CyberMachine &machine, bool checkRunning);

    static CyberCardButton::Look commandLook(const CyberMachine &machine);
    static CyberCardButton::Look checkLook(bool enabled);
    static CyberCardButton::Look watchLook(const CyberMachine &machine);

    // How often the record-dependent middle of the card was rebuilt: the benchmark and tests
    // read it to see that a poll leaves unchanged cards alone.
    int rebuilds() const { return m_rebuilds; }

    // Whether two records of a machine differ only in the readings of its gauges.
    static bool loadsOnly(const CyberMachine &before, const CyberMachine &after);

private:
    void follow();
    void rebuildMiddle();
    void showLoads();
    QWidget *statusBlock(QWidget *parent) const;

    QPointer<CyberPage> m_page;
    CyberMachine m_machine;
    int m_rebuilds = 0;

    QWidget *m_badge;
    ClampedText *m_name;
    QLabel *m_subtitle;
    CyberCardButton *m_watch;
    QWidget *m_middle = nullptr;
    CyberCardButton *m_command;
    CyberCardButton *m_check;
};
