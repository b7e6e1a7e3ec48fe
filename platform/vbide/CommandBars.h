#pragma once
// vbide::CommandBars: the environment's collection of command bars.
//
// Created with the built-in bars of the VB6 environment: "Menu Bar" (with its top-level menus,
// "&Add-Ins" carrying Id 30038 and "&Edit" Id 30003), the toolbars "Standard", "Edit", "Debug" and
// "Form Editor", and the context menus "Code Window", "Code Window (Break)", "Project Window",
// "Project Window (Break)", "Project Window Insert", "Project Window Project", "Project Window Form
// Folder", "Project Window Module/Class Folder", "Project Window Related Documents Folder", "Object
// Browser", "Toolbox" and "Controls".
//
// Bar names match without regard to case. Item raises error 5 for a missing bar; Find answers
// nothing instead. FindControl searches every bar in order, popups included, and gives the first
// match or nothing.
//
// The collections, bars and controls answer late-bound calls too (com::Dispatch).
//
// Between runs of the environment the bars are kept in a small text file (Save / Load): every bar
// and control that is not temporary, with its state. Save writes a temporary file beside the target
// and renames it into place. Load starts from the built-in bars and applies the file on top; a bad
// line is reported as "file:line: message" and skipped. Only a regular file of at most
// kMaxCommandBarsFileSize is read (a pipe is never waited on): another is reported as "file: not a
// regular file; the built-in bars are used" (or "larger than 4 MiB"); a missing file is no problem.
#include "platform/vbide/CommandBar.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

inline constexpr std::size_t kMaxCommandBarsFileSize = 4 * 1024 * 1024;

class CommandBars : public com::Dispatch, public std::enable_shared_from_this<CommandBars> {
public:
    // A collection holding the built-in bars.
    static std::shared_ptr<CommandBars> Create();

    long Count() const noexcept { return static_cast<long>(m_bars.size()); }
    std::shared_ptr<CommandBar> Item(long index) const;
    std::shared_ptr<CommandBar> Item(std::string_view name) const;
    std::shared_ptr<CommandBar> Find(std::string_view name) const;

    // A new bar. An empty name gives "Custom <n>"; a name already taken raises error 5, as does a
    // position other than 0 to 4 (or 5 for a context menu, which is what position 5 makes).
    std::shared_ptr<CommandBar> Add(std::string name = {}, long position = msoBarFloating,
                                    bool menuBar = false, bool temporary = false);

    // recursive: also inside popups (the default), else only the bars' own entries.
    std::shared_ptr<CommandBarControl> FindControl(std::optional<long> type = {}, std::optional<long> id = {},
                                                   const std::optional<std::string>& tag = {},
                                                   bool visibleOnly = false, bool recursive = true) const;

    // Gives the keyboard focus back to the code or designer window; nothing to do here.
    void ReleaseFocus() noexcept {}

    auto begin() const { return m_bars.begin(); }
    auto end() const { return m_bars.end(); }

    // Writes the bars atomically; raises error 75 when the file cannot be written.
    void Save(const std::filesystem::path& file) const;
    // Resets to the built-in bars, then applies the file when it exists. Answers the problems found.
    std::vector<std::string> Load(const std::filesystem::path& file);

    // Puts back the built-in bars with their built-in controls only.
    void Reset();

private:
    friend class CommandBar;
    CommandBars();
    void DeclareMembers();
    std::shared_ptr<CommandBar> AddBar(std::string name, MsoBarType type, long position, bool builtIn,
                                       bool temporary);
    void Remove(const CommandBar& bar);

    std::vector<std::shared_ptr<CommandBar>> m_bars;
};

} // namespace vbide
