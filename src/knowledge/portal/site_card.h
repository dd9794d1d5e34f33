#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "kit/tone.h"
#include "knowledge/portal/site_apis.h"

class Card;

// One site of the API portal as a card: its name, category and state, the note, the full
// workflow behind a disclosure, one row per action with its verified mark, last error and result
// lines, the hint on write actions, and the buttons to connect the site and check it. The card
// keeps nothing of its own: what is unfolded lives on the page, and every press is handed to the
// page through a signal.
class SiteCard : public QWidget
{
    Q_OBJECT
public:
    // Everything the card is drawn from.
    struct Look
    {
        SiteApis::SiteRow site;
        bool owner = false; // shows the write hint's command line and withholds the token mode
        bool opened = false; // the workflow is unfolded
        QSet<QString> unfolded; // result-line keys of this site's actions shown in full
        QString language; // the interface language the texts were picked in

        bool operator==(const Look &) const = default;
    };

    explicit SiteCard(QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    // Redraws what differs from the look shown; answers whether anything did.
    bool setLook(Look look);

    // Measured once per look and width: everything the card shows comes from its look, and a
    // list that lays its cards out again asks again and again.
    int heightForWidth(int width) const override;

    // The state word's text and the pill's tone; words are compared exactly.
    static QString stateTitle(const QString &state);
    static Tone stateTone(const QString &state);
    // The action's name, with its parameter names in parentheses when it has any.
    static QString signature(const SiteApis::Action &action);
    // Site id, ".", action name: the key of an action's result lines.
    static QString lineKey(const QString &site, const QString &action);
    // "All (N)" while folded, "Less" while unfolded.
    static QString toggleText(qsizetype lines, bool expanded);
    static QString workflowLabel(qsizetype steps);
    // What the server has on file for the site: the token, else cookies, else the user name;
    // empty when it holds nothing.
    static QString badge(const std::optional<SiteApis::Connection> &connection);
    static QString writesHint();
    static QString commandLine(const QString &site);
    static QString checkText(bool running);
    // Result lines shown folded; more than this many fold behind the toggle.
    static constexpr qsizetype foldedLines = 4;

Q_SIGNALS:
    void connectPressed(const SiteApis::SiteRow &site);
    void checkPressed(const SiteApis::SiteRow &site);
    // An action's run button: the page asks for the parameters first when it has any.
    void runPressed(const SiteApis::SiteRow &site, const SiteApis::Action &action);
    void workflowToggled(const QString &site);
    void linesToggled(const QString &key);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Makes the whole card anew.
    void build();
    // Whether the card has the same parts as with `was`, so that changed parts can be swapped.
    bool sameShape(const Look &was) const;
    // Makes again only the parts whose inputs differ from `was`.
    void refresh(const Look &was);
    void replace(QWidget *&part, QWidget *fresh);
    void showPlaced(QWidget *part, const QRect &slot) const;
    static bool writesAny(const Look &look);

    QWidget *head() const;
    QWidget *note() const;
    QWidget *workflow();
    QWidget *actionRow(qsizetype index);
    QWidget *resultLines(const SiteApis::Action &action);
    QWidget *hint() const;
    QWidget *buttons();

    Look m_look;
    mutable int m_measuredWidth = -1; // the width m_measuredHeight was measured at; -1: none
    mutable int m_measuredHeight = 0;
    Card *m_card = nullptr;
    QWidget *m_head = nullptr;
    QWidget *m_note = nullptr;
    QWidget *m_workflow = nullptr;
    QList<QWidget *> m_rows;
    QWidget *m_hint = nullptr;
    QWidget *m_buttons = nullptr;
};
