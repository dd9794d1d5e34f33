#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "kit/keyed_rows.h"
#include "knowledge/portal/site_apis.h"
#include "knowledge/portal/site_card.h"
#include "net/feed.h"

class ParameterDialog;
class Placeholder;
class QLabel;
class QVBoxLayout;
class Screen;
class SegmentedPicker;
class SiteConnectSheet;
class SymbolView;

// The API portal: every site the agents work with, one rail at a time (the browser sign-in
// sites, then the direct API ones), each as a card with its state, actions and workflow. The
// page reads webapi/site-apis when it comes on screen and every 8 seconds while it stays there;
// it runs actions, checks connections and opens the connect sheet. What is unfolded and the
// note last only as long as the page.
class APIPortalView : public QWidget
{
    Q_OBJECT
public:
    explicit APIPortalView(QWidget *parent = nullptr);
    ~APIPortalView() override;

    static QString title();
    // The rails in picker order, by their raw words.
    static QStringList rails();
    static QString railTitle(const QString &rail);
    static QString railExplainer(const QString &rail);
    static QString railIcon(const QString &rail);
    // "Browser APIs (3)".
    static QString segmentText(const QString &rail, qsizetype count);
    static constexpr double pollEvery = 8;

    const Feed<SiteApis> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    const QString &rail() const { return m_rail; }
    void setRail(const QString &rail);
    const QSet<QString> &opened() const { return m_opened; }
    const QSet<QString> &unfolded() const { return m_unfolded; }
    const QString &note() const { return m_note; }
    // The cards of the rail shown that exist now, those in or near sight, in the payload's order.
    QList<SiteCard *> cards() const;
    ParameterDialog *asking() const;
    SiteConnectSheet *connecting() const;

    // Posts one run of the action with the typed parameter values, sets the note from how it
    // went and reloads the page. Never throws.
    QCoro::Task<> run(SiteApis::SiteRow site, SiteApis::Action action, QStringList answers);
    // Runs the site's first "verify" action; does nothing for a site without one.
    QCoro::Task<> check(SiteApis::SiteRow site);
    // An action's run button: the parameter dialog first when it has parameters.
    void runPressed(const SiteApis::SiteRow &site, const SiteApis::Action &action);
    void connectTo(const SiteApis::SiteRow &site);
    QCoro::Task<> reload();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void renderCards(const QList<SiteApis::SiteRow> &sites, bool owner);
    void follow();
    void setNote(const QString &note);
    SiteCard *cardFor();

    Feed<SiteApis> m_feed;
    Screen *m_screen;
    QString m_rail;
    QSet<QString> m_opened;
    QSet<QString> m_unfolded;
    QString m_note;
    SegmentedPicker *m_picker;
    SymbolView *m_explainerIcon;
    QLabel *m_explainer;
    Placeholder *m_empty;
    QVBoxLayout *m_column;
    // One card per site of the rail, made only while in or near sight: a rail of thousands of
    // sites costs the cards on screen.
    KeyedRows<SiteCard, SiteCard::Look> *m_list;
    RowVersions<SiteCard::Look> m_versions;
    QPointer<ParameterDialog> m_asking;
    QStringList m_answers;
    QPointer<SiteConnectSheet> m_connecting;
};
