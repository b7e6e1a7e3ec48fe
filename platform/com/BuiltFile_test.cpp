// Built component files: their text, their registration in the hive, and the GuidReader component
// that reads an interface identifier out of one.
#include "platform/com/BuiltFile.h"
#include "platform/vb/TestError.h"

#include "platform/com/BuiltObject.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/GuidReader.h"
#include "platform/com/Registration.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One OleDll with a single class, COrder, and two properties; the CLSID and IID differ in their
// first digit, so swapping them would show in the written text.
com::BuiltFile Sample() {
    com::BuiltFile file;
    file.project = "DemoLib";
    file.type = "OleDll";
    file.version = "1.2.7";
    file.typeLib = com::GUID::Parse("{11111111-2222-3333-4444-555555555555}");
    file.typeLibVersion = "1.2";
    file.classes.push_back({"COrder",
                            com::GUID::Parse("{A1111111-2222-3333-4444-555555555555}"),
                            com::GUID::Parse("{B1111111-2222-3333-4444-555555555555}"),
                            "DemoLib.COrder",
                            {"Customer", "State"}});
    return file;
}

TEST(BuiltFile, WritesAndReadsBackItsText) {
    const auto text = Sample().Write();
    // The order is the header, then Project, Type, Version and TypeLib, then each Class line
    // followed by that class's Property lines, every line ending in CR LF.
    EXPECT_EQ(text,
              "TAMSIK-BUILT 1\r\nProject=DemoLib\r\nType=OleDll\r\nVersion=1.2.7\r\n"
              "TypeLib={11111111-2222-3333-4444-555555555555} 1.2\r\n"
              "Class=COrder {A1111111-2222-3333-4444-555555555555} {B1111111-2222-3333-4444-555555555555} "
              "DemoLib.COrder\r\nProperty=COrder Customer\r\nProperty=COrder State\r\n");
    // Writing again after an unknown key line was appended must give the same text, so the reader
    // skips lines it does not know instead of failing on them.
    const auto back = com::BuiltFile::Parse(text + "Later=unknown lines are skipped\r\n");
    EXPECT_EQ(back.Write(), text);
    // The empty text, a text without the header, and a header followed by a TypeLib line whose
    // GUID cannot be parsed each raise 321.
    for (const char* bad : {"", "MZ\x90", "TAMSIK-BUILT 1\r\nTypeLib=nonsense\r\n"})
        EXPECT_VB_ERROR(321, com::BuiltFile::Parse(bad)) << bad;
}

// A file named as a built component is read only when it is a regular file of a bounded size.
TEST(BuiltFile, OnlyARegularFileOfBoundedSizeIsRead) {
    win::TestMachine machine;
    const auto big = machine.DriveC() / "Big.dll";
    win::WriteFileAtomic(big, Sample().Write());
    // Extending the size past kMaxBytes writes no data, so the size limit is tested without large
    // I/O; the first bytes still carry the header.
    std::filesystem::resize_file(big, com::BuiltFile::kMaxBytes + 1); // sparse: nothing is written
    const auto pipe = machine.DriveC() / "Pipe.dll";
    // A named pipe with no writer would block a reader that opens it, so IsBuiltFile must refuse
    // it without waiting.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // IsBuiltFile reads only the first bytes, so an oversized file still looks like a built file;
    // only Read refuses it, with 7.
    EXPECT_TRUE(com::IsBuiltFile(big));
    EXPECT_FALSE(com::IsBuiltFile(pipe)) << "nor waited on";
    EXPECT_VB_ERROR(7, com::BuiltFile::Read("C:\\Big.dll"));
    EXPECT_VB_ERROR(75, com::BuiltFile::Read("C:\\Pipe.dll"));
    // A device is not a regular file either, so Read gives 75 for it, as it does for the pipe.
    EXPECT_VB_ERROR(75, com::BuiltFile::Read("Z:\\dev\\zero"));
}

TEST(BuiltFile, RegistrationIsWhatReferenceChecksAndCreationRead) {
    win::TestMachine machine;
    const auto file = Sample();
    // The checks below read back what reference checks and CreateObject use: the ProgID's CLSID,
    // the in-process server path, the type library path for version 1.2, and the interface's
    // TypeLib default value.
    com::RegisterBuiltFile(file, "C:\\bin\\DemoLib.dll");
    EXPECT_EQ(com::CLSIDFromProgID("DemoLib.COrder"), file.classes[0].clsid);
    EXPECT_EQ(com::InprocServerPath(file.classes[0].clsid), "C:\\bin\\DemoLib.dll");
    EXPECT_EQ(com::TypeLibPath(*file.typeLib, "1.2"), "C:\\bin\\DemoLib.dll");
    EXPECT_EQ(win::Registry::GetString(win::HKEY_CLASSES_ROOT,
                                       "Interface\\" + file.classes[0].iid.ToString() + "\\TypeLib", ""),
              file.typeLib->ToString());
    // Once unregistered, the ProgID and the type library version are both gone, so both lookups
    // answer empty optionals.
    com::UnregisterBuiltFile(file);
    EXPECT_FALSE(com::CLSIDFromProgID("DemoLib.COrder"));
    EXPECT_FALSE(com::TypeLibPath(*file.typeLib, "1.2"));
}

TEST(GuidReader, AnswersTheFirstInterfaceOrZeros) {
    win::TestMachine machine;
    com::RegisterGuidReader();
    // After RegisterGuidReader, CreateObject finds the reader by this CLSID; the cast to Dispatch
    // lets ReadGuid be called by name.
    auto reader = std::dynamic_pointer_cast<com::Dispatch>(
        com::CreateObject(com::GUID::Parse("{934CC629-0503-4675-BB4D-6DCC8F57C357}")));
    ASSERT_TRUE(reader);
    win::WriteFileAtomic(machine.DriveC() / "Lib.dll", Sample().Write());
    auto exe = Sample();
    // With its classes cleared, the file has no Class line and so no interface to answer.
    exe.classes.clear();
    win::WriteFileAtomic(machine.DriveC() / "App.exe", exe.Write());
    // ReadGuid answers the IID of the file's first class, not its CLSID.
    EXPECT_EQ(vb::CStr(reader->Call("ReadGuid", {vb::Variant("C:\\Lib.dll"), vb::Variant(" ")})),
              "{B1111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(vb::CStr(reader->Call("ReadGuid", {vb::Variant("C:\\App.exe"), vb::Variant(" ")})),
              "{00000000-0000-0000-0000-000000000000}");
    // A missing file gives 53, as BuiltFile::Read raises for a missing file.
    EXPECT_VB_ERROR(53, reader->Call("ReadGuid", {vb::Variant("C:\\None.dll"), vb::Variant(" ")}));
}

} // namespace
