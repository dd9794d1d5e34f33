#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

// The form of a new platform: its name and, optionally, its profile link. It writes nothing and
// does not close itself on Save: it hands the two texts to `save`.
class AddPlatformSheet : public QDialog
{
    Q_OBJECT
public:
    using Save = std::function<void(const QString &name, const QString &url)>;

    AddPlatformSheet(Save save, QWidget *parent = nullptr);

    static QString title();
    // `text` without the spaces and tabs at either end; line breaks stay.
    static QString trimmed(const QString &text);

    // The fields' texts, as when reopened after a write that failed.
    void setTexts(const QString &name, const QString &url);
    QString name() const;
    QString url() const;
    // While a write of the page runs, Save waits: the sheet stays open with what was typed.
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshSave();

    Save m_save;
    bool m_busy = false;
    QLineEdit *m_name;
    QLineEdit *m_url;
    QPushButton *m_saveButton;
};
