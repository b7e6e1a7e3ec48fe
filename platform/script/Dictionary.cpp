/*
 * Implements the Dictionary object: entries sit in a vector in the order they were added, and a
 * hash index maps each key's look-up string (KeyOf) to its slot. Removing an entry only marks it
 * and drops it from the index, so the other slots stay valid. Once removals pile up, the vector is
 * compacted and the index rebuilt. Every member a script reaches goes through the static Members
 * table, whose rows call Find, FindOrAdd, Add, Remove, Rekey and ArrayOf. Keys and items are
 * stored as CopyForStore copies and let go through ReleaseValues.
 */
#include "platform/script/Dictionary.h"

#include "platform/script/Errors.h"
#include "platform/script/ObjectHelpers.h"
#include "platform/script/Operators.h"
#include "platform/vb/Strings.h"

#include <cstdio>
#include <new>

namespace script {

namespace {

using objects::Raise;

} // namespace

Dictionary::~Dictionary() {
    std::vector<Value> values;
    try {
        // Reserving first means a failed allocation happens before any entry is moved; with room
        // there, TakeValues only moves values into it.
        values.reserve(2 * m_entries.size());
    } catch (const std::bad_alloc&) {
        return; // no room to gather them: they go with the entries
    }
    TakeValues(values); // allocates nothing more
    ReleaseValues(values);
}

// The look-up form of a key: its kind and its value.
std::string Dictionary::KeyOf(const Value& raw) const {
    const Value& key = raw;
    switch (key.Type()) {
    case Value::Kind::Empty:
        return "e";
    case Value::Kind::Null:
        return "z";
    case Value::Kind::String:
        key.ChargeReading();
        return "s" + (m_textCompare ? vb::LCase(key.Str()) : key.Str());
    case Value::Kind::Array:
        Raise(vb::err::TypeMismatch);
    case Value::Kind::Object: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "o%p", static_cast<const void*>(key.Obj().get()));
        return buffer;
    }
    default: {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "n%.17g", ToDouble(key));
        return buffer;
    }
    }
}

Dictionary::Entry* Dictionary::Find(const Value& key) {
    const auto it = m_index.find(KeyOf(key));
    // The pointer is into m_entries and holds only until the next Add or compaction.
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

Dictionary::Entry& Dictionary::FindOrAdd(const Value& key) {
    if (Entry* e = Find(key))
        return *e;
    // A missing key is added with an Empty item, so merely reading Item(key) grows the dictionary.
    Add(key, Value());
    return m_entries.back();
}

void Dictionary::Add(const Value& key, const Value& item) {
    std::string k = KeyOf(key);
    if (m_index.count(k))
        Raise(err::KeyExists);
    // Room is checked before the index or vector changes, so a refused charge leaves the
    // dictionary as it was.
    if (m_meter)
        m_meter->CheckRoom(k.size() + 2 * sizeof(Value));
    // The slot is the vector's size before the push, which is the index of the entry about to be
    // appended.
    m_index.emplace(std::move(k), m_entries.size());
    m_entries.push_back(Entry{CopyForStore(key), CopyForStore(item)});
}

void Dictionary::Remove(const Value& key) {
    const auto it = m_index.find(KeyOf(key));
    if (it == m_index.end())
        Raise(err::ElementNotFound);
    Entry& e = m_entries[it->second];
    // The entry is only marked, since erasing it would shift the slots that later index entries
    // point to.
    e.removed = true;
    Value key0 = std::move(e.key), item0 = std::move(e.item); // released when this returns
    m_index.erase(it);
    // Compaction needs more than 16 removals and more than half the vector removed. With 30 slots
    // the 17th removal compacts (17 > 15); with 40 slots it waits until the 21st.
    if (++m_removed > 16 && m_removed > m_entries.size() / 2) { // compact, keeping the order
        std::vector<Entry> live;
        live.reserve(m_entries.size() - m_removed);
        for (Entry& x : m_entries)
            if (!x.removed)
                live.push_back(std::move(x));
        m_entries = std::move(live);
        m_removed = 0;
        // Slots have moved, so the whole index is rebuilt from the kept keys.
        m_index.clear();
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(KeyOf(m_entries[i].key), i);
    }
}

void Dictionary::RemoveAll() {
    // Values are moved out before the containers are cleared, and are released afterwards one
    // after another, as in the destructor.
    std::vector<Value> values;
    for (Entry& e : m_entries) {
        values.push_back(std::move(e.key));
        values.push_back(std::move(e.item));
    }
    m_entries.clear();
    m_index.clear();
    m_removed = 0;
    ReleaseValues(values);
}

void Dictionary::VisitValues(const std::function<void(const Value&)>& visit) const {
    for (const Entry& e : m_entries) { // removed entries too: they still hold theirs
        visit(e.key);
        visit(e.item);
    }
}

void Dictionary::TakeValues(std::vector<Value>& into) {
    // Leaves the dictionary empty, with what each slot held moved into the caller's vector, key
    // then item.
    for (Entry& e : m_entries) {
        into.push_back(std::move(e.key));
        into.push_back(std::move(e.item));
    }
    m_entries.clear();
    m_index.clear();
    m_removed = 0;
}

std::vector<Value> Dictionary::LiveKeys() const {
    std::vector<Value> keys;
    for (const Entry& e : m_entries)
        if (!e.removed)
            keys.push_back(e.key);
    return keys;
}

Value Dictionary::ArrayOf(bool keys) const {
    // The upper bound is the live count minus one, so an empty dictionary gives an array with
    // bound -1. Keys are placed as they are, while items are copied through CopyForStore.
    auto array = std::make_shared<Array>(
        std::vector<long>{static_cast<long>(m_entries.size() - m_removed) - 1}, m_meter);
    std::size_t i = 0;
    for (const Entry& e : m_entries)
        if (!e.removed)
            array->Item(i++) = keys ? e.key : CopyForStore(e.item);
    return Value(std::move(array));
}

// The members: one row each, walked by HasMember, Invoke and Assign.
const objects::MemberTable<Dictionary>& Dictionary::Members() {
    using Args = std::vector<Value>;
    static constexpr objects::Member<Dictionary> rows[] = {
        {"item", 1, 1, [](Dictionary& d, Args& a) { return d.FindOrAdd(a[0]).item; },
         [](Dictionary& d, Args& a, const Value& value) {
             Entry& e = d.FindOrAdd(a[0]);
             Value old = std::move(e.item); // released once the new item is in
             e.item = CopyForStore(value);
         },
         true},
        {"add", 2, 2,
         [](Dictionary& d, Args& a) {
             d.Add(a[0], a[1]);
             return Value();
         },
         nullptr},
        {"exists", 1, 1, [](Dictionary& d, Args& a) { return Value(d.Find(a[0]) != nullptr); }, nullptr},
        {"remove", 1, 1,
         [](Dictionary& d, Args& a) {
             d.Remove(a[0]);
             return Value();
         },
         nullptr},
        {"removeall", 0, 0,
         [](Dictionary& d, Args&) {
             d.RemoveAll();
             return Value();
         },
         nullptr, false, true},
        {"count", 0, 0,
         [](Dictionary& d, Args&) {
             return Value(static_cast<std::int32_t>(d.m_entries.size() - d.m_removed));
         },
         nullptr},
        {"keys", 0, 0, [](Dictionary& d, Args&) { return d.ArrayOf(true); }, nullptr, false, true},
        {"items", 0, 0, [](Dictionary& d, Args&) { return d.ArrayOf(false); }, nullptr, false, true},
        {"comparemode", 0, 0,
         [](Dictionary& d, Args&) { return Value(static_cast<std::int32_t>(d.m_textCompare ? 1 : 0)); },
         [](Dictionary& d, Args&, const Value& value) {
             const long mode = ToLong(value);
             // The mode can change only while no key is live. Any value that is not negative and
             // not 1 selects binary compare, so 2 gives binary.
             if (mode < 0 || d.m_entries.size() != d.m_removed)
                 Raise(vb::err::InvalidProcedureCall);
             d.m_textCompare = mode == 1;
         }},
        {"key", 1, 1, nullptr, // write-only
         [](Dictionary& d, Args& a, const Value& value) { d.Rekey(a[0], value); }},
    };
    static constexpr objects::MemberTable<Dictionary> table{rows};
    return table;
}

void Dictionary::Rekey(const Value& key, const Value& fresh) {
    // A missing key is checked before a taken new key. The entry keeps its slot, so its place in
    // the order stays put; only the index string pointing at it changes.
    const auto it = m_index.find(KeyOf(key));
    if (it == m_index.end())
        Raise(err::ElementNotFound);
    std::string freshKey = KeyOf(fresh);
    if (m_index.count(freshKey))
        Raise(err::KeyExists);
    const std::size_t at = it->second;
    m_index.erase(it);
    m_index.emplace(std::move(freshKey), at);
    m_entries[at].key = CopyForStore(fresh);
}

bool Dictionary::HasMember(const std::string& member) const {
    return Members().Has(member);
}

Value Dictionary::Invoke(const std::string& member, std::vector<Value>& args) {
    return Members().Invoke(*this, member, args);
}

void Dictionary::Assign(const std::string& member, std::vector<Value>& args, const Value& value, bool) {
    Members().Assign(*this, member, args, value);
}

} // namespace script
