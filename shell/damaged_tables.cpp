/*
 * Redirects entries of the shared graphics table set to altered copies held here; only
 * registrations made afterwards see them, so the call belongs before init_graphics.
 */
#include "shell/damaged_tables.h"

#include <cstdint>

#include "platform/pc/graphics.h"
#include "platform/pc/stroke_font.h"
#include "shell/program.h"

void damage_graphics_tables(const std::vector<DamagedTable>& tables_to_damage) {
    // Static because the table set keeps bare pointers into these vectors after the function
    // returns.
    static std::vector<std::uint8_t> driver, small_font, triplex_font;
    GraphicsTables& tables = graphics_tables();
    for (DamagedTable which : tables_to_damage) {
        switch (which) {
        case DamagedTable::driver:
            driver = damaged_copy_of_driver_table();
            tables.driver = driver.data();
            break;
        case DamagedTable::small_font:
            small_font = damaged_copy_of_font_table(tables.small_font);
            tables.small_font = small_font.data();
            break;
        case DamagedTable::triplex_font:
            triplex_font = damaged_copy_of_font_table(tables.triplex_font);
            tables.triplex_font = triplex_font.data();
            break;
        }
    }
}
