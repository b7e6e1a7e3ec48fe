/*
 * Exposes ScriptControl as a dispatchable object under a fixed class id and kScriptControlProgId.
 * ScriptControlObject declares the Language, AllowUI, Timeout and Error properties and the Reset,
 * AddObject, AddCode, Eval and Run methods. Each converts its Variant arguments with CStr, CBool
 * or CLng and forwards to one shared ScriptControl. The Error property returns a single
 * ScriptErrorObject, made in the constructor, which reads that control's ScriptError on every
 * access and so always shows the latest failure.
 */
#include "platform/script/ScriptControlClass.h"

#include "platform/com/CreateObject.h"
#include "platform/vb/Conversion.h"

namespace script {

namespace {

// The Error object; it shares the control, so it stays valid after the control object is released.
class ScriptErrorObject : public com::Dispatch {
public:
    explicit ScriptErrorObject(std::shared_ptr<ScriptControl> control) : m_control(std::move(control)) {
        // Each property reads the control's Error object at call time rather than copying it, so a
        // later AddCode, Eval or Run changes what it answers.
        DeclareProperty("Number", [this] { return vb::Variant(Error().Number()); });
        DeclareProperty("Description", [this] { return vb::Variant(Error().Description()); });
        DeclareProperty("Line", [this] { return vb::Variant(Error().Line()); });
        DeclareProperty("Column", [this] { return vb::Variant(Error().Column()); });
        DeclareProperty("Source", [this] { return vb::Variant(Error().Source()); });
        DeclareProperty("Text", [this] { return vb::Variant(Error().Text()); });
        DeclareProperty("HelpFile", [this] { return vb::Variant(Error().HelpFile()); });
        DeclareProperty("HelpContext", [this] { return vb::Variant(Error().HelpContext()); });
        DeclareMethod("Clear", [this] { Error().Clear(); });
    }

private:
    ScriptError& Error() { return m_control->Error(); }
    std::shared_ptr<ScriptControl> m_control;
};

} // namespace

const com::GUID& ScriptControlClsid() {
    // The class id is parsed once, on the first call, and kept as a function-local static.
    static const com::GUID clsid = com::GUID::Parse("{6F2D8A41-93C4-4E57-B1A0-5C7E3D9F2B16}");
    return clsid;
}

ScriptControlObject::ScriptControlObject()
    : m_control(std::make_shared<ScriptControl>()), m_error(std::make_shared<ScriptErrorObject>(m_control)) {
    DeclareProperty(
        "Language", [this] { return vb::Variant(m_control->Language()); },
        [this](const vb::Variant& v) { m_control->SetLanguage(vb::CStr(v)); });
    DeclareProperty(
        "AllowUI", [this] { return vb::Variant(m_control->AllowUI()); },
        [this](const vb::Variant& v) { m_control->SetAllowUI(vb::CBool(v)); });
    DeclareProperty(
        "Timeout", [this] { return vb::Variant(m_control->Timeout()); },
        [this](const vb::Variant& v) { m_control->SetTimeout(vb::CLng(v)); });
    DeclareProperty("Error", [this] { return vb::Variant(m_error); });
    DeclareMethod("Reset", [this] { m_control->Reset(); });
    DeclareMethod("AddObject", [this](com::Args& args) {
        // The second argument must hold an ObjectRef or error 424 is raised. The third argument is
        // optional and defaults to False.
        com::CheckArgCount(args, 3);
        const vb::Variant& object = com::Arg(args, 1);
        const vb::ObjectRef* ref = std::get_if<vb::ObjectRef>(&object.Value());
        if (!ref)
            throw vb::Error(424, "Object required");
        m_control->AddObject(vb::CStr(com::Arg(args, 0)), *ref,
                             vb::CBool(com::OptionalArg(args, 2, vb::Variant(false))));
    });
    DeclareMethod("AddCode", [this](com::Args& args) {
        com::CheckArgCount(args, 1);
        m_control->AddCode(vb::CStr(com::Arg(args, 0)));
    });
    DeclareMethod("Eval", [this](com::Args& args) {
        com::CheckArgCount(args, 1);
        return m_control->Eval(vb::CStr(com::Arg(args, 0)));
    });
    // The first argument names the procedure, and every later argument is passed to it in order;
    // no argument count is checked here.
    DeclareMethod("Run", [this](com::Args& args) {
        const std::string name = vb::CStr(com::Arg(args, 0));
        return m_control->Run(name, std::vector<vb::Variant>(args.begin() + 1, args.end()));
    });
}

// Each creation through the factory makes a fresh ScriptControlObject with its own control.
void RegisterScriptControlClass() {
    com::RegisterFactory(ScriptControlClsid(), kScriptControlProgId,
                         [] { return std::make_shared<ScriptControlObject>(); });
}

} // namespace script
