/*
 * Holds the out-of-line parts of Value, MemoryMeter, Array and Object, plus two helpers that make
 * releasing values neither recurse deeply nor leak cycles. Counted strings and arrays charge their
 * meter before they are built and release the same bytes in their destructors. ReleaseValues
 * flattens nested destruction through a per-thread queue, and Array's destructor routes its
 * elements through it. BreakCycles builds a graph of the objects and arrays reachable from its
 * candidates and finds the nodes that no reference from outside the graph reaches. It empties
 * those objects and hands their values to ReleaseValues.
 */
#include "platform/script/Value.h"

#include "platform/vb/Error.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace script {

void MemoryMeter::CheckRoom(std::size_t bytes) const {
    // Comparing against m_limit - bytes avoids the overflow of m_used + bytes; the first test
    // keeps that subtraction from wrapping. Example: with a 64 MiB limit and 60 MiB used, a 5 MiB
    // request throws.
    if (bytes > m_limit || m_used > m_limit - bytes)
        throw Abort(vb::err::OutOfMemory, "Out of memory");
}

void MemoryMeter::Charge(std::size_t bytes) {
    // The work is counted even for a request that fails; m_used grows only once CheckRoom passes.
    ChargeWork(bytes);
    CheckRoom(bytes);
    m_used += bytes;
}

StringBox::~StringBox() {
    // text.size() includes every tail that AppendInPlace charged, so release and charges match.
    if (meter)
        meter->Release(text.size());
}

Value& Value::ReplacePointer(Value&& other) noexcept {
    if (this != &other) {
        // The old handle moves into a local that dies at the end of the block, after other has
        // moved in. ReleasePointer then only ends the emptied handle, so MoveFrom can construct
        // into the union.
        Value old(std::move(*this));
        ReleasePointer();
        m_kind = other.m_kind;
        MoveFrom(other);
    }
    return *this;
}

void Value::DestroyPointer() noexcept {
    ReleasePointer();
}

Value Value::Text(std::string s, const MeterRef& meter) {
    if (!meter)
        return Text(std::move(s));
    meter->Charge(s.size());
    return Value(std::make_shared<StringBox>(std::move(s), meter));
}

bool Value::AppendInPlace(std::string_view tail, const MeterRef& meter) {
    // A single owner means no other Value sees the text change. The same meter means the bytes
    // charged here are the ones the box later releases. If Charge throws, nothing is appended.
    if (m_kind != Kind::String || m_string.use_count() != 1 || m_string->meter != meter)
        return false;
    if (meter)
        meter->Charge(tail.size());
    m_string->text.append(tail);
    return true;
}

bool Value::SharesText(const Value& other) const noexcept {
    // Compares storage identity, not text: two equal strings in separate boxes give false.
    return m_kind == Kind::String && other.m_kind == Kind::String && m_string == other.m_string;
}

std::vector<Value> Object::Elements() {
    throw vb::Error(451, "Object not a collection");
}

Value Object::DefaultValue() {
    // Invokes the default member "" with no arguments.
    std::vector<Value> none;
    return Invoke("", none);
}

void ReleaseValues(std::vector<Value>& values) noexcept {
    static thread_local int depth = 0;
    static thread_local std::vector<Value> pending;
    // A nested call, made from a destructor the outer call set off, destroys strings and scalars
    // at once and queues arrays and objects. Example: clearing array A runs A's destructor, whose
    // nested call queues A's array B; the loop below then destroys B, which queues C. The stack
    // depth stays constant however long the chain is.
    if (depth > 0) {
        for (Value& v : values)
            if (v.IsArray() || v.IsObject())
                pending.push_back(std::move(v));
        values.clear();
        return;
    }
    ++depth;
    values.clear();
    while (!pending.empty()) {
        Value last = std::move(pending.back());
        pending.pop_back();
        last = Value(); // its own elements join the queue
    }
    --depth;
}

namespace {

// Objects and arrays as the nodes of a graph whose edges are the references they hold.
class ReferenceGraph {
public:
    void AddObject(ObjectPtr object) {
        if (object && !m_index.count(object.get()))
            Add(Node{std::move(object), nullptr, {}});
    }

    // Follows every node's references, adding the nodes they lead to.
    void Explore() {
        // Indexing with a fresh size() also explores the nodes that Link appends during the loop.
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            auto edge = [&](const Value& v) { Link(i, v); };
            if (m_nodes[i].object)
                m_nodes[i].object->VisitValues(edge);
            else
                for (const Value& item : m_nodes[i].array->Items())
                    edge(item);
        }
    }

    // Takes the values of the objects that no reference from outside the graph leads to.
    void TakeUnreachable(std::vector<Value>& into) {
        // Example: objects A and B that only refer to each other have use_count 2 each; minus the
        // graph's handle and minus the edge from the other gives 0, so neither is reached. If a
        // variable also holds A, A has 1 and is reached, and B is reached through A's edge.
        std::vector<long> outside(m_nodes.size());
        for (std::size_t i = 0; i < m_nodes.size(); ++i) // the graph's own handle does not count
            outside[i] =
                (m_nodes[i].object ? m_nodes[i].object.use_count() : m_nodes[i].array.use_count()) - 1;
        for (const Node& n : m_nodes)
            for (std::size_t target : n.edges)
                --outside[target];
        std::vector<bool> reached(m_nodes.size(), false);
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < m_nodes.size(); ++i)
            if (outside[i] > 0) {
                reached[i] = true;
                stack.push_back(i);
            }
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            for (std::size_t target : m_nodes[i].edges)
                if (!reached[target]) {
                    reached[target] = true;
                    stack.push_back(target);
                }
        }
        // Arrays only carry reachability; values are taken from objects alone.
        for (std::size_t i = 0; i < m_nodes.size(); ++i)
            if (!reached[i] && m_nodes[i].object)
                m_nodes[i].object->TakeValues(into);
    }

private:
    struct Node {
        ObjectPtr object;
        ArrayPtr array;
        std::vector<std::size_t> edges;
    };

    void Add(Node node) {
        // Raw addresses identify nodes, so a target reached twice gets one node.
        const void* key = node.object ? static_cast<const void*>(node.object.get()) : node.array.get();
        m_index.emplace(key, m_nodes.size());
        m_nodes.push_back(std::move(node));
    }

    void Link(std::size_t from, const Value& v) {
        const void* key = nullptr;
        if (v.IsObject())
            key = v.Obj().get();
        else if (v.IsArray())
            key = v.Arr().get();
        if (!key)
            return;
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            Add(v.IsObject() ? Node{v.Obj(), nullptr, {}} : Node{nullptr, v.Arr(), {}});
            it = m_index.find(key);
        }
        m_nodes[from].edges.push_back(it->second);
    }

    std::vector<Node> m_nodes;
    std::unordered_map<const void*, std::size_t> m_index;
};

} // namespace

void BreakCycles(std::vector<ObjectPtr> candidates) noexcept {
    std::vector<Value> taken;
    try {
        ReferenceGraph graph;
        for (ObjectPtr& object : candidates)
            graph.AddObject(std::move(object));
        candidates.clear();
        graph.Explore();
        graph.TakeUnreachable(taken);
    } catch (const std::bad_alloc&) {
        // no room to look: the cycles stay
    }
    // The graph and its handles are gone by now, so releasing the taken values drops the last
    // references inside the cycle.
    ReleaseValues(taken);
}

bool Value::IsNumber() const noexcept {
    switch (Type()) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Double:
    case Kind::Date:
    case Kind::Byte:
    case Kind::Single:
    case Kind::Currency:
        return true;
    default:
        return false;
    }
}

namespace {

std::size_t ElementCount(const std::vector<long>& upper, const MemoryMeter* meter) {
    if (upper.empty())
        return 0; // a dynamic array not yet dimensioned
    // An upper bound of -1 gives a dimension of no elements, so count becomes 0.
    if (upper.size() > 60)
        throw vb::Error(vb::err::SubscriptOutOfRange);
    std::size_t count = 1;
    // Capping at Limit() / sizeof(Value) both rejects arrays the meter could never hold and keeps
    // count * n from overflowing. Example: bounds {9, 4} give 10 * 5 = 50 elements.
    const std::size_t cap =
        (meter ? meter->Limit() : std::numeric_limits<std::size_t>::max()) / sizeof(Value);
    for (long u : upper) {
        if (u < -1)
            throw vb::Error(vb::err::SubscriptOutOfRange);
        const auto n = static_cast<std::size_t>(u + 1);
        if (n != 0 && count > cap / n)
            throw Abort(vb::err::OutOfMemory, "Out of memory");
        count *= n;
    }
    return count;
}

} // namespace

Array::Array(std::vector<long> upperBounds, MeterRef meter)
    : m_upper(std::move(upperBounds)), m_meter(std::move(meter)) {
    // Charging before resize means an oversized array fails before any allocation.
    const std::size_t count = ElementCount(m_upper, m_meter.get());
    if (m_meter)
        m_meter->Charge(count * sizeof(Value));
    m_items.resize(count);
}

// The copy is never fixed, whatever the source was.
Array::Array(const Array& other) : m_upper(other.m_upper), m_meter(other.m_meter), m_fixed(false) {
    if (m_meter)
        m_meter->Charge(other.m_items.size() * sizeof(Value));
    m_items = other.m_items;
}

Array::~Array() {
    if (m_meter)
        m_meter->Release(m_items.size() * sizeof(Value));
    ReleaseValues(m_items);
}

// Column-major: with bounds {2, 3}, indices {1, 2} give 1 + 2 * 3 = 7.
Value& Array::At(const std::vector<long>& indices) {
    if (indices.size() != m_upper.size())
        throw vb::Error(vb::err::SubscriptOutOfRange);
    std::size_t flat = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        if (indices[d] < 0 || indices[d] > m_upper[d])
            throw vb::Error(vb::err::SubscriptOutOfRange);
        flat += static_cast<std::size_t>(indices[d]) * stride;
        stride *= static_cast<std::size_t>(m_upper[d] + 1);
    }
    return m_items[flat];
}

std::shared_ptr<Array> Array::Resized(std::vector<long> upperBounds) const {
    if (upperBounds.size() != m_upper.size())
        throw vb::Error(vb::err::SubscriptOutOfRange);
    // Example: ReDim Preserve from (2, 3) to (2, 5) keeps the first 12 elements.
    for (std::size_t d = 0; d + 1 < m_upper.size(); ++d)
        if (upperBounds[d] != m_upper[d])
            throw vb::Error(vb::err::SubscriptOutOfRange);
    auto result = std::make_shared<Array>(std::move(upperBounds), m_meter);
    // Only the last dimension changes, so the elements kept are a prefix in column-major order.
    const std::size_t keep = std::min(result->m_items.size(), m_items.size());
    for (std::size_t i = 0; i < keep; ++i)
        result->m_items[i] = m_items[i];
    return result;
}

Value CopyArrayForStore(const Value& v) {
    // v must hold an array; Arr throws bad_variant_access otherwise. The copy charges the meter
    // like any new array.
    auto copy = std::make_shared<Array>(*v.Arr());
    return Value(std::move(copy));
}

Value TakeArrayForStore(Value&& v) {
    // A fixed array is always copied, even when nothing else holds it.
    if (v.Arr().use_count() == 1 && !v.Arr()->Fixed())
        return std::move(v);
    return CopyArrayForStore(v);
}

} // namespace script
