// The entry of a fuzz target built without libFuzzer: feeds every file of the folders (or files)
// it is given to the target once, in name order, so a stored corpus replays as a test in seconds.
// Each input gets a buffer of exactly its size, as under libFuzzer, so a read past its end is
// caught in a sanitized build.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        std::error_code error;
        if (fs::is_directory(given, error)) {
            for (const fs::directory_entry &entry : fs::directory_iterator(given)) {
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(given, error)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    // A corpus that went missing must not pass as a replay of nothing.
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs given\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path &path : inputs) {
        std::error_code error;
        const auto size = size_t(fs::file_size(path, error));
        const auto bytes = std::make_unique<uint8_t[]>(size);
        std::ifstream in(path, std::ios::binary);
        if (error || !in.read(reinterpret_cast<char *>(bytes.get()), std::streamsize(size))) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        // Named before it runs, so the log of a crash says which input it was.
        std::printf("replay: %s\n", path.c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.get(), size);
    }
    std::printf("replay: %zu inputs\n", inputs.size());
    return 0;
}
