// Registry write and read cost against the size of the hive: a write should cost the same with
// 1,000 and with 100,000 values already stored.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/win/Registry.h"

namespace {

using namespace win;

// A temporary machine folder holding a hive of `values` values (100 per key).
class Hive {
public:
    explicit Hive(long values) {
        char pattern[] = "/tmp/tamsik-bench-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        ::setenv("TAMSIK_MACHINE", m_folder.c_str(), 1);
        std::string text = "REGEDIT4\r\n\r\n";
        for (long i = 0; i < values; ++i) {
            if (i % 100 == 0)
                text += "[HKEY_CURRENT_USER\\Software\\Fill\\Key" + std::to_string(i / 100) + "]\r\n";
            text += "\"Value" + std::to_string(i) + "\"=\"some stored text " + std::to_string(i) + "\"\r\n";
        }
        Registry::ImportRegText(text, "fill");
    }
    ~Hive() {
        Registry::CloseHive();
        std::filesystem::remove_all(m_folder);
        ::unsetenv("TAMSIK_MACHINE");
    }

private:
    std::filesystem::path m_folder;
};

// What RegistryTools does for one write: create/open the key, set a text value, close.
void BM_RegistryWrite(benchmark::State& state) {
    Hive hive(state.range(0));
    long i = 0;
    for (auto _ : state) {
        HKEY key{};
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Tamsik\\Pilvex\\Options", 0, " ", 0, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr);
        auto text = std::to_string(i++);
        if (RegSetValueEx(key, "Value" + std::to_string(i % 50), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size())) != ERROR_SUCCESS)
            state.SkipWithError("write failed");
        RegCloseKey(key);
    }
}
BENCHMARK(BM_RegistryWrite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A write into a key that already holds many values.
void BM_RegistryWriteIntoFullKey(benchmark::State& state) {
    Hive hive(state.range(0));
    long i = 0;
    for (auto _ : state) {
        Registry::SetString(HKEY_CURRENT_USER, "Software\\Fill\\Key3",
                            "Value" + std::to_string(300 + i % 100), std::to_string(i));
        ++i;
    }
}
BENCHMARK(BM_RegistryWriteIntoFullKey)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_RegistryRead(benchmark::State& state) {
    Hive hive(state.range(0));
    long i = 0;
    for (auto _ : state) {
        HKEY key{};
        RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Fill\\Key7", 0, KEY_READ, &key);
        BYTE buffer[255];
        DWORD size = sizeof buffer;
        RegQueryValueEx(key, "Value" + std::to_string(700 + i++ % 100), nullptr, nullptr, buffer, &size);
        RegCloseKey(key);
    }
}
BENCHMARK(BM_RegistryRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
