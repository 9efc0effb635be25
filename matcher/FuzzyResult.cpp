#include "matcher/FuzzyResult.h"

#include "matcher/UserCharacters.h"

#include <QDebug>
#include <optional>
#include <utility>

namespace quarrow {
namespace {

/// One segment of `front`'s kind holding `front`'s characters followed by `back`'s.
FuzzyResultSegment fused(const FuzzyResultSegment& front, const FuzzyResultSegment& back) {
    return FuzzyResultSegment(front.kind(), front.characters() + back.characters());
}

/// A result taken apart from the front without copying its segments: an optional first segment
/// that has been split or fused (`head`), followed by the untouched segments of the original
/// result from `next` on. Holds a reference to the original list, which must outlive it.
class SegmentQueue {
public:
    explicit SegmentQueue(const QList<FuzzyResultSegment>& segments)
        : m_segments(segments) {}

    bool isEmpty() const { return !m_head && m_next == m_segments.size(); }

    /// The first segment; the queue must not be empty.
    FuzzyResultSegment& front() {
        if (!m_head)
            m_head = m_segments[m_next++];
        return *m_head;
    }

    /// Removes the first segment whole.
    void removeFront() {
        front();
        m_head.reset();
    }

    /// Removes the first `count` characters, as `FuzzyResult::dropFirst` does.
    void dropFirst(qsizetype count) {
        while (count > 0 && !isEmpty()) {
            FuzzyResultSegment& first = front();
            if (count >= first.count()) {
                count -= first.count();
                m_head.reset();
                continue;
            }
            first = FuzzyResultSegment(first.kind(), first.characters().sliced(count));
            // The shortened segment is concatenated with the rest: empty segments at the seam
            // go, and a following segment of the same kind fuses with it.
            while (m_next < m_segments.size() && m_segments[m_next].count() == 0)
                ++m_next;
            if (m_next < m_segments.size() && m_segments[m_next].kind() == first.kind())
                first = fused(first, m_segments[m_next++]);
            return;
        }
    }

    /// What is left, as a result of its own.
    FuzzyResult remainder() const {
        FuzzyResult rest;
        rest.segments.reserve(m_segments.size() - m_next + 1);
        if (m_head)
            rest.segments.append(*m_head);
        rest.segments.append(m_segments.sliced(m_next));
        return rest;
    }

private:
    const QList<FuzzyResultSegment>& m_segments;
    std::optional<FuzzyResultSegment> m_head;
    qsizetype m_next = 0;
};

} // namespace

const FuzzyResult& FuzzyResult::empty() {
    static const FuzzyResult instance;
    return instance;
}

FuzzyResult FuzzyResult::concatenate(const FuzzyResult& front, const FuzzyResult& back) {
    const QList<FuzzyResultSegment>& frontSegments = front.segments;
    const QList<FuzzyResultSegment>& backSegments = back.segments;
    qsizetype frontEnd = frontSegments.size();
    qsizetype backStart = 0;
    for (bool removed = true; removed;) {
        removed = false;
        if (frontEnd > 0 && frontSegments[frontEnd - 1].count() == 0) {
            --frontEnd;
            removed = true;
        }
        if (backStart < backSegments.size() && backSegments[backStart].count() == 0) {
            ++backStart;
            removed = true;
        }
    }
    if (frontEnd == 0)
        return FuzzyResult{backSegments.sliced(backStart)};
    if (backStart == backSegments.size())
        return FuzzyResult{frontSegments.first(frontEnd)};

    FuzzyResult joined;
    joined.segments.reserve(frontEnd + backSegments.size() - backStart);
    joined.segments.append(frontSegments.first(frontEnd));
    FuzzyResultSegment& last = joined.segments.last();
    const FuzzyResultSegment& first = backSegments[backStart];
    if (last.kind() == first.kind()) {
        last = fused(last, first);
        ++backStart;
    }
    joined.segments.append(backSegments.sliced(backStart));
    return joined;
}

FuzzyResult FuzzyResult::merge(const FuzzyResult& other) const {
    SegmentQueue mine(segments);
    SegmentQueue theirs(other.segments);

    // The taken segments, already concatenated one after the other: a right fold of
    // concatenations gives the same segments as this left-to-right one.
    FuzzyResult taken;
    FuzzyResult remainder;
    bool tookAny = false;
    for (;;) {
        if (mine.isEmpty()) {
            remainder = theirs.remainder();
            break;
        }
        if (theirs.isEmpty()) {
            remainder = mine.remainder();
            break;
        }
        const FuzzyResultSegment& a = mine.front();
        const FuzzyResultSegment& b = theirs.front();
        bool takeMine;
        if (a.isMatch() != b.isMatch())
            takeMine = a.isMatch();
        else if (a.isMatch())
            takeMine = a.count() >= b.count();
        else
            takeMine = a.count() <= b.count();

        FuzzyResultSegment segment = takeMine ? a : b;
        tookAny = true;
        if (takeMine) {
            mine.removeFront();
            theirs.dropFirst(segment.count());
        } else {
            theirs.removeFront();
            mine.dropFirst(segment.count());
        }
        if (segment.count() == 0)
            continue;
        if (!taken.segments.isEmpty() && taken.segments.last().kind() == segment.kind())
            taken.segments.last() = fused(taken.segments.last(), segment);
        else
            taken.segments.append(std::move(segment));
    }
    // With nothing taken the remainder is the union as it stands; otherwise it is concatenated
    // behind the taken segments, which also drops empty segments at its front.
    if (!tookAny)
        return remainder;
    return concatenate(taken, remainder);
}

FuzzyResult FuzzyResult::dropFirst(qsizetype count) const {
    if (count <= 0)
        return *this;
    if (isEmpty())
        return empty();
    SegmentQueue queue(segments);
    queue.dropFirst(count);
    return queue.remainder();
}

QString FuzzyResult::asString() const {
    QString text;
    for (const FuzzyResultSegment& segment : segments) {
        for (const QString& character : segment.characters())
            text += character;
    }
    return text;
}

FuzzyResult gapSegments(const QString& text) {
    FuzzyResult result;
    const QStringList characters = detail::userCharacters(text);
    result.segments.reserve(characters.size());
    for (const QString& character : characters)
        result.segments.append(FuzzyResultSegment::gap(detail::characterList(character)));
    return result;
}

QDebug operator<<(QDebug debug, const FuzzyResult& result) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "FuzzyResult(";
    for (qsizetype index = 0; index < result.segments.size(); ++index)
        debug << (index == 0 ? "" : ", ") << result.segments[index];
    debug << ')';
    return debug;
}

} // namespace quarrow
