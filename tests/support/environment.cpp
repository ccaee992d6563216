// What every test program sets up once, as the engine's main does: a fresh
// session (the keys the first "uci" draws, a 1 MB table and every memory at
// its start).
#include <gtest/gtest.h>

#include "search/tt.h"
#include "uci/loop.h"

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override { start_fresh_session(); }
    void TearDown() override { release_hash_table(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
