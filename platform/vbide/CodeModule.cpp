#include "platform/vbide/CodeModule.h"

#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeLexer.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/LineStore.h"
#include "platform/vbide/TextSearch.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vbide {

namespace {

constexpr const char* kSource = "VBIDE.CodeModule";

[[noreturn]] void RaiseOutside() {
    vb::Raise(vb::err::SubscriptOutOfRange, kSource);
}
[[noreturn]] void RaiseInvalid() {
    vb::Raise(vb::err::InvalidProcedureCall, kSource);
}
[[noreturn]] void RaiseNoProc() {
    vb::Raise(vb::err::SubOrFunctionNotDefined, kSource);
}

struct ProcEntry {
    long header{0}; // first physical line of the declaration
    long end{0};    // line of its End statement, when hasEnd
    bool hasEnd{false};
    std::string name;
    long kind{0};
};

bool IsCommentLine(std::string_view line) {
    line = vb::TrimBlanks(line);
    if (line.empty())
        return false;
    if (line.front() == '\'')
        return true;
    return line.size() >= 3 && vb::EqualsNoCase(line.substr(0, 3), "rem") &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '\t');
}

// What follows "End" on a line that may end a procedure: Sub, Function or Property, a "_" that
// carries the statement on to the next line, or no word at all (left to the full parse).
bool MayNameProcedureEnd(std::string_view rest) {
    rest = vb::TrimLeftBlanks(rest);
    std::size_t n = 0;
    while (n < rest.size() && IsWordChar(rest[n]))
        ++n;
    const std::string_view next = rest.substr(0, n);
    return next.empty() || next == "_" || vb::EqualsNoCase(next, "sub") ||
           vb::EqualsNoCase(next, "function") || vb::EqualsNoCase(next, "property");
}

// A first word that may begin a declaration (a scope, Static, or the kind word) or an End statement
// that may end a procedure; rest is what follows the word. The word's first letter picks the
// candidates.
bool BeginsDeclarationOrEnd(std::string_view word, std::string_view rest) {
    switch (vb::FoldCase(static_cast<unsigned char>(word.front()))) {
    case 'p':
        return vb::EqualsNoCase(word, "public") || vb::EqualsNoCase(word, "private") ||
               vb::EqualsNoCase(word, "property");
    case 'f':
        return vb::EqualsNoCase(word, "friend") || vb::EqualsNoCase(word, "function");
    case 'g':
        return vb::EqualsNoCase(word, "global");
    case 's':
        return vb::EqualsNoCase(word, "static") || vb::EqualsNoCase(word, "sub");
    case 'e': // "End If", "End Select" and the like end no procedure
        return vb::EqualsNoCase(word, "end") && MayNameProcedureEnd(rest);
    default:
        return false;
    }
}

// Whether a text holds a line break (a CR or an LF). A text given for one line is short, where
// two memchr calls beat a per-character loop.
bool HasLineBreak(std::string_view text) {
    return !text.empty() && (std::memchr(text.data(), '\r', text.size()) != nullptr ||
                             std::memchr(text.data(), '\n', text.size()) != nullptr);
}

// Cheap test before the full parse: can this line start a declaration or hold an End statement?
// It runs for every line a module loads and every line an edit touches.
bool MayBeHeaderOrEnd(std::string_view line) {
    line = vb::TrimLeftBlanks(line); // blanks at the end change nothing below
    if (line.empty() || !IsWordChar(line.front()))
        return false;
    const auto wordLength = [&line] {
        std::size_t n = 1;
        while (n < line.size() && IsWordChar(line[n]))
            ++n;
        return n;
    };
    const char first = line.front();
    if (first >= '0' && first <= '9') { // a line number: "10 End Sub"
        const std::string_view rest = line.substr(wordLength());
        return !rest.empty() && !(rest.front() >= '0' && rest.front() <= '9') && MayBeHeaderOrEnd(rest);
    }
    // The first letters BeginsDeclarationOrEnd knows: the other lines need not find their word.
    const unsigned char letter = vb::FoldCase(static_cast<unsigned char>(first));
    if (letter == 'p' || letter == 'f' || letter == 'g' || letter == 's' || letter == 'e') {
        const std::size_t n = wordLength();
        if (BeginsDeclarationOrEnd(line.substr(0, n), line.substr(n)))
            return true;
    }
    // "Label: End Sub", "x = 1: End Sub": statements after the first one follow a ":".
    if (line.find(':') == std::string_view::npos)
        return false;
    for (auto at = vb::FindNoCase(line, "end "); at != std::string_view::npos;
         at = vb::FindNoCase(line, "end ", at + 1)) {
        const std::string_view rest = line.substr(at + 4);
        if (vb::StartsWithNoCase(rest, "sub") || vb::StartsWithNoCase(rest, "function") ||
            vb::StartsWithNoCase(rest, "property"))
            return true;
    }
    return false;
}

std::string MakeKey(std::string_view name, long kind) {
    std::string key = vb::LCase(name);
    key += '\x01';
    key += static_cast<char>('0' + kind);
    return key;
}

std::string ReadDescription(std::string_view hidden, std::string& member) {
    // Attribute Name.VB_Description = "text"
    auto parts = SplitLine(hidden);
    if (parts.statements.empty())
        return {};
    const Statement& s = parts.statements.front();
    if (s.size() < 6 || !s[0].Is("Attribute") || s[1].kind != TokenKind::Word || !s[2].IsPunct(".") ||
        !s[3].Is("VB_Description") || !s[4].IsPunct("=") || s[5].kind != TokenKind::String)
        return {};
    member = vb::LCase(s[1].text);
    std::string text;
    const auto quoted = s[5].text.substr(1, s[5].text.size() >= 2 ? s[5].text.size() - 2 : 0);
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == '"' && i + 1 < quoted.size() && quoted[i + 1] == '"')
            ++i;
    }
    return text;
}

} // namespace

struct CodeModule::Impl {
    std::string name;
    VBComponent* parent{nullptr};
    std::vector<std::string> leadingHidden;
    LineStore lines;

    // Procedure index, sorted by declaration line. Entries from m_shiftFrom on still owe
    // m_shiftDelta lines (a shift applied lazily, so that a top-to-bottom walk stays linear).
    std::vector<ProcEntry> procs;
    std::size_t shiftFrom{0};
    long shiftDelta{0};
    mutable std::unordered_map<std::string, std::size_t> byKey;
    mutable bool byKeyValid{false};

    mutable std::optional<long> declarationLines; // DeclarationLines' answer, until the text changes

    unsigned long revision{0};
    std::function<void()> onChange;

    long Count() const { return static_cast<long>(lines.Count()); }
    std::string_view Text(long line) const { return lines.Text(static_cast<std::size_t>(line - 1)); }

    long Offset(std::size_t i) const { return i >= shiftFrom ? shiftDelta : 0; }
    long Header(std::size_t i) const { return procs[i].header + Offset(i); }
    // The End line, 0 when the procedure has none.
    long End(std::size_t i) const { return procs[i].hasEnd ? procs[i].end + Offset(i) : 0; }

    void Materialize(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            procs[i].header += shiftDelta;
            procs[i].end += shiftDelta;
        }
    }

    void Normalize() {
        Materialize(shiftFrom, procs.size());
        shiftFrom = procs.size();
        shiftDelta = 0;
    }

    // Moves the entries from index k on by d lines.
    void AddShift(std::size_t k, long d) {
        if (d == 0)
            return;
        if (shiftDelta == 0) {
            shiftFrom = k;
            shiftDelta = d;
        } else if (k >= shiftFrom) {
            Materialize(shiftFrom, k);
            shiftFrom = k;
            shiftDelta += d;
        } else {
            for (std::size_t i = k; i < shiftFrom; ++i) {
                procs[i].header += d;
                procs[i].end += d;
            }
            shiftDelta += d;
        }
    }

    // First entry whose declaration is at or after the line.
    std::size_t FirstHeaderAtOrAfter(long line) const {
        std::size_t lo = 0;
        std::size_t hi = procs.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (Header(mid) < line)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    bool IsContinuationLine(long line) const { return line > 1 && EndsWithContinuation(Text(line - 1)); }
    // The line that begins the logical line holding this one.
    long FirstOfLogicalLine(long line) const {
        while (IsContinuationLine(line))
            --line;
        return line;
    }

    std::string Logical(long line) const {
        std::vector<std::string_view> parts{Text(line)};
        for (long l = line; l < Count() && EndsWithContinuation(Text(l)); ++l)
            parts.push_back(Text(l + 1));
        return JoinLogical(parts);
    }

    // What a logical line means to the procedure index: a declaration (first statement) and/or an
    // End Sub/Function/Property statement (anywhere on the line, for one-line procedures).
    struct LineShape {
        std::optional<ProcHeader> header;
        bool hasEnd{false};
    };

    static LineShape Shape(std::string_view logical) {
        LineShape shape;
        // The End line of most procedures, without the tokenizer.
        const std::string_view bare = vb::TrimBlanks(logical);
        if (vb::EqualsNoCase(bare, "End Sub") || vb::EqualsNoCase(bare, "End Function") ||
            vb::EqualsNoCase(bare, "End Property")) {
            shape.hasEnd = true;
            return shape;
        }
        const LineParts parts = SplitLine(logical);
        if (parts.statements.empty())
            return shape;
        if (parts.label.empty())
            shape.header = ParseProcHeader(parts.statements.front());
        for (const Statement& s : parts.statements) {
            if (s.size() >= 2 && s[0].Is("End") &&
                (s[1].Is("Sub") || s[1].Is("Function") || s[1].Is("Property")))
                shape.hasEnd = true;
        }
        return shape;
    }

    // Whether editing this line can change the procedure index beyond a shift.
    static bool IsStructural(std::string_view text) {
        if (EndsWithContinuation(text))
            return true;
        if (!MayBeHeaderOrEnd(text))
            return false;
        const LineShape shape = Shape(text);
        return shape.header.has_value() || shape.hasEnd;
    }

    // Whether taking out or putting in these consecutive lines (the line above them does not go on
    // onto them) can change the procedure index beyond a shift: one of the logical lines they form
    // declares a procedure or holds an End, as the re-reading would see it, or the last line goes
    // on onto the lines below. Continued lines within the block alone change nothing (a footer
    // with a continued MsgBox, for example).
    static bool IsStructuralBlock(const std::vector<std::string_view>& block) {
        std::string joined;
        for (std::size_t first = 0; first < block.size(); ++first) {
            std::size_t last = first;
            while (last < block.size() && EndsWithContinuation(block[last]))
                ++last;
            if (last == block.size())
                return true;
            if (MayBeHeaderOrEnd(block[first])) {
                std::string_view logical = block[first];
                if (last > first) {
                    joined = JoinLogical({block.begin() + static_cast<std::ptrdiff_t>(first),
                                          block.begin() + static_cast<std::ptrdiff_t>(last) + 1});
                    logical = joined;
                }
                const LineShape shape = Shape(logical);
                if (shape.header.has_value() || shape.hasEnd)
                    return true;
            }
            first = last;
        }
        return false;
    }

    // Reads the procedures from line `from` (a line that starts a statement) on. Stops before a
    // declaration at which `resync` answers true and returns the entries read. Resync may answer
    // true only at a declaration whose logical line the edit left unchanged (below the edited
    // lines), so it is asked before that line is parsed again.
    template <typename Resync> std::vector<ProcEntry> Scan(long from, Resync resync) const {
        std::vector<ProcEntry> found;
        std::string joined;
        for (long line = from; line <= Count(); ++line) {
            if (line > from && IsContinuationLine(line))
                continue;
            const std::string_view text = Text(line);
            if (!MayBeHeaderOrEnd(text))
                continue;
            if (resync(line))
                break;
            std::string_view logical = text;
            if (EndsWithContinuation(text)) {
                joined = Logical(line);
                logical = joined;
            }
            const LineShape shape = Shape(logical);
            if (shape.header) {
                found.push_back(ProcEntry{line, line, shape.hasEnd, shape.header->name, shape.header->kind});
                continue;
            }
            if (shape.hasEnd && !found.empty() && !found.back().hasEnd) {
                found.back().end = line;
                found.back().hasEnd = true;
            }
        }
        return found;
    }

    // Reads the procedure index afresh. Leaves it as it was when it throws.
    void Rescan() {
        auto found = Scan(1, [](long) { return false; });
        found.shrink_to_fit(); // kept as long as the module: no room to grow
        procs = std::move(found);
        shiftFrom = procs.size();
        shiftDelta = 0;
        byKeyValid = false;
        declarationLines.reset();
    }

    // Replaces `removeCount` lines at `at` by `added`, and brings the procedure index up to date.
    // With keepHidden, the hidden lines of the line at `at` move to the first added line.
    void Edit(long at, long removeCount, const std::vector<std::string_view>& added,
              bool keepHidden = false) {
        declarationLines.reset();
        bool structural = IsContinuationLine(at);
        if (!structural) {
            std::vector<std::string_view> block;
            block.reserve(static_cast<std::size_t>(removeCount));
            for (long l = at; l < at + removeCount; ++l)
                block.push_back(Text(l));
            structural = IsStructuralBlock(block);
        }
        if (!structural)
            structural = IsStructuralBlock(added);

        const long delta = static_cast<long>(added.size()) - removeCount;
        const long oldAfter = at + removeCount; // first old line after the edited ones
        const std::size_t k = FirstHeaderAtOrAfter(oldAfter);

        auto spliced = lines.Splice(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(removeCount),
                                    added, keepHidden);
        try {
            UpdateIndex(at, delta, oldAfter, k, structural);
        } catch (...) {
            // Re-reading the procedures ran out of memory: the edit is taken back whole.
            lines.TakeBack(std::move(spliced));
            throw;
        }
    }

    // Brings the procedure index up to date after Edit changed the lines. Leaves the index as it
    // was when it throws.
    void UpdateIndex(long at, long delta, long oldAfter, std::size_t k, bool structural) {
        if (!structural) {
            // Only the procedure holding the edit (its End moves) and those below change.
            if (k > 0 && End(k - 1) >= oldAfter) {
                procs[k - 1].end += delta;
            }
            AddShift(k, delta);
            return;
        }
        // Re-read from the declaration of the procedure above the edit (from the top when there is
        // none) until a declaration that lay below the edited lines is met again.
        // A procedure without an End takes the next End it meets, which the edit may have
        // uncovered, so re-reading starts at the first of the End-less procedures before it.
        const std::size_t above = FirstHeaderAtOrAfter(at);
        std::size_t eraseFrom = above == 0 ? 0 : above - 1;
        while (eraseFrom > 0 && !procs[eraseFrom - 1].hasEnd)
            --eraseFrom;
        const long scanFrom = above == 0 ? 1 : Header(eraseFrom);
        std::size_t j = k;
        bool matched = false;
        auto resync = [&](long line) {
            while (j < procs.size() && Header(j) + delta < line)
                ++j;
            matched = j < procs.size() && Header(j) + delta == line;
            return matched;
        };
        std::vector<ProcEntry> fresh = Scan(scanFrom, resync);
        const std::size_t keepFrom = matched ? j : procs.size();
        if (fresh.size() == keepFrom - eraseFrom) {
            ReplaceInPlace(eraseFrom, std::move(fresh));
            AddShift(keepFrom, delta);
            return;
        }
        // Room first, so that nothing below can fail.
        procs.reserve(procs.size() - (keepFrom - eraseFrom) + fresh.size());
        Normalize();
        for (std::size_t i = keepFrom; i < procs.size(); ++i) {
            procs[i].header += delta;
            procs[i].end += delta;
        }
        procs.erase(procs.begin() + static_cast<std::ptrdiff_t>(eraseFrom),
                    procs.begin() + static_cast<std::ptrdiff_t>(keepFrom));
        procs.insert(procs.begin() + static_cast<std::ptrdiff_t>(eraseFrom),
                     std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        shiftFrom = procs.size();
        shiftDelta = 0;
        byKeyValid = false;
    }

    // Overwrites entries from `from` with re-read ones (given in real line numbers), keeping the
    // pending shift of the entries that owe one.
    void ReplaceInPlace(std::size_t from, std::vector<ProcEntry> fresh) {
        for (std::size_t n = 0; n < fresh.size(); ++n) {
            ProcEntry& entry = procs[from + n];
            const long offset = Offset(from + n);
            if (entry.kind != fresh[n].kind || entry.name != fresh[n].name)
                byKeyValid = false;
            entry.header = fresh[n].header - offset;
            entry.end = fresh[n].end - offset;
            entry.hasEnd = fresh[n].hasEnd;
            entry.name = std::move(fresh[n].name);
            entry.kind = fresh[n].kind;
        }
    }

    // A one-line replacement that cannot change the procedure index (Edit would only swap the
    // text): done in place, without Edit's bookkeeping. False when Edit must do it.
    bool ReplaceText(long line, std::string_view code) {
        if (HasLineBreak(code))
            return false;
        const std::string_view old = Text(line);
        const bool continues = EndsWithContinuation(old);
        if (continues != EndsWithContinuation(code))
            return false; // the lines below would join differently
        if (!continues && !IsContinuationLine(line)) {
            if (IsStructural(old) || IsStructural(code))
                return false;
        } else if (const long first = FirstOfLogicalLine(line);
                   MayBeHeaderOrEnd(Text(first)) || (first == line && MayBeHeaderOrEnd(code))) {
            // Part of a longer logical line: Scan looks at one only when its first line may
            // declare or end a procedure, so any other is left alone whatever its parts say.
            return false;
        }
        declarationLines.reset();
        lines.Replace(static_cast<std::size_t>(line - 1), code);
        return true;
    }

    void Changed() {
        ++revision;
        if (onChange)
            onChange();
    }

    // The declarations' last line, kept until the text changes (Edit, ReplaceText, Rescan): walks
    // ask for it at every line above the first procedure, and finding it reads every comment line
    // between the declarations and that procedure.
    long DeclarationLines() const {
        if (!declarationLines)
            declarationLines = FindDeclarationLines();
        return *declarationLines;
    }

    long FindDeclarationLines() const {
        if (procs.empty())
            return Count();
        long line = Header(0) - 1;
        while (line >= 1) {
            const std::string_view text = Text(line);
            if (vb::TrimBlanks(text).empty()) {
                --line;
                continue;
            }
            const long start = FirstOfLogicalLine(line);
            if (!IsCommentLine(Text(start)))
                return line;
            line = start - 1;
        }
        return 0;
    }

    long StartOf(std::size_t i) const {
        if (i == 0)
            return DeclarationLines() + 1;
        const long previousEnd = End(i - 1);
        const long header = Header(i);
        if (previousEnd == 0)
            return header;
        long line = previousEnd + 1;
        while (line < header && IsCommentLine(Text(line))) {
            while (line < header && EndsWithContinuation(Text(line)))
                ++line;
            ++line;
        }
        return line;
    }

    long LastLineOf(std::size_t i) const { return i + 1 < procs.size() ? StartOf(i + 1) - 1 : Count(); }

    std::size_t Lookup(std::string_view procName, long kind) const {
        if (kind < 0 || kind > 3)
            RaiseNoProc();
        if (!byKeyValid) {
            byKey.clear();
            for (std::size_t i = 0; i < procs.size(); ++i)
                byKey.emplace(MakeKey(procs[i].name, procs[i].kind), i);
            byKeyValid = true;
        }
        const auto found = byKey.find(MakeKey(procName, kind));
        if (found == byKey.end())
            RaiseNoProc();
        return found->second;
    }

    void CheckLine(long line) const {
        if (line < 1 || line > Count())
            RaiseOutside();
    }
};

CodeModule::CodeModule(std::string name, std::vector<std::string> fileLines)
    : m_impl(std::make_unique<Impl>()), m_pane(std::make_unique<vbide::CodePane>(*this)) {
    m_impl->name = std::move(name);
    Load(std::move(fileLines));
}

CodeModule::~CodeModule() = default;

CodeModule::CodeModule(CodeModule&& other) noexcept
    : m_impl(std::move(other.m_impl)), m_pane(std::move(other.m_pane)) {
    if (m_pane)
        m_pane->Rebind(*this);
}

CodeModule& CodeModule::operator=(CodeModule&& other) noexcept {
    m_impl = std::move(other.m_impl);
    m_pane = std::move(other.m_pane);
    if (m_pane)
        m_pane->Rebind(*this);
    return *this;
}

const std::string& CodeModule::Name() const {
    return m_impl->name;
}
void CodeModule::SetName(std::string name) {
    m_impl->name = std::move(name);
}
VBComponent* CodeModule::Parent() const {
    return m_impl->parent;
}
void CodeModule::SetParent(VBComponent* parent) {
    m_impl->parent = parent;
}
vbide::CodePane& CodeModule::CodePane() {
    return *m_pane;
}
const vbide::CodePane& CodeModule::CodePane() const {
    return *m_pane;
}

void CodeModule::Load(std::vector<std::string> fileLines) {
    LoadViews(std::vector<std::string_view>(fileLines.begin(), fileLines.end()));
}

void CodeModule::LoadViews(const std::vector<std::string_view>& fileLines) {
    // The new text is read beside the old one and takes its place only once it is whole, so a
    // load that fails (out of memory, or a text past what a module holds) leaves the module as it
    // was.
    std::vector<std::string> leadingHidden;
    LineStore lines;
    std::size_t bytes = 0;
    for (const auto line : fileLines)
        bytes += line.size() + 1;
    lines.Reset(bytes, fileLines.size()); // room for a few hidden lines too many
    for (const auto line : fileLines) {
        if (!IsAttributeLine(line))
            lines.AppendLine(line);
        else if (lines.Count() == 0)
            leadingHidden.emplace_back(line);
        else
            lines.AppendHidden(line);
    }
    Impl& m = *m_impl;
    std::swap(m.lines, lines);
    try {
        m.Rescan();
    } catch (...) {
        std::swap(m.lines, lines);
        throw;
    }
    m.leadingHidden = std::move(leadingHidden);
}

std::vector<std::string> CodeModule::AllLinesForSave() const {
    const auto views = LineViewsForSave();
    return {views.begin(), views.end()};
}

std::vector<std::string_view> CodeModule::LineViewsForSave() const {
    const Impl& m = *m_impl;
    std::vector<std::string_view> out(m.leadingHidden.begin(), m.leadingHidden.end());
    out.reserve(out.size() + m.lines.Count());
    for (std::size_t i = 0; i < m.lines.Count(); ++i) {
        out.push_back(m.lines.Text(i));
        if (const auto hidden = m.lines.Hidden(i); !hidden.empty())
            for (const auto line : vb::SplitLines(hidden))
                out.push_back(line);
    }
    return out;
}

unsigned long CodeModule::Revision() const {
    return m_impl->revision;
}
void CodeModule::SetChangeHandler(std::function<void()> handler) {
    m_impl->onChange = std::move(handler);
}

std::string_view CodeModule::Line(long line) const {
    m_impl->CheckLine(line);
    return m_impl->Text(line);
}

std::string CodeModule::Lines(long startLine, long count) const {
    const Impl& m = *m_impl;
    if (count < 0)
        RaiseInvalid();
    if (startLine < 1 || startLine > m.Count() + 1 || startLine - 1 + count > m.Count())
        RaiseOutside();
    std::string out;
    for (long l = startLine; l < startLine + count; ++l) {
        if (l > startLine)
            out += "\r\n";
        out += m.Text(l);
    }
    return out;
}

long CodeModule::CountOfLines() const {
    return m_impl->Count();
}
long CodeModule::CountOfDeclarationLines() const {
    return m_impl->DeclarationLines();
}

void CodeModule::InsertLines(long line, std::string_view code) {
    Impl& m = *m_impl;
    if (line < 1 || line > m.Count() + 1)
        RaiseOutside();
    m.Edit(line, 0, vb::SplitLines(code));
    m.Changed();
}

void CodeModule::DeleteLines(long startLine, long count) {
    Impl& m = *m_impl;
    if (count < 0)
        RaiseInvalid();
    m.CheckLine(startLine);
    if (startLine - 1 + count > m.Count())
        RaiseOutside();
    if (count == 0)
        return;
    m.Edit(startLine, count, {});
    m.Changed();
}

void CodeModule::ReplaceLine(long line, std::string_view code) {
    Impl& m = *m_impl;
    m.CheckLine(line);
    if (m.ReplaceText(line, code)) { // numbering replaces every statement line of a module
        m.Changed();
        return;
    }
    m.Edit(line, 1, vb::SplitLines(code), true);
    m.Changed();
}

void CodeModule::AddFromString(std::string_view code) {
    const long at = m_impl->procs.empty() ? CountOfLines() + 1 : CountOfDeclarationLines() + 1;
    InsertLines(at, code);
}

std::string CodeModule::ProcOfLine(long line, long& procKind) const {
    const Impl& m = *m_impl;
    m.CheckLine(line);
    procKind = 0;
    if (m.procs.empty())
        return {};
    std::size_t next = m.FirstHeaderAtOrAfter(line + 1); // entries [0, next) start at or above
    std::size_t index = 0;
    if (next == 0) {
        if (line <= m.DeclarationLines())
            return {};
        index = 0;
    } else {
        index = next - 1;
        // The next procedure starts after the End of this one (at its declaration when there is no
        // End), so only a line below that End can belong to it.
        const long end = m.End(index);
        if (next < m.procs.size() && end != 0 && line > end && line >= m.StartOf(next))
            index = next;
    }
    procKind = m.procs[index].kind;
    return m.procs[index].name;
}

long CodeModule::ProcStartLine(std::string_view procName, long procKind) const {
    return m_impl->StartOf(m_impl->Lookup(procName, procKind));
}

long CodeModule::ProcBodyLine(std::string_view procName, long procKind) const {
    return m_impl->Header(m_impl->Lookup(procName, procKind));
}

long CodeModule::ProcCountLines(std::string_view procName, long procKind) const {
    const std::size_t i = m_impl->Lookup(procName, procKind);
    return m_impl->LastLineOf(i) - m_impl->StartOf(i) + 1;
}

namespace {

// Builds the member list: module-level declarations first, then procedures (see Members.h).
class MemberList {
public:
    explicit MemberList(std::unordered_map<std::string, std::string> descriptions)
        : m_descriptions(std::move(descriptions)) {}

    void Add(std::string_view name, long type, long scope, long line, bool isStatic) {
        std::string clean(name);
        while (!clean.empty() && std::string_view("$%&!#@").find(clean.back()) != std::string_view::npos)
            clean.pop_back();
        Member member{clean, type, scope, line, {}, isStatic};
        if (auto d = m_descriptions.find(vb::LCase(clean)); d != m_descriptions.end())
            member.Description = d->second;
        m_items.push_back(std::move(member));
    }

    // One statement of the declarations section; Type and Enum blocks are skipped.
    void Declaration(const Statement& s, long line) {
        if (m_inBlock) {
            if (s.size() >= 2 && s[0].Is("End") && (s[1].Is("Type") || s[1].Is("Enum")))
                m_inBlock = false;
            return;
        }
        std::size_t i = 0;
        long scope = 0;
        if (s[0].Is("Private") || s[0].Is("Dim"))
            scope = vbext_Private;
        else if (s[0].Is("Public") || s[0].Is("Global"))
            scope = vbext_Public;
        else if (s[0].Is("Friend"))
            scope = vbext_Friend;
        if (scope != 0)
            ++i;
        if (i >= s.size())
            return;
        if (s[i].Is("Type") || s[i].Is("Enum")) {
            m_inBlock = true;
            return;
        }
        if (s[i].Is("Event") && i + 1 < s.size()) {
            Add(s[i + 1].text, vbext_mt_Event, scope == 0 ? vbext_Public : scope, line, false);
            return;
        }
        if (s[i].Is("Declare") && i + 2 < s.size()) {
            Add(s[i + 2].text, vbext_mt_Method, scope == 0 ? vbext_Public : scope, line, false);
            return;
        }
        const bool isConst = s[i].Is("Const");
        if (isConst)
            ++i;
        else if (scope == 0)
            return; // Option, Implements, DefInt... declare no member
        Names(s, i, isConst ? vbext_mt_Const : vbext_mt_Variable, scope == 0 ? vbext_Private : scope, line);
    }

    void Procedure(const ProcHeader& header, long line) {
        if (header.word != "Property") {
            Add(header.name, vbext_mt_Method, header.scope, line, header.isStatic);
            return;
        }
        if (!m_properties.insert(vb::LCase(header.name)).second)
            return; // the property's other procedures (Get, Let, Set) make no member of their own
        Add(header.name, vbext_mt_Property, header.scope, line, header.isStatic);
    }

    vbide::Members Take() { return vbide::Members(std::move(m_items)); }

private:
    // "a As Long, b(1 To 3) As String" or "A = 1, B As Long = 2": the first word of each item.
    void Names(const Statement& s, std::size_t i, long type, long scope, long line) {
        int depth = 0;
        bool expectName = true;
        for (; i < s.size(); ++i) {
            const Token& t = s[i];
            if (t.IsPunct("("))
                ++depth;
            else if (t.IsPunct(")"))
                --depth;
            else if (t.IsPunct(",") && depth == 0)
                expectName = true;
            else if (expectName && t.kind == TokenKind::Word && !t.Is("WithEvents")) {
                Add(t.text, type, scope, line, false);
                expectName = false;
            }
        }
    }

    std::unordered_map<std::string, std::string> m_descriptions;
    std::vector<Member> m_items;
    std::unordered_set<std::string> m_properties; // lower case
    bool m_inBlock{false};
};

} // namespace

vbide::Members CodeModule::Members() const {
    const Impl& m = *m_impl;
    std::unordered_map<std::string, std::string> descriptions;
    auto collect = [&](const auto& hidden) {
        for (const auto& line : hidden) {
            std::string member;
            std::string text = ReadDescription(line, member);
            if (!member.empty())
                descriptions.emplace(member, std::move(text));
        }
    };
    collect(m.leadingHidden);
    for (std::size_t i = 0; i < m.lines.Count(); ++i)
        if (const auto hidden = m.lines.Hidden(i); !hidden.empty())
            collect(vb::SplitLines(hidden));

    MemberList list(std::move(descriptions));
    const long declarations = m.DeclarationLines();
    for (long line = 1; line <= declarations; ++line) {
        if (m.IsContinuationLine(line))
            continue;
        const std::string logical = m.Logical(line);
        for (const Statement& s : SplitLine(logical).statements)
            list.Declaration(s, line);
    }
    for (std::size_t p = 0; p < m.procs.size(); ++p) {
        const long line = m.Header(p);
        if (const auto header = ParseProcHeaderLine(m.Logical(line)))
            list.Procedure(*header, line);
    }
    return list.Take();
}

bool CodeModule::Find(std::string_view target, long& startLine, long& startColumn, long& endLine,
                      long& endColumn, bool wholeWord, bool matchCase, bool patternSearch) const {
    const Impl& m = *m_impl;
    if (matchCase && patternSearch)
        RaiseInvalid();
    if (startLine < 1)
        RaiseInvalid();
    // A search that starts below the last line (the next search after a match on it) finds nothing.
    if (target.empty() || startLine > m.Count())
        return false;
    const long lastLine = endLine == -1 ? m.Count() : std::min(endLine, m.Count());
    const SearchOptions options{wholeWord, matchCase, patternSearch};
    for (long line = startLine; line <= lastLine; ++line) {
        const std::string_view text = m.Text(line);
        const std::size_t from =
            line == startLine ? static_cast<std::size_t>(std::max(1L, startColumn) - 1) : 0;
        std::size_t limit = text.size();
        const bool onEndLine = line == endLine || (endLine == -1 && line == lastLine);
        if (onEndLine && endColumn != -1)
            limit = std::min(limit, static_cast<std::size_t>(std::max(0L, endColumn)));
        const auto match = FindInLine(text, from, limit, target, options);
        if (!match)
            continue;
        startLine = line;
        endLine = line;
        startColumn = static_cast<long>(match->first) + 1;
        endColumn = static_cast<long>(match->first + match->second) + 1;
        return true;
    }
    return false;
}

} // namespace vbide
