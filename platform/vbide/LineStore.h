#pragma once
// vbide::LineStore: the lines of one code module, internal to the code model.
//
// Every line's bytes live in one block of text per module; a line is an offset and a length into
// it (8 bytes), kept in a gap buffer so that a top-to-bottom walk that edits as it goes stays
// linear. A project of a few hundred thousand short lines therefore costs little more than its
// text, where a string per line cost several times the text.
//
// A visible line may carry hidden lines (the "Attribute" lines below it in the file). They follow
// its text in the block, each after an LF, which no line's own text holds (text given to the code
// module is split at CR and LF); a flag in the length says so, so reading a line's text looks for
// the LF only when there is one.
//
// Editing never writes over bytes in use: a changed line is written at the end of the block and
// its old bytes become garbage. When the block is full it is copied into a new one that leaves
// out the garbage and has a sixteenth of the live text free, so the block stays within about an
// eighth of the module's text (a project's peak is every module just edited), and each byte
// written is copied about sixteen times at most: a few per cent of a command's time.
//
// Views (Text, Hidden) are valid until the next change: a change may move the block. Text given
// to a change may be a view into the block itself.
#include "platform/vbide/GapBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class LineStore {
    struct Ref {
        std::uint32_t offset{0};
        std::uint32_t size{0}; // the slice's bytes, hidden lines included; kHiddenFlag when it has them
    };

public:
    std::size_t Count() const noexcept { return m_lines.size(); }

    // The visible text of line i (0-based). Inline: the walks read every line through it.
    std::string_view Text(std::size_t i) const {
        const Ref ref = m_lines[i];
        const std::string_view slice = Slice(ref);
        if ((ref.size & kHiddenFlag) == 0)
            return slice;
        return slice.substr(0, slice.find('\n'));
    }
    // The hidden lines attached to line i, joined by LF ("" when there are none).
    std::string_view Hidden(std::size_t i) const;

    // Every change below leaves the store as it was when it throws (out of memory, or error 7 for
    // a block past 4 GiB).

    // Loading: Reset, then AppendLine for each visible line in order and AppendHidden for each
    // hidden line below the last one appended. Reset empties the store and makes room for `bytes`
    // of text in `lines` lines; more than the block can address (4 GiB) raises error 7.
    void Reset(std::size_t bytes, std::size_t lines);
    void AppendLine(std::string_view text);
    void AppendHidden(std::string_view text);

    // Sets line i's text; its hidden lines stay.
    void Replace(std::size_t i, std::string_view text);

    // What Splice took out, so that TakeBack can put it back.
    class Spliced {
        friend class LineStore;
        std::size_t at{0};
        std::size_t added{0};
        std::vector<Ref> removed;
        std::size_t blockEnd{0}; // the block's size before the new lines were written
        std::size_t garbage{0};
    };
    // Replaces `count` lines from position `at` by `texts` (lines without hidden lines); with
    // keepHidden the first new line takes the hidden lines of line `at`.
    Spliced Splice(std::size_t at, std::size_t count, const std::vector<std::string_view>& texts,
                   bool keepHidden);
    // Takes the last splice back; no other change may have come after it (for a caller whose own
    // work after the splice failed).
    void TakeBack(Spliced&& spliced) noexcept;

private:
    static constexpr std::uint32_t kHiddenFlag = 0x8000'0000u;
    static std::size_t SliceSize(Ref ref) { return ref.size & ~kHiddenFlag; }

    std::string_view Slice(Ref ref) const { return {m_text.data() + ref.offset, SliceSize(ref)}; }
    bool InBlock(std::string_view text) const;
    // Writes the bytes at the end of the block and answers their line entry.
    Ref Write(std::string_view text, std::string_view hidden);
    // Makes room for `bytes` more at the end of the block, moving it when it is full.
    void MakeRoom(std::size_t bytes);
    void Forget(Ref ref) { m_garbage += SliceSize(ref); }

    std::vector<char> m_text; // the block; its capacity is managed by MakeRoom
    std::size_t m_garbage{0}; // bytes of the block no line uses
    GapBuffer<Ref> m_lines;
};

} // namespace vbide
