// The layers of the program include only the layers below them:
// board <- eval <- search <- uci <- tools. So the board and the evaluation
// build without the search, and the search without the protocol's front-end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace {

const std::vector<std::string> layers = {"board", "eval", "search", "uci", "tools"};

int layer_of(const std::string& folder) {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == folder) return int(i);
    return -1;
}

TEST(IncludeOrder, EveryLayerIncludesOnlyTheLayersBelowIt) {
    // The source tree: two folders above the test data.
    const std::filesystem::path root = std::filesystem::canonical(test_data("../.."));
    int files = 0;
    for (const std::string& folder : layers) {
        ASSERT_TRUE(std::filesystem::is_directory(root / folder)) << (root / folder);
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                const std::string directive = "#include \"";
                if (line.rfind(directive, 0) != 0) continue;
                const std::string target = line.substr(directive.size());
                const std::size_t slash = target.find('/');
                ASSERT_NE(slash, std::string::npos) << entry.path() << ":" << number << ": " << line;
                const int to = layer_of(target.substr(0, slash));
                EXPECT_NE(to, -1) << entry.path() << ":" << number << ": " << line;
                EXPECT_LE(to, layer_of(folder)) << entry.path() << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
