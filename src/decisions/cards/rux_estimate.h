#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "decisions/records/rux_records.h"
#include "kit/card.h"

// What one decision system is expected to cost a day, as the service estimates it: the figures
// are the service's, never multiplied here. An estimate is calculated when it carries its daily
// total (zero and negative included); System 2 has a share when its daily cost is above 0.
namespace RuxEstimate {

bool calculated(const std::optional<RuxCostEstimate> &cost);
bool system2Share(const std::optional<RuxCostEstimate> &cost);
// "≈ " and the daily total.
QString total(const RuxCostEstimate &cost);
// The price of a million tokens with three fraction digits, $0.000 when none was sent.
QString price(std::optional<double> perMillion);

} // namespace RuxEstimate

// The compact form, under a suggestion or a store row: "≈ $0.43 a day · calculated", and
// "Rux $0.03 + System 2 $0.40" when System 2 has a share. Not calculated: nothing, and no space.
// Screen readers hear it as one.
class RuxEstimateLine : public QWidget
{
    Q_OBJECT
public:
    explicit RuxEstimateLine(std::optional<RuxCostEstimate> cost, QWidget *parent = nullptr);

    // The rows it shows; none when the estimate is not calculated.
    static QStringList rows(const std::optional<RuxCostEstimate> &cost);
};

// The full form, on a store item's page: the title, then either the note that the cost is still
// being calculated, or the figure tiles, the arithmetic as a sentence, the System 2 share and
// where the numbers come from. Named "learning-loop.estimate".
class RuxEstimateCard : public Card
{
    Q_OBJECT
public:
    explicit RuxEstimateCard(std::optional<RuxCostEstimate> cost, QWidget *parent = nullptr);

    struct Tile
    {
        enum class Shade { Accent, Text, Accent2 };
        QString value;
        QString label;
        Shade shade = Shade::Text;
        bool operator==(const Tile &) const = default;
    };
    static QString title();
    static QString pending();
    static QList<Tile> tiles(const RuxCostEstimate &cost);
    // "How: 120 decisions a day × 850 tokens a decision × $0.250 per million Rux tokens = $0.03 a day."
    static QString equation(const RuxCostEstimate &cost);
    // The System 2 sentence, only with a System 2 share.
    static std::optional<QString> system2Sentence(const RuxCostEstimate &cost);
    static QString explanation();
};
