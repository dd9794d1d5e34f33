#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/newest_stamp.h"
#include "net/project_cache.h"
#include "work/records/project_app_records.h"

class Card;
class QComboBox;
class QLabel;
class QPushButton;
class Screen;
class SegmentedPicker;
class ToneButton;
class UpdateRows;
class UpdateTypes;

// The user's updates: the reports of the automations or of the projects, optionally of one type,
// newest first, with earlier pages on request. A row opens its report. The page shows the
// cached first page at once and reads only list pages; marking reports read is the shell's work,
// the page only has the inbox recount after each good load. Each page starts on the automations,
// all types.
class UpdatesView : public QWidget
{
    Q_OBJECT
public:
    explicit UpdatesView(QWidget *parent = nullptr);

    static QString title();
    // One page of a source and type, older than `before` (0: the first page).
    static QString path(const QString &section, const QString &category, qint64 before);

    const QString &section() const { return m_section; }
    const QString &category() const { return m_category; }
    const UpdatesResponse &data() const { return m_data; }
    const QString &shownDigest() const { return m_shown; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    bool moreBusy() const { return m_moreBusy; }
    const QString &inFlight() const { return m_inFlight; }

    // What the pickers do.
    void pickSection(const QString &section);
    void pickCategory(const QString &category);
    // The first page of the selection (`more` false) or the next older page into the list.
    QCoro::Task<> load(bool more);
    // The page's answer to a decision in the report opened from it: the row keeps its place.
    void onDecided(qint64 id, const UpdateReport::Action &action);
    // Opens the report over the page.
    void open(const UpdateReport &report);

    Screen *screen() const { return m_screen; }
    UpdateRows *rows() const { return m_rows; }
    SegmentedPicker *sections() const { return m_sections; }
    QComboBox *categories() const { return m_categories; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend QCoro::Task<> selectSection(QPointer<UpdatesView> self, QString section);
    friend QCoro::Task<> selectCategory(QPointer<UpdatesView> self, QString section, QString category);
    void show(const std::optional<ProjectCache::Decoded> &cached);
    void replace(UpdatesResponse data, QString digest);
    void render();
    void renderCategories();
    void startSection();
    void openEmptyLink();

    QString m_section;
    QString m_category;
    UpdatesResponse m_data;
    QString m_shown;
    bool m_loading = true;
    QString m_failure;
    bool m_moreBusy = false;
    QString m_inFlight;
    bool m_started = false;
    // Which list the rows are: an earlier page applies only to the list it was asked for.
    NewestStamp m_list;

    Screen *m_screen;
    SegmentedPicker *m_sections;
    QWidget *m_categoryRow;
    QComboBox *m_categories;
    // Names its types only as the picker shows them: a reply may hold thousands.
    UpdateTypes *m_types;
    QWidget *m_progress;
    QWidget *m_failureBox;
    QLabel *m_failureText;
    UpdateRows *m_rows;
    ToneButton *m_more;
    QWidget *m_moreSpinner;
    Card *m_empty;
    QLabel *m_emptyText;
    ToneButton *m_emptyLink;
};
