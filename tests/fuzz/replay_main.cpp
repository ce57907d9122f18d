// Runs a fuzz target over saved inputs without libFuzzer: every file named on
// the command line, and every file inside the folders named there, in name
// order. A missing folder counts as empty. A broken invariant or a sanitizer
// report stops the process with a failure; otherwise prints the count.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[i], error)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else if (fs::is_regular_file(argv[i], error)) {
            files.emplace_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, so a read past its end is caught.
        std::vector<uint8_t> input(bytes.begin(), bytes.end());
        static uint8_t none = 0;
        uint8_t* data = input.empty() ? &none : input.data();
        LLVMFuzzerTestOneInput(data, input.size());
    }
    std::printf("%s: %zu inputs replayed\n", argc > 0 ? argv[0] : "replay", files.size());
    return 0;
}
