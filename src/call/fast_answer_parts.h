#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPair>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "call/call.h"
#include "kit/tone.h"

class QVBoxLayout;

// What the fast-answer cards share: how a source reads, the model's name, and the small
// widgets of sources and badges.
namespace FastAnswerParts {

// A source as a row: a link only for an address that openAddress takes (its title, else its
// host, else its whole text); any other, an empty one too, is the plain "globe" row of its title.
struct SourceRow
{
    bool link = false;
    QString text;
    QUrl url;
    bool operator==(const SourceRow &) const = default;
};
SourceRow sourceRow(const Call::FastAnswer::Source &source);

// The name of the model that answered.
QString modelLabel(const QString &model);
// Hebrew badges begin with a right-to-left mark, so that their Latin model name reads in place.
QString badgeLead();

} // namespace FastAnswerParts

// One source: a link that hands its address to openAddress, or a plain label.
class FastSourceRow final : public QAbstractButton
{
    Q_OBJECT
public:
    FastSourceRow(FastAnswerParts::SourceRow row, std::function<Tone()> linkTone, QWidget *parent = nullptr);

    const FastAnswerParts::SourceRow &row() const { return m_row; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FastAnswerParts::SourceRow m_row;
    std::function<Tone()> m_linkTone;
};

// The sources of an answer, one row each, in their order.
class FastSources final : public QWidget
{
    Q_OBJECT
public:
    explicit FastSources(std::function<Tone()> linkTone, QWidget *parent = nullptr);

    void setSources(const QList<Call::FastAnswer::Source> &sources);
    QList<FastSourceRow *> rows() const;

private:
    std::function<Tone()> m_linkTone;
    QList<Call::FastAnswer::Source> m_sources;
    QVBoxLayout *m_column;
};

// A selectable plain text that wraps over as many lines as it needs, and measures its height at a
// width once: a long answer is laid out again only when its text or its width changes, not each
// time the page's layout asks.
class FastAnswerText final : public QLabel
{
    Q_OBJECT
public:
    explicit FastAnswerText(QWidget *parent = nullptr);

    void setAnswer(const QString &text);
    int heightForWidth(int width) const override;
    // Without the label's search for a pleasing width, which lays a long text out many times.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    mutable QList<QPair<int, int>> m_heights; // width, height; the last few asked
};

// A short text on a capsule of its colour at 12 %.
class FastBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit FastBadge(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
