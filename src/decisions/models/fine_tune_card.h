#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include "decisions/records/fine_tunes_records.h"
#include "kit/card.h"

// One fine-tuned decision model: name and status, what it decides, where its labels come from,
// how far the gathering of training answers has come, its results beside the decision engine's
// on the same cases, its activity, next step, base and training date, and its source page. Every
// value is shown as the service wrote it; nothing is compared.
class FineTuneCard : public Card
{
    Q_OBJECT
public:
    explicit FineTuneCard(const FineTunesPayload::Model &model, QWidget *parent = nullptr);

    const FineTunesPayload::Model &model() const { return m_model; }

    // "12 of 10 positive answers for training".
    static QString progressText(const FineTunesPayload::Progress &progress);
    // The bar's share: done (at most needed) of needed; absent when nothing is needed.
    static std::optional<double> progressShare(const FineTunesPayload::Progress &progress);
    static QString linkText();
    // About the card's height, from its lines, before it is laid out.
    static int guessHeight(const FineTunesPayload::Model &model);

private:
    static QWidget *metricTable(const QList<FineTunesPayload::Metric> &metrics);

    FineTunesPayload::Model m_model;
};
