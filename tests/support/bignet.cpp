#include "support/bignet.h"

#include <vector>

#include "platform/format.h"

namespace gravo::test {

namespace {

// The conduit of the same tree that conduit I drains into; -1 for the
// conduit at the outfall.
int parentOf(int t, int i) {
    if (i == 0) return -1;
    if (t % 2 == 0) return (i - 1) / 2;
    return i < 25 ? i - 1 : i - 25;
}

// Shape words with their dimensions in inches; an empty word is a circle
// given by its diameter alone.
struct Shape {
    const char* word;
    const char* dims;
};
const Shape kShapes[] = {
    {"", "12"}, {"CIRC", "15"},       {"", "18"},        {"RECT", "24 36"}, {"OBLO", "18 12"},
    {"", "24"}, {"TRAP", "24 48 24"}, {"TRIA", "18 36"}, {"HORS", "24 18"}, {"", "8"},
};

std::string two(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

std::string bigManhole(int t, int i) {
    return "T" + two(t) + "M" + std::to_string(1000 + i).substr(1);
}

std::string bigOutfall(int t) {
    return "OUT" + two(t);
}

std::string bigNetwork(int trees, int perTree) {
    std::string f = "GRAVO\nGENERATED NETWORK - " + std::to_string(trees * perTree) + " CONDUITS, " +
                    std::to_string(trees) + " OUTFALLS\n11111\n";
    // Defaults of every subsystem in use, five pairs a card.
    for (const char* word : {"INFI", "MANN", "FLPC"}) {
        for (int first = 1; first <= trees; first += 5) {
            f += word;
            for (int sub = first; sub < first + 5 && sub <= trees; ++sub) {
                f += " " + std::to_string(sub) + " ";
                if (word[0] == 'I') f += std::to_string(300 + 25 * sub);
                if (word[0] == 'M') f += F(6, 4, 0.012 + 0.0005 * (sub % 4));
                if (word[0] == 'F') f += std::to_string(80 + 5 * sub);
            }
            f += "\n";
        }
    }
    f += "PEAK 4.00 3.40 3.00 2.60 2.20 1.90 1.60\n";
    f += "POPULATION 0 1000 2500 5000 10000 25000 100000\n";
    f += "FCAPAC OLD .85 12 .80 24 .75 36 .70\n";
    f += "FDEPTH NEW .50 15 .60 27 .70 42 .75\n";

    for (int t = 0; t < trees; ++t) {
        f += "SUBSYSTEM " + std::to_string(t + 1) + "\n";
        // The depth of each conduit below the outfall: its upstream invert
        // lies one foot higher for every conduit between it and the outfall,
        // and the conduits draining into a manhole end a tenth above it.
        std::vector<int> level(static_cast<std::size_t>(perTree), 0);
        for (int i = 1; i < perTree; ++i) level[i] = level[parentOf(t, i)] + 1;
        for (int i = perTree - 1; i >= 0; --i) {
            const int p = parentOf(t, i);
            const double up = 100.0 + level[i] + 1.0;
            const double dn = 100.0 + level[i] + 0.1;
            const Shape& shape = kShapes[(t + i) % 10];
            f += bigManhole(t, i) + " " + (p < 0 ? bigOutfall(t) : bigManhole(t, p)) + " " + F(7, 2, up) +
                 " " + F(7, 2, dn) + " " + shape.word + (shape.word[0] ? " " : "") + shape.dims + " " +
                 std::to_string(250 + 10 * (i % 7)) + "\n";
            // Inflow, population, flow per capita (0: the default), miles of
            // upstream pipe, infiltration (0: the default), pump.
            const bool forceMain = i == 0 && t % 10 == 9;
            f += std::to_string(i % 5 == 0 ? 60000 * (i % 3 + 1) : 0) + " " +
                 std::to_string(60 + 7 * (i % 11)) + " 0 " + (i % 8 == 0 ? ".5" : "0") + " 0 " +
                 (forceMain ? "400000" : "0") + "\n";
        }
    }
    return f;
}

}  // namespace gravo::test
