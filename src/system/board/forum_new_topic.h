#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <functional>

#include "system/board/forum_record.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class Spinner;

// The sheet that opens a forum topic: a category, a title of six or more graphemes and a first
// post. On success it closes itself and then hands the new topic on; a submission outlives a
// Cancel.
class NewTopicSheet : public QDialog
{
    Q_OBJECT
public:
    using Opened = std::function<QCoro::Task<>(BoardTopic)>;

    NewTopicSheet(QStringList categories, const QString &initial, Opened opened, QWidget *parent = nullptr);

    const QString &category() const { return m_category; }
    bool sending() const { return m_sending; }
    const QString &failure() const { return m_failure; }
    bool ready() const;
    void submit();
    void choose(const QString &category);

private:
    friend struct NewTopicSubmit;
    void render();
    // The categories from `first` to `last` in `menu`; a long set folds into groups filled when
    // opened, as the notes' addressees do: the service may send thousands.
    void addCategories(QMenu *menu, qsizetype first, qsizetype last);

    QStringList m_categories;
    Opened m_opened;
    QString m_category = QStringLiteral("general");
    bool m_sending = false;
    QString m_failure;

    QToolButton *m_menu;
    QLineEdit *m_title;
    QPlainTextEdit *m_text;
    QPushButton *m_open;
    Spinner *m_spinner;
    QLabel *m_failureLine;
};
