#pragma once
// Test support: a private machine with a copy of the example project group on its C: drive.
//
//   TestExamples examples;                       // copies examples/vb6 to C:\Demo
//   auto vbe = vbide::VBE::Create();
//   vbe->VBProjects()->AddFromFile(examples.Group());   // "C:\Demo\Demo.vbg"
//   examples.Original("DemoApp/modUtil.bas");    // the bytes as committed
//   examples.Saved("DemoApp/modUtil.bas");       // the bytes in the copy now
#include "platform/win/Machine.h"
#include "platform/win/TestMachine.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TAMSIK_EXAMPLES_DIR
#error "TAMSIK_EXAMPLES_DIR must name examples/vb6"
#endif

namespace vbide::test {

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Splits at CR LF (keeping other bytes as they are), for line-by-line comparisons.
inline std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < bytes.size())
                lines.push_back(bytes.substr(start));
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
}

class TestExamples {
public:
    TestExamples() { std::filesystem::copy(Source(), Folder(), std::filesystem::copy_options::recursive); }

    static std::filesystem::path Source() { return TAMSIK_EXAMPLES_DIR; }
    std::filesystem::path Folder() const { return win::DriveC() / "Demo"; }
    std::string Group() const { return "C:\\Demo\\Demo.vbg"; }
    std::string Original(const std::string& relative) const { return ReadBytes(Source() / relative); }
    std::string Saved(const std::string& relative) const { return ReadBytes(Folder() / relative); }
    void Write(const std::string& relative, const std::string& bytes) const {
        WriteBytes(Folder() / relative, bytes);
    }
    std::filesystem::path Native(const std::string& relative) const { return Folder() / relative; }

private:
    win::TestMachine m_machine;
};

} // namespace vbide::test
