#include "search/pv.h"

T_PV p_PV_best_point;
Move current_line[PLY_TABLE];
