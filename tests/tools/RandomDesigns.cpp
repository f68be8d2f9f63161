// Writes random designs of every element kind and placement for the scripts that check
// zmatch-export against other programs (ngspice) and the page's zmatch-export against the
// desktop's:
//   random_designs SEED COUNT FOLDER
// FOLDER/NNN-exact.zmatch holds DIST CAPs without parasitic inductance (the netlist is exact),
// FOLDER/NNN-sections.zmatch with it (the netlist cuts the loaded lines into sections).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "tests/export/RandomDesign.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: random_designs SEED COUNT FOLDER\n");
        return 2;
    }
    randomdesign::Random random(std::strtoull(argv[1], nullptr, 10));
    const int count = std::atoi(argv[2]);
    for (int k = 0; k < count; ++k) {
        const bool parasitic = k % 2 == 1;
        // Every fifth an empty network; the others up to 24 elements.
        const int elements = k % 5 == 0 ? 0 : 1 + random.pick(24);
        const Design d = randomdesign::randomDesign(random, elements, parasitic);
        char name[64];
        std::snprintf(name, sizeof name, "/%03d-%s.zmatch", k, parasitic ? "sections" : "exact");
        std::string problem;
        const std::string text = writeDesign(d);
        if (!readDesign(text).ok || !saveDesignText(argv[3] + std::string(name), text, problem)) {
            std::fprintf(stderr, "random_designs: %s: %s\n", name, problem.c_str());
            return 1;
        }
    }
    return 0;
}
