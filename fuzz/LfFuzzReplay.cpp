// Runs every file of a seed corpus folder through the fuzz entry once, without
// libFuzzer. Files named good-* must decode, bad-* must be refused (each shows a
// fault mended once) and huge-* must be passed over as declaring a picture too
// large to fuzz; any other file (a crash or timeout the fuzzer found) only has to
// come back. Exit 0 when all hold.

#include "fuzz/LfDecoderFuzz.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "no seed corpus in %s\n", argv[1]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    int faults = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const LfFuzzOutcome outcome = LfFuzzDecode(bytes.data(), bytes.size());
        const std::string name = file.filename().string();
        const char* expected = nullptr;
        if (name.rfind("good-", 0) == 0 && outcome != LfFuzzOutcome::Decoded)
            expected = "should decode";
        else if (name.rfind("bad-", 0) == 0 && outcome != LfFuzzOutcome::Refused)
            expected = "should be refused";
        else if (name.rfind("huge-", 0) == 0 && outcome != LfFuzzOutcome::PassedOver)
            expected = "should be passed over as too large";
        if (expected) {
            static const char* const kOutcomes[] = {"decoded", "refused", "passed over"};
            std::fprintf(stderr, "%s: %s, %s\n", name.c_str(), kOutcomes[int(outcome)], expected);
            ++faults;
        }
    }
    std::printf("%zu files, %d faults\n", files.size(), faults);
    return faults == 0 ? 0 : 1;
}
