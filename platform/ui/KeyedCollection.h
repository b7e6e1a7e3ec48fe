#pragma once
// The 1-based keyed collections of the common controls: an image list's ListImages, a list view's
// ColumnHeaders and ListItems, a status bar's Panels, a tab strip's Tabs and a tree view's Nodes. They
// keep one set of rules, written here once:
//   - The elements count from 1. Item(index) outside 1 .. Count is error 35600 ("Index out of bounds"),
//     Item(key) of a key no element has is error 35601 ("Element not found"), and a key that another
//     element already has is error 35602 ("Key is not unique in collection").
//   - Keys compare exactly; an empty key is no key (it finds nothing and is never taken).
//   - Add at an index takes 1 .. Count + 1 (error 35600 otherwise) and moves the later elements up;
//     Remove moves them down.
// The errors name the control that owns the collection as their source ("ListView", "TreeView", ...).
//
// A collection class derives from KeyedCollection<Element> and adds its own Add; where removing an
// element touches the control (the selection, an edit going on), it says so in BeforeRemove and
// BeforeClear; where an element's key changes, it calls KeysChanged. An element class that derives from
// Numbered has its Index kept as the collection changes; the others ask the collection (IndexOf).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ui {

[[noreturn]] void RaiseIndexOutOfBounds(const char* control);
[[noreturn]] void RaiseElementNotFound(const char* control);
[[noreturn]] void RaiseKeyNotUnique(const char* control);

// An element's 1-based place in its collection, kept by the collection.
class Numbered {
public:
    int Index() const noexcept { return m_index; }

private:
    template <typename T> friend class KeyedCollection;
    int m_index{0};
};

template <typename T> class KeyedCollection {
public:
    KeyedCollection(const KeyedCollection&) = delete;
    KeyedCollection& operator=(const KeyedCollection&) = delete;

    int Count() const noexcept { return static_cast<int>(m_elements.size()); }
    T& Item(int index) const {
        if (index < 1 || index > Count())
            RaiseIndexOutOfBounds(m_control);
        return *m_elements[static_cast<std::size_t>(index - 1)];
    }
    T& Item(const std::string& key) const {
        if (T* element = FindKey(key))
            return *element;
        RaiseElementNotFound(m_control);
    }
    T& operator()(int index) const { return Item(index); }
    T& operator()(const std::string& key) const { return Item(key); }
    bool Exists(const std::string& key) const { return FindKey(key) != nullptr; }
    void Remove(int index) {
        T& element = Item(index);
        BeforeRemove(element);
        m_elements.erase(m_elements.begin() + (index - 1));
        KeysChanged();
        Renumber();
    }
    void Remove(const std::string& key) { Remove(IndexOf(&Item(key))); }
    void Clear() {
        BeforeClear();
        m_elements.clear();
        KeysChanged();
    }
    // Stable pointers to the elements, in order.
    std::vector<T*> Items() const {
        std::vector<T*> all;
        all.reserve(m_elements.size());
        for (const auto& element : m_elements)
            all.push_back(element.get());
        return all;
    }
    // The element's 1-based place; 0 when it is not in the collection.
    int IndexOf(const T* element) const noexcept {
        for (std::size_t i = 0; i < m_elements.size(); ++i)
            if (m_elements[i].get() == element)
                return static_cast<int>(i + 1);
        return 0;
    }

protected:
    explicit KeyedCollection(const char* control) noexcept : m_control(control) {}
    virtual ~KeyedCollection() = default;

    // What removing an element, or all of them, does to the control beside taking them out.
    virtual void BeforeRemove(T&) {}
    virtual void BeforeClear() {}

    // The element with that key; nullptr when none. Looked up in an index of the keys, so that
    // filling a list of n keyed elements takes time as n, not n squared.
    T* FindKey(const std::string& key) const {
        if (key.empty())
            return nullptr;
        if (!m_keysIndexed) {
            m_keys.clear();
            for (const auto& element : m_elements)
                if (!element->Key().empty())
                    m_keys.emplace(element->Key(), element.get()); // the first of a key, as a search finds
            m_keysIndexed = true;
        }
        const auto found = m_keys.find(key);
        return found == m_keys.end() ? nullptr : found->second;
    }
    // After an element's key changed or elements went: the index is made again at the next lookup.
    void KeysChanged() noexcept {
        if (!m_keysIndexed)
            return;
        m_keysIndexed = false;
        m_keys.clear();
    }
    void RequireUnusedKey(const std::string& key) const {
        if (FindKey(key))
            RaiseKeyNotUnique(m_control);
    }
    // Where Add puts an element: at a 1-based index (1 .. Count + 1), or last when none is given.
    std::size_t PlaceOf(std::optional<int> index) const {
        if (!index)
            return m_elements.size();
        if (*index < 1 || *index > Count() + 1)
            RaiseIndexOutOfBounds(m_control);
        return static_cast<std::size_t>(*index - 1);
    }
    T& Insert(std::size_t at, std::unique_ptr<T> element) {
        T& added =
            **m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
        if (m_keysIndexed && !added.Key().empty())
            m_keys.emplace(added.Key(), &added);
        Renumber();
        return added;
    }
    // The elements in order, for the control that reorders them (sorting) or restores its design.
    // The caller may add or take out elements: the index of the keys is made again.
    std::vector<std::unique_ptr<T>>& Elements() noexcept {
        KeysChanged();
        return m_elements;
    }
    const std::vector<std::unique_ptr<T>>& Elements() const noexcept { return m_elements; }
    // After the elements were reordered or added to by hand.
    void Renumber() noexcept {
        if constexpr (std::is_base_of_v<Numbered, T>)
            for (std::size_t i = 0; i < m_elements.size(); ++i)
                static_cast<Numbered&>(*m_elements[i]).m_index = static_cast<int>(i + 1);
    }

private:
    const char* m_control;
    std::vector<std::unique_ptr<T>> m_elements;
    mutable std::unordered_map<std::string, T*> m_keys; // valid while m_keysIndexed
    mutable bool m_keysIndexed{false};
};

} // namespace ui
