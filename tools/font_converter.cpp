// SCAFFOLD: replaced by the Hershey converter. Writes placeholder tables.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc < 4) return 2;
    FILE* f = std::fopen(argv[3], "w");
    if (!f) return 1;
    std::fputs("#include \"platform/fonts.h\"\nstatic const int small_t = 2, triplex_t = 1;\n"
               "const void* small_font_table() { return &small_t; }\n"
               "const void* triplex_font_table() { return &triplex_t; }\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
