#include "platform/vbide/VBComponent.h"

#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Text.h"
#include "platform/vbide/FileAccess.h"
#include "platform/vbide/FormValues.h"
#include "platform/vbide/FrxFile.h"
#include "platform/vbide/ProjectFile.h"
#include "platform/vbide/SourceControl.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/vbide/VBProject.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vbide {

namespace {

bool StartsWithWord(std::string_view text, std::string_view word) {
    const auto trimmed = vb::TrimBlanks(text);
    if (!vb::StartsWithNoCase(trimmed, word))
        return false;
    return trimmed.size() == word.size() || trimmed[word.size()] == ' ' || trimmed[word.size()] == '\t';
}

// The first word of a line: its characters up to the first blank, blanks before it skipped.
std::string_view FirstWordOf(std::string_view text) {
    text = vb::TrimLeftBlanks(text);
    const auto blank = text.find_first_of(" \t");
    return blank == std::string_view::npos ? text : text.substr(0, blank);
}

// The name in 'Attribute VB_Name = "x"', or "" when the line is not that attribute.
std::string AttributeName(std::string_view line) {
    const auto trimmed = vb::TrimBlanks(line);
    if (!StartsWithWord(trimmed, "Attribute"))
        return {};
    const auto rest = vb::TrimBlanks(trimmed.substr(9));
    const auto equals = rest.find('=');
    if (equals == std::string_view::npos ||
        !vb::EqualsNoCase(vb::TrimBlanks(rest.substr(0, equals)), "VB_Name"))
        return {};
    return Unquote(rest.substr(equals + 1));
}

std::string NewFileText(vbext_ComponentType type, const std::string& name) {
    const std::string attributes = "Attribute VB_Name = \"" + name + "\"\r\n";
    const std::string objectAttributes =
        "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
        "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = False\r\n";
    auto designer = [&](const std::string& progId) {
        return "VERSION 5.00\r\nBegin " + progId + " " + name + " \r\n   Caption         =   \"" + name +
               "\"\r\n   ClientHeight    =   3195\r\n   ClientLeft      =   60\r\n   ClientTop       =   "
               "345\r\n"
               "   ClientWidth     =   4680\r\n   ScaleHeight     =   3195\r\n   ScaleWidth      =   "
               "4680\r\nEnd\r\n" +
               attributes + objectAttributes + "Option Explicit\r\n";
    };
    if (type == vbext_ct_StdModule)
        return attributes + "Option Explicit\r\n";
    if (type == vbext_ct_ClassModule)
        return "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\n  Persistable = 0  "
               "'NotPersistable\r\n"
               "  DataBindingBehavior = 0  'vbNone\r\n  DataSourceBehavior  = 0  'vbNone\r\n"
               "  MTSTransactionMode  = 0  'NotAnMTSObject\r\nEND\r\n" +
               attributes +
               "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = True\r\n"
               "Attribute VB_PredeclaredId = False\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n";
    const auto& kind = ComponentKind::Of(type);
    return kind.designer ? designer(std::string(kind.progId)) : std::string();
}

// The binary file beside a designer's source: ".frx" for a form, ".ctx" for a user control,
// ".pgx" for a property page, ".dox" for a user document, ".dca" for an ActiveX designer.
std::string CompanionExtension(std::string_view fileName) {
    const auto* kind = ComponentKind::OfExtension(files::ExtensionOf(fileName));
    return kind && !kind->companion.empty() ? std::string(kind->companion) : ".frx";
}

// Parses the designer block that starts at lines[index] and moves index past it. The parser works
// on copied lines; only the lines up to the block's end are copied (found by counting Begin and
// End lines), not the code below it. When the parser needs more than that (a broken block), it
// gets every line, so that its message is the same.
std::shared_ptr<DesignerNode> ParseDesignerBlock(const std::vector<SourceLineView>& lines, std::size_t& index,
                                                 const std::string& fileName) {
    std::size_t end = index;
    for (long depth = 0; end < lines.size(); ++end) {
        const auto first = FirstWordOf(lines[end].text);
        depth += vb::EqualsNoCase(first, "Begin") ? 1 : vb::EqualsNoCase(first, "End") ? -1 : 0;
        if (depth == 0)
            break;
    }
    auto parse = [&](std::size_t count) {
        std::vector<SourceLine> copied;
        copied.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            copied.push_back(CopyOf(lines[i]));
        std::size_t next = 0;
        auto root = ParseDesigner(copied, index, next, fileName);
        index = next;
        return root;
    };
    std::shared_ptr<DesignerNode> root;
    // A block the parser cannot close within those lines is parsed again with every line below.
    if (end < lines.size() && !vb::ResumeNextReporting([&] { root = parse(end + 1); }))
        return root;
    return parse(lines.size());
}

// ParseDesignerBlock's checks and its move of index, without the tree. The check copies nothing,
// so it reads the lines as they are: ParseDesignerBlock's result does not depend on how many it copies.
DesignerHead CheckDesignerBlock(const std::vector<SourceLineView>& lines, std::size_t& index,
                                const std::string& fileName) {
    std::size_t next = 0;
    const DesignerHead head = CheckDesigner(lines, index, next, fileName);
    index = next;
    return head;
}

// The bytes of lines[first, end), line ends included: the lines are views into one text, one after
// the other, each line's end right after its text (a last line without one has an empty view).
std::string BytesOfLines(const std::vector<SourceLineView>& lines, std::size_t first, std::size_t end) {
    if (first == end)
        return {};
    const char* begin = lines[first].text.data();
    const auto& last = lines[end - 1];
    const char* stop = last.text.data() + last.text.size() + last.eol.size();
    return {begin, static_cast<std::size_t>(stop - begin)};
}

// A property of the designer block whose value refers to a record of the binary companion:
// Picture = "frmMain.frx":0152, or Text = $"frmMain.frx":0010 for a long text.
struct CompanionReference {
    std::size_t line;           // the line's index in the file
    std::string_view control;   // the control (or the designer) the property belongs to
    std::string_view property;  // "Picture"
    std::string_view file;      // the file name it gives ("frmMain.frx")
    std::string_view reference; // the value as written
};

// The file name a property's value gives when the value refers to a record of a binary file with
// that extension ($"name.frx":0010, "name.frx":0152); nullopt for any other value.
std::optional<std::string_view> ReferencedFile(std::string_view value, std::string_view extension) {
    value = vb::TrimBlanks(value);
    if (!value.empty() && value.front() == '$')
        value.remove_prefix(1);
    const auto close = value.empty() || value.front() != '"' ? std::string_view::npos : value.find('"', 1);
    if (close == std::string_view::npos || close + 2 >= value.size() || value[close + 1] != ':')
        return std::nullopt;
    const auto digits = value.substr(close + 2);
    const auto file = value.substr(1, close - 1);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) ||
        file.size() <= extension.size() ||
        !vb::EqualsNoCase(file.substr(file.size() - extension.size()), extension))
        return std::nullopt;
    return file;
}

// The properties of the designer block, lines[first, end), that refer to records of the binary
// companion with that extension: the designer's values are then in that file.
std::vector<CompanionReference> CompanionReferences(const std::vector<SourceLineView>& lines,
                                                    std::size_t first, std::size_t end,
                                                    std::string_view extension) {
    std::vector<CompanionReference> references;
    std::vector<std::string_view> controls; // the Begin lines' names, the innermost last
    for (std::size_t i = first; i < end; ++i) {
        const auto text = lines[i].text;
        const auto word = FirstWordOf(text);
        if (vb::EqualsNoCase(word, "Begin")) {
            // "Begin VB.TextBox txtNote": the class, then the name.
            const auto rest = vb::TrimLeftBlanks(text).substr(word.size());
            const auto progId = FirstWordOf(rest);
            controls.push_back(FirstWordOf(vb::TrimLeftBlanks(rest).substr(progId.size())));
            continue;
        }
        if (vb::EqualsNoCase(word, "End")) {
            if (!controls.empty())
                controls.pop_back();
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (auto file = ReferencedFile(text.substr(equals + 1), extension))
            references.push_back({i, controls.empty() ? std::string_view() : controls.back(),
                                  vb::TrimBlanks(text.substr(0, equals)), *file,
                                  vb::TrimBlanks(text.substr(equals + 1))});
    }
    return references;
}

// The one line end every line of a file has (its last line may have none), CR LF when no line has
// one; nullopt when its lines end in different ways.
std::optional<LineEnd> OneLineEndOf(const std::vector<SourceLineView>& lines) {
    std::string_view seen;
    for (const auto& line : lines) {
        if (line.eol.empty())
            continue;
        if (seen.empty())
            seen = line.eol;
        else if (line.eol != seen)
            return std::nullopt;
    }
    return seen.empty() ? LineEnd::CrLf : LineEndOf(seen);
}

// A name that stays in the folder it is looked for in: no folder part, drive or wildcard.
bool IsPlainFileName(std::string_view name) {
    return !vb::TrimBlanks(name).empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 ||
                      std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
           });
}

// "txtNote.Text", or "Text" for a property outside any control.
std::string PropertyName(const CompanionReference& reference) {
    return reference.control.empty() ? std::string(reference.property)
                                     : std::string(reference.control) + "." + std::string(reference.property);
}

struct Companion {
    std::string fileName;
    std::string bytes;
};

// Reports a companion that cannot be taken: in `failure` when the caller asks for it (and the
// designer goes on without it), else as a missing one is, unless `raise`.
std::optional<Companion> CompanionFailed(const vb::Error& error, std::optional<vb::Error>* failure,
                                         bool raise) {
    if (failure)
        *failure = error;
    else if (raise)
        throw error;
    return std::nullopt;
}

// The designer's binary file: the one its block's references name (a plain name, looked for in the
// form's folder only), else the one of the form's own name when it is there. It is looked up once.
// A reference that names no plain file name is refused; with `failure` given, a missing or
// unreadable file that the block refers to, or a record it cannot give whole (cut short), is
// reported there, naming the file, the form and the property.
std::optional<Companion> ReadCompanion(const std::string& form,
                                       const std::vector<CompanionReference>& references,
                                       std::optional<vb::Error>* failure) {
    for (const auto& reference : references)
        if (!IsPlainFileName(reference.file))
            return CompanionFailed(
                vb::Error(vb::err::BadFileNameOrNumber, form + ":" + std::to_string(reference.line + 1) +
                                                            ": '" + std::string(reference.file) + "' of " +
                                                            PropertyName(reference) +
                                                            " is not a plain file name: it is not read"),
                failure, false);
    const auto path =
        files::FolderOf(form) + (references.empty() ? files::BaseNameOf(form) + CompanionExtension(form)
                                                    : std::string(references.front().file));
    Companion companion{path, {}};
    try {
        companion.bytes = files::Read(path);
    } catch (const vb::Error& error) {
        const bool missing =
            error.Number() == vb::err::FileNotFound || error.Number() == vb::err::PathNotFound;
        // A designer that refers to no record may have no binary file (nor one that is a folder).
        if (references.empty() && (missing || !files::Exists(path)))
            return std::nullopt;
        return CompanionFailed(error, failure, !missing);
    }
    if (!failure)
        return companion;
    for (const auto& reference : references) {
        if (frx::Holds(companion.bytes, reference.property, reference.reference))
            continue;
        *failure =
            vb::Error(kErrInvalidFileFormat, "'" + path + "' is cut short: it holds no whole record for " +
                                                 PropertyName(reference) + " of '" + form + "' (line " +
                                                 std::to_string(reference.line + 1) + ": " +
                                                 std::string(reference.reference) + ")");
        break;
    }
    return companion;
}

} // namespace

std::shared_ptr<VBComponent> VBComponent::Load(const std::shared_ptr<VBProject>& project,
                                               vbext_ComponentType type, const std::string& fileName,
                                               win::PathResolver* paths,
                                               std::optional<vb::Error>* companionFailure) {
    std::shared_ptr<VBComponent> component(new VBComponent(project, type));
    auto bytes = files::Read(fileName, paths);
    component->m_fileName = fileName;
    component->Parse(bytes, fileName, companionFailure);
    component->m_saved = component->MarkOf(bytes);
    return component;
}

std::shared_ptr<VBComponent> VBComponent::CreateNew(const std::shared_ptr<VBProject>& project,
                                                    vbext_ComponentType type, const std::string& name) {
    if (!ComponentKind::Of(type).creatable)
        vb::Raise(vb::err::InvalidProcedureCall, {}, "A component of this type cannot be created empty");
    std::shared_ptr<VBComponent> component(new VBComponent(project, type));
    component->Parse(NewFileText(type, name), name);
    return component;
}

void VBComponent::Parse(std::string_view bytes, const std::string& fileName,
                        std::optional<vb::Error>* companionFailure) {
    // The new state is read into locals and taken over only when all of it is there: a broken file,
    // an unreadable companion file or memory running out leaves the component as it was.
    if (IsBinary()) {
        std::string binary(bytes);
        std::string name =
            m_type == vbext_ct_ResFile ? files::BaseNameOf(fileName) : files::FileNameOf(fileName);
        m_prelude.clear();
        m_designerRoot.reset();
        m_designerText.clear();
        m_codeEols.clear();
        m_binary = std::move(binary);
        m_name = std::move(name);
        return;
    }
    const auto lines = SplitSourceLines(bytes);
    const auto lineEnd = OneLineEndOf(lines);
    std::vector<SourceLine> prelude;
    std::string designerText;
    auto type = m_type;
    std::size_t index = 0;
    std::shared_ptr<DesignerNode> root;
    std::optional<std::string_view> designerName; // the block's root name, when there is a block
    std::vector<CompanionReference> references;   // the block's references to its binary file
    if (type == vbext_ct_ClassModule) {
        if (index < lines.size() && StartsWithWord(lines[index].text, "VERSION"))
            prelude.push_back(CopyOf(lines[index++]));
        if (index < lines.size() && vb::EqualsNoCase(vb::TrimBlanks(lines[index].text), "BEGIN")) {
            while (index < lines.size()) {
                prelude.push_back(CopyOf(lines[index]));
                if (vb::EqualsNoCase(vb::TrimBlanks(lines[index++].text), "END"))
                    break;
            }
        }
    } else if (ComponentKind::Of(type).designer) {
        while (index < lines.size() && !StartsWithWord(lines[index].text, "Begin"))
            prelude.push_back(CopyOf(lines[index++]));
        if (index == lines.size())
            vb::Raise(321, {}, fileName + ": no designer block (\"Begin\") found");
        // Checked here so that a broken block is refused at once, then kept as text (HasDesigner); the
        // tree is built when something asks for it, or now for a designer object that shows it.
        const std::size_t blockStart = index;
        if (m_designer)
            root = ParseDesignerBlock(lines, index, fileName);
        const DesignerHead head =
            root ? DesignerHead{root->progId, root->name} : CheckDesignerBlock(lines, index, fileName);
        if (!root)
            designerText = BytesOfLines(lines, blockStart, index);
        references = CompanionReferences(lines, blockStart, index, CompanionExtension(m_fileName));
        designerName = head.name;
        const auto progId = head.progId;
        // An MDI form and an MS form share their file's kind with another; the designer's class tells.
        if (type == vbext_ct_VBForm && vb::EqualsNoCase(progId, ComponentKind::Of(vbext_ct_VBMDIForm).progId))
            type = vbext_ct_VBMDIForm;
        if (type == vbext_ct_ActiveXDesigner &&
            vb::EqualsNoCase(progId, ComponentKind::Of(vbext_ct_MSForm).progId))
            type = vbext_ct_MSForm;
    }
    const std::size_t codeStart = index;
    std::vector<std::string_view> codeLines;
    std::vector<LineEnd> codeEols;
    codeLines.reserve(lines.size() - index);
    codeEols.reserve(lines.size() - index);
    for (; index < lines.size(); ++index) {
        codeLines.push_back(lines[index].text);
        codeEols.push_back(LineEndOf(lines[index].eol));
    }
    std::string name;
    for (std::size_t i = 0; i < codeLines.size(); ++i) {
        if (auto attribute = AttributeName(codeLines[i]); !attribute.empty()) {
            // A designer's name is checked as its block's names are: it may name the files made from it.
            if (designerName && !IsPathSafeName(attribute))
                vb::Raise(321, {},
                          fileName + ":" + std::to_string(codeStart + i + 1) + ": '" + attribute +
                              "' is not a valid name");
            name = attribute;
            break;
        }
    }
    if (name.empty())
        name = designerName ? std::string(*designerName) : files::BaseNameOf(fileName);
    std::optional<Companion> companion;
    const bool hasDesigner = root || !designerText.empty();
    if (hasDesigner && !m_fileName.empty())
        companion = ReadCompanion(m_fileName, references, companionFailure);
    std::string codeName = name; // the code module's own copy, made before anything changes
    if (!m_code)
        m_code.emplace(name);
    m_code->LoadViews(codeLines); // all or nothing; from here on nothing throws

    m_type = type;
    m_lineEnd = lineEnd;
    m_prelude = std::move(prelude);
    m_codeEols = std::move(codeEols);
    m_name = std::move(name);
    m_code->SetName(std::move(codeName));
    m_code->SetParent(this);
    m_designerRoot = m_designer ? std::move(root) : nullptr;
    m_designerText = std::move(designerText);
    if (m_designer) // a designer object already shows this component: it gets the new tree
        m_designer->Reset(m_designerRoot);
    m_frxLoaded = companion.has_value();
    m_frxFileName = companion ? std::move(companion->fileName) : std::string();
    m_frxBytes = companion ? std::move(companion->bytes) : std::string();
}

std::string VBComponent::Serialize() const {
    if (IsBinary())
        return m_binary;
    std::string out;
    out.reserve(m_saved.digest.Size() + m_saved.digest.Size() / 4);
    auto append = [&out](const std::vector<SourceLine>& lines) {
        for (const auto& line : lines)
            out.append(line.text).append(line.eol);
    };
    append(m_prelude);
    if (m_designerRoot)
        append(SerializeDesigner(*m_designerRoot));
    else
        out.append(m_designerText);
    const auto lines = m_code ? m_code->LineViewsForSave() : std::vector<std::string_view>{};
    // Code lines keep the line ends they were read with while their number stays the same; other
    // lines end as every line of the file did (CR LF when its lines ended in different ways).
    const bool sameShape = lines.size() == m_codeEols.size();
    const std::string_view newEol = TextOf(m_lineEnd.value_or(LineEnd::CrLf));
    const std::string_view finalEol = m_codeEols.empty() ? newEol : TextOf(m_codeEols.back());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view eol =
            sameShape ? TextOf(m_codeEols[i]) : (i + 1 == lines.size() ? finalEol : newEol);
        if (eol.empty() && i + 1 < lines.size())
            eol = newEol;
        out.append(lines[i]).append(eol);
    }
    // Never a mix of line ends that the file did not have: an edited file whose lines ended in
    // different ways is written with CR LF throughout, and the lines a designer adds (in CR LF) take
    // the file's own end.
    if (m_lineEnd ? m_designerRoot && *m_lineEnd != LineEnd::CrLf : !sameShape)
        UseLineEnds(out, newEol);
    return out;
}

vbext_FileType VBComponent::FileType() const {
    return ComponentKind::Of(m_type).fileType;
}

void VBComponent::SetName(const std::string& name) {
    if (name == m_name)
        return;
    if (!IsIdentifier(name))
        vb::Raise(vb::err::InvalidPropertyValue, {},
                  "Invalid property value: '" + name + "' is not a valid name");
    auto project = Project();
    if (project) {
        for (const auto& other : *project->VBComponents())
            if (other.get() != this && vb::EqualsNoCase(other->Name(), name))
                vb::Raise(kErrNameConflict, {},
                          "Name conflicts with existing module, project, or object library");
    }
    // Everything the rename changes is made beside what it replaces; the code's new lines are taken
    // last of what may fail (all or nothing), then only moves follow. A rename that fails (memory
    // running out) leaves the component, its code and its project as they were.
    const auto& root = DesignerTree(); // built now, when it must be: building may fail
    std::string oldName = m_name;
    std::string newName = name;
    std::string rootName = root ? name : std::string();
    std::string codeName = m_code ? name : std::string();
    std::optional<ProjectFile> projectFile;
    if (project)
        projectFile = project->FileWithComponentRenamed(*this, name, oldName);
    if (auto lines = LinesWithAttributeName(name))
        m_code->Load(std::move(*lines));

    m_name = std::move(newName);
    ++m_edits;
    if (root) {
        root->name = std::move(rootName);
        root->renamed = true;
    }
    if (m_code)
        m_code->SetName(std::move(codeName));
    if (project)
        project->ComponentRenamed(*this, std::move(*projectFile), oldName);
}

std::optional<std::vector<std::string>> VBComponent::LinesWithAttributeName(const std::string& name) const {
    if (!m_code)
        return std::nullopt;
    auto lines = m_code->AllLinesForSave();
    for (auto& line : lines) {
        if (AttributeName(line).empty())
            continue;
        auto equals = line.find('=');
        line = line.substr(0, equals + 1) + " \"" + name + "\"";
        return lines;
    }
    return std::nullopt;
}

long VBComponent::IconState() const {
    if (m_iconState)
        return *m_iconState;
    const auto project = Project();
    if (!project || m_fileName.empty())
        return vbext_scc_NotControlled;
    return SccStatusOf(project->FileName(), m_fileName);
}

std::string VBComponent::FileNames(short index) const {
    if (index == 1)
        return m_fileName;
    if (index == 2 && !m_frxFileName.empty())
        return m_frxFileName;
    vb::Raise(vb::err::SubscriptOutOfRange);
}

short VBComponent::FileCount() const noexcept {
    if (m_fileName.empty())
        return 0;
    return m_frxFileName.empty() ? 1 : 2;
}

bool VBComponent::IsDirty() const {
    return m_fileName.empty() || UnsavedBytes().has_value();
}

VBComponent::SavedMark VBComponent::MarkOf(std::string_view bytes) const {
    return {ContentDigest(bytes), m_code ? m_code->Revision() : 0, m_edits};
}

bool VBComponent::UnchangedSinceSaved() const {
    // A designer object edits the designer block without counting its changes.
    return !m_designer && m_saved.codeRevision == (m_code ? m_code->Revision() : 0) &&
           m_saved.edits == m_edits;
}

std::optional<VBComponent::Unsaved> VBComponent::UnsavedBytes() const {
    if (m_fileName.empty() || UnchangedSinceSaved())
        return std::nullopt;
    auto bytes = Serialize();
    auto mark = MarkOf(bytes);
    if (mark.digest == m_saved.digest) {
        m_saved = mark; // changed and changed back: the same bytes as the file's
        return std::nullopt;
    }
    return Unsaved{std::move(bytes), mark};
}

bool VBComponent::WriteFile(const std::string& fileName, const std::string& bytes, vbext_FileType type) {
    auto project = Project();
    if (!project) {
        files::WriteAtomic(fileName, bytes);
        return true;
    }
    return project->WriteWithEvents(fileName, bytes, type);
}

namespace {

// Points the designer's ".frx" references at the file of the new name ("frmOld.frx":0010 becomes
// "frmNew.frx":0010), as VB does when a form is saved under another name.
void RenameFrxReferences(std::vector<DesignerItem>& items, const std::string& oldFrx,
                         const std::string& newFrx) {
    for (auto& item : items) {
        if (item.kind == DesignerItem::Kind::Group)
            RenameFrxReferences(item.items, oldFrx, newFrx);
        if (item.kind == DesignerItem::Kind::Control)
            RenameFrxReferences(item.control->items, oldFrx, newFrx);
        if (item.kind != DesignerItem::Kind::Property)
            continue;
        auto quoted = item.value.find('"');
        if (quoted == std::string::npos || quoted + 1 + oldFrx.size() + 1 > item.value.size())
            continue;
        if (!vb::EqualsNoCase(std::string_view(item.value).substr(quoted + 1, oldFrx.size()), oldFrx) ||
            item.value[quoted + 1 + oldFrx.size()] != '"')
            continue;
        item.value.replace(quoted + 1, oldFrx.size(), newFrx);
        item.changed = true;
    }
}

} // namespace

void VBComponent::SaveAs(const std::string& fileName) {
    auto project = Project();
    std::string full = project ? files::Combine(project->Folder(), fileName) : files::Combine("", fileName);
    if (full.empty())
        vb::Raise(vb::err::BadFileNameOrNumber, {}, "Bad file name or number");
    if (m_frxLoaded && HasDesigner()) {
        auto oldFrx = files::FileNameOf(m_frxFileName);
        auto newFrx = files::BaseNameOf(full) + CompanionExtension(m_fileName);
        if (!vb::EqualsNoCase(oldFrx, newFrx)) {
            RenameFrxReferences(DesignerTree()->items, oldFrx, newFrx);
            ++m_edits;
        }
    }
    auto bytes = Serialize();
    auto mark = MarkOf(bytes);
    if (!WriteFile(full, bytes, FileType()))
        return;
    if (m_frxLoaded) {
        auto frx = files::FolderOf(full) + files::BaseNameOf(full) + CompanionExtension(m_fileName);
        if (!files::SamePath(frx, m_frxFileName)) {
            if (WriteFile(frx, m_frxBytes, vbext_ft_Frx))
                m_frxFileName = frx;
        }
    }
    auto oldFileName = m_fileName;
    m_fileName = full;
    m_saved = mark;
    if (project && oldFileName != full)
        project->ComponentFileChanged(*this, oldFileName);
}

void VBComponent::Reload() {
    if (m_fileName.empty())
        return;
    auto bytes = files::Read(m_fileName);
    Parse(bytes, m_fileName);
    m_saved = MarkOf(bytes);
    auto project = Project();
    auto vbe = project ? project->VBE() : nullptr;
    if (!vbe)
        return;
    auto self = shared_from_this();
    vbe->Events()->ForComponents(project.get(), [&](VBComponentsEvents& source) {
        if (source.ItemReloaded)
            source.ItemReloaded(self);
    });
}

vbide::CodeModule* VBComponent::CodeModule() {
    if (IsBinary() || !m_code)
        return nullptr;
    return &*m_code;
}

bool VBComponent::HasOpenDesigner() const {
    return HasDesigner() && m_designerOpen;
}

const std::shared_ptr<DesignerNode>& VBComponent::DesignerTree() {
    if (!m_designerRoot && !m_designerText.empty()) {
        const auto lines = SplitSourceLines(m_designerText);
        std::size_t index = 0;
        m_designerRoot = ParseDesignerBlock(lines, index, m_fileName);
        m_designerText = std::string();
    }
    return m_designerRoot;
}

std::shared_ptr<VBForm> VBComponent::Designer() {
    if (!DesignerTree())
        return nullptr;
    if (!m_designer)
        m_designer = std::make_shared<VBForm>(weak_from_this(), m_designerRoot);
    return m_designer;
}

std::shared_ptr<Window> VBComponent::DesignerWindow() {
    if (!HasDesigner())
        return nullptr;
    auto project = Project();
    auto vbe = project ? project->VBE() : nullptr;
    std::shared_ptr<Window> window;
    if (vbe)
        window = vbe->OpenWindow(shared_from_this(), vbext_wt_Designer);
    m_designerOpen = true;
    return window;
}

void VBComponent::Activate() {
    auto project = Project();
    auto vbe = project ? project->VBE() : nullptr;
    if (HasDesigner())
        DesignerWindow();
    else if (vbe && m_code)
        vbe->SetActiveCodePane(shared_from_this());
    if (!vbe)
        return;
    auto self = shared_from_this();
    vbe->Events()->ForComponents(project.get(), [&](VBComponentsEvents& source) {
        if (source.ItemActivated)
            source.ItemActivated(self);
    });
}

std::shared_ptr<vbide::Properties> VBComponent::Properties() {
    auto designer = Designer();
    return designer ? designer->Properties() : nullptr;
}

void VBComponent::CloseDesigner() {
    m_designerOpen = false;
}

std::string VBComponent::FrxFileName() const {
    return m_frxFileName;
}

std::shared_ptr<vbide::VBComponents> VBComponent::Collection() const {
    auto project = Project();
    return project ? project->VBComponents() : nullptr;
}

} // namespace vbide
