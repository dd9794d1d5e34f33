#pragma once

#include <QJsonObject>
#include <QWidget>

#include <QCoroTask>

#include <functional>

#include "core/newest_stamp.h"

class Card;
class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SegmentedPicker;
class Session;

// The settings page: the account, the skin, the interface language, spoken replies, the
// experimental switch, sign-out and account deletion. It keeps nothing of its own beyond a few
// view states; every change goes through the session or the device settings.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsView(QWidget *parent = nullptr);

    // One information row: the title in the dim colour, the value at the trailing end.
    static QWidget *row(const QString &title, const QString &value, QWidget *parent = nullptr);

    // The interruption-threshold control of live calls, installed by the call screen.
    using Factory = std::function<QWidget *(QWidget *parent)>;
    static void installVoiceControls(Factory factory);

Q_SIGNALS:
    // The design row and the opening tour lead to pages the shell pushes over this one.
    void designRequested();
    void tourRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Card *section(QVBoxLayout *column, const QString &header, const QString &id);
    void buildAccount(QVBoxLayout *column);
    void buildDesign(QVBoxLayout *column);
    void buildLanguage(QVBoxLayout *column);
    void buildVoice(QVBoxLayout *column);
    void buildExperimental(QVBoxLayout *column);
    void buildSignOut(QVBoxLayout *column);
    void buildDeletion(QVBoxLayout *column);

    void render();
    void renderAccount();
    void renderDeletion();
    void pickLanguage(const QString &code);
    void confirmDeletion();
    QCoro::Task<> loadVoiceStatus();
    QCoro::Task<> deleteAccount();

    Session &m_session;
    QJsonObject m_voiceLive;
    bool m_deleting = false;
    bool m_deleteFailed = false;
    NewestStamp m_voiceLoads;

    Card *m_account = nullptr;
    SegmentedPicker *m_language = nullptr;
    SegmentedPicker *m_voice = nullptr;
    QLabel *m_voiceReason = nullptr;
    QLabel *m_voiceNote = nullptr;
    QAbstractButton *m_taskTrigger = nullptr;
    QWidget *m_deletion = nullptr;
    QPushButton *m_delete = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_deleteFailedNote = nullptr;
};
