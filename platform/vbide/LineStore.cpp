#include "platform/vbide/LineStore.h"

#include "platform/vb/Error.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace vbide {

namespace {

// The block is addressed with 32-bit offsets and a line's slice with 31 bits.
constexpr std::size_t kMaxBlock = 0xFFFF'FFFFu;
constexpr std::size_t kMinRoom = 256;

[[noreturn]] void RaiseTooBig() {
    vb::Raise(vb::err::OutOfMemory, "VBIDE.CodeModule");
}

} // namespace

std::string_view LineStore::Hidden(std::size_t i) const {
    const Ref ref = m_lines[i];
    if ((ref.size & kHiddenFlag) == 0)
        return {};
    const std::string_view slice = Slice(ref);
    return slice.substr(slice.find('\n') + 1);
}

void LineStore::Reset(std::size_t bytes, std::size_t lines) {
    m_text.clear();
    m_text.shrink_to_fit();
    m_text.reserve(bytes);
    m_garbage = 0;
    m_lines.Clear(lines);
}

void LineStore::AppendLine(std::string_view text) {
    m_lines.PushBack(Write(text, {}));
}

void LineStore::AppendHidden(std::string_view text) {
    // The last line's slice ends the block (loading writes nothing else), so the hidden line joins
    // it where it is.
    Ref& last = m_lines[m_lines.size() - 1];
    MakeRoom(text.size() + 1);
    m_text.push_back('\n');
    m_text.insert(m_text.end(), text.begin(), text.end());
    const std::size_t size = SliceSize(last) + 1 + text.size();
    if (size >= kHiddenFlag)
        RaiseTooBig();
    last.size = static_cast<std::uint32_t>(size) | kHiddenFlag;
}

void LineStore::Replace(std::size_t i, std::string_view text) {
    const Ref old = m_lines[i];
    if (InBlock(text)) {
        const std::string copy(text);
        Replace(i, copy);
        return;
    }
    const std::string hidden(Hidden(i));
    Forget(old);
    m_lines[i] = Ref{}; // so that moving the block during the write leaves the old bytes behind
    m_lines[i] = Write(text, hidden);
}

void LineStore::SetHidden(std::size_t i, std::string_view hidden) {
    const std::string text(Text(i));
    const std::string copy(hidden);
    Forget(m_lines[i]);
    m_lines[i] = Ref{};
    m_lines[i] = Write(text, copy);
}

void LineStore::Erase(std::size_t at, std::size_t count) {
    for (std::size_t i = at; i < at + count; ++i)
        Forget(m_lines[i]);
    m_lines.Erase(at, count);
}

void LineStore::Insert(std::size_t at, const std::vector<std::string_view>& texts) {
    if (std::any_of(texts.begin(), texts.end(), [this](std::string_view t) { return InBlock(t); })) {
        const std::vector<std::string> copies(texts.begin(), texts.end());
        Insert(at, std::vector<std::string_view>(copies.begin(), copies.end()));
        return;
    }
    std::size_t bytes = 0;
    for (const auto text : texts)
        bytes += text.size();
    MakeRoom(bytes);
    std::vector<Ref> refs;
    refs.reserve(texts.size());
    for (const auto text : texts)
        refs.push_back(Write(text, {}));
    m_lines.Insert(at, std::move(refs));
}

bool LineStore::InBlock(std::string_view text) const {
    // Compared as addresses: a view into the block may be moved by the write.
    const std::less<const char*> before;
    return !text.empty() && !m_text.empty() && !before(text.data(), m_text.data()) &&
           before(text.data(), m_text.data() + m_text.size());
}

LineStore::Ref LineStore::Write(std::string_view text, std::string_view hidden) {
    const std::size_t size = text.size() + (hidden.empty() ? 0 : 1 + hidden.size());
    if (size >= kHiddenFlag)
        RaiseTooBig();
    MakeRoom(size);
    Ref ref{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(size)};
    m_text.insert(m_text.end(), text.begin(), text.end());
    if (!hidden.empty()) {
        m_text.push_back('\n');
        m_text.insert(m_text.end(), hidden.begin(), hidden.end());
        ref.size |= kHiddenFlag;
    }
    return ref;
}

void LineStore::MakeRoom(std::size_t bytes) {
    if (m_text.capacity() - m_text.size() >= bytes)
        return;
    const std::size_t live = m_text.size() - m_garbage;
    const std::size_t capacity = live + bytes + std::max(kMinRoom, live / 16);
    if (capacity > kMaxBlock)
        RaiseTooBig();
    std::vector<char> moved;
    moved.reserve(capacity);
    if (m_garbage == 0) {
        moved.assign(m_text.begin(), m_text.end());
    } else {
        // Copies the live slices in line order, leaving the garbage behind. Lines written one
        // after the other lie side by side, so they are copied as one run.
        std::size_t runStart = 0;
        std::size_t runEnd = 0;
        auto flush = [&] { moved.insert(moved.end(), m_text.data() + runStart, m_text.data() + runEnd); };
        m_lines.ForEach([&](Ref& ref) {
            if (ref.offset != runEnd) {
                flush();
                runStart = runEnd = ref.offset;
            }
            runEnd += SliceSize(ref);
            ref.offset = static_cast<std::uint32_t>(moved.size() + (ref.offset - runStart));
        });
        flush();
    }
    m_text = std::move(moved);
    m_garbage = 0;
}

} // namespace vbide
