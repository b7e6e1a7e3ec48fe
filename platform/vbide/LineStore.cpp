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
    if (bytes > kMaxBlock)
        RaiseTooBig();
    // The new block and list are made before the old ones go, so that running out of memory
    // leaves the store as it was.
    std::vector<char> text;
    text.reserve(bytes);
    GapBuffer<Ref> refs;
    refs.Clear(lines);
    m_text = std::move(text);
    m_garbage = 0;
    m_lines = std::move(refs);
}

void LineStore::AppendLine(std::string_view text) {
    m_lines.Reserve(1);
    m_lines.PushBack(Write(text, {}));
}

void LineStore::AppendHidden(std::string_view text) {
    // The last line's slice ends the block (loading writes nothing else), so the hidden line joins
    // it where it is.
    Ref& last = m_lines[m_lines.size() - 1];
    const std::size_t size = SliceSize(last) + 1 + text.size();
    if (size >= kHiddenFlag)
        RaiseTooBig();
    MakeRoom(text.size() + 1);
    m_text.push_back('\n');
    m_text.insert(m_text.end(), text.begin(), text.end());
    last.size = static_cast<std::uint32_t>(size) | kHiddenFlag;
}

void LineStore::Replace(std::size_t i, std::string_view text) {
    if (InBlock(text)) {
        const std::string copy(text);
        Replace(i, copy);
        return;
    }
    const std::string hidden(Hidden(i));
    // The old bytes stay in use until the new ones are written: a move of the block during the
    // write carries them along, and a failed write leaves the line as it was.
    const Ref fresh = Write(text, hidden);
    Forget(m_lines[i]);
    m_lines[i] = fresh;
}

LineStore::Spliced LineStore::Splice(std::size_t at, std::size_t count,
                                     const std::vector<std::string_view>& texts, bool keepHidden) {
    if (std::any_of(texts.begin(), texts.end(), [this](std::string_view t) { return InBlock(t); })) {
        const std::vector<std::string> copies(texts.begin(), texts.end());
        return Splice(at, count, std::vector<std::string_view>(copies.begin(), copies.end()), keepHidden);
    }
    const std::string hidden(keepHidden && count > 0 && !texts.empty() ? Hidden(at) : std::string_view());
    std::size_t bytes = hidden.empty() ? 0 : 1 + hidden.size();
    if (!texts.empty() && texts.front().size() + bytes >= kHiddenFlag)
        RaiseTooBig();
    for (const auto text : texts) {
        if (text.size() >= kHiddenFlag)
            RaiseTooBig();
        bytes += text.size();
    }
    // Everything that can fail comes first: the room for the new lines' entries and bytes, and
    // the list of the entries taken out.
    Spliced spliced;
    spliced.removed.reserve(count);
    std::vector<Ref> refs;
    refs.reserve(texts.size());
    m_lines.Reserve(texts.size() > count ? texts.size() - count : 0);
    MakeRoom(bytes);

    spliced.at = at;
    spliced.added = texts.size();
    spliced.blockEnd = m_text.size();
    spliced.garbage = m_garbage;
    for (std::size_t i = at; i < at + count; ++i) {
        spliced.removed.push_back(m_lines[i]);
        Forget(m_lines[i]);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        refs.push_back(Write(texts[i], i == 0 ? std::string_view(hidden) : std::string_view()));
    m_lines.Erase(at, count);
    m_lines.Insert(at, std::move(refs));
    return spliced;
}

void LineStore::TakeBack(Spliced&& spliced) noexcept {
    // The entries taken out fit in the room the new ones leave, and their bytes are where they
    // were: nothing moved the block since the splice.
    m_lines.Erase(spliced.at, spliced.added);
    m_lines.Insert(spliced.at, std::move(spliced.removed));
    m_text.resize(spliced.blockEnd);
    m_garbage = spliced.garbage;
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
