#pragma once
// Hands init_graphics a damaged copy of each table named, with a byte
// spoilt, to show what a failed registration does. The headless runner and
// the browser page take it from a script's `damage` lines.

#include <vector>

#include "platform/script/script.h"

void damage_graphics_tables(const std::vector<DamagedTable>& tables_to_damage);
