/*
 * Drives the builder window from scripted or typed actions, as a person at the window would. A
 * table of verbs maps each word to a handler that clicks menus, selects tree nodes, drops files,
 * presses keys, works the queue or prints what the window shows. Some rows also carry a check that
 * tests the words with no window, which is how Help and Check use Table(nullptr). Start queues the
 * --answer replies for an outside console user and shows the window. Run and RunInteractive then
 * carry out actions under a UserScope, so dialogs get their answers from the runner or the
 * terminal. Close and CheckAnswersTaken end the session.
 */
#include "builder/PlindorHost.h"

#include <array>
#include <charconv>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "builder/FileNames.h"
#include "builder/MailRequests.h"
#include "platform/ui/ControlNames.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"

namespace {

using actions::Action;
using actions::ActionError;

// ASCII-only lowering, so keywords such as "inbox" and "for" match in any case.
std::string Lower(std::string_view text) {
    return vb::LowerAscii(text);
}

// Strips one pair of surrounding quotes, and only when both ends are quotes on a text of at least
// two characters: "\"a b.vbp\"" becomes "a b.vbp", while a lone "\"" stays as it is.
std::string Unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// Shared by the usage column of the verb table and by each usage error that ParseWatch throws.
constexpr const char* kWatchUsage = "watch inbox [<ticks>] | watch inbox for <seconds>";

// What "list" prints, named by the word of the same place in kListed: the one home of those words,
// for the usage, the check and the handler.
enum class Listed { Tree, References, Queue, Info, Status, Title, Menu, Options };
// The static_assert below checks only the count; the order of the words must match Listed by hand,
// because List casts a place straight to the enum.
constexpr std::array<std::string_view, 8> kListed{"tree",   "references", "queue", "info",
                                                  "status", "title",      "menu",  "options"};
static_assert(static_cast<std::size_t>(Listed::Options) + 1 == kListed.size());

// Joins kListed with a bar between words and none after the last, giving "list
// tree|references|...|options".
std::string ListUsage() {
    std::string usage = "list ";
    for (const auto word : kListed)
        usage += std::string(word) + (word == kListed.back() ? "" : "|");
    return usage;
}

// The place in kListed of list's word, for the check and the handler alike.
std::size_t ListedNamed(const std::string& word) {
    return actions::Choice(word, kListed);
}

// True only for the first choice, "on"; "off" gives false.
bool On(const std::string& word) {
    return actions::Choice(word, {"on", "off"}) == 0;
}

// The place of a view among tree, references and queue.
std::size_t ViewNamed(const std::string& word) {
    return actions::Choice(word, {"tree", "references", "queue"});
}

// ParseKey gives an empty result for a name it does not know; the word is shortened before it goes
// into the message.
ui::KeyStroke KeyNamed(const std::string& word) {
    const auto key = ui::ParseKey(word);
    if (!key)
        throw std::invalid_argument("\"" + win::CutForMessage(word) + "\" is no key");
    return *key;
}

// What "watch" is asked to do: so many looks on the virtual clock, or so many seconds of real time.
struct WatchPlan {
    bool realTime = false;
    // One look by default, which is what a bare "watch inbox" asks for.
    int count = 1;
};

// A queue row is named by its number, from 1, or by its project.
std::invalid_argument NoQueueRow(const std::string& row) {
    return std::invalid_argument("no queue row \"" + win::CutForMessage(row) + "\"");
}

// Refuses a row that no queue has, whatever project is open: a number below 1.
void CheckQueueRow(const std::string& row) {
    // Only a whole, well-formed number below 1 is refused here, such as "0" or "-3". "abc", "2x"
    // or a project name pass, since only QueueRowNamed can judge them against the open queue.
    long number = 0;
    const auto [end, error] = std::from_chars(row.data(), row.data() + row.size(), number);
    if (error == std::errc() && end == row.data() + row.size() && number < 1)
        throw NoQueueRow(row);
}

// An entry of the queue's pop-up menu, by its caption; its entries are the window's own, with or
// without a project.
ui::Menu& QueueMenuEntry(frmBuilder& window, const std::string& caption) {
    // A null result means the pop-up menu has no entry with that caption.
    ui::Menu* entry = window.mnuQueue.FindEntry(caption);
    if (!entry)
        throw std::invalid_argument("the queue's menu has no entry \"" + win::CutForMessage(caption) + "\"");
    return *entry;
}

// Accepts only a whole decimal number of at least 1. "5" gives 5, while "", "5s", "0" or a value
// too large for int throw, naming what was wanted.
int ParseCount(const std::string& text, const char* what) {
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1)
        throw std::invalid_argument("\"" + win::CutForMessage(text) + "\" is no number of " + what);
    return count;
}

// w[0] is the verb and the table allows 1 to 3 words after it, so w holds 2 to 4 entries. "watch
// inbox" gives {false,1}, "watch inbox 3" gives {false,3} and "watch inbox for 10" gives
// {true,10}. "watch inbox for" makes ParseCount("for") throw.
WatchPlan ParseWatch(const std::vector<std::string>& w) {
    if (Lower(w[1]) != "inbox")
        throw std::invalid_argument(std::string("usage: ") + kWatchUsage);
    if (w.size() == 4 && Lower(w[2]) == "for")
        return {true, ParseCount(w[3], "seconds")};
    if (w.size() <= 3)
        return {false, w.size() == 3 ? ParseCount(w[2], "ticks") : 1};
    throw std::invalid_argument(std::string("usage: ") + kWatchUsage);
}

} // namespace

// Without a terminal, the outside user takes its replies from m_outside, which Start fills from
// --answer. With one, the outside user asks on that terminal.
PlindorHost::PlindorHost(std::ostream& out, std::istream* terminal)
    : m_out(out), m_verbs(Table(this)), m_runner(m_verbs, out),
      m_outsideUser(terminal ? ui::ConsoleUser::Mode::Interactive : ui::ConsoleUser::Mode::Answers,
                    terminal ? *terminal : static_cast<std::istream&>(m_outside), out),
      m_scope(m_outsideUser) {}

PlindorHost::~PlindorHost() = default;

// The default instance exists even while unloaded, so callers that need controls go through
// LoadedWindow instead.
frmBuilder& PlindorHost::Window() const {
    return ui::Default<frmBuilder>();
}

frmBuilder& PlindorHost::LoadedWindow() const {
    auto& window = Window();
    if (!window.IsLoaded())
        throw std::invalid_argument("the window is closed");
    return window;
}

// With a null host only the texts and check lambdas are used; the handlers, which dereference
// self, never run.
std::string PlindorHost::Help() {
    return Table(nullptr).Help();
}

// Tests actions before any window is shown, through the word counts and each row's check.
void PlindorHost::Check(const std::vector<Action>& actions) {
    actions::CheckActions(Table(nullptr), actions);
}

// NOLINTNEXTLINE(readability-function-size): a designed table, one row per verb
actions::Verbs PlindorHost::Table(PlindorHost* self) {
    using W = const Action&;
    // Each row gives the verb, the least and most words after it, the usage, the help, the handler
    // and, for some rows, a check that needs no host.
    return actions::Verbs({
        {"click", 2, 5, "click <menu> <entry> [<entry>...]",
         "choose a menu entry by its captions (\"&\" may be left out), e.g.\nclick File \"Open Build "
         "Project\"",
         [self](W a) { self->Click(a.words); }},
        {"select", 1, 2, "select <project> [<item>]",
         "press a project's node in the tree, or one of its items by\ntext (\"References\", a reference "
         "line...)",
         [self](W a) { self->Select(a.words); }},
        {"drop", 1, 20, "drop <file> [<file>...]",
         "drop files on the tree (the \".vbp\" files among them are added)",
         [self](W a) {
             // Every word after the verb is turned from its command-line form into a path before
             // the drop.
             std::vector<std::string> files;
             for (std::size_t i = 1; i < a.words.size(); ++i)
                 files.push_back(win::FromCommandLine(a.words[i]));
             self->LoadedWindow().tvwProjects_OLEDragDrop(files);
         }},
        {"queue-add", 1, 1, "queue-add <project>", "drag a project from the tree onto the build queue",
         [self](W a) {
             // A person's drag, through the toolkit's drag and drop.
             auto& window = self->LoadedWindow();
             // Doubling the key's quotes keeps a key that holds a quote as one quoted word in the
             // command text.
             ui::RunUserCommand(window, "drag tvwProjects node \"" +
                                            vb::Replace(self->ProjectNode(a.words[1]).Key(), "\"", "\"\"") +
                                            "\" to lvwQueue");
         }},
        {"queue", 2, 2, "queue <entry> <row>",
         "right-click a queue row (its number or project) and choose an\nentry of its pop-up menu, e.g. "
         "queue \"Arrange Queued Items\" 1",
         [self](W a) {
             // The row is clicked first so that the pop-up menu's entry acts on that row.
             auto& window = self->LoadedWindow();
             window.lvwQueue.UserClickItem(self->QueueRowNamed(a.words[2]));
             QueueMenuEntry(window, a.words[1]).UserClick();
         },
         [](W a) {
             // Runs on the default window even when it is unloaded, since the queue's menu entries
             // exist with or without a project. The results of these calls are thrown away; they
             // are made only to test the words.
             QueueMenuEntry(ui::Default<frmBuilder>(), a.words[1]);
             CheckQueueRow(a.words[2]);
         }},
        {"check", 2, 2, "check <row> on|off", "tick or clear a queue row's check box",
         [self](W a) {
             auto& window = self->LoadedWindow();
             window.lvwQueue.UserCheckItem(self->QueueRowNamed(a.words[1]), On(a.words[2]));
         },
         [](W a) {
             // Both calls only test the words; nothing is kept.
             CheckQueueRow(a.words[1]);
             On(a.words[2]);
         }},
        {"key", 2, 2, "key <view> <key>",
         "press a key in the tree, references or queue (\"F5\", \"Ctrl+Up\")",
         [self](W a) { self->Key(ViewNamed(a.words[1]), KeyNamed(a.words[2])); },
         [](W a) {
             ViewNamed(a.words[1]);
             KeyNamed(a.words[2]);
         }},
        {"watch", 1, 3, kWatchUsage,
         "serve mail build requests from the inbox's \"Builder\" folder for\n"
         "so many looks (1 when not given), one per interval on a virtual\n"
         "clock, or for so many seconds of real time",
         [self](W a) {
             const auto plan = ParseWatch(a.words);
             self->Watch(plan.realTime, plan.count);
         },
         [](W a) { ParseWatch(a.words); }},
        {"list", 1, 1, ListUsage(),
         "print what the window shows; \"queue\" gives each row's icon\n"
         "(buildok, builderror...), \"options\" the build options",
         [self](W a) { self->List(ListedNamed(a.words[1])); }, [](W a) { ListedNamed(a.words[1]); }},
        {"close", 0, 0, "close", "close the window (a changed build project asks to be saved)",
         [self](W) {
             // UserClose can leave the window open, for instance when the save prompt for a
             // changed project is cancelled, so the state is checked again after it.
             auto& window = self->LoadedWindow();
             window.UserClose();
             if (window.IsLoaded())
                 self->m_out << "The window stays open.\n";
         }},
        actions::AnswerVerb("answers the next dialog of the action above it\n"
                            "(\"Yes\", \"No\", \"Cancel\", \"OK\", or a file for a file dialog);\n"
                            "a dialog without an answer takes its default button."),
    });
}

// Answers are written before Show, because showing the window may already raise dialogs. A
// ReplyRefused means an answer did not fit a dialog. m_outsideRefused then keeps CheckAnswersTaken
// from also reporting unused answers.
void PlindorHost::Start(const std::string& commandLine, const std::vector<std::string>& answers) {
    for (const auto& answer : answers)
        m_outside << answer << '\n';
    auto& window = Window();
    window.Command = Unquoted(commandLine);
    try {
        window.Show(ui::vbModeless);
    } catch (const ui::ReplyRefused& e) {
        m_outsideRefused = true;
        throw ActionError(std::string("--answer: ") + e.what());
    }
}

// An empty command or "show" opens no project and counts as done. Otherwise the path kept in
// mnuFileSave's tag must be the command's path.
bool PlindorHost::OpenedCommandLineProject() const {
    const auto& window = Window();
    if (window.Command.empty() || window.Command == "show")
        return true;
    return window.IsLoaded() && SamePath(window.mnuFileSave.Tag(), window.Command);
}

// A row counts as failed by its "builderror" icon. Its reason is looked up by the project in
// column 1 and is left empty when none was recorded.
std::vector<PlindorHost::FailedBuild> PlindorHost::FailedBuilds() const {
    std::vector<FailedBuild> failed;
    if (!Window().IsLoaded())
        return failed;
    const auto& reasons = Window().mBuildFailures;
    for (auto* row : Window().lvwQueue.GetListItems().Items()) {
        if (row->SmallIcon() != "builderror")
            continue;
        const auto reason = reasons.find(row->SubItems(1));
        failed.push_back({row->SubItems(1), reason == reasons.end() ? std::string() : reason->second});
    }
    return failed;
}

// True when the window is closed after the attempt, false when it stays open; dialogs raised here
// are answered by the outside user.
bool PlindorHost::Close() {
    ui::UserScope scope(m_outsideUser);
    auto& window = Window();
    if (!window.IsLoaded())
        return true;
    try {
        window.UserClose();
    } catch (const ui::ReplyRefused& e) {
        m_outsideRefused = true;
        throw ActionError(std::string("--answer: ") + e.what());
    }
    return !window.IsLoaded();
}

void PlindorHost::CheckAnswersTaken() {
    if (!m_outsideRefused)
        actions::CheckRepliesTaken(m_outside, "--answer");
}

// The runner's own user answers the dialogs raised during these actions.
void PlindorHost::Run(const std::vector<Action>& actions) {
    ui::UserScope scope(m_runner.User());
    m_runner.Run(actions);
}

// Stops once the window is unloaded, input ends or the line is "exit". A failing line prints its
// error, with vb::Error's number, and the loop goes on.
void PlindorHost::RunInteractive(std::istream& in) {
    ui::ConsoleUser terminal(ui::ConsoleUser::Mode::Interactive, in, m_out);
    for (;;) {
        if (!Window().IsLoaded())
            return;
        m_out << "plindor> " << std::flush;
        std::string line;
        if (!std::getline(in, line) || vb::Trim(line) == "exit")
            return;
        try {
            const auto words = actions::SplitWords(line);
            if (words.empty())
                continue;
            ui::UserScope scope(terminal);
            // "terminal" names the source of the action; the line itself is kept with the words.
            m_verbs.Run({words, "terminal", line});
        } catch (const vb::Error& e) {
            m_out << "run-time error " << e.Number() << ": " << win::LinesForTerminal(e.Description())
                  << '\n';
        } catch (const std::exception& e) {
            m_out << win::LinesForTerminal(e.what()) << '\n';
        }
    }
}

// Takes the first project node that matches by full path or by file name alone, both through
// SamePath.
ui::Node& PlindorHost::ProjectNode(const std::string& project) {
    for (auto* node : Window().tvwProjects.GetNodes().Items()) {
        // Only nodes whose key starts with "x)" are candidates; all others are passed over.
        if (node->Key().rfind("x)", 0) != 0)
            continue;
        if (SamePath(node->Text(), project) || SamePath(GetFileFromPath(node->Text()), project))
            return *node;
    }
    throw std::invalid_argument("no project \"" + win::CutForMessage(project) + "\" is in the tree");
}

// A row matches by its number text exactly, or by its project's path or file name in column 1. The
// first matching row in queue order wins.
ui::ListItem& PlindorHost::QueueRowNamed(const std::string& row) {
    auto& items = Window().lvwQueue.GetListItems();
    for (auto* item : items.Items())
        if (item->Text() == row || SamePath(item->SubItems(1), row) ||
            SamePath(GetFileFromPath(item->SubItems(1)), row))
            return *item;
    throw NoQueueRow(row);
}

// The top menu is matched on captions with access keys ignored, and the last match wins. Each
// later word then descends through FindEntry, and a null result ends the walk.
void PlindorHost::Click(const std::vector<std::string>& w) {
    auto& window = LoadedWindow();
    ui::Menu* menu = nullptr;
    for (auto* control : window.Controls()) {
        auto* top = dynamic_cast<ui::Menu*>(control);
        if (top && !top->ParentMenu() && ui::WithoutAccessKeys(top->Caption()) == ui::WithoutAccessKeys(w[1]))
            menu = top;
    }
    for (std::size_t i = 2; menu && i < w.size(); ++i)
        menu = menu->FindEntry(w[i]);
    if (!menu)
        throw std::invalid_argument("no menu entry \"" +
                                    win::CutForMessage(vb::Join({w.begin() + 1, w.end()}, " > ")) + "\"");
    // Only the final entry's Enabled is tested, not the menus above it.
    if (!menu->Enabled())
        throw std::invalid_argument("the menu entry \"" + ui::WithoutAccessKeys(menu->Caption()) +
                                    "\" is disabled");
    menu->UserClick();
}

// An item belongs to the project when its key ends with the project node's text. Its text must
// equal w[2] exactly or apart from case, and the last match wins.
void PlindorHost::Select(const std::vector<std::string>& w) {
    auto& window = LoadedWindow();
    ui::Node* node = &ProjectNode(w[1]);
    if (w.size() > 2) {
        ui::Node* item = nullptr;
        const std::string suffix = node->Text();
        for (auto* each : window.tvwProjects.GetNodes().Items())
            if (each->Key().size() > suffix.size() &&
                SamePath(each->Key().substr(each->Key().size() - suffix.size()), suffix) &&
                (each->Text() == w[2] || vb::LCase(each->Text()) == vb::LCase(w[2])))
                item = each;
        if (!item)
            throw std::invalid_argument("project " + node->Text() + " has no item \"" +
                                        win::CutForMessage(w[2]) + "\"");
        node = item;
    }
    window.tvwProjects.UserClickNode(*node);
}

// view 0 is the tree, 1 the references list and 2 the queue; at() throws for any other place.
// Focus is set first so that the window's key handling acts on that view.
void PlindorHost::Key(std::size_t view, const ui::KeyStroke& key) {
    auto& window = LoadedWindow();
    const std::array<ui::Control*, 3> views{&window.tvwProjects, &window.lvwData, &window.lvwQueue};
    views.at(view)->SetFocus();
    window.PressKey(key.KeyCode, key.Shift);
}

void PlindorHost::Watch(bool realTime, int count) {
    // Called only for its check that the window is loaded.
    LoadedWindow();
    if (realTime)
        WatchInboxFor(count);
    else
        WatchInboxTicks(count);
}

void PlindorHost::StartWatching() {
    auto& window = Window();
    if (window.mnuToolsInBox.Checked())
        window.mnuToolsInBox_Click(); // off, so that the timer starts again on this clock
    // Still unchecked after this click means watching refused to start.
    window.mnuToolsInBox_Click();
    if (!window.mnuToolsInBox.Checked())
        throw std::invalid_argument("watching the inbox could not start");
}

void PlindorHost::StopWatching() {
    auto& window = Window();
    if (window.mnuToolsInBox.Checked())
        window.mnuToolsInBox_Click();
}

// The clock lives for this call, and each Advance by the timer's interval is one look: 3 ticks
// means three advances. The loop ends early if watching turns itself off.
void PlindorHost::WatchInboxTicks(int ticks) {
    win::VirtualClock clock;
    StartWatching();
    auto& window = Window();
    const auto interval = static_cast<std::uint32_t>(window.tmrOutlook.Interval());
    for (int tick = 0; tick < ticks && window.mnuToolsInBox.Checked(); ++tick)
        clock.Advance(interval);
    // Read before StopWatching, which clears the check either way.
    const bool stopped = !window.mnuToolsInBox.Checked();
    StopWatching();
    if (stopped)
        throw std::invalid_argument("watching stopped: the request folder cannot be read");
}

// Real time: DoEvents every 100 ms lets the timer fire, so 10 seconds gives about 100 passes.
void PlindorHost::WatchInboxFor(int seconds) {
    StartWatching();
    auto& window = Window();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && window.mnuToolsInBox.Checked()) {
        win::DoEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool stopped = !window.mnuToolsInBox.Checked();
    StopWatching();
    if (stopped)
        throw std::invalid_argument("watching stopped: the request folder cannot be read");
}

void PlindorHost::List(std::size_t what) {
    auto& window = Window();
    // Names come from files: a control character in one is shown as \xHH, as the event log shows it,
    // so that it cannot move the terminal's cursor or start a line of its own.
    const auto shown = [](const std::string& text) { return EscapeControls(text); };
    // what comes from ListedNamed, whose places follow the enum's order.
    switch (static_cast<Listed>(what)) {
    case Listed::Title:
        m_out << shown(window.Caption()) << '\n';
        break;
    case Listed::Status: {
        auto& panels = window.stbStatus.GetPanels();
        // The status panels are numbered from 1.
        m_out << "Status: " << shown(panels.Item(1).Text()) << '\n'
              << "Folder: " << shown(panels.Item(2).Text()) << '\n';
        break;
    }
    case Listed::Tree: {
        // Held in std::function so that the lambda can call itself. Each level indents two spaces,
        // starting from the nodes that have no parent.
        const std::function<void(ui::Node&, int)> print = [&](ui::Node& node, int depth) {
            m_out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << shown(node.Text());
            if (!node.Image().empty())
                m_out << "  [" << node.Image() << "]";
            m_out << '\n';
            for (auto* child = node.Child(); child; child = child->Next())
                print(*child, depth + 1);
        };
        for (auto* node : window.tvwProjects.GetNodes().Items())
            if (!node->Parent())
                print(*node, 0);
        break;
    }
    case Listed::References:
        // "(none)" stands in when no project's references are shown.
        m_out << "References of "
              << (window.ShownReferencesPath().empty() ? "(none)" : shown(window.ShownReferencesPath()))
              << '\n';
        for (auto* row : window.lvwData.GetListItems().Items()) {
            m_out << "  " << shown(row->Text()) << " | " << shown(row->SubItems(1)) << " | "
                  << shown(row->SubItems(2)) << " | " << shown(row->SubItems(3)) << " | "
                  << shown(row->SubItems(4)) << " | " << shown(row->SubItems(5)) << "  [" << row->SmallIcon()
                  << "]\n";
        }
        break;
    case Listed::Queue:
        for (auto* row : window.lvwQueue.GetListItems().Items())
            m_out << shown(row->Text()) << ". [" << (row->Checked() ? "x" : " ") << "] "
                  << shown(row->SubItems(1)) << " | " << shown(row->SubItems(2)) << " | "
                  << shown(row->SubItems(3)) << " | " << shown(row->SubItems(4)) << "  [" << row->SmallIcon()
                  << "]\n";
        break;
    case Listed::Info:
        m_out << "Project Name : " << shown(window.lblProjectName.Caption()) << '\n'
              << "Filename : " << shown(window.lblFilename.Caption()) << '\n'
              << "Version : " << shown(window.lblVersion.Caption()) << '\n'
              << "Compatable with : " << shown(window.lblCompatability.Caption()) << '\n'
              << "Binary File : " << shown(window.lblBinary.Caption()) << '\n';
        break;
    case Listed::Menu:
        ListMenu();
        break;
    case Listed::Options:
        ListOptions();
        break;
    }
}

void PlindorHost::ListMenu() {
    for (auto* control : Window().Controls()) {
        auto* top = dynamic_cast<ui::Menu*>(control);
        // Hidden top menus and hidden entries are left out, as a person would not see them.
        if (!top || top->ParentMenu() || !top->Visible())
            continue;
        m_out << ui::WithoutAccessKeys(top->Caption()) << '\n';
        for (auto* entry : top->Entries()) {
            if (!entry->Visible())
                continue;
            m_out << "  " << (entry->IsSeparator() ? "-" : ui::WithoutAccessKeys(entry->Caption()))
                  << (entry->Enabled() ? "" : "  (disabled)") << '\n';
        }
    }
}

void PlindorHost::ListOptions() {
    const auto& window = LoadedWindow();
    // Refused rather than read while the options object is absent.
    if (!window.moOptions)
        throw std::invalid_argument("the build options are not loaded");
    const clsOptions& o = *window.moOptions;
    // Flags print as True or False; the text options print as they are kept.
    auto flag = [](bool value) { return value ? "True" : "False"; };
    m_out << "Compatible : " << flag(o.Compatible()) << '\n'
          << "ChangeRefs : " << flag(o.ChangeRefs()) << '\n'
          << "StopProcessing : " << flag(o.StopProcessing()) << '\n'
          << "AutoBuildDependant : " << flag(o.AutoBuildDependant()) << '\n'
          << "AutoLaunchVBP : " << flag(o.AutoLaunchVBP()) << '\n'
          << "AutoLaunchName : " << o.AutoLaunchName() << '\n'
          << "BuildPath : " << o.BuildPath() << '\n'
          << "DebugBuild : " << flag(o.DebugBuild()) << '\n'
          << "AutoStart : " << flag(o.AutoStart()) << '\n'
          << "Interval : " << o.Interval() << '\n'
          << "WatchFolder : " << o.WatchFolder() << '\n'
          << "ReplyTo : " << o.ReplyTo() << '\n'
          << "ReplyUser : " << o.ReplyUser() << '\n'
          << "AllowedSenders : " << o.AllowedSenders() << '\n'
          << "GetLatest : " << flag(o.GetLatest()) << '\n';
}
