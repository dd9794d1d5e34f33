/*
 * Turns pairs of counts into shares, their texts and finished kit widgets. The ring takes its arc
 * from the unrounded share and its figure from the rounded one, so 1 of 3 draws a true third and
 * reads 33%.
 */
#include "knowledge/skills/skill_charts.h"

#include <cmath>

#include "kit/donut.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"

namespace {

constexpr int skillBarHeight = 6;
constexpr double skillBarStub = 2;

} // namespace

namespace SkillCharts {

double fraction(int part, int whole)
{
    return whole > 0 ? double(part) / double(whole) : 0.0;
}

qint64 percent(int part, int whole)
{
    if (whole < 1)
        return 0;
    // Multiplying before dividing keeps exact halves exact (1 of 8 is 12.5, never 12.4999…).
    return std::llround(double(part) * 100.0 / double(whole));
}

QString percentText(int part, int whole)
{
    return QString::number(percent(part, whole)) + u'%';
}

QString fractionText(int part, int whole)
{
    return QString::number(part) + u'/' + QString::number(whole);
}

Donut *share(int part, int whole, const Tone &tone, const QString &caption)
{
    auto *ring = new Donut;
    Donut::Data data;
    // The tone is captured by value, because the caller's reference may be gone when the ring asks
    // for its colour. The slice is already a fraction, hence the whole of 1 below.
    data.slices = {{[tone] { return tone; }, fraction(part, whole)}};
    data.whole = 1;
    data.roundEnds = true;
    data.figure = percentText(part, whole);
    data.detail = fractionText(part, whole);
    data.caption = caption;
    ring->setData(std::move(data));
    return ring;
}

ThinBar *bar(double ratio, const Tone &tone)
{
    auto *made = new ThinBar([tone] { return tone; });
    // The track's colour is looked up on each call, while the filled part keeps the tone it was
    // given.
    made->setTrack([] { return Skins::current().raised; });
    made->setFixedHeight(skillBarHeight);
    made->setLeast(skillBarStub);
    made->setFraction(ratio);
    return made;
}

} // namespace SkillCharts
