#pragma once

#include <QDialog>
#include <QStringList>

#include "knowledge/portal/site_apis.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class SegmentedPicker;
class SiteConnect;
class ToneButton;

// The sheet in which the user leaves one site's credentials with the service: a user ID and
// password, a signed-in browser's cookies, or an API token, by what the site offers. "Save and
// check" stores them and starts the site's connection check; on success the sheet hands its
// confirmation to `finished` and closes. What is typed lives only in the sheet while it is open.
class SiteConnectSheet final : public QDialog
{
    Q_OBJECT
public:
    SiteConnectSheet(const SiteApis::SiteRow &site, bool owner, QWidget *parent = nullptr);
    ~SiteConnectSheet() override;

    SiteConnect &model() const { return *m_model; }

Q_SIGNALS:
    // Both posts went through: the text for the page's note.
    void saved(const QString &text);

private:
    void render();
    QWidget *passwordPage();
    QWidget *cookiesPage();
    QWidget *tokenPage();

    SiteConnect *m_model;
    SegmentedPicker *m_picker = nullptr;
    QStackedWidget *m_pages;
    QLabel *m_failure;
    ToneButton *m_save;
};

// The dialog that asks for an action's parameters before it runs: one field per parameter,
// "Run" and "Cancel". The texts typed stay with the dialog until it is gone.
class ParameterDialog final : public QDialog
{
    Q_OBJECT
public:
    // `answers` holds one text per field, placeholders from `action.params` by position.
    ParameterDialog(const SiteApis::Action &action, const QStringList &answers, QWidget *parent = nullptr);

    QStringList answers() const;
    QList<QLineEdit *> fields() const { return m_fields; }

private:
    QList<QLineEdit *> m_fields;
};
