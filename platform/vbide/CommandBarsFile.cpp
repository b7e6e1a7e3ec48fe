// Keeping the command bars between runs: a small text file of tab-separated "key=value" fields.
//
//     VB6IDE CommandBars 1
//     bar     name=Pilvex  builtin=0  type=0  position=4  left=120  top=80  visible=1  enabled=1
//     control depth=1  type=1  id=1  builtin=0  caption=...  tag=...  group=1  face=231 ...
//
// A control line's depth says where it goes: 1 on the last bar, 2 in the last popup of depth 1, and
// so on. Values escape backslash, tab, CR and LF as \\, \t, \r and \n. Unknown keys are ignored.
#include "platform/vbide/CommandBars.h"

#include "platform/vb/Error.h"
#include "platform/win/Files.h"

#include <charconv>
#include <map>
#include <sstream>

namespace vbide {

namespace {

// Load requires this as the exact first line.
constexpr std::string_view kHeader = "VB6IDE CommandBars 1";

// Only these four characters are escaped. "=" passes through unchanged, which is safe because
// Record splits a field at its first "=". For example, "a<tab>b" becomes "a\tb".
std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A backslash followed by any other character yields that character, so "\x" gives "x". A lone
// backslash at the very end is kept as it is.
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::string Flag(bool value) {
    return value ? "1" : "0";
}

// A temporary control is skipped together with everything inside its popup. A popup's children
// follow its line directly at depth + 1, which is the order Load's levels stack expects.
void WriteControls(std::ostream& out, const CommandBarControls& controls, int depth) {
    for (const auto& control : controls) {
        if (control->Temporary())
            continue;
        const bool button = control->Type() == msoControlButton;
        out << "control\tdepth=" << depth << "\ttype=" << control->Type() << "\tid=" << control->Id()
            << "\tbuiltin=" << Flag(control->BuiltIn()) << "\tcaption=" << Escape(control->Caption())
            << "\ttag=" << Escape(control->Tag()) << "\ttooltip=" << Escape(control->TooltipText())
            << "\tparameter=" << Escape(control->Parameter()) << "\tgroup=" << Flag(control->BeginGroup())
            << "\thelp=" << control->HelpContextId() << "\tenabled=" << Flag(control->Enabled())
            << "\tvisible=" << Flag(control->Visible());
        // Only buttons store face and style, matching ApplyControl, which stops early for popups.
        if (button)
            out << "\tface=" << control->FaceId() << "\tstyle=" << control->Style();
        out << '\n';
        // Any non-button is a popup, and Insert always gave a popup a nested collection.
        if (!button)
            WriteControls(out, *control->Controls(), depth + 1);
    }
}

// One line's fields after its record kind.
class Record {
public:
    // The line is split at tabs. The first field is the kind, a field without "=" is dropped, and
    // a repeated key keeps its last value. For example, "bar<tab>name=A<tab>x" gives kind "bar"
    // and name "A". The loop ends when start passes the end, so a trailing empty field is still
    // visited.
    explicit Record(std::string_view line) {
        std::size_t start = 0;
        while (start <= line.size()) {
            const std::size_t tab = std::min(line.find('\t', start), line.size());
            const std::string_view field = line.substr(start, tab - start);
            if (start == 0) {
                m_kind = std::string(field);
            } else if (const auto eq = field.find('='); eq != std::string_view::npos) {
                m_fields[std::string(field.substr(0, eq))] = Unescape(field.substr(eq + 1));
            }
            start = tab + 1;
        }
    }

    const std::string& Kind() const { return m_kind; }
    // A missing key gives an empty string.
    std::string Text(const std::string& key) const {
        const auto it = m_fields.find(key);
        return it == m_fields.end() ? std::string() : it->second;
    }
    bool Has(const std::string& key) const { return m_fields.contains(key); }
    // A whole number; throws std::invalid_argument naming the key when it is not one.
    long Number(const std::string& key, long fallback) const {
        const auto it = m_fields.find(key);
        if (it == m_fields.end())
            return fallback;
        long value = 0;
        const auto& text = it->second;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            throw std::invalid_argument("\"" + key + "\" is not a number: \"" + text + "\"");
        return value;
    }
    // Any nonzero number is true, so "2" is true, and "yes" throws.
    bool Boolean(const std::string& key, bool fallback) const { return Number(key, fallback ? 1 : 0) != 0; }

private:
    std::string m_kind;
    std::map<std::string, std::string> m_fields;
};

void ApplyControl(CommandBarControl& control, const Record& record) {
    // Load checks every numeric key before calling ApplyControl, so the Number calls below cannot
    // throw halfway through a control.
    control.SetCaption(record.Text("caption"));
    control.SetTag(record.Text("tag"));
    control.SetTooltipText(record.Text("tooltip"));
    control.SetParameter(record.Text("parameter"));
    control.SetBeginGroup(record.Boolean("group", false));
    control.SetHelpContextId(record.Number("help", 0));
    control.SetEnabled(record.Boolean("enabled", true));
    // Enabled and visible default to true when their keys are missing.
    control.SetVisible(record.Boolean("visible", true));
    // Popups take no face or style.
    if (control.Type() != msoControlButton)
        return;
    control.SetFaceId(record.Number("face", 0));
    control.SetStyle(record.Number("style", msoButtonAutomatic));
}

} // namespace

void CommandBars::Save(const std::filesystem::path& file) const {
    // The whole text is built in memory first and written in a single call.
    std::ostringstream out;
    out << kHeader << '\n';
    for (const auto& bar : m_bars) {
        // A temporary bar is skipped together with its controls.
        if (bar->Temporary())
            continue;
        out << "bar\tname=" << Escape(bar->Name()) << "\tbuiltin=" << Flag(bar->BuiltIn())
            << "\ttype=" << bar->Type() << "\tposition=" << bar->Position() << "\tleft=" << bar->Left()
            << "\ttop=" << bar->Top() << "\tvisible=" << Flag(bar->Visible())
            << "\tenabled=" << Flag(bar->Enabled()) << '\n';
        // A bar's own controls are at depth 1.
        WriteControls(out, *bar->Controls(), 1);
    }

    std::error_code ec;
    // Errors while creating directories are ignored here; a directory that is still missing shows
    // up as the write's error 75.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    try {
        win::WriteFileAtomic(file, out.str());
    } catch (const vb::Error&) {
        // Any write failure becomes error 75 naming the file.
        vb::Raise(vb::err::PathFileAccessError, "CommandBars.Save", "Cannot write " + file.string());
    }
}

std::vector<std::string> CommandBars::Load(const std::filesystem::path& file) {
    // The reset comes first, so every return path leaves at least the built-in bars.
    Reset();
    std::vector<std::string> problems;
    std::string bytes;
    try {
        bytes = win::TakeBytes(
            win::ReadBoundedFile(file, kMaxCommandBarsFileSize),
            {"not a regular file", "larger than " + win::SizeInWords(kMaxCommandBarsFileSize)});
    } catch (const vb::Error& error) {
        // A missing file is the first run's; any other is said, and the built-in bars are used.
        if (error.Number() != vb::err::FileNotFound && error.Number() != vb::err::PathNotFound)
            problems.push_back(file.string() + ": " + error.Description() + "; the built-in bars are used");
        return problems;
    }
    std::istringstream in(std::move(bytes));

    const auto report = [&](long line, const std::string& message) {
        problems.push_back(file.string() + ":" + std::to_string(line) + ": " + message);
    };
    std::string line;
    // This check runs before the CR strip below, and a wrong first line stops the whole load with
    // one problem.
    if (!std::getline(in, line) || line != kHeader) {
        report(1, "not a command bar file; the built-in bars are used");
        return problems;
    }

    // The collections that a control line of depth 1, 2, ... goes into; empty after a skipped bar.
    std::vector<std::shared_ptr<CommandBarControls>> levels;
    bool skippingBar = false; // the controls of a bar that could not be read are dropped quietly
    for (long number = 2; std::getline(in, line); ++number) {
        // Removing a trailing CR lets the lines of a CRLF file parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const Record record(line);
        try {
            if (record.Kind() == "bar") {
                // A new bar line clears the levels. skippingBar stays true until the bar is fully
                // applied, so if anything below throws, the control lines that follow are dropped
                // without further reports.
                levels.clear();
                skippingBar = true;
                const std::string name = record.Text("name");
                if (name.empty())
                    throw std::invalid_argument("a bar without a name");
                // After the Reset only built-in bars exist, so a non-built-in bar found here came
                // from an earlier line of the file.
                auto bar = Find(name);
                if (bar && !bar->BuiltIn())
                    throw std::invalid_argument("the bar \"" + name + "\" appears twice");
                if (!bar && record.Boolean("builtin", false))
                    throw std::invalid_argument("no built-in bar \"" + name + "\"");
                const long storedType = record.Number("type", msoBarTypeNormal);
                // Any stored type other than popup or menu bar is read as normal; for example,
                // type=7 gives a normal bar.
                const auto type = storedType == msoBarTypePopup || storedType == msoBarTypeMenuBar
                                      ? static_cast<MsoBarType>(storedType)
                                      : msoBarTypeNormal;
                const long position =
                    record.Number("position", type == msoBarTypePopup ? msoBarPopup : msoBarFloating);
                const long left = record.Number("left", 0);
                const long top = record.Number("top", 0);
                // When the key is missing, an existing bar keeps its current visibility and a new
                // bar is hidden.
                const bool visible = record.Boolean("visible", bar ? bar->Visible() : false);
                const bool enabled = record.Boolean("enabled", true);
                // For an existing bar its own type decides whether it is a popup, and the file's
                // type is ignored.
                const bool popup = bar ? bar->Type() == msoBarTypePopup : type == msoBarTypePopup;
                // A popup's position is not checked. Any other bar needs msoBarLeft through
                // msoBarFloating.
                if (!popup && (position < msoBarLeft || position > msoBarFloating))
                    throw std::invalid_argument("bad position " + std::to_string(position));
                if (!bar)
                    bar = AddBar(name, type, popup ? long{msoBarPopup} : position, false, false);
                if (bar->Type() != msoBarTypePopup)
                    bar->SetPosition(position);
                // The file's controls replace the bar's own, including the built-in ones that
                // Reset added.
                bar->Controls()->Clear();
                bar->SetLeft(left);
                bar->SetTop(top);
                bar->SetVisible(visible);
                bar->SetEnabled(enabled);
                // levels[0] is the bar's own collection, where depth-1 lines go.
                levels.push_back(bar->Controls());
                skippingBar = false;
            } else if (record.Kind() == "control") {
                if (skippingBar)
                    continue;
                if (levels.empty())
                    throw std::invalid_argument("a control outside a bar");
                const long depth = record.Number("depth", 1);
                // The depth may be at most one more than the deepest open popup. With a bar and
                // one popup open (2 levels), depth 3 is rejected, while depth 1 goes back onto the
                // bar.
                if (depth < 1 || depth > static_cast<long>(levels.size()))
                    throw std::invalid_argument("a control at depth " + std::to_string(depth) +
                                                " without its popup");
                // Truncating closes the deeper popups.
                levels.resize(static_cast<std::size_t>(depth));
                const long type = record.Number("type", msoControlButton);
                if (type != msoControlButton && type != msoControlPopup)
                    throw std::invalid_argument("unknown control type " + std::to_string(type));
                // The numbers are checked before the control is created, so a bad value does not
                // leave a half-filled control behind. Face and style are checked even for popups.
                for (const char* key : {"group", "help", "enabled", "visible", "face", "style"})
                    record.Number(key, 0);
                auto& controls = *levels.back();
                const long id = record.Number("id", 1);
                // A built-in control starts with an empty caption, which ApplyControl then sets.
                // Both kinds are appended at the end.
                auto control = record.Boolean("builtin", false)
                                   ? controls.AddBuiltIn(static_cast<MsoControlType>(type), id, {})
                                   : controls.Add(type, id);
                ApplyControl(*control, record);
                // An open popup collects the lines of the next depth.
                if (type == msoControlPopup)
                    levels.push_back(control->Controls());
            } else {
                throw std::invalid_argument("unknown line \"" + record.Kind() + "\"");
            }
        } catch (const std::invalid_argument& e) {
            // Both kinds of failure are reported with the line number, and reading goes on with
            // the next line.
            report(number, e.what());
        } catch (const vb::Error& e) {
            report(number, e.Description());
        }
    }
    return problems;
}

} // namespace vbide
