#pragma once

#include <QString>

#include <optional>

#include "decisions/records/local_model.h"
#include "kit/whole_button.h"

class QWidget;

// One local decision model on the decision systems list: what it is, whether it answers on the
// phone, its last 7 days, how fast it decides and how well its latest round agreed with the
// decision engine. The whole card is the button that opens the model's page.
class LocalModelCard : public WholeButton
{
    Q_OBJECT
public:
    explicit LocalModelCard(const LocalModel &model, QWidget *parent = nullptr);

    // The title: the model's title, else its name.
    static QString title(const LocalModel &model);
    // Base and parameters joined by " · " in one isolate; absent without a base.
    static std::optional<QString> subtitle(const LocalModel &model);
    // The service's median when it sent one (also 0), else the latest round's median in seconds.
    static std::optional<double> decisionTime(const LocalModel &model);
    // "On steps it never saw: 93.4% agreement …"; absent without a round.
    static std::optional<QString> agreement(const LocalModel &model);

    // The status line and the status symbol the card and the page share.
    static QWidget *statusLabel(const LocalModel &model, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;
};
