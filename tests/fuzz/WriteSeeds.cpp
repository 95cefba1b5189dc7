// Writes the seeds of every fuzz target into <folder>/<target>/, one file per seed.
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

// Replaces each target's folder under the given one and writes its seeds as seed-000, seed-001 and
// so on, in the order SeedsOf returns them. The old folder is removed first so that a shorter seed
// list leaves no stale files behind. A wrong argument count returns 2; a stream that reports
// failure stops the run with 1, before later targets are touched.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const FuzzTarget& target : FuzzTargets()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target.Name;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder, ec);
        const std::vector<FuzzSeed> seeds = SeedsOf(target);
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%03zu", k);
            std::ofstream out(folder / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[k].data()), static_cast<std::streamsize>(seeds[k].size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
