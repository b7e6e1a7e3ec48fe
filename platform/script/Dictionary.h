#pragma once
// Scripting.Dictionary: keys of any type mapped to items, in the order they were added.
//
// Members: Add(key, item) (457 when the key is there), Item(key) get (a missing key is added with an
// Empty item, as the scripting run-time does) and let/set, Key(key) = newKey (32811 when missing,
// 457 when the new key is taken), Exists, Remove (32811 when missing), RemoveAll, Count, Keys, Items
// (arrays) and CompareMode (0 binary, 1 text: texts compare without regard to case; 5 when set
// while the dictionary holds keys). Item is the default member; For Each walks the keys.
// Keys: numbers of any subtype are equal when their values are (1 = 1.0), texts by CompareMode,
// objects by identity; a text and a number never match. Null and arrays cannot be keys (13 for an
// array; Null is a key of its own).
#include "platform/script/Value.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace script {

class Interpreter;
namespace objects {
template <typename T> class MemberTable;
}

class Dictionary final : public Object {
public:
    explicit Dictionary(MeterRef meter) : m_meter(std::move(meter)) {}
    // Its keys and items go one after another (ReleaseValues), so that a long chain of
    // dictionaries each holding the next cannot exhaust the stack when it goes.
    ~Dictionary() override;

    std::string TypeName() const override { return "Dictionary"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override;
    void Assign(const std::string& member, std::vector<Value>& args, const Value& value, bool isSet) override;
    std::vector<Value> Elements() override { return LiveKeys(); }
    bool HasMember(const std::string& member) const override;
    void VisitValues(const std::function<void(const Value&)>& visit) const override;
    void TakeValues(std::vector<Value>& into) override;
    void AttachMeter(const MeterRef& meter) override {
        if (!m_meter)
            m_meter = meter;
    }

private:
    struct Entry {
        Value key;
        Value item;
        bool removed{false};
    };

    static const objects::MemberTable<Dictionary>& Members();
    std::string KeyOf(const Value& key) const;
    Entry* Find(const Value& key);
    Entry& FindOrAdd(const Value& key);
    void Add(const Value& key, const Value& item);
    void Remove(const Value& key);
    void Rekey(const Value& key, const Value& fresh); // Key(key) = fresh
    void RemoveAll();
    std::vector<Value> LiveKeys() const;
    Value ArrayOf(bool keys) const;

    MeterRef m_meter;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
    std::size_t m_removed{0};
    bool m_textCompare{false};
};

} // namespace script
