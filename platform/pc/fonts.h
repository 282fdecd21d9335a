#pragma once
// The two stroked fonts, converted from the Hershey data at build time and
// held in the program's memory, ready for registerfarbgifont.

const void* small_font_table();
const void* triplex_font_table();
