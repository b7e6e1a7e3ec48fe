/*
 * Runs one line of a text command against a form as the user would drive its controls, and builds
 * the copy of such a line that is shown with typed text masked. Tokenize splits the line into
 * blank-separated words and double-quoted texts. Command::Run looks up the first word in its verb
 * table and calls that verb's method, which takes further tokens through Next, Expect and Quoted.
 * ParseTarget reads a control and perhaps a node, item, column, tab or panel. Every refusal raises
 * InvalidProcedureCall through Refuse.
 */
#include "platform/ui/UserCommand.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ControlNames.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TreeView.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

namespace ui {

namespace {

// Marked noreturn so that lookups such as NodeOf can end on a refusal without returning a value.
[[noreturn]] void Refuse(const std::string& message) {
    vb::Raise(vb::err::InvalidProcedureCall, "user command", message);
}

struct Token {
    std::string text;
    bool quoted{false};
};

// Blanks separate words; a double quote opens a quoted token in which "" stands for one quote. For
// example, type Text1 "say ""hi""" gives the tokens type, Text1 and the quoted text say "hi".
std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            for (++i;; ++i) {
                if (i >= line.size())
                    Refuse("a quoted text is not closed");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        token.text += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += line[i];
            }
        } else {
            // An unquoted word runs to the next blank, so a quote inside it is kept as a plain
            // character.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Only a is lowered, so b must already be lower case, as every word passed here is.
bool SameWord(const std::string& a, const char* b) {
    std::string lower;
    for (char c : a)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == b;
}

// A node, item, tab or panel named by a number or by a quoted key or text.
struct Ref {
    // Set when the token was an unquoted number; text holds a quoted key or text otherwise.
    std::optional<int> index;
    std::string text;
};

struct Target {
    Control* control{nullptr};
    std::string part; // "node", "item", "column", "tab", "panel", or empty
    Ref ref;
};

// The mask of the text box that has the focus on the form, "" when it masks nothing.
std::string FocusedMask(Host& form) {
    // Only a Form has an active control; for any other host, and for a box without PasswordChar,
    // the answer is empty.
    const auto* shown = dynamic_cast<const Form*>(&form);
    const auto* box = shown ? dynamic_cast<const TextBox*>(shown->ActiveControl()) : nullptr;
    return box ? box->PasswordChar() : std::string();
}

class Command {
public:
    // Tokenizing happens here, so an unclosed quote refuses before any verb runs.
    Command(Form& form, std::string_view line) : m_form(form), m_tokens(Tokenize(line)) {}

    void Run() {
        const std::string verb = Word("a command");
        const Verb* found = Find(verb);
        if (!found)
            Refuse("unknown command \"" + verb + "\"");
        (this->*found->run)();
        // This check comes after the verb's method, whose actions on the controls have already
        // happened by then.
        if (m_at < m_tokens.size())
            Refuse("unexpected \"" + m_tokens[m_at].text + "\" at the end of the command");
    }

    // Whether word (any case) starts a command.
    static bool IsVerb(const std::string& word) { return Find(word) != nullptr; }

private:
    struct Verb {
        const char* word;
        void (Command::*run)();
    };
    // The match ignores case, and the pointer returned points into the static table, so it stays
    // valid.
    static const Verb* Find(const std::string& word) {
        // The words a command starts with, and what each does.
        static constexpr std::array<Verb, 14> kVerbs{{
            {"click", &Command::LeftClick},
            {"right-click", &Command::RightClick},
            {"double-click", &Command::DoubleClick},
            {"check", &Command::Check},
            {"edit", &Command::Edit},
            {"label", &Command::Label},
            {"type", &Command::Type},
            {"select", &Command::Select},
            {"expand", &Command::ExpandNode},
            {"collapse", &Command::CollapseNode},
            {"key", &Command::Key},
            {"drag", &Command::DragCommand},
            {"drop", &Command::Drop},
            {"close", &Command::Close},
        }};
        const auto found = std::find_if(kVerbs.begin(), kVerbs.end(),
                                        [&](const Verb& verb) { return SameWord(word, verb.word); });
        return found == kVerbs.end() ? nullptr : &*found;
    }

    void LeftClick() { Click(vbLeftButton, false); }
    void RightClick() { Click(vbRightButton, false); }
    void DoubleClick() { Click(vbLeftButton, true); }
    void ExpandNode() { Expand(true); }
    void CollapseNode() { Expand(false); }
    void Close() { m_form.UserClose(); }

    bool AtEnd() const { return m_at >= m_tokens.size(); }
    // A quoted token never counts as a keyword, so a quoted "on" or "to" is read as text.
    bool PeekWord(const char* word) const {
        return !AtEnd() && !m_tokens[m_at].quoted && SameWord(m_tokens[m_at].text, word);
    }
    const Token& Next(const char* what) {
        if (AtEnd())
            Refuse(std::string("the command lacks ") + what);
        return m_tokens[m_at++];
    }
    std::string Word(const char* what) { return Next(what).text; }
    void Expect(const char* word) {
        if (!PeekWord(word))
            Refuse(std::string("\"") + word + "\" expected");
        ++m_at;
    }
    std::string Quoted(const char* what) {
        const Token& token = Next(what);
        if (!token.quoted)
            Refuse(std::string(what) + " must be in double quotes");
        return token.text;
    }

    // A malformed name's invalid_argument becomes a refusal; the control may lie inside nested
    // hosts (FindUserControl).
    Control& ControlNamed(const std::string& spec) {
        ControlName named;
        try {
            named = ParseControlName(spec);
        } catch (const std::invalid_argument& e) {
            Refuse(e.what());
        }
        Control* control = FindUserControl(m_form, named.name, named.index);
        if (!control)
            Refuse("the form " + m_form.Name() + " has no control " + spec);
        return *control;
    }

    // After the control word, at most one part keyword is read, and the token after it names the
    // part: node 3 gives index 3, node "Fruit" gives the text Fruit. An unquoted word that does
    // not start with a digit is refused.
    Target ParseTarget() {
        Target target;
        target.control = &ControlNamed(Word("a control"));
        for (const char* part : {"node", "item", "column", "tab", "panel"}) {
            if (!PeekWord(part))
                continue;
            ++m_at;
            target.part = part;
            const Token& token = Next("a number or a quoted key");
            if (token.quoted)
                target.ref.text = token.text;
            else if (!token.text.empty() && std::isdigit(static_cast<unsigned char>(token.text[0])))
                target.ref.index = std::atoi(token.text.c_str());
            else
                Refuse("\"" + token.text + "\" is neither a number nor a quoted key");
            break;
        }
        return target;
    }

    int Modifiers() {
        if (!PeekWord("with"))
            return 0;
        ++m_at;
        // "+A" is appended so that ParseKey sees a whole key combination, for example ctrl+A for
        // "with ctrl"; only its Shift mask is kept.
        const auto key = ParseKey(Word("the modifiers") + "+A");
        if (!key)
            Refuse("unknown modifiers");
        return key->Shift;
    }

    template <typename T> T& As(Control& control, const char* kind) {
        auto* typed = dynamic_cast<T*>(&control);
        if (!typed)
            Refuse(control.Name() + " is no " + kind);
        return *typed;
    }

    // An index goes through the Nodes collection and its errors. A text is tried first as a key,
    // then against each node's Text in index order, so a key wins over another node's equal text.
    Node& NodeOf(const Target& target) {
        auto& tree = As<TreeView>(*target.control, "tree view");
        auto& nodes = tree.GetNodes();
        if (target.ref.index)
            return nodes(*target.ref.index);
        if (nodes.Exists(target.ref.text))
            return nodes(target.ref.text);
        for (Node* node : nodes.Items())
            if (node->Text() == target.ref.text)
                return *node;
        Refuse(tree.Name() + " has no node \"" + target.ref.text + "\"");
    }

    ListItem& ItemOf(const Target& target) {
        auto& list = As<ListView>(*target.control, "list view");
        auto& items = list.GetListItems();
        if (target.ref.index)
            return items(*target.ref.index);
        if (items.Exists(target.ref.text))
            return items(target.ref.text);
        for (ListItem* item : items.Items())
            if (item->Text() == target.ref.text)
                return *item;
        Refuse(list.Name() + " has no item \"" + target.ref.text + "\"");
    }

    // Unlike NodeOf, a quoted text matches keys only, counting from 1.
    template <typename Collection> auto& Keyed(Collection& collection, const Ref& ref, const char* what) {
        if (ref.index)
            return collection(*ref.index);
        for (int i = 1; i <= collection.Count(); ++i)
            if (collection(i).Key() == ref.text)
                return collection(i);
        Refuse(std::string("no ") + what + " \"" + ref.text + "\"");
    }

    // Nodes and items take a point from their view's rows. A control with a Width property gets
    // its centre: Width 1200 and Height 300 give 600, 150. Any other control gets 0, 0.
    std::pair<double, double> PointOf(const Target& target) {
        if (target.part == "node")
            return As<TreeView>(*target.control, "tree view").NodePoint(NodeOf(target));
        if (target.part == "item")
            return As<ListView>(*target.control, "list view").ItemPoint(ItemOf(target));
        const auto properties = target.control->Properties();
        if (!properties.Find("Width"))
            return {0.0, 0.0};
        return {target.control->Width() / 2, target.control->Height() / 2};
    }

    // A node or item takes the button and modifiers; a column, tab or panel is clicked whatever
    // they are. A right click on a plain control is only MouseDown and MouseUp at its centre.
    void Click(int button, bool twice) {
        const Target target = ParseTarget();
        const int shift = Modifiers();
        Control& control = *target.control;
        if (target.part == "node") {
            As<TreeView>(control, "tree view").UserClickNode(NodeOf(target), button, shift);
        } else if (target.part == "item") {
            As<ListView>(control, "list view").UserClickItem(ItemOf(target), button, shift);
        } else if (target.part == "column") {
            auto& list = As<ListView>(control, "list view");
            list.UserClickColumn(Keyed(list.GetColumnHeaders(), target.ref, "column"));
        } else if (target.part == "tab") {
            auto& tabs = As<TabStrip>(control, "tab strip");
            tabs.UserClickTab(Keyed(tabs.GetTabs(), target.ref, "tab"));
        } else if (target.part == "panel") {
            auto& bar = As<StatusBar>(control, "status bar");
            bar.UserClickPanel(Keyed(bar.GetPanels(), target.ref, "panel"));
        } else if (button == vbRightButton) {
            const auto [x, y] = PointOf(target);
            control.UserMouseDown(button, shift, x, y);
            control.UserMouseUp(button, shift, x, y);
        } else if (twice) {
            control.UserDoubleClick();
        } else {
            control.UserClick();
        }
        // A part has no double-click of its own: after the single click above, DblClick is raised
        // on the control.
        if (twice && !target.part.empty())
            control.DblClick.Raise();
    }

    // A check box's Value when it shows its check mark (0 cleared, 2 greyed).
    static constexpr int kChecked = 1;

    // Without "on" or "off" the check box toggles, as a click does; with one, it is clicked only when
    // it does not show that state already.
    void Check() {
        // value_or(!current) makes the test true whenever no state is given, so the box toggles.
        // For a check box, greyed (2) counts as not checked, so check Check1 on clicks a greyed
        // box once.
        const Target target = ParseTarget();
        const std::optional<bool> wanted = CheckState();
        if (target.part == "node") {
            Node& node = NodeOf(target);
            if (node.Checked() != wanted.value_or(!node.Checked()))
                As<TreeView>(*target.control, "tree view").UserCheckNode(node);
        } else if (target.part == "item") {
            ListItem& item = ItemOf(target);
            if (item.Checked() != wanted.value_or(!item.Checked()))
                As<ListView>(*target.control, "list view").UserCheckItem(item, !item.Checked());
        } else {
            auto& box = As<CheckBox>(*target.control, "check box");
            if ((box.Value() == kChecked) != wanted.value_or(box.Value() != kChecked))
                box.UserClick();
        }
    }

    // The state is optional only at the end of the command; any word other than on or off there is
    // refused.
    std::optional<bool> CheckState() {
        if (AtEnd())
            return std::nullopt;
        const std::string state = Word("on or off");
        if (SameWord(state, "on") || SameWord(state, "off"))
            return SameWord(state, "on");
        Refuse("\"" + state + "\" is not one of: on, off");
    }

    // Reads, for example, edit Tree1 node 2 to "Apples"; the new text must be quoted.
    void Edit() {
        const Target target = ParseTarget();
        Expect("to");
        const std::string text = Quoted("the new text");
        if (target.part == "node")
            As<TreeView>(*target.control, "tree view").UserEditLabel(NodeOf(target), text);
        else if (target.part == "item")
            As<ListView>(*target.control, "list view").UserEditLabel(ItemOf(target), text);
        else
            Refuse("edit takes a node or an item");
    }

    // A tree view is tried first; any other control must be a list view.
    void Label() {
        Control& control = ControlNamed(Word("a control"));
        const std::string text = Quoted("the new text");
        if (auto* tree = dynamic_cast<TreeView*>(&control))
            tree->UserTypeLabel(text);
        else
            As<ListView>(control, "tree or list view").UserTypeLabel(text);
    }

    // Tried in order: text box, rich text box, then combo box.
    void Type() {
        Control& control = ControlNamed(Word("a control"));
        const std::string text = Quoted("the text");
        if (auto* box = dynamic_cast<TextBox*>(&control))
            box->UserType(text);
        else if (auto* rich = dynamic_cast<RichTextBox*>(&control))
            rich->UserType(text);
        else
            As<ComboBox>(control, "text box or combo box").UserType(text);
    }

    void Select() {
        Control& control = ControlNamed(Word("a control"));
        As<ListControl>(control, "list or combo box").UserSelect(Quoted("the entry"));
    }

    void Expand(bool expanded) {
        const Target target = ParseTarget();
        As<TreeView>(*target.control, "tree view").UserExpandNode(NodeOf(target), expanded);
    }

    // When the focused box masks its text, the refusal shows the mask instead of the typed name,
    // so the character stays hidden. Modifiers after "with" are ORed with those in the key name.
    void Key() {
        const std::string name = Word("a key");
        const auto key = ParseKey(name);
        if (!key)
            Refuse("unknown key \"" + (FocusedMask(m_form).empty() ? name : FocusedMask(m_form)) + "\"");
        m_form.PressKey(key->KeyCode, key->Shift | Modifiers());
    }

    // The point is one token with no blanks, x ending exactly at the comma: "120,45.5" gives 120
    // and 45.5.
    std::pair<double, double> Point() {
        const std::string text = Word("a point x,y");
        const auto comma = text.find(',');
        char* end = nullptr;
        const double x = std::strtod(text.c_str(), &end);
        if (comma == std::string::npos || end != text.c_str() + comma)
            Refuse("\"" + text + "\" is no point x,y");
        const double y = std::strtod(text.c_str() + comma + 1, &end);
        if (*end != '\0')
            Refuse("\"" + text + "\" is no point x,y");
        return {x, y};
    }

    void DragCommand() {
        const Target from = ParseTarget();
        // Raw points only when no part is named: drag Picture1 from 10,10 to 200,80 stays on that
        // one control.
        if (from.part.empty() && PeekWord("from")) {
            ++m_at;
            const auto [x1, y1] = Point();
            Expect("to");
            const auto [x2, y2] = Point();
            const int shift = Modifiers();
            from.control->UserMouseDown(vbLeftButton, shift, x1, y1);
            from.control->UserMouseMove(vbLeftButton, shift, x2, y2);
            from.control->UserMouseUp(vbLeftButton, shift, x2, y2);
            return;
        }
        Expect("to");
        const Target to = ParseTarget();
        const int shift = Modifiers();
        // Otherwise the press happens on the source's point, and the move and release on the
        // target's, which may be another control.
        const auto [x1, y1] = PointOf(from);
        const auto [x2, y2] = PointOf(to);
        from.control->UserMouseDown(vbLeftButton, shift, x1, y1);
        to.control->UserMouseMove(vbLeftButton, shift, x2, y2);
        to.control->UserMouseUp(vbLeftButton, shift, x2, y2);
    }

    // Reads, for example, drop files a.txt "b c.txt" on List1: words are taken as files until an
    // unquoted on, and running out of words refuses.
    void Drop() {
        Expect("files");
        std::vector<std::string> files;
        while (!PeekWord("on"))
            files.push_back(Word("\"on\" and a control"));
        ++m_at;
        const Target target = ParseTarget();
        const auto [x, y] = PointOf(target);
        target.control->UserDropFiles(files, x, y);
    }

    Form& m_form;
    std::vector<Token> m_tokens;
    std::size_t m_at{0};
};

} // namespace

// A dotted name walks into the named host first: Frame1.Text1 looks for Text1 inside Frame1, and
// the index applies only at the last step. Without a dot, this host is searched first, then each
// nested host depth-first in Controls order, and the first match wins.
Control* FindUserControl(Host& host, const std::string& name, std::optional<int> index) {
    if (const auto dot = name.find('.'); dot != std::string::npos) {
        auto* inner = dynamic_cast<Host*>(host.FindControl(name.substr(0, dot)));
        return inner ? FindUserControl(*inner, name.substr(dot + 1), index) : nullptr;
    }
    if (Control* found = host.FindControl(name, index))
        return found;
    for (Control* control : host.Controls())
        if (auto* inner = dynamic_cast<Host*>(control))
            if (Control* found = FindUserControl(*inner, name, index))
                return found;
    return nullptr;
}

namespace {

// The next blank-separated word of text from at on; at moves past it.
std::string_view NextWord(std::string_view text, std::size_t& at) {
    // Leading blanks are skipped; at the end of the text the word is empty.
    const auto blank = [&](std::size_t i) { return std::isspace(static_cast<unsigned char>(text[i])) != 0; };
    while (at < text.size() && blank(at))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && !blank(at))
        ++at;
    return text.substr(start, at - start);
}

// The text box named by a command's word (perhaps in double quotes) when it masks its text.
const TextBox* MaskingBox(Host& form, std::string_view word) {
    // One pair of enclosing quotes is stripped; a name that does not parse, or a box without
    // PasswordChar, gives nullptr.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    ControlName named;
    try {
        named = ParseControlName(word);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
    const auto* box = dynamic_cast<const TextBox*>(FindUserControl(form, named.name, named.index));
    return box && !box->PasswordChar().empty() ? box : nullptr;
}

// The length of the text that a command's end types: one quoted word; a text that is not is counted
// whole, as it will be masked whole all the same.
std::size_t TypedLength(std::string_view end) {
    try {
        const auto tokens = Tokenize(end);
        // "abc" counts 3; abc def counts 7. An unclosed quote makes Tokenize refuse, which is
        // caught here and counted as the whole text.
        return tokens.size() == 1 && tokens.front().quoted ? tokens.front().text.size() : end.size();
    } catch (const vb::Error&) {
        return end.size();
    }
}

// Whether a "key" command's key gives a character of text, or may: a name that is no key is taken
// for one.
bool TypesACharacter(std::string_view name) {
    const auto key = ParseKey(name);
    // An empty name types nothing; a name ParseKey does not know counts as a character.
    return !name.empty() && (!key || KeyAscii(*key) >= vbKeySpace);
}

// The command with what it types masked: the text of "type" when maskOf(its box's word) gives a
// mask, one for each character typed; the key of "key" that gives a character when keyMask is not
// empty, with what follows it, by one mask. Any other command as it is.
std::string WithTypingMasked(std::string_view command,
                             const std::function<std::string(std::string_view)>& maskOf,
                             const std::string& keyMask) {
    // For example, with mask "*", type Text1 "secret" is shown as type Text1 "******", keeping the
    // text up to and including the box's word.
    std::size_t at = 0;
    const std::string verb(NextWord(command, at));
    if (SameWord(verb, "key")) {
        const std::size_t afterVerb = at;
        if (keyMask.empty() || !TypesACharacter(NextWord(command, at)))
            return std::string(command);
        // Everything after the verb, the key and any "with" part, is replaced by a single mask:
        // key A with shift becomes key *.
        return std::string(command.substr(0, afterVerb)) + " " + keyMask;
    }
    if (!SameWord(verb, "type"))
        return std::string(command);
    const std::string mask = maskOf(NextWord(command, at));
    if (mask.empty())
        return std::string(command);
    const std::size_t typed = TypedLength(vb::TrimSpace(command.substr(at)));
    std::string shown(command.substr(0, at));
    shown += " \"";
    for (std::size_t i = 0; i < typed; ++i)
        shown += mask;
    return shown + "\"";
}

} // namespace

// A "type" command is masked with the named box's own PasswordChar, a "key" command with that of
// the box that has the focus.
std::string ShownCommand(Host& form, std::string_view command) {
    const auto maskOf = [&](std::string_view word) {
        const TextBox* box = MaskingBox(form, word);
        return box ? box->PasswordChar() : std::string();
    };
    return WithTypingMasked(command, maskOf, FocusedMask(form));
}

// With no form to look at, every typed text and every character key is masked with "*".
std::string ShownCommand(std::string_view command) {
    return WithTypingMasked(
        command, [](std::string_view) { return std::string("*"); }, "*");
}

// Looks into nested hosts as well, so a masked box inside a frame counts.
bool HoldsMaskedBox(const Host& form) {
    return std::any_of(form.Controls().begin(), form.Controls().end(), [](const Control* control) {
        if (const auto* box = dynamic_cast<const TextBox*>(control))
            return !box->PasswordChar().empty();
        const auto* inner = dynamic_cast<const Host*>(control);
        return inner && HoldsMaskedBox(*inner);
    });
}

void RunUserCommand(Form& form, std::string_view command) {
    Command(form, command).Run();
}

// Only the first word is checked, ignoring case; a blank line gives an empty word, which is no
// verb.
bool IsUserCommand(std::string_view line) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto start = std::find_if_not(line.begin(), line.end(), blank);
    return Command::IsVerb(std::string(start, std::find_if(start, line.end(), blank)));
}

} // namespace ui
