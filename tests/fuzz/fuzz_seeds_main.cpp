// larch-fuzz-seeds: writes each fuzz target's seeds as files, one folder per target:
// larch-fuzz-seeds OUTDIR [TARGET...]
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/file_bytes.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Builds each requested target's seeds in memory and writes them to OUTDIR/target/seed name. The
// run stops with 1 at the first target without seeds or file that cannot be written, and what was
// written before stays in place.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [TARGET...]\n", argv[0]);
        return 2;
    }
    larch::fuzz::silenceLog();
    const std::filesystem::path out = argv[1];
    // With only OUTDIR given, both iterators are argv + 2, so the list is empty and every known
    // target is written.
    std::vector<std::string> targets(argv + 2, argv + argc);
    if (targets.empty()) targets.assign(std::begin(larch::fuzz::kFuzzTargetNames), std::end(larch::fuzz::kFuzzTargetNames));
    for (const std::string& target : targets) {
        const std::vector<larch::fuzz::FuzzSeed> seeds = larch::fuzz::fuzzSeeds(target);
        if (seeds.empty()) {
            std::fprintf(stderr, "no seeds for target %s\n", target.c_str());
            return 1;
        }
        // The error_code overload reports a failure without throwing; an existing folder is no
        // error.
        std::error_code error;
        std::filesystem::create_directories(out / target, error);
        for (const larch::fuzz::FuzzSeed& seed : seeds) {
            const std::string path = (out / target / seed.name).string();
            if (!larch::testing::writeFileBytes(path, seed.bytes)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::printf("%s: %zu seeds\n", target.c_str(), seeds.size());
    }
    return 0;
}
