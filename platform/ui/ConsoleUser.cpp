#include "platform/ui/ConsoleUser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <utility>

#include "platform/ui/ControlNames.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Messages.h"

namespace ui {

ConsoleUser::ConsoleUser(Mode mode, std::istream& in, std::ostream& out)
    : m_mode(mode), m_in(in), m_out(out) {}

ConsoleUser ConsoleUser::ForTerminal() {
    return ConsoleUser(isatty(STDIN_FILENO) ? Mode::Interactive : Mode::Defaults, std::cin, std::cout);
}

std::optional<std::string> ConsoleUser::ReadLine() {
    if (m_mode == Mode::Defaults)
        return std::nullopt;
    std::string line;
    if (!std::getline(m_in, line))
        return std::nullopt;
    return std::string(vb::TrimSpace(line));
}

std::string ConsoleUser::TakeRefusal() {
    return std::exchange(m_refusal, std::string());
}

void ConsoleUser::Refuse(const std::string& message) {
    if (m_refusal.empty())
        m_refusal = message;
    m_out << "(refused)\n";
}

void ConsoleUser::Echo(const std::string& reply) {
    if (m_mode == Mode::Answers)
        m_out << reply << "\n";
}

int ConsoleUser::MessageBox(const MessageRequest& request) {
    const auto buttons = MessageButtons(request.Style);
    const int fallback = DefaultAnswer(request.Style);
    m_out << "[" << request.Title << "] " << request.Prompt << "\n";
    std::string choices;
    for (int button : buttons)
        choices += (choices.empty() ? "" : "/") + AnswerName(button);
    for (;;) {
        m_out << "  (" << choices << ", Enter = " << AnswerName(fallback) << ") " << std::flush;
        const auto line = ReadLine();
        if (!line || line->empty()) {
            m_out << AnswerName(fallback) << "\n";
            return fallback;
        }
        const std::string& typed = *line;
        for (int button : buttons) {
            if (vb::StartsWithNoCase(AnswerName(button), typed) || typed == std::to_string(button)) {
                Echo(AnswerName(button));
                return button;
            }
        }
        if (m_mode == Mode::Answers) {
            Refuse("\"" + win::CutForMessage(typed) + "\" is not one of the dialog's replies (" + choices +
                   ")");
            const bool cancels = std::find(buttons.begin(), buttons.end(), vbCancel) != buttons.end();
            return cancels ? vbCancel : fallback;
        }
    }
}

std::optional<std::string> ConsoleUser::InputBox(const InputRequest& request) {
    m_out << "[" << request.Title << "] " << request.Prompt << "\n  [" << request.Default << "] "
          << std::flush;
    if (m_mode == Mode::Defaults) {
        m_out << request.Default << "\n";
        return request.Default;
    }
    const auto line = ReadLine();
    if (!line) {
        if (m_mode == Mode::Answers)
            m_out << "(cancelled)\n";
        return std::nullopt;
    }
    const std::string typed = line->empty() ? request.Default : *line;
    Echo(typed);
    return typed;
}

std::optional<std::string> ConsoleUser::FileDialog(const FileRequest& request) {
    m_out << "[" << request.Title << "] path (empty to cancel)";
    if (!request.FileName.empty())
        m_out << " [" << request.FileName << "]";
    m_out << ": " << std::flush;
    const auto line = ReadLine();
    if (!line || line->empty()) {
        m_out << "(cancelled)\n";
        return std::nullopt;
    }
    Echo(*line);
    return *line;
}

void ConsoleUser::ShowModal(Form& form) {
    auto caption = [](Control* button) {
        auto* command = dynamic_cast<CommandButton*>(button);
        return command ? command->Caption() : std::string("none");
    };
    m_out << "[" << form.Caption() << "]\n";
    if (m_mode == Mode::Defaults) {
        Control* button = form.DefaultButton();
        const bool usable = button && button->Enabled() && button->Visible();
        form.PressKey(usable ? vbKeyReturn : vbKeyEscape);
        return;
    }
    while (form.IsLoaded() && form.Visible()) {
        m_out << "  Enter = " << caption(form.DefaultButton()) << ", esc = " << caption(form.CancelButton())
              << ", a control's name to click, or a command: " << std::flush;
        const auto line = ReadLine();
        if (!line) {
            if (m_mode == Mode::Answers) // the replies have run out: the form takes its default
                m_out << "\n";
            return;
        }
        Echo(*line);
        if (line->empty())
            form.PressKey(vbKeyReturn);
        else if (vb::EqualsNoCase(*line, "esc"))
            form.PressKey(vbKeyEscape);
        else if (!Click(form, *line))
            Follow(form, *line);
        if (!m_refusal.empty()) {
            form.PressKey(vbKeyEscape);
            return;
        }
    }
}

bool ConsoleUser::Click(Form& form, const std::string& name) {
    ControlName named;
    try {
        named = ParseControlName(name);
    } catch (const std::invalid_argument&) {
        return false; // not a control's name: a user command
    }
    Control* control = form.FindControl(named.name, named.index);
    if (!control)
        return false;
    const char* state = !control->Visible() ? "hidden" : !control->Enabled() ? "disabled" : nullptr;
    if (state && m_mode == Mode::Answers)
        Refuse("the control " + win::CutForMessage(name) + " of " + form.Name() + " is " + state);
    else
        control->UserClick();
    return true;
}

void ConsoleUser::Follow(Form& form, const std::string& command) {
    try {
        RunUserCommand(form, command);
    } catch (const vb::Error& e) {
        if (m_mode == Mode::Answers)
            Refuse(e.Description());
        else
            m_out << "  " << e.Description() << "\n";
    }
}

Menu* ConsoleUser::PopupMenu(Form&, Menu& menu) {
    // Entries that can be chosen are numbered; a sub-menu shows its caption and its entries indented.
    std::vector<Menu*> shown;
    std::function<void(const Menu&, int)> list = [&](const Menu& parent, int depth) {
        for (Menu* entry : parent.Entries()) {
            if (!entry->Visible() || entry->IsSeparator())
                continue;
            const std::string indent(static_cast<std::size_t>(2 * depth + 2), ' ');
            if (!entry->Entries().empty()) {
                m_out << indent << "   " << entry->Caption() << ":\n";
                list(*entry, depth + 1);
                continue;
            }
            if (!entry->Enabled()) {
                m_out << indent << "   (" << entry->Caption() << ")\n";
                continue;
            }
            shown.push_back(entry);
            m_out << indent << shown.size() << ". " << entry->Caption() << "\n";
        }
    };
    list(menu, 0);
    m_out << "  choice (empty to dismiss): " << std::flush;
    const auto line = ReadLine();
    if (!line || line->empty()) {
        if (m_mode == Mode::Answers)
            m_out << "(dismissed)\n";
        return nullptr;
    }
    std::size_t chosen = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), chosen);
    if (error == std::errc() && end == line->data() + line->size() && chosen >= 1 && chosen <= shown.size()) {
        Echo(*line);
        return shown[chosen - 1];
    }
    if (m_mode == Mode::Answers)
        Refuse("\"" + win::CutForMessage(*line) + "\" is not one of the menu's entries (1 to " +
               std::to_string(shown.size()) + ")");
    return nullptr;
}

void ConsoleUser::ShowHelp(const HelpRequest& request) {
    m_out << "[Help] " << request.File << " (command " << request.Command << ", topic " << request.Data
          << ")\n";
}

} // namespace ui
