#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "plugins/plugin_records.h"

class OnOffSwitch;
class Pill;
class Tone;

// The rows and sections of the neighbouring subsystems that the plugins hub places: plain
// versions that name what they stand for and open a page of their own, until those subsystems
// bring their full views.

// A card row that opens a page: a symbol, a title over a line, an optional state pill and a
// chevron; the whole row takes the click. The page opened is "page.<id>", titled like the row.
class PluginPageRow : public QWidget
{
    Q_OBJECT
public:
    PluginPageRow(const QString &id, const QString &icon, const QString &title, const QString &line,
        QWidget *parent = nullptr);

    // A state pill after the text; none until set.
    void setPill(const QString &text, const Tone &tone);
    const QString &pageId() const { return m_id; }

private:
    void open();

    QString m_id;
    QString m_icon;
    QString m_title;
    Pill *m_pill = nullptr;
};

// The owner's row to the benchmark tracker.
class BenchmarkTrackerRow : public PluginPageRow
{
    Q_OBJECT
public:
    explicit BenchmarkTrackerRow(QWidget *parent = nullptr);

    static QString title();
};

// The owner's row to the decision router's plugin page.
class RuxRouterPluginRow : public PluginPageRow
{
    Q_OBJECT
public:
    explicit RuxRouterPluginRow(QWidget *parent = nullptr);

    static QString title();
};

// The model systems overview: how many families the service runs and how many files it could
// not place in one.
class ModelSystemsSection : public QWidget
{
    Q_OBJECT
public:
    explicit ModelSystemsSection(const ModelSystems &payload, QWidget *parent = nullptr);

    static QString title();
    static QString familiesLine(qsizetype count);
    static QString unplacedLine(qsizetype count);
};

// The heading and the one line over the hub's procedures.
namespace ProcedureText {

QString section();
QString sectionLine();

} // namespace ProcedureText

// One learned procedure with its switch. The switch shows `enabled` as last loaded (absent is
// off); a turn asks `flip` for the other state, and while `busy` the switch takes no input.
class ProcedureCard : public QWidget
{
    Q_OBJECT
public:
    using Flip = std::function<void(bool on)>;

    ProcedureCard(const Procedure &procedure, Flip flip, bool busy, QWidget *parent = nullptr);

    OnOffSwitch *onOff() const { return m_switch; }

private:
    OnOffSwitch *m_switch;
};
