#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "decisions/records/loop_records.h"
#include "decisions/measured_card.h"
#include "kit/tone.h"

class Card;
class QAbstractButton;
class StyledLabel;

// The card of one suggested system: its headline, what it does and why, its note, the build it
// was inspired by, its estimated cost, who raised it and how sure it is, and either "Build it"
// and "Not now" or, while the service builds it, the building row; a refused decision's failure
// under it. The page owns the decision state and hands it in; the buttons call `decide`. Named
// "learning-loops.suggestion.<id>".
class SuggestionCard : public MeasuredCard
{
    Q_OBJECT
public:
    using Decide = std::function<void(const QString &id, const QString &action)>;

    SuggestionCard(
        const LearningLoopsPayload::Suggestion &suggestion, Decide decide, QWidget *parent = nullptr);

    // The page's state for this suggestion: its record, whether its decision is in flight and its
    // failure text (empty: none). Only what changed is drawn again.
    void give(const LearningLoopsPayload::Suggestion &suggestion, bool busy, const QString &failure);
    const LearningLoopsPayload::Suggestion &suggestion() const { return m_suggestion; }

    QAbstractButton *buildButton() const { return m_build; }
    QAbstractButton *dismissButton() const { return m_dismiss; }
    QAbstractButton *link() const { return m_link; }
    // Null while there is no failure.
    StyledLabel *failureLabel() const { return m_failure; }

    // "Build it"; in Hebrew it names what is built by whether the suggestion has a build address.
    static QString buildLabel(const LearningLoopsPayload::Suggestion &suggestion);
    static QString dismissLabel();
    static QString buildingText();
    // The build address, only a web address (http or https with a host).
    static std::optional<QUrl> inspiration(const LearningLoopsPayload::Suggestion &suggestion);
    // "Inspired by: " and the build's title, else its address.
    static QString linkLabel(const LearningLoopsPayload::Suggestion &suggestion);
    // "87%" in the region's percent style; none without a confidence or past what a whole
    // percentage can hold.
    static std::optional<QString> confidence(std::optional<double> fraction);
    // "Confidence 88 percent": the whole number nearest to the percentage.
    static std::optional<QString> spokenConfidence(std::optional<double> fraction);

private:
    void build();
    void showFailure(const QString &failure);

    LearningLoopsPayload::Suggestion m_suggestion;
    Decide m_decide;
    QWidget *m_body = nullptr;
    QAbstractButton *m_build = nullptr;
    QAbstractButton *m_dismiss = nullptr;
    QAbstractButton *m_link = nullptr;
    StyledLabel *m_failure = nullptr;
    QString m_failureText;
    bool m_busy = false;
};
