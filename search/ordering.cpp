#include "search/ordering.h"

Move killer_1[PLY_TABLE];
Move killer_2[PLY_TABLE];

void clear_killers() {
    for (int p = 0; p <= MAX_LINE_PLY; ++p) killer_1[p] = killer_2[p] = 0;
}
