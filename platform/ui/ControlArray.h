#pragma once
// ui::ControlArray<T>: a control array (controls sharing one name, told apart by Index).
//
// Elements made in the form's constructor with Add(index) are design elements. Load(index) adds an
// element at run time (VB's "Load mnuFileMRU(n)"): it copies the persisted properties of the array's
// lowest element, except that it starts invisible, and it is removed again by Unload(index) or when the
// form unloads. Error 340 for an element that does not exist, 360 for Load of an existing one, 362 for
// Unload of a design element.
//
// Handlers: OnEach(wire) runs wire on every element, now and for every element loaded later, so that an
// array's events reach one handler with the element's Index, as in VB:
//
//     optInertDest.OnEach([this](ui::OptionButton& o) { o.Click.Handle([this, &o] {
//     optInertDest_Click(o.Index()); }); });
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/vb/Error.h"

namespace ui {

class ControlArrayBase {
public:
    ControlArrayBase(Host* host, std::string name) : m_host(host), m_name(std::move(name)) {
        if (m_host)
            m_host->m_arrays.push_back(this);
    }
    virtual ~ControlArrayBase() {
        if (m_host)
            std::erase(m_host->m_arrays, this);
    }
    ControlArrayBase(const ControlArrayBase&) = delete;
    ControlArrayBase& operator=(const ControlArrayBase&) = delete;

    const std::string& Name() const noexcept { return m_name; }
    virtual void UnloadRunTimeElements() = 0;

protected:
    void TouchHost() const {
        if (m_host)
            m_host->EnsureLoaded();
    }
    static void CopyDesign(const Control& from, Control& to) {
        PropertyBag bag;
        from.SaveProperties(bag);
        to.LoadProperties(bag);
        to.m_container = from.m_container;
    }

    Host* m_host;
    std::string m_name;
};

template <typename T> class ControlArray : public ControlArrayBase {
public:
    // Extra arguments are passed to every element's constructor after the index (a Menu's parent).
    template <typename... Extra>
    ControlArray(Host* host, std::string name, Extra... extra) : ControlArrayBase(host, std::move(name)) {
        m_make = [host, this, extra...](int index) {
            return std::make_unique<T>(host, m_name, index, extra...);
        };
    }

    // A design element.
    T& Add(int index) {
        auto& element = Insert(index);
        m_design.push_back(index);
        return element;
    }

    // VB's Load ctl(index).
    T& Load(int index) {
        TouchHost();
        if (m_elements.count(index))
            vb::Raise(360, m_name, "Object already loaded");
        const T* model = m_elements.empty() ? nullptr : m_elements.begin()->second.get();
        auto& element = Insert(index);
        if (model)
            CopyDesign(*model, element);
        element.SetVisible(false);
        return element;
    }

    // VB's Unload ctl(index).
    void Unload(int index) {
        TouchHost();
        Element(index);
        if (std::find(m_design.begin(), m_design.end(), index) != m_design.end())
            vb::Raise(362, m_name, "Can't unload controls created at design time");
        m_elements.erase(index);
    }

    T& operator()(int index) { return Element(index); }
    const T& operator()(int index) const { return const_cast<ControlArray*>(this)->Element(index); }
    bool Exists(int index) const { return m_elements.count(index) != 0; }
    int Count() const {
        TouchHost();
        return static_cast<int>(m_elements.size());
    }
    int LBound() const {
        TouchHost();
        return m_elements.empty() ? 0 : m_elements.begin()->first;
    }
    int UBound() const {
        TouchHost();
        return m_elements.empty() ? -1 : m_elements.rbegin()->first;
    }

    // The elements in index order.
    std::vector<T*> Elements() const {
        TouchHost();
        std::vector<T*> all;
        for (const auto& [index, element] : m_elements)
            all.push_back(element.get());
        return all;
    }

    void OnEach(std::function<void(T&)> wire) {
        for (auto& [index, element] : m_elements)
            wire(*element);
        m_wires.push_back(std::move(wire));
    }

    void UnloadRunTimeElements() override {
        for (auto it = m_elements.begin(); it != m_elements.end();) {
            if (std::find(m_design.begin(), m_design.end(), it->first) == m_design.end())
                it = m_elements.erase(it);
            else
                ++it;
        }
    }

private:
    T& Element(int index) {
        TouchHost();
        const auto found = m_elements.find(index);
        if (found == m_elements.end())
            vb::Raise(vb::err::ControlArrayElementMissing, m_name,
                      "Control array element '" + std::to_string(index) + "' doesn't exist");
        return *found->second;
    }

    T& Insert(int index) {
        if (index < 0 || index > 32767)
            vb::Raise(vb::err::InvalidPropertyValue, m_name);
        auto& slot = m_elements[index];
        slot = m_make(index);
        for (auto& wire : m_wires)
            wire(*slot);
        return *slot;
    }

    std::function<std::unique_ptr<T>(int)> m_make;
    std::map<int, std::unique_ptr<T>> m_elements;
    std::vector<int> m_design;
    std::vector<std::function<void(T&)>> m_wires;
};

} // namespace ui
