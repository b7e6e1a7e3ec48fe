// A compiler that does nothing: it answers "vb6 project /make /out log [/outdir folder]" with a
// successful build log and exit code 0, for measuring what the build run itself costs.
#include <string>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "/out") {
            win::WriteFileAtomic(win::ToNative(argv[i + 1]),
                                 std::string("Build of '") + argv[1] + "' succeeded.\r\n");
            return 0;
        }
    return 1;
}
