#pragma once
// GapBuffer<T>: a sequence with a movable hole, internal to the code model.
//
// Edits at the hole cost the size of the edit; moving the hole costs the distance moved. Walks that
// edit a module from top to bottom (inserting and deleting as they go) therefore cost time in
// proportion to the module once, not once per edit. Random access is O(1).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vbide {

template <typename T> class GapBuffer {
public:
    std::size_t size() const { return m_items.size() - (m_gapEnd - m_gapStart); }
    bool empty() const { return size() == 0; }

    T& operator[](std::size_t i) { return m_items[Physical(i)]; }
    const T& operator[](std::size_t i) const { return m_items[Physical(i)]; }

    // Calls visit(item) for each item in order: a walk over every item without a test per item for
    // which side of the hole it lies on.
    template <typename Visit> void ForEach(Visit visit) {
        for (std::size_t i = 0; i < m_gapStart; ++i)
            visit(m_items[i]);
        for (std::size_t i = m_gapEnd; i < m_items.size(); ++i)
            visit(m_items[i]);
    }

    // Inserts the items before position `at` (0 <= at <= size()).
    void Insert(std::size_t at, std::vector<T> items) {
        Reserve(items.size());
        MoveGap(at);
        for (auto& item : items)
            m_items[m_gapStart++] = std::move(item);
    }

    // Appends an item at the end.
    void PushBack(T item) {
        Reserve(1);
        MoveGap(size());
        m_items[m_gapStart++] = std::move(item);
    }

    // Empties the sequence and makes room for `capacity` items.
    void Clear(std::size_t capacity) {
        m_items.assign(capacity, T{});
        m_items.shrink_to_fit();
        m_gapStart = 0;
        m_gapEnd = capacity;
    }

    // Makes room for `extra` more items, so that inserting up to that many allocates nothing (and
    // cannot throw). Leaves the sequence unchanged when it throws.
    void Reserve(std::size_t extra) {
        if (m_gapEnd - m_gapStart >= extra)
            return;
        Grow(extra);
    }

    // Removes `count` items from position `at`.
    void Erase(std::size_t at, std::size_t count) {
        MoveGap(at);
        for (std::size_t i = 0; i < count; ++i)
            m_items[m_gapEnd + i] = T{};
        m_gapEnd += count;
    }

    void Clear() {
        m_items.clear();
        m_gapStart = m_gapEnd = 0;
    }

private:
    std::size_t Physical(std::size_t i) const { return i < m_gapStart ? i : i + (m_gapEnd - m_gapStart); }

    void MoveGap(std::size_t at) {
        if (m_gapStart == m_gapEnd) { // no hole: nothing to move (and no self-move of items)
            m_gapStart = m_gapEnd = at;
            return;
        }
        if (at < m_gapStart) {
            const std::size_t n = m_gapStart - at;
            std::move_backward(m_items.begin() + static_cast<std::ptrdiff_t>(at),
                               m_items.begin() + static_cast<std::ptrdiff_t>(m_gapStart),
                               m_items.begin() + static_cast<std::ptrdiff_t>(m_gapEnd));
            m_gapStart -= n;
            m_gapEnd -= n;
        } else if (at > m_gapStart) {
            const std::size_t n = at - m_gapStart;
            std::move(m_items.begin() + static_cast<std::ptrdiff_t>(m_gapEnd),
                      m_items.begin() + static_cast<std::ptrdiff_t>(m_gapEnd + n),
                      m_items.begin() + static_cast<std::ptrdiff_t>(m_gapStart));
            m_gapStart += n;
            m_gapEnd += n;
        }
    }

    // Makes the gap hold at least `extra` items, growing the storage geometrically by an eighth: a
    // module grows by a fraction of itself when code is inserted, so a larger step would mostly
    // stay empty, while an eighth still copies each item about eight times at most.
    void Grow(std::size_t extra) {
        const std::size_t used = size();
        const std::size_t capacity = std::max<std::size_t>({16, used + extra + (used + extra) / 8});
        std::vector<T> grown(capacity);
        const std::size_t tail = m_items.size() - m_gapEnd;
        std::move(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_gapStart), grown.begin());
        std::move(m_items.begin() + static_cast<std::ptrdiff_t>(m_gapEnd), m_items.end(),
                  grown.end() - static_cast<std::ptrdiff_t>(tail));
        m_gapEnd = capacity - tail;
        m_items = std::move(grown);
    }

    std::vector<T> m_items;
    std::size_t m_gapStart{0};
    std::size_t m_gapEnd{0};
};

} // namespace vbide
