/*
 * Helpers for forms, text fields, paths, INI files, file dialogs and list-view check boxes. Most
 * of them run their body as numbered steps through ErrorReport::RunSteps, under a ":
 * TamsikCommon.<name>" source. When a step fails, such a helper returns whatever its result
 * variable held, usually empty or false, instead of throwing. RunReported offers a single action
 * the same reporting, repeating it until the user answers Abort or Ignore.
 */
#include "addin/engine/TamsikCommon.h"

#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/User.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Profile.h"
#include "shared/ErrorReport.h"

#include <algorithm>
#include <new>

namespace TamsikCommon {

// Any answer other than Abort or Ignore runs Action again from the start. Running out of memory is
// reported as VB's Out of memory error. Exceptions of any other type propagate to the caller.
StepOutcome RunReported(std::string_view Source, long Line, const std::function<void()>& Action) {
    for (;;) {
        int answer = ui::vbIgnore;
        try {
            Action();
            return StepOutcome::Done;
        } catch (const vb::Error& error) {
            answer = ErrorReport::Show(error, Source, Line);
        } catch (const std::bad_alloc&) {
            answer = ErrorReport::Show(vb::Error(vb::err::OutOfMemory), Source, Line);
        }
        if (answer == ui::vbAbort)
            return StepOutcome::Aborted;
        if (answer == ui::vbIgnore)
            return StepOutcome::Ignored;
    }
}

void form_center(ui::Form& Form) {
    ErrorReport::RunSteps(": TamsikCommon.form_center",
                          {
                              {10, [&] { return Form.WindowState() == ui::vbNormal; }},
                              {20,
                               [&] {
                                   // Centres using the screen and form sizes. For example, a
                                   // screen width of 15360 and a form width of 6000 give left =
                                   // 9360 / 2 = 4680.
                                   const auto left = vb::CLng(ui::Screen().Width() - Form.Width()) / 2;
                                   const auto top = vb::CLng(ui::Screen().Height() - Form.Height()) / 2;
                                   Form.Move(left, top);
                               }},
                          });
}

void Form_Topmost(ui::Form& Form, bool OnTop) {
    ErrorReport::RunSteps(": TamsikCommon.Form_Topmost", {{10, [&] { Form.SetTopMost(OnTop); }}});
}

// With OnlyVisible false, any loaded form of that name counts. Otherwise scanning goes on past
// hidden forms of the same name until one is visible.
bool FormLoaded(const std::string& FormName, bool OnlyVisible) {
    for (const ui::Form* form : ui::Forms()) {
        if (form->Name() != FormName)
            continue;
        if (!OnlyVisible || form->Visible())
            return true;
    }
    return false;
}

// Counts CR LF pairs plus one, so "" gives 1 and "a\r\nb" gives 2. A lone "\n" does not start a
// line.
short LineCount(const std::string& Text) {
    long count = 1;
    for (std::size_t at = Text.find("\r\n"); at != std::string::npos; at = Text.find("\r\n", at + 2))
        ++count;
    // The count is an Integer: past 32767 it overflows, as VB's own arithmetic would.
    if (count > 32767)
        vb::Raise(vb::err::Overflow);
    return static_cast<short>(count);
}

// Index is 1-based and the returned field is trimmed. For example, "a, b,c" with "," and 2: the
// first field is "a", start moves to 3, found is 5, and Mid(3, 2) = " b" becomes "b". An Index
// below 1 or past the last field returns "".
std::string GetField(const std::string& Text, const std::string& Delimiter, long Index) {
    long start = 1;
    long number = 1;
    for (;;) {
        // The search starts one character after the field's first one: an empty field takes the
        // following delimiter into the next field ("a,,b" has the second field ",b").
        const long found = vb::InStr(start + 1, Text, Delimiter);
        const std::string field = found > start ? vb::Mid(Text, start, found - start) : vb::Mid(Text, start);
        if (number == Index)
            return vb::Trim(field);
        if (found == 0)
            return {};
        ++number;
        start = found + vb::Len(Delimiter);
    }
}

// Only the eight characters in the set are removed, so "a:b?.txt" becomes "ab.txt". All other
// characters pass through unchanged.
std::string MakeValidFilename(const std::string& Name) {
    std::string result;
    result.reserve(Name.size());
    for (char c : Name)
        if (std::string_view(":/\\*?<>|").find(c) == std::string_view::npos)
            result += c;
    return result;
}

// Any exception from the lookup counts as the key being absent.
bool ListItemExists(ui::ListView& ListView, const std::string& Key) {
    try {
        ListView.GetListItems().Item(Key);
        return true;
    } catch (...) {
        return false;
    }
}

std::string GetPath(const std::string& Path) {
    return win::ParentFolderOf(Path);
}

std::string GetFile(const std::string& Path) {
    if (vb::Trim(Path).empty())
        return {};
    return std::string(win::FileNameOf(Path));
}

// An empty path becomes "\", and a path already ending in "\" is returned unchanged.
std::string AddEndPath(const std::string& Path) {
    if (!Path.empty() && Path.back() == '\\')
        return Path;
    return Path + '\\';
}

std::string AppPath() {
    return AddEndPath(vb::App().Path());
}

// Text that cannot convert to a Boolean gives false instead of an error.
bool StringToBoolean(const std::string& Text) {
    try {
        return vb::CBool(vb::Variant(Text));
    } catch (...) {
        return false;
    }
}

std::vector<std::string> Files(const std::string& Folder, const std::string& Pattern) {
    std::vector<std::string> names;
    ErrorReport::RunSteps(": TamsikCommon.Files",
                          {{10, [&] {
                                // A blank pattern lists every file. If listing fails, names stays
                                // empty.
                                const std::string pattern =
                                    vb::Trim(Pattern).empty() ? std::string("*.*") : Pattern;
                                names = win::ListDir(AddEndPath(Folder) + pattern, win::vbNormal);
                            }}});
    return names;
}

std::string READ_INI(const std::string& Section, const std::string& Key, const std::string& File) {
    std::string value;
    ErrorReport::RunSteps(": TamsikCommon.READ_INI",
                          {{10, [&] { value = win::GetPrivateProfileString(Section, Key, "", 128, File); }}});
    return value;
}

namespace {

// "Text files\0*.txt\0All\0*.*\0" in the common dialog control's form "Text files|*.txt|All|*.*".
std::string FilterForDialog(const std::string& windowsFilter) {
    std::string filter = windowsFilter;
    // Trailing NULs are stripped first; otherwise the terminating NULs would become trailing "|"
    // characters.
    while (!filter.empty() && filter.back() == '\0')
        filter.pop_back();
    std::replace(filter.begin(), filter.end(), '\0', '|');
    return filter;
}

} // namespace

std::string GetSavedFilename(const std::string& Filter, const std::string& FileName,
                             const std::string& InitialDir, const std::string& Title,
                             const std::string& DefaultExt, long Owner) {
    (void)Owner; // windows have no owners here
    std::string chosen;
    ErrorReport::RunSteps(": TamsikCommon.GetSavedFilename",
                          {{10, [&] {
                                ui::FileRequest request;
                                request.Kind = ui::FileDialogKind::Save;
                                request.Title = Title;
                                request.Filter = FilterForDialog(vb::Trim(Filter));
                                request.FileName = FileName;
                                request.InitDir = InitialDir;
                                request.DefaultExt = vb::Trim(DefaultExt);
                                request.Flags =
                                    0x280006; // overwrite prompt, hide read-only, explorer style, long names
                                // A cancelled dialog yields no value, which becomes "".
                                chosen = ui::CurrentUser().FileDialog(request).value_or(std::string{});
                            }}});
    return chosen;
}

std::string BrowseForFolder(const std::string& Title, long Owner) {
    (void)Owner;
    std::string folder;
    ErrorReport::RunSteps(": TamsikCommon.BrowseForFolder",
                          {{10, [&] { folder = ui::BrowseForFolder(Title); }}});
    return folder;
}

std::string NTDomainUserName() {
    return vb::UCase(win::UserName());
}

void SetListViewCheckBoxes(ui::ListView& ListView, bool Show) {
    ErrorReport::RunSteps(": TamsikCommon.SetListViewCheckBoxes",
                          {{10, [&] { ListView.SetCheckboxes(Show); }}});
}

namespace {

// The index is 1-based. Out-of-range indexes give nullptr, so CheckedItem returns false and
// SetCheck does nothing.
ui::ListItem* ItemAt(ui::ListView& ListView, long Index) {
    auto& items = ListView.GetListItems();
    if (Index < 1 || Index > items.Count())
        return nullptr;
    return &items.Item(static_cast<int>(Index));
}

} // namespace

bool CheckedItem(ui::ListView& ListView, long Index) {
    bool checked = false;
    ErrorReport::RunSteps(": TamsikCommon.CheckedItem", {{10, [&] {
                                                              if (const auto* item = ItemAt(ListView, Index))
                                                                  checked = item->Checked();
                                                          }}});
    return checked;
}

void SetCheck(ui::ListView& ListView, long Index, bool Checked) {
    ErrorReport::RunSteps(": TamsikCommon.SetCheck", {{10, [&] {
                                                           if (auto* item = ItemAt(ListView, Index))
                                                               item->SetChecked(Checked);
                                                       }}});
}

namespace detail {

// Both bounds must be 0-based indexes below size, so an empty array always fails. Negative values
// are rejected before the casts, where they would otherwise wrap to huge sizes. Failure is
// reported as Subscript out of range at step 10 and returns false.
bool CheckSortBounds(std::size_t size, long Low, long High) {
    const bool inside = Low >= 0 && High >= 0 && static_cast<std::size_t>(Low) < size &&
                        static_cast<std::size_t>(High) < size;
    if (!inside)
        ErrorReport::Show(vb::Error(vb::err::SubscriptOutOfRange), ": TamsikCommon.QuickSort", 10);
    return inside;
}

} // namespace detail

} // namespace TamsikCommon
