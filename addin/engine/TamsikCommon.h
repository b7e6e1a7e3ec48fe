#pragma once
// TamsikCommon: the add-in's small shared procedures (form placement, text and path functions, a
// profile-file read, the Save As and folder dialogs, list-view check boxes, the user name, a sort).
//
// Paths are Windows paths with "\" as separator. Procedures that can fail show the standard error
// report (ErrorReport.h) under ": TamsikCommon.<name>" and answer their empty result after Abort;
// ListItemExists and StringToBoolean answer False on any error instead.
//
//   GetField("Button=cmd", "=", 2)  == "cmd"
//   GetField("a,,b", ",", 2)        == ",b"     (an empty field takes the next delimiter with it)
//   GetPath("C:\\File.txt")         == "C:\\"   (a bare drive keeps its backslash)
//   GetFile("C:\\Dir\\")            == ""
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {
class Form;
class ListView;
} // namespace ui

namespace TamsikCommon {

// Centres a form in the normal window state on the screen; minimised or maximised forms stay put.
void form_center(ui::Form& Form);
// Keeps the form above all other windows (OnTop True) or not.
void Form_Topmost(ui::Form& Form, bool OnTop);
// True when a loaded form has exactly that name (and, with OnlyVisible, is visible).
bool FormLoaded(const std::string& FormName, bool OnlyVisible);

// The number of CR LF pairs plus 1 (an empty text counts 1). Past 32767 lines: error 6 (Overflow).
short LineCount(const std::string& Text);
// The Index-th (1-based) field of Text, trimmed; "" when there are fewer fields or Index < 1.
std::string GetField(const std::string& Text, const std::string& Delimiter, long Index);
// Name without any of : / \ * ? < > |
std::string MakeValidFilename(const std::string& Name);
// True when the list view has an item with that key; never raises.
bool ListItemExists(ui::ListView& ListView, const std::string& Key);
// The folder part (win::ParentFolderOf): the text before the last "\" or "/", keeping a root's "\"
// ("C:\File.txt" gives "C:\"); "C:" for "C:File.txt"; "" for a path without a folder.
std::string GetPath(const std::string& Path);
// The file name (win::FileNameOf): the part after the last "\" or "/" or a drive's colon; the whole
// path without any; "" for a blank path.
std::string GetFile(const std::string& Path);
// Path ending in "\" ("" gives "\").
std::string AddEndPath(const std::string& Path);
// The add-in's own folder (App.Path), ending in "\".
std::string AppPath();
// "True", "False" or a number (0 is False); anything else is False. Never raises.
bool StringToBoolean(const std::string& Text);
// Names (without folder) of the normal files in Folder matching Pattern ("*.*" when blank), in the
// folder listing's order; hidden files and folders are left out.
std::vector<std::string> Files(const std::string& Folder, const std::string& Pattern = "*.*");
// A profile-file value (at most 127 characters); "" when missing.
std::string READ_INI(const std::string& Section, const std::string& Key, const std::string& File);
// The Save As dialog through the current user. Filter is in the Windows form (description and pattern
// pairs, each followed by a NUL character); the chosen path, or "" when the user cancels.
std::string GetSavedFilename(const std::string& Filter, const std::string& FileName,
                             const std::string& InitialDir, const std::string& Title,
                             const std::string& DefaultExt, long Owner = 0);
// The folder browser through the current user; "" when cancelled.
std::string BrowseForFolder(const std::string& Title, long Owner = 0);
// The logged-on user's name in upper case.
std::string NTDomainUserName();

// List-view check boxes. CheckedItem and SetCheck take 1-based item positions; a position with no
// item answers False or changes nothing, as the window messages they stand for do.
void SetListViewCheckBoxes(ui::ListView& ListView, bool Show);
bool CheckedItem(ui::ListView& ListView, long Index);
void SetCheck(ui::ListView& ListView, long Index, bool Checked);

// One step of a procedure under the standard error report, for steps inside loops (ErrorReport's
// RunSteps takes a fixed list): a vb::Error shows the report; Retry runs the step again.
enum class StepOutcome { Done, Ignored, Aborted };
StepOutcome RunReported(std::string_view Source, long Line, const std::function<void()>& Action);

namespace detail {
// Error 9 through the standard error report when the bounds lie outside the array; false then.
bool CheckSortBounds(std::size_t size, long Low, long High);
} // namespace detail

// Sorts Items[Low] through Items[High] (positions in the vector) in ascending order of the elements'
// own operator<: a quicksort around the middle element ((Low + High) / 2, halves rounded to even).
// Bounds are 16-bit, as in VB.
template <typename T> void QuickSort(std::vector<T>& Items, short Low, short High) {
    if (Low >= High)
        return;
    if (!detail::CheckSortBounds(Items.size(), Low, High))
        return;
    long i = Low;
    long j = High;
    const auto middle = static_cast<long>(std::nearbyint((static_cast<double>(Low) + High) / 2.0));
    const T pivot = Items[static_cast<std::size_t>(middle)];
    while (i <= j) {
        while (Items[static_cast<std::size_t>(i)] < pivot && i < High)
            ++i;
        while (pivot < Items[static_cast<std::size_t>(j)] && j > Low)
            --j;
        if (i <= j) {
            std::swap(Items[static_cast<std::size_t>(i)], Items[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (Low < j)
        QuickSort(Items, Low, static_cast<short>(j));
    if (i < High)
        QuickSort(Items, static_cast<short>(i), High);
}

} // namespace TamsikCommon
