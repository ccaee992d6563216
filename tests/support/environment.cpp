// What every test program sets up once, as the engine's main does: the
// slider tables, the keys the first "uci" draws and a 1 MB table.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/keys.h"
#include "search/memory.h"
#include "search/tt.h"
#include "uci/report.h"

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override {
        init_slider_tables();
        draw_first_hash_keys();
        create_hash_table(1);
        reset_search_memory();
        reset_report_memory();
    }
    void TearDown() override { release_hash_table(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
