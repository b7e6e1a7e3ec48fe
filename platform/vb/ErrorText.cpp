/*
 * Maps VB error numbers to their standard message texts, with a second table for the few texts
 * that carry a name or an index. Both tables are function-local statics, built on first use and
 * shared by every later call. ErrorText looks a number up and falls back to the generic
 * application-defined text. The overload with an insert puts the insert where the %s marker
 * stands, and answers the plain text for a number that has no such marked text.
 */
#include "platform/vb/Error.h"

#include <map>

namespace vb {

namespace {

// Answers the table by reference, so every lookup reuses the one map built on the first call.
const std::map<long, const char*>& Texts() {
    // C++ guarantees that concurrent first calls still build this map only once. The map's keys
    // keep each number unique, with at most one text per number.
    static const std::map<long, const char*> texts{
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {20, "Resume without error"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {48, "Error in loading DLL"},
        {49, "Bad DLL calling convention"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {74, "Can't rename with different drive"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {92, "For loop not initialized"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {321, "Invalid file format"},
        {322, "Can't create necessary temporary file"},
        {325, "Invalid format in resource file"},
        {340, "Control array element doesn't exist"},
        {343, "Object not an array"},
        {360, "Object already loaded"},
        {361, "Can't load or unload this object"},
        {363, "Control specified not found"},
        {364, "Object was unloaded"},
        {365, "Unable to unload within this context"},
        {380, "Invalid property value"},
        {381, "Invalid property array index"},
        {383, "Property is read-only"},
        {387, "Property can't be set on this control"},
        {400, "Form already displayed; can't show modally"},
        {401, "Can't show non-modal form when modal form is displayed"},
        {420, "Invalid object reference"},
        {422, "Property not found"},
        {423, "Property or method not found"},
        {424, "Object required"},
        {425, "Invalid object use"},
        {429, "ActiveX component can't create object"},
        {430, "Class does not support Automation or does not support expected interface"},
        {432, "File name or class name not found during Automation operation"},
        {438, "Object doesn't support this property or method"},
        {440, "Automation error"},
        {445, "Object doesn't support this action"},
        {449, "Argument not optional"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {453, "Specified DLL function not found"},
        {457, "This key is already associated with an element of this collection"},
        {458, "Variable uses an Automation type not supported in Visual Basic"},
        {459, "Object or class does not support the set of events"},
        {460, "Invalid clipboard format"},
        {461, "Method or data member not found"},
        {462, "The remote server machine does not exist or is unavailable"},
        {463, "Class not registered on local machine"},
        {481, "Invalid picture"},
        {482, "Printer error"},
        {735, "Can't save file to TEMP"},
        {744, "Search text not found"},
        {746, "Replacements too long"},
        {31001, "Out of memory"},
        {31004, "No object"},
        {31018, "Class is not set"},
        {31027, "Unable to activate object"},
        {31032, "Unable to create embedded object"},
        {31036, "Error saving to file"},
        {31037, "Error loading from file"},
        {32755, "Cancel was selected."},
        {35600, "Index out of bounds"},
        {35601, "Element not found"},
        {35602, "Key is not unique in collection"},
        {35603, "Invalid key"},
    };
    return texts;
}

// Texts into which VB puts a name or an index; %s marks the place.
const std::map<long, const char*>& TextsWithInsert() {
    // Only the numbers listed here take an insert, and each of these texts holds exactly one %s.
    // Each of these numbers also has a plain text in Texts for calls without an insert.
    static const std::map<long, const char*> texts{
        {340, "Control array element '%s' doesn't exist"},
        {383, "'%s' property is read-only"},
        {387, "'%s' property can't be set on this control"},
    };
    return texts;
}

} // namespace

// A number without an entry gets the generic text rather than an empty string. Examples are 0,
// negative numbers such as vbObjectError + n, and any number missing from the table.
std::string ErrorText(long number) {
    const auto it = Texts().find(number);
    // Both branches are const char*, and the result is copied into the returned std::string.
    return it != Texts().end() ? it->second : "Application-defined or object-defined error";
}

// ErrorText(383, "Caption") gives "'Caption' property is read-only". ErrorText(5, "x") ignores the
// insert and answers the plain text for 5.
std::string ErrorText(long number, std::string_view insert) {
    const auto it = TextsWithInsert().find(number);
    if (it == TextsWithInsert().end())
        return ErrorText(number);
    std::string text = it->second;
    // find gives the marker's position. replace then swaps its two characters for the insert. Only
    // one replacement runs, so a %s inside the insert itself is left as it is.
    const auto at = text.find("%s");
    return text.replace(at, 2, insert);
}

} // namespace vb
