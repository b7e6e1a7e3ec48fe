#include "builder/PlindorHost.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "builder/FileNames.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"

namespace {

using vb6ide::Action;
using vb6ide::ActionError;

std::string Lower(std::string_view text) {
    return vb::LowerAscii(text);
}

void NeedWords(const Action& action, std::size_t least, std::size_t most, const char* usage) {
    const std::size_t count = action.words.size() - 1;
    if (count < least || count > most)
        throw std::invalid_argument(std::string("usage: ") + usage);
}

std::string WithoutAmpersands(const std::string& caption) {
    std::string shown;
    for (const char c : caption)
        if (c != '&')
            shown += c;
    return shown;
}

std::string Unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

PlindorHost::PlindorHost(std::ostream& out)
    : m_out(out), m_scripted(ui::ConsoleUser::Mode::Interactive, m_answers, out),
      m_outsideUser(ui::ConsoleUser::Mode::Interactive, m_outside, out), m_scope(m_outsideUser) {}

PlindorHost::~PlindorHost() = default;

frmBuilder& PlindorHost::Window() const {
    return ui::Default<frmBuilder>();
}

void PlindorHost::Start(const std::string& commandLine, const std::vector<std::string>& answers) {
    for (const auto& answer : answers)
        m_outside << answer << '\n';
    auto& window = Window();
    window.Command = Unquoted(commandLine);
    window.Show(ui::vbModeless);
}

bool PlindorHost::Close() {
    ui::UserScope scope(m_outsideUser);
    auto& window = Window();
    if (!window.IsLoaded())
        return true;
    window.UserClose();
    return !window.IsLoaded();
}

void PlindorHost::Run(const std::vector<Action>& actions) {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Action& action = actions[i];
        if (action.words.empty())
            continue;
        if (Lower(action.words[0]) == "answer")
            throw ActionError(action.where + ": an answer must follow an action");
        std::string answers;
        std::size_t next = i + 1;
        for (; next < actions.size() && !actions[next].words.empty() &&
               Lower(actions[next].words[0]) == "answer";
             ++next) {
            if (actions[next].words.size() != 2)
                throw ActionError(actions[next].where + ": usage: answer <reply>");
            answers += actions[next].words[1] + "\n";
        }
        m_answers.clear();
        m_answers.str(answers);
        try {
            ui::UserScope scope(m_scripted);
            RunOne(action);
        } catch (const vb::Error& e) {
            throw ActionError(action.where + ": run-time error " + std::to_string(e.Number()) + ": " +
                              e.Description());
        } catch (const std::exception& e) {
            throw ActionError(action.where + ": " + e.what());
        }
        if (m_answers.peek() != std::char_traits<char>::eof())
            throw ActionError(action.where + ": no dialog asked for the answer \"" +
                              std::string(std::istreambuf_iterator<char>(m_answers), {}) + "\"");
        i = next - 1;
    }
}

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
            const auto words = vb6ide::SplitWords(line);
            if (words.empty())
                continue;
            ui::UserScope scope(terminal);
            RunOne({words, "terminal"});
        } catch (const vb::Error& e) {
            m_out << "run-time error " << e.Number() << ": " << e.Description() << '\n';
        } catch (const std::exception& e) {
            m_out << e.what() << '\n';
        }
    }
}

ui::Node& PlindorHost::ProjectNode(const std::string& project) {
    for (auto* node : Window().tvwProjects.GetNodes().Items()) {
        if (node->Key().rfind("x)", 0) != 0)
            continue;
        if (SamePath(node->Text(), project) || SamePath(GetFileFromPath(node->Text()), project))
            return *node;
    }
    throw std::invalid_argument("no project \"" + project + "\" is in the tree");
}

ui::ListItem& PlindorHost::QueueRowNamed(const std::string& row) {
    auto& items = Window().lvwQueue.GetListItems();
    for (auto* item : items.Items())
        if (item->Text() == row || SamePath(item->SubItems(1), row) ||
            SamePath(GetFileFromPath(item->SubItems(1)), row))
            return *item;
    throw std::invalid_argument("no queue row \"" + row + "\"");
}

void PlindorHost::RunOne(const Action& action) {
    auto& window = Window();
    const std::string verb = Lower(action.words[0]);
    const auto& w = action.words;
    if (!window.IsLoaded() && verb != "list")
        throw std::invalid_argument("the window is closed");

    if (verb == "click") {
        NeedWords(action, 2, 5, "click <menu> <entry> [<entry>...]");
        ui::Menu* menu = nullptr;
        for (auto* control : window.Controls()) {
            auto* top = dynamic_cast<ui::Menu*>(control);
            if (top && !top->ParentMenu() && WithoutAmpersands(top->Caption()) == WithoutAmpersands(w[1]))
                menu = top;
        }
        for (std::size_t i = 2; menu && i < w.size(); ++i)
            menu = menu->FindEntry(w[i]);
        if (!menu)
            throw std::invalid_argument("no menu entry \"" + vb::Join({w.begin() + 1, w.end()}, " > ") +
                                        "\"");
        if (!menu->Enabled())
            throw std::invalid_argument("the menu entry \"" + WithoutAmpersands(menu->Caption()) +
                                        "\" is disabled");
        menu->UserClick();
    } else if (verb == "select") {
        NeedWords(action, 1, 2, "select <project> [<item>]");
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
                throw std::invalid_argument("project " + node->Text() + " has no item \"" + w[2] + "\"");
            node = item;
        }
        window.tvwProjects.UserClickNode(*node);
    } else if (verb == "drop") {
        NeedWords(action, 1, 20, "drop <file> [<file>...]");
        std::vector<std::string> files;
        for (std::size_t i = 1; i < w.size(); ++i)
            files.push_back(win::FromCommandLine(w[i]));
        window.tvwProjects_OLEDragDrop(files);
    } else if (verb == "queue-add") {
        NeedWords(action, 1, 1, "queue-add <project>");
        // A person's drag, through the toolkit's drag and drop.
        ui::RunUserCommand(window, "drag tvwProjects node \"" +
                                       vb::Replace(ProjectNode(w[1]).Key(), "\"", "\"\"") + "\" to lvwQueue");
    } else if (verb == "queue") {
        NeedWords(action, 2, 2, "queue <entry> <row>");
        auto& row = QueueRowNamed(w[2]);
        window.lvwQueue.UserClickItem(row);
        ui::Menu* entry = window.mnuQueue.FindEntry(w[1]);
        if (!entry)
            throw std::invalid_argument("the queue's menu has no entry \"" + w[1] + "\"");
        entry->UserClick();
    } else if (verb == "check") {
        NeedWords(action, 2, 2, "check <row> on|off");
        window.lvwQueue.UserCheckItem(QueueRowNamed(w[1]), Lower(w[2]) == "on");
    } else if (verb == "key") {
        NeedWords(action, 2, 2, "key <view> <key>");
        const std::string view = Lower(w[1]);
        ui::Control* control = view == "tree"         ? static_cast<ui::Control*>(&window.tvwProjects)
                               : view == "references" ? static_cast<ui::Control*>(&window.lvwData)
                               : view == "queue"      ? static_cast<ui::Control*>(&window.lvwQueue)
                                                      : nullptr;
        if (!control)
            throw std::invalid_argument("no view \"" + w[1] + "\" (tree, references, queue)");
        const auto key = ui::ParseKey(w[2]);
        if (!key)
            throw std::invalid_argument("\"" + w[2] + "\" is no key");
        control->SetFocus();
        window.PressKey(key->KeyCode, key->Shift);
    } else if (verb == "watch") {
        NeedWords(action, 1, 3, "watch inbox [<ticks>] | watch inbox for <seconds>");
        if (Lower(w[1]) != "inbox")
            throw std::invalid_argument("usage: watch inbox [<ticks>] | watch inbox for <seconds>");
        if (w.size() == 4 && Lower(w[2]) == "for")
            WatchInboxFor(ParseCount(w[3], "seconds"));
        else if (w.size() <= 3)
            WatchInboxTicks(w.size() == 3 ? ParseCount(w[2], "ticks") : 1);
        else
            throw std::invalid_argument("usage: watch inbox [<ticks>] | watch inbox for <seconds>");
    } else if (verb == "list") {
        NeedWords(action, 1, 1, "list tree|references|queue|info|status|title|menu");
        List(Lower(w[1]));
    } else if (verb == "close") {
        NeedWords(action, 0, 0, "close");
        window.UserClose();
        if (window.IsLoaded())
            m_out << "The window stays open.\n";
    } else {
        throw std::invalid_argument("unknown action \"" + w[0] + "\"");
    }
}

int PlindorHost::ParseCount(const std::string& text, const char* what) {
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1)
        throw std::invalid_argument(std::string("\"") + text + "\" is no number of " + what);
    return count;
}

void PlindorHost::StartWatching() {
    auto& window = Window();
    if (window.mnuToolsInBox.Checked())
        window.mnuToolsInBox_Click(); // off, so that the timer starts again on this clock
    window.mnuToolsInBox_Click();
    if (!window.mnuToolsInBox.Checked())
        throw std::invalid_argument("watching the inbox could not start");
}

void PlindorHost::StopWatching() {
    auto& window = Window();
    if (window.mnuToolsInBox.Checked())
        window.mnuToolsInBox_Click();
}

void PlindorHost::WatchInboxTicks(int ticks) {
    win::VirtualClock clock;
    StartWatching();
    auto& window = Window();
    const auto interval = static_cast<std::uint32_t>(window.tmrOutlook.Interval());
    for (int tick = 0; tick < ticks && window.mnuToolsInBox.Checked(); ++tick)
        clock.Advance(interval);
    const bool stopped = !window.mnuToolsInBox.Checked();
    StopWatching();
    if (stopped)
        throw std::invalid_argument("watching stopped: the request folder cannot be read");
}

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

void PlindorHost::List(const std::string& what) {
    auto& window = Window();
    if (what == "title") {
        m_out << window.Caption() << '\n';
    } else if (what == "status") {
        auto& panels = window.stbStatus.GetPanels();
        m_out << "Status: " << panels.Item(1).Text() << '\n' << "Folder: " << panels.Item(2).Text() << '\n';
    } else if (what == "tree") {
        const std::function<void(ui::Node&, int)> print = [&](ui::Node& node, int depth) {
            m_out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node.Text();
            if (!node.Image().empty())
                m_out << "  [" << node.Image() << "]";
            m_out << '\n';
            for (auto* child = node.Child(); child; child = child->Next())
                print(*child, depth + 1);
        };
        for (auto* node : window.tvwProjects.GetNodes().Items())
            if (!node->Parent())
                print(*node, 0);
    } else if (what == "references") {
        m_out << "References of "
              << (window.ShownReferencesPath().empty() ? "(none)" : window.ShownReferencesPath()) << '\n';
        for (auto* row : window.lvwData.GetListItems().Items()) {
            m_out << "  " << row->Text() << " | " << row->SubItems(1) << " | " << row->SubItems(2) << " | "
                  << row->SubItems(3) << " | " << row->SubItems(4) << " | " << row->SubItems(5) << "  ["
                  << row->SmallIcon() << "]\n";
        }
    } else if (what == "queue") {
        for (auto* row : window.lvwQueue.GetListItems().Items())
            m_out << row->Text() << ". [" << (row->Checked() ? "x" : " ") << "] " << row->SubItems(1) << " | "
                  << row->SubItems(2) << " | " << row->SubItems(3) << " | " << row->SubItems(4) << '\n';
    } else if (what == "info") {
        m_out << "Project Name : " << window.lblProjectName.Caption() << '\n'
              << "Filename : " << window.lblFilename.Caption() << '\n'
              << "Version : " << window.lblVersion.Caption() << '\n'
              << "Compatable with : " << window.lblCompatability.Caption() << '\n'
              << "Binary File : " << window.lblBinary.Caption() << '\n';
    } else if (what == "menu") {
        for (auto* control : window.Controls()) {
            auto* top = dynamic_cast<ui::Menu*>(control);
            if (!top || top->ParentMenu() || !top->Visible())
                continue;
            m_out << WithoutAmpersands(top->Caption()) << '\n';
            for (auto* entry : top->Entries()) {
                if (!entry->Visible())
                    continue;
                m_out << "  " << (entry->IsSeparator() ? "-" : WithoutAmpersands(entry->Caption()))
                      << (entry->Enabled() ? "" : "  (disabled)") << '\n';
            }
        }
    } else {
        throw std::invalid_argument("list tree|references|queue|info|status|title|menu");
    }
}
