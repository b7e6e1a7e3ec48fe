// The command bar objects' members as late-bound calls see them.
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CommandBars.h"

namespace vbide {

namespace {

// A missing or Empty argument gives nullopt, so each caller applies its own default through
// value_or; any other value goes through CLng.
std::optional<long> OptionalLong(const com::Args& args, std::size_t index) {
    const auto value = com::OptionalArg(args, index, {});
    if (value.IsEmpty())
        return std::nullopt;
    return vb::CLng(value);
}

// Item's key: a number is a position, anything else a name or caption.
template <typename Collection> vb::Variant ItemOf(const Collection& collection, const com::Args& args) {
    // A string key is always a name or caption, so Item("2") looks for a caption "2", while
    // Item(2.5) converts through CLng to a position.
    com::CheckArgCount(args, 1);
    const auto& key = com::Arg(args, 0);
    if (key.IsString())
        return vb::ObjectRef(collection.Item(std::string_view(*key.String())));
    return vb::ObjectRef(collection.Item(static_cast<long>(vb::CLng(key))));
}

} // namespace

// Each writable property routes through its Set method. The getters read the fields directly,
// except FaceId and Style, which go through their accessors.
void CommandBarControl::DeclareMembers() {
    DeclareProperty(
        "Caption", [this] { return vb::Variant(m_caption); },
        [this](const vb::Variant& v) { SetCaption(vb::CStr(v)); });
    DeclareProperty(
        "Tag", [this] { return vb::Variant(m_tag); }, [this](const vb::Variant& v) { SetTag(vb::CStr(v)); });
    DeclareProperty(
        "TooltipText", [this] { return vb::Variant(m_tooltipText); },
        [this](const vb::Variant& v) { SetTooltipText(vb::CStr(v)); });
    DeclareProperty(
        "Parameter", [this] { return vb::Variant(m_parameter); },
        [this](const vb::Variant& v) { SetParameter(vb::CStr(v)); });
    DeclareProperty(
        "BeginGroup", [this] { return vb::Variant(m_beginGroup); },
        [this](const vb::Variant& v) { SetBeginGroup(vb::CBool(v)); });
    DeclareProperty(
        "HelpContextId", [this] { return vb::Variant(m_helpContextId); },
        [this](const vb::Variant& v) { SetHelpContextId(vb::CLng(v)); });
    DeclareProperty(
        "Enabled", [this] { return vb::Variant(m_enabled); },
        [this](const vb::Variant& v) { SetEnabled(vb::CBool(v)); });
    DeclareProperty(
        "Visible", [this] { return vb::Variant(m_visible); },
        [this](const vb::Variant& v) { SetVisible(vb::CBool(v)); });
    DeclareProperty(
        "FaceId", [this] { return vb::Variant(FaceId()); },
        [this](const vb::Variant& v) { SetFaceId(vb::CLng(v)); });
    DeclareProperty(
        "Style", [this] { return vb::Variant(static_cast<long>(Style())); },
        [this](const vb::Variant& v) { SetStyle(vb::CLng(v)); });
    // Id, Type, BuiltIn, Index, Controls and Parent are declared with a getter only, so late-bound
    // code can read them but not assign them.
    DeclareProperty("Id", [this] { return vb::Variant(m_id); });
    DeclareProperty("Type", [this] { return vb::Variant(static_cast<long>(m_type)); });
    DeclareProperty("BuiltIn", [this] { return vb::Variant(m_builtIn); });
    DeclareProperty("Index", [this] { return vb::Variant(Index()); });
    DeclareProperty("Controls", [this] { return vb::Variant(vb::ObjectRef(Controls())); });
    DeclareProperty("Parent", [this] { return vb::Variant(Parent()); });
    DeclareMethod("Delete", [this] { Delete(); });
    DeclareMethod("Execute", [this] { Execute(); });
}

void CommandBarControls::DeclareMembers() {
    DeclareProperty("Count", [this] { return vb::Variant(Count()); });
    // Item takes a number or a string, through ItemOf.
    DeclareProperty("Item", [this](const com::Args& args) { return ItemOf(*this, args); });
    DeclareProperty("Parent", [this] { return vb::Variant(Parent()); });
    // The defaults here match those of the C++ Add: a button, id 1, an empty parameter, placed at
    // the end, not temporary. For example, Controls.Add(10) appends a popup.
    DeclareMethod("Add", [this](com::Args& args) {
        com::CheckArgCount(args, 5);
        return vb::Variant(vb::ObjectRef(
            Add(OptionalLong(args, 0).value_or(msoControlButton), OptionalLong(args, 1).value_or(1),
                vb::CStr(com::OptionalArg(args, 2, "")), OptionalLong(args, 3).value_or(0),
                vb::CBool(com::OptionalArg(args, 4, false)))));
    });
}

// As on a control, BuiltIn, Type, Index and Controls are read-only.
void CommandBar::DeclareMembers() {
    DeclareProperty(
        "Name", [this] { return vb::Variant(m_name); },
        [this](const vb::Variant& v) { SetName(vb::CStr(v)); });
    DeclareProperty(
        "Enabled", [this] { return vb::Variant(m_enabled); },
        [this](const vb::Variant& v) { SetEnabled(vb::CBool(v)); });
    DeclareProperty(
        "Visible", [this] { return vb::Variant(m_visible); },
        [this](const vb::Variant& v) { SetVisible(vb::CBool(v)); });
    DeclareProperty(
        "Position", [this] { return vb::Variant(m_position); },
        [this](const vb::Variant& v) { SetPosition(vb::CLng(v)); });
    DeclareProperty(
        "Left", [this] { return vb::Variant(m_left); },
        [this](const vb::Variant& v) { SetLeft(vb::CLng(v)); });
    DeclareProperty(
        "Top", [this] { return vb::Variant(m_top); }, [this](const vb::Variant& v) { SetTop(vb::CLng(v)); });
    DeclareProperty("BuiltIn", [this] { return vb::Variant(m_builtIn); });
    DeclareProperty("Type", [this] { return vb::Variant(static_cast<long>(m_type)); });
    DeclareProperty("Index", [this] { return vb::Variant(Index()); });
    DeclareProperty("Controls", [this] { return vb::Variant(vb::ObjectRef(Controls())); });
    DeclareMethod("Delete", [this] { Delete(); });
}

void CommandBars::DeclareMembers() {
    DeclareProperty("Count", [this] { return vb::Variant(Count()); });
    DeclareProperty("Item", [this](const com::Args& args) { return ItemOf(*this, args); });
    // An omitted name becomes "" and Add turns that into "Custom <n>". An omitted position is
    // msoBarFloating.
    DeclareMethod("Add", [this](com::Args& args) {
        com::CheckArgCount(args, 4);
        return vb::Variant(vb::ObjectRef(
            Add(vb::CStr(com::OptionalArg(args, 0, "")), OptionalLong(args, 1).value_or(msoBarFloating),
                vb::CBool(com::OptionalArg(args, 2, false)), vb::CBool(com::OptionalArg(args, 3, false)))));
    });
    DeclareMethod("FindControl", [this](com::Args& args) {
        com::CheckArgCount(args, 4);
        // An omitted tag means any tag. An explicit "" is not Empty, so it matches only controls
        // whose Tag is "".
        const auto tag = com::OptionalArg(args, 2, {});
        // Only four arguments are passed on, so recursive keeps its default, true.
        return vb::Variant(vb::ObjectRef(
            FindControl(OptionalLong(args, 0), OptionalLong(args, 1),
                        tag.IsEmpty() ? std::nullopt : std::optional<std::string>(vb::CStr(tag)),
                        vb::CBool(com::OptionalArg(args, 3, false)))));
    });
    // ReleaseFocus does nothing here.
    DeclareMethod("ReleaseFocus", [this] { ReleaseFocus(); });
}

} // namespace vbide
