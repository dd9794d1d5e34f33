/*
 * Keeps one process-wide table from a text, its layout settings and a size proposal to the
 * measured size. A query builds a key, looks it up under the lock, measures without it on a miss,
 * then locks again to store.
 */
#include "text_size_memo.h"

#include <QHash>
#include <QMutex>

namespace {

struct Asked
{
    // Declared before the text so that the defaulted comparison checks it first and rarely reaches
    // a long, different text. The full text is still compared, so two texts with equal hashes do
    // not share a size.
    size_t textHash = 0;
    QString text;
    int block = 0;
    QString font;
    std::optional<int> lineLimit;
    std::optional<qreal> width;
    std::optional<qreal> height;

    bool operator==(const Asked &other) const = default;
};

size_t qHash(const Asked &asked, size_t seed = 0)
{
    // Presence is hashed beside the value, so an absent width and a width of 0 normally land
    // apart. The text enters through its stored hash only.
    return qHashMulti(seed, asked.textHash, asked.block, asked.font, asked.lineLimit.has_value(),
        asked.lineLimit.value_or(0), asked.width.has_value(), asked.width.value_or(0),
        asked.height.has_value(), asked.height.value_or(0));
}

struct Memo
{
    QMutex lock;
    QHash<Asked, QSizeF> asked;
};

Memo &memo()
{
    static Memo shared;
    return shared;
}

} // namespace

// The hash reads the member, not the moved-from parameter, and relies on the text being declared
// before it.
TextSizeMemo::TextSizeMemo(QString text, int block, const QFont &font, std::optional<int> lineLimit)
    : m_text(std::move(text))
    , m_textHash(qHash(m_text))
    , m_block(block)
    , m_font(font.key())
    , m_lineLimit(lineLimit)
{ }

TextSizeMemo TextSizeMemo::forBlock(int block) const
{
    TextSizeMemo other = *this;
    other.m_block = block;
    return other;
}

QSizeF TextSizeMemo::sizeThatFits(
    std::optional<qreal> width, std::optional<qreal> height, const std::function<QSizeF()> &measure) const
{
    const Asked key {m_textHash, m_text, m_block, m_font, m_lineLimit, width, height};
    Memo &shared = memo();
    {
        const QMutexLocker locked(&shared.lock);
        const auto known = shared.asked.constFind(key);
        if (known != shared.asked.cend())
            return *known;
    }
    // Measured outside the lock: two threads may measure one key, and both store the same size.
    const QSizeF size = measure();
    const QMutexLocker locked(&shared.lock);
    // The test comes before the insert, so the table can reach 4001 entries; the next store clears
    // it and leaves one.
    if (shared.asked.size() > limit)
        shared.asked.clear();
    shared.asked.insert(key, size);
    return size;
}

qsizetype TextSizeMemo::entries()
{
    Memo &shared = memo();
    const QMutexLocker locked(&shared.lock);
    return shared.asked.size();
}

void TextSizeMemo::forgetAll()
{
    Memo &shared = memo();
    const QMutexLocker locked(&shared.lock);
    shared.asked.clear();
}
