#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "decisions/records/rux_store_records.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class Screen;

// The page of one store system: what it is, its cost a day, why it suits the account and how
// it fits (for a pick), whether its code is open with links to it, and the install box whose
// request becomes a message in the user's chat. It loads nothing; the install is its one write.
class RuxStoreItemView : public QWidget
{
    Q_OBJECT
public:
    RuxStoreItemView(RuxStorePayload::Item item, std::optional<LearningLoopsPayload::Suggestion> install,
        QString topic, std::optional<QString> why, std::optional<QString> how, QWidget *parent = nullptr);

    static QString title();
    // "webapi/learning-loops/store/<slug>" with the slug as one segment; none when it cannot be.
    static std::optional<QString> installPath(const QString &slug);
    // The install record a reply carries: its "install" object's text members, the id falling
    // back to the slug; none when the reply has no install object.
    static std::optional<LearningLoopsPayload::Suggestion> installFrom(
        const QJsonObject &reply, const QString &slug);
    // The failure text of a refusal's code; empty for any other failure.
    static QString failureText(const QString &code);
    // The meta line: topic, date and author, each isolated, joined with " · ".
    static QString meta(const RuxStorePayload::Item &item, const QString &topic);
    // Whether the form shows: no install yet, or one still "pending".
    static bool formShown(const std::optional<LearningLoopsPayload::Suggestion> &install);

    const std::optional<LearningLoopsPayload::Suggestion> &install() const { return m_install; }
    bool sending() const { return m_sending; }
    const QString &failure() const { return m_failure; }
    QAbstractButton *installButton() const { return m_button; }
    QPlainTextEdit *instructions() const { return m_wish; }

    // A press of the install button: nothing while a request runs.
    void send();

private:
    QCoro::Task<> request(QString wish);
    void renderInstall();

    RuxStorePayload::Item m_item;
    std::optional<LearningLoopsPayload::Suggestion> m_install;
    Screen *m_screen;
    QVBoxLayout *m_installBox = nullptr;
    QWidget *m_installBody = nullptr;
    QAbstractButton *m_button = nullptr;
    QPlainTextEdit *m_wish = nullptr;
    QLabel *m_failureLabel = nullptr;
    QString m_wishText;
    QString m_failure;
    bool m_sending = false;
};
