/*
 * Defines GuidReader, a Dispatch object with one method that reads a built file, and registers a
 * factory that creates it by a fixed class identifier or by its ProgID.
 */
#include "platform/com/GuidReader.h"

#include "platform/com/BuiltFile.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversion.h"

namespace com {
namespace {

class GuidReader : public Dispatch {
public:
    GuidReader() {
        DeclareMethod("ReadGuid", [](Args& args) {
            CheckArgCount(args, 2);
            const auto file = BuiltFile::Read(vb::CStr(Arg(args, 0)));
            // The answer is text: the first class's iid in braces, or the all-zero GUID text when
            // the file lists no classes.
            if (file.classes.empty())
                return std::string("{00000000-0000-0000-0000-000000000000}");
            return file.classes.front().iid.ToString();
        });
    }
};

} // namespace

GUID GuidReaderClassId() {
    return GUID::Parse("{934CC629-0503-4675-BB4D-6DCC8F57C357}");
}

void RegisterGuidReader() {
    RegisterFactory(GuidReaderClassId(), "GuidReader.GuidReader",
                    [] { return vb::ObjectRef(std::make_shared<GuidReader>()); });
}

} // namespace com
