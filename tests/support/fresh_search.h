// In-process search tests: a fixture derived from FreshSearch starts each
// test, and leaves the program after it, as a fresh engine starts (a 1 MB
// table, empty, at age 0; a fresh search state; no game; no report yet; the
// keys the first "uci" draws), so that no test sees what another left.
#pragma once

#include <gtest/gtest.h>

#include "uci/loop.h"

class FreshSearch : public testing::Test {
protected:
    void SetUp() override { start_fresh_session(); }
    void TearDown() override { start_fresh_session(); }
};
