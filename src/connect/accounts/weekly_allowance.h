#pragma once

#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <optional>

#include "connect/accounts/account_records.h"

class QLabel;
class ThinBar;

// The weekly allowance under a connected slot of either account pool: what is left, with a thin
// bar, or why that cannot be told; then when it starts afresh. Holds nothing but the usage it was
// given, and reads the interface language each time it draws.
class AccountWeeklyUsageView : public QWidget
{
public:
    explicit AccountWeeklyUsageView(QWidget *parent = nullptr);

    void setUsage(const std::optional<AccountWeeklyUsage> &usage);

    static QString title(); // "Weekly remaining" in the interface language

    enum class Form { Available, Reconnect, Unavailable };
    static Form formOf(const std::optional<AccountWeeklyUsage> &usage);
    // What is left in the interface language's locale: at most one fraction digit, none when it is
    // zero ("42", "42.5", "7,3" in Russian). No "%".
    static QString percentText(double percent);
    // The first row's text for any usage.
    static QString lineText(const std::optional<AccountWeeklyUsage> &usage);
    // "Resets: " and the day and time in `zone`; none without a readable resets_at.
    static std::optional<QString> resetText(
        const std::optional<AccountWeeklyUsage> &usage, const QTimeZone &zone = QTimeZone::systemTimeZone());

private:
    void render();

    std::optional<AccountWeeklyUsage> m_usage;
    QLabel *m_line;
    ThinBar *m_bar;
    QLabel *m_resets;
};
