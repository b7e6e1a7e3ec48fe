#pragma once
// VB's Collection: an ordered list of items, 1-based, with optional unique text keys.
//
// Keys compare without regard to case (in the code page, so "Ä" and "ä" are one key). The errors
// are VB's: Add with a key already present is error 457; Item and Remove with a missing key are
// error 5 and with an index outside 1..Count error 9; Add with both before and after is error 5, and
// a before or after that names no element is error 5 (key) or 9 (index). An index or key is given as
// a Variant: text is a key, a number an index (rounded as CLng rounds).
//
// vb::Collection holds Variants; vb::KeyedCollection<T> is the same for a typed item (system classes
// keep objects, for example KeyedCollection<std::shared_ptr<clsTemplate>>). Iteration (For Each)
// visits the items in order; adding or removing items while iterating invalidates the iterators.
//
//   vb::Collection c;
//   c.Add("first", "A");
//   c.Add("second", "b", "a");   // before the item with key "A"
//   c.Item(1) == "second";  c.Item("B") == "second";  c.Count() == 2
//
// Item lookup by key is O(1) on average; by index O(1); Remove and positional Add are O(n).
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vb {

namespace detail {
// What an Item or Remove argument names: a key (case-folded) for text, else a 1-based index rounded
// as CLng rounds; error 13 for Null or an object. Kept out of line, which also spares callers'
// optimisers from reasoning about every alternative of the Variant.
struct IndexOrKey {
    std::optional<std::string> key;
    long index{0};
};
IndexOrKey ReadIndexOrKey(const Variant& value);
// Add's key argument: nullopt for Empty, the case-folded key for text, error 13 for anything else.
std::optional<std::string> ReadKey(const Variant& value);
std::string FoldKey(std::string_view key);
} // namespace detail

template <typename T> class KeyedCollection {
public:
    KeyedCollection() = default;
    KeyedCollection(const KeyedCollection& other) {
        for (const auto& entry : other.m_entries) {
            auto copy = std::make_shared<Entry>(*entry);
            if (copy->key)
                m_byKey.emplace(*copy->key, copy);
            m_entries.push_back(std::move(copy));
        }
    }
    KeyedCollection(KeyedCollection&&) noexcept = default;
    KeyedCollection& operator=(KeyedCollection other) noexcept {
        m_entries.swap(other.m_entries);
        m_byKey.swap(other.m_byKey);
        return *this;
    }
    ~KeyedCollection() = default;

    // Add(item [, key [, before [, after]]]): Empty means "not given".
    void Add(T item, const Variant& key = {}, const Variant& before = {}, const Variant& after = {}) {
        auto folded = detail::ReadKey(key);
        if (folded && m_byKey.count(*folded))
            Raise(err::KeyAlreadyAssociated);
        if (!before.IsEmpty() && !after.IsEmpty())
            Raise(err::InvalidProcedureCall);
        std::size_t at = m_entries.size();
        if (!before.IsEmpty())
            at = Position(before);
        else if (!after.IsEmpty())
            at = Position(after) + 1;
        auto entry = std::make_shared<Entry>(Entry{std::move(item), folded});
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
        if (folded)
            m_byKey.emplace(*folded, std::move(entry));
    }

    long Count() const noexcept { return static_cast<long>(m_entries.size()); }

    const T& Item(const Variant& indexOrKey) const { return Find(indexOrKey).item; }
    T& Item(const Variant& indexOrKey) { return Find(indexOrKey).item; }

    void Remove(const Variant& indexOrKey) {
        const auto at = Position(indexOrKey);
        if (const auto& key = m_entries[at]->key)
            m_byKey.erase(*key);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // Whether an item has this key; never raises (VB code asks Item under On Error instead).
    bool Exists(std::string_view key) const { return m_byKey.count(detail::FoldKey(key)) != 0; }

    void Clear() noexcept {
        m_entries.clear();
        m_byKey.clear();
    }

    template <typename Value, typename Base> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        Iterator() = default;
        explicit Iterator(Base it) : m_it(it) {}
        reference operator*() const { return (*m_it)->item; }
        pointer operator->() const { return &(*m_it)->item; }
        Iterator& operator++() {
            ++m_it;
            return *this;
        }
        Iterator operator++(int) {
            auto old = *this;
            ++m_it;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_it == b.m_it; }

    private:
        Base m_it{};
    };

private:
    struct Entry {
        T item;
        std::optional<std::string> key;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

public:
    using iterator = Iterator<T, typename Entries::iterator>;
    using const_iterator = Iterator<const T, typename Entries::const_iterator>;
    iterator begin() { return iterator(m_entries.begin()); }
    iterator end() { return iterator(m_entries.end()); }
    const_iterator begin() const { return const_iterator(m_entries.begin()); }
    const_iterator end() const { return const_iterator(m_entries.end()); }

private:
    const std::shared_ptr<Entry>& ByKey(const std::string& folded) const {
        const auto found = m_byKey.find(folded);
        if (found == m_byKey.end())
            Raise(err::InvalidProcedureCall);
        return found->second;
    }

    Entry& Find(const Variant& indexOrKey) const {
        const auto named = detail::ReadIndexOrKey(indexOrKey);
        if (named.key)
            return *ByKey(*named.key);
        return *m_entries[CheckedIndex(named.index)];
    }

    // 0-based position of the element named by an index or a key.
    std::size_t Position(const Variant& indexOrKey) const {
        const auto named = detail::ReadIndexOrKey(indexOrKey);
        if (!named.key)
            return CheckedIndex(named.index);
        const auto at = std::find(m_entries.begin(), m_entries.end(), ByKey(*named.key));
        return static_cast<std::size_t>(at - m_entries.begin());
    }

    std::size_t CheckedIndex(long index) const {
        if (index < 1 || index > Count())
            Raise(err::SubscriptOutOfRange);
        return static_cast<std::size_t>(index - 1);
    }

    Entries m_entries;
    std::unordered_map<std::string, std::shared_ptr<Entry>> m_byKey;
};

using Collection = KeyedCollection<Variant>;

} // namespace vb
