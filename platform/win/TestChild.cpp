// A child program for the process tests: writes its arguments, one per line, to the file named by
// its first argument and exits with the number given as its second argument.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 3)
        return 100;
    std::ofstream out(argv[1], std::ios::binary);
    for (int i = 0; i < argc; ++i)
        out << argv[i] << '\n';
    return std::atoi(argv[2]);
}
