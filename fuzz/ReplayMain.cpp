// Replays fuzz inputs (files, or every file of a folder) through
// LLVMFuzzerTestOneInput where libFuzzer is not available.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Each fuzz target defines this function, and linking one with the main below runs it over all
// inputs in one process, so a target's statics persist between inputs and the first abort ends the
// run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. A file that can't be
    // opened reads as zero bytes.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file()) { replay(entry.path()); ++count; }
        } else {
            // A path that doesn't exist also lands here and counts as an empty input.
            replay(path);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    // Failures show as a crash before this point, not as an exit code.
    return 0;
}
