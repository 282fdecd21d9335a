// The headless runner's pictures held to committed golden pictures, exactly:
// every pixel index and every palette entry. Each golden under tests/golden/
// is the one shot of the runner script beside it (NAME.txt makes NAME.png);
// scripts/make-goldens.sh remakes them, the tests never write them. The
// README's runner pictures (docs/pictures/NAME.txt and .png) are held the
// same way. Beside the exact comparison, the goldens themselves are held to
// the drawing steps' own coordinates (panel edges, where texts begin, cell
// and gauge boxes), so that a blessed golden cannot carry a misplaced line.
// Over 300 lines: the five classes' tables and their pixel checks share the
// runner call and the helpers here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/panel_pixels.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace {

const std::string source_dir = VEKLIJA_SOURCE_DIR;

// The paths of a script's `shot` lines, as written (relative to where the
// runner is started: the source tree's top for the committed pictures).
std::vector<std::string> shots_of(const std::string& script) {
    std::vector<std::string> shots;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command, path;
        if (words >> command >> path && command == "shot") shots.push_back(path);
    }
    return shots;
}

std::string stem_of(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A golden, named by its script (relative to the source tree).
struct Golden {
    const char* script;
};
std::ostream& operator<<(std::ostream& out, const Golden& g) { return out << g.script; }
std::string golden_name(const ::testing::TestParamInfo<Golden>& info) { return stem_of(info.param.script); }

class GoldenPicture : public ::testing::TestWithParam<Golden> {};

// Runs the script in a temporary folder, where its shot lands under the same
// relative path, and compares that with the committed picture.
TEST_P(GoldenPicture, RunnerDrawsItExactly) {
    const std::string script_path = GetParam().script;
    const std::string script = file_text(source_dir + "/" + script_path);
    ASSERT_FALSE(script.empty()) << "cannot read " << script_path;
    const std::vector<std::string> shots = shots_of(script);
    ASSERT_EQ(shots.size(), 1u) << script_path << " should end with exactly one shot";
    const std::string shot = shots.front();

    RunnerCall call;
    call.args = "--max-seconds 600";
    call.before = "mkdir -p '" + std::filesystem::path(shot).parent_path().string() + "'";
    const RunnerResult run = run_runner(script, call);
    ASSERT_EQ(run.exit_code, 0) << script_path << ": " << run.err;

    const PalettedPng golden = read_paletted_png(source_dir + "/" + shot);
    const PalettedPng made = read_paletted_png(run.dir + "/" + shot);
    const PictureDifference difference = compare_pictures(golden, made);
    EXPECT_TRUE(difference.none()) << shot << " (made by " << script_path << "): " << difference.describe();
}

// --- the classes -------------------------------------------------------------
//
// Every golden below was made by scripts/make-goldens.sh: the build's
// veklija-headless run on tests/golden/CLASS/NAME.txt from the source tree's
// top, its one `shot` writing tests/golden/CLASS/NAME.png. No script has a
// mouse (`mouse none`), so no pointer stands in any picture.

// Screens: the title as the program opens (30 frames in), and the three
// instruction pages, each 10 frames after the key that opened it (I, then
// Space, Space). Looked at whole: the yellow screen, the magenta title panel
// with VEKLIJA and the red upward credit and year lines beside it, the three
// grey menu boxes touching one above the other; each page's grey panel over
// the title (page 3 taller, the yellow showing above and below it), the
// heading on page 1 only, every row of the three tables in order, page 2's
// tabbed row level with the row above it, page 3's rows closer together and
// further left. The pixel checks below pin the panels' edges and where the
// texts begin.
const Golden screens[] = {{"tests/golden/screens/title.txt"},
                          {"tests/golden/screens/instructions_page1.txt"},
                          {"tests/golden/screens/instructions_page2.txt"},
                          {"tests/golden/screens/instructions_page3.txt"}};
INSTANTIATE_TEST_SUITE_P(Screens, GoldenPicture, ::testing::ValuesIn(screens), golden_name);

// Options dialog: opened by O, then S, D and L pressed one to five times
// each, so the six pictures show every starting level 1 to 6 and both values
// of sound (ON, OFF) and of destroying falling blocks (OFF, ON), each value
// also as repainted over the other. Looked at whole and with the three
// indicator boxes cropped side by side at 3x: the dialog panel over the
// title, OPTIONS, the three lines of help, the labels and, right of them,
// each box with its value and nothing left of the value it replaced.
const Golden options_dialog[] = {{"tests/golden/options/sound_on_destroy_off_level_1.txt"},
                                 {"tests/golden/options/sound_off_destroy_on_level_2.txt"},
                                 {"tests/golden/options/sound_on_destroy_off_level_3.txt"},
                                 {"tests/golden/options/sound_off_destroy_on_level_4.txt"},
                                 {"tests/golden/options/sound_on_destroy_off_level_5.txt"},
                                 {"tests/golden/options/sound_off_destroy_on_level_6.txt"}};
INSTANTIATE_TEST_SUITE_P(OptionsDialog, GoldenPicture, ::testing::ValuesIn(options_dialog), golden_name);

// Start levels: a new game's first frame (2 frames after Space) at each
// starting level, set by L in the options dialog, closed by Esc. The six
// levels give the six backdrop colours, palette entry 6: #AA0055, #AA00FF,
// #AAAA55, #0000FF, #00AA55, #00AAFF for levels 1 to 6. Looked at whole, all
// six side by side, and the score panel cropped at 4x: the backdrop, the
// black well with its edges, the cursor frame round the top left cell, the
// score panel with "Score:", 0, "Level:" and the level, the gauge with its
// lower half in blue marks.
const Golden start_levels[] = {{"tests/golden/start_levels/level_1.txt"}, {"tests/golden/start_levels/level_2.txt"},
                               {"tests/golden/start_levels/level_3.txt"}, {"tests/golden/start_levels/level_4.txt"},
                               {"tests/golden/start_levels/level_5.txt"}, {"tests/golden/start_levels/level_6.txt"}};
INSTANTIATE_TEST_SUITE_P(StartLevels, GoldenPicture, ::testing::ValuesIn(start_levels), golden_name);

// Play moments: a resting block mid-destroy (level 6, seed 1: the first
// block lands in the bottom right cell, the cursor is taken there and Enter
// pressed, shot 4 frames on); a row mid-wipe (level 6, seed 57: the blocks
// complete row 9 in magenta, shot 10 frames into the wipe; the seed and the
// frame were found by running the runner with state dumps and shots); the
// pause box (Tab over a new game's empty well); the Game Over box (level 6,
// seed 1, left alone until its well fills). Looked at whole, and the
// destroyed cell cropped at 8x: the black square centred in the yellow
// block, the cursor frame round it, one mark gone from the gauge; the wipe's
// black band across the middle of row 9; each box over the well, its text
// inside it.
const Golden play_moments[] = {{"tests/golden/play/destroy.txt"},
                               {"tests/golden/play/row_wipe.txt"},
                               {"tests/golden/play/pause.txt"},
                               {"tests/golden/play/game_over.txt"}};
INSTANTIATE_TEST_SUITE_P(PlayMoments, GoldenPicture, ::testing::ValuesIn(play_moments), golden_name);

// The README's pictures: made by scripts/make-pictures.sh from the scripts
// beside them and looked at when they were committed (browser.png and
// phone.png, screenshots of the other machines, have no script and are not
// held here).
const Golden readme_pictures[] = {{"docs/pictures/title.txt"},
                                  {"docs/pictures/instructions.txt"},
                                  {"docs/pictures/options.txt"},
                                  {"docs/pictures/playfield.txt"}};
INSTANTIATE_TEST_SUITE_P(ReadmePictures, GoldenPicture, ::testing::ValuesIn(readme_pictures), golden_name);

// A script added without a line in a table above would never be compared,
// and a golden without its script could not be remade.
TEST(GoldenPictures, EveryScriptIsInATableAndEveryGoldenHasOne) {
    std::set<std::string> listed;
    const auto list = [&](const auto& table) {
        for (const Golden& g : table) listed.insert(g.script);
    };
    list(screens);
    list(options_dialog);
    list(start_levels);
    list(play_moments);
    list(readme_pictures);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source_dir + "/tests/golden")) {
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), source_dir);
        if (relative.extension() == ".txt") {
            EXPECT_TRUE(listed.count(relative.string())) << relative << " is in no table";
        } else if (relative.extension() == ".png") {
            std::filesystem::path script = relative;
            EXPECT_TRUE(listed.count(script.replace_extension(".txt").string())) << relative << " has no script";
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(source_dir + "/docs/pictures")) {
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), source_dir);
        if (relative.extension() == ".txt") {
            EXPECT_TRUE(listed.count(relative.string())) << relative << " is in no table";
        }
    }
}

// --- the goldens against the drawing steps ------------------------------------
//
// Each expected pixel below comes from the drawing steps' own numbers: the
// panels' corners, the points texts are drawn at, the well's geometry
// (cells of 39 pixels from (203, 8), painted 37 x 37) and the gauge's (slot
// i from (508, 70 + 4i) to (558, 72 + 4i)). Glyph shapes are the fonts' own,
// so a text is pinned by where its ink begins: within three pixels right of
// and below its point, never left of or above it.

PalettedPng golden(const std::string& name) {
    const PalettedPng png = read_paletted_png(source_dir + "/tests/golden/" + name + ".png");
    EXPECT_EQ(png.width, 640) << name;
    EXPECT_EQ(png.height, 480) << name;
    return png;
}

// A pixel's index as a number (failure messages print it as one).
int index_at(const PalettedPng& png, int x, int y) { return png.at(x, y); }

// The sixteen colours as the mode starts: EGA values 0-5, 20, 7, 56-63.
std::vector<std::uint32_t> default_palette() {
    std::vector<std::uint32_t> rgb;
    for (int value : {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}) rgb.push_back(ega_rgb(value));
    return rgb;
}

// The first ink of a text drawn at (x, y), looked for in `area`: not left of
// or above the point, and within `lead` pixels right of it (a glyph's own
// margin: a narrow "1" stands in the middle of its cell, and a triplex
// letter's margin grows with its size).
void expect_text_starts_at(const PalettedPng& png, int ink, const Box& area, int x, int y, const std::string& what,
                           int lead = 3) {
    const InkBounds b = ink_bounds(png, ink, area);
    ASSERT_GT(b.pixels, 0) << what << ": no ink";
    EXPECT_GE(b.box.x1, x) << what;
    EXPECT_LE(b.box.x1, x + lead) << what;
    EXPECT_GE(b.box.y1, y) << what;
    EXPECT_LE(b.box.y1, y + 3) << what;
}

// The panel's four edge rings exactly, but for `ink` strokes of the texts
// drawn over it afterwards.
void expect_panel(const PalettedPng& png, const Box& panel, const std::string& what, int ink = -1,
                  const std::vector<Box>& texts = {}) {
    EXPECT_EQ(panel_edge_faults(png, panel, ink, texts), "")
        << what << " panel " << panel.x1 << "," << panel.y1 << " - " << panel.x2 << "," << panel.y2;
}

TEST(GoldenDrawing, TitleScreen) {
    const PalettedPng png = golden("screens/title");
    EXPECT_EQ(png.palette, default_palette());
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {60, 400}, {639, 0}})
        EXPECT_EQ(index_at(png, x, y), 14) << x << "," << y;
    // VEKLIJA, triplex at four times its units, may reach the title panel's
    // top edges from (100, 100); its box is 124 pixels tall.
    expect_panel(png, {80, 100, 590, 270}, "title", 0, {{100, 100, 590, 223}});
    EXPECT_EQ(index_at(png, 585, 265), 5);
    EXPECT_EQ(index_at(png, 85, 250), 5);
    // Its V's serifs stand on the panel's top edge: the box's top is the
    // font's full height above the baseline.
    expect_text_starts_at(png, 0, {81, 100, 589, 269}, 100, 100, "VEKLIJA", 12);
    // The menu texts end 0 to 4 pixels inside their boxes' right edges.
    const Box menus[] = {{120, 300, 510, 324}, {150, 325, 485, 349}, {100, 350, 550, 374}};
    const std::pair<int, int> texts[] = {{130, 301}, {160, 326}, {110, 351}};
    for (int i = 0; i < 3; ++i) {
        const Box& m = menus[i];
        const auto [x, y] = texts[i];
        expect_panel(png, m, "menu box " + std::to_string(i), 0, {{x, y, m.x2, y + 14}});
        expect_text_starts_at(png, 0, m, x, y, "menu text " + std::to_string(i));
        EXPECT_LE(ink_bounds(png, 0, m).box.x2, m.x2) << "menu text " << i;
    }
    // The red upward lines: boxes 15 pixels wide (the small font's 9 units
    // at 5/3) with their top-left corners at (40, 100) and (600, 110); the
    // descenders of "project" reach 2 pixels past the box, to the right.
    const InkBounds credit = ink_bounds(png, 4, {0, 0, 79, 479});
    const InkBounds year = ink_bounds(png, 4, {591, 0, 639, 479});
    ASSERT_GT(credit.pixels, 0);
    ASSERT_GT(year.pixels, 0);
    EXPECT_GE(credit.box.x1, 40);
    EXPECT_LE(credit.box.x2, 54 + 2);
    EXPECT_GE(credit.box.y1, 100);
    EXPECT_GE(year.box.x1, 600);
    EXPECT_LE(year.box.x2, 614);
    EXPECT_GE(year.box.y1, 110);
}

TEST(GoldenDrawing, InstructionPages) {
    const PalettedPng page1 = golden("screens/instructions_page1");
    const PalettedPng page2 = golden("screens/instructions_page2");
    const PalettedPng page3 = golden("screens/instructions_page3");
    expect_panel(page1, {40, 30, 610, 465}, "page 1");
    expect_panel(page2, {40, 30, 610, 465}, "page 2");
    expect_panel(page3, {40, 10, 610, 475}, "page 3");
    expect_text_starts_at(page1, 0, {41, 31, 609, 85}, 190, 40, "INSTRUCTIONS");
    expect_text_starts_at(page1, 0, {41, 90, 609, 106}, 70, 90, "page 1 row 0");
    expect_text_starts_at(page2, 0, {41, 40, 609, 56}, 70, 40, "page 2 row 0");
    expect_text_starts_at(page3, 0, {41, 20, 609, 35}, 60, 20, "page 3 row 0");
    // Page 3's taller panel still leaves the title's yellow above and below.
    EXPECT_EQ(index_at(page3, 300, 9), 14);
    EXPECT_EQ(index_at(page3, 300, 476), 14);
    EXPECT_EQ(index_at(page1, 300, 29), 14);
    EXPECT_EQ(index_at(page1, 300, 466), 14);
}

TEST(GoldenDrawing, OptionsDialog) {
    struct Shown {
        const char* name;
        bool sound, destroy;
        int level;
    };
    const Shown pictures[] = {
        {"sound_on_destroy_off_level_1", true, false, 1}, {"sound_off_destroy_on_level_2", false, true, 2},
        {"sound_on_destroy_off_level_3", true, false, 3}, {"sound_off_destroy_on_level_4", false, true, 4},
        {"sound_on_destroy_off_level_5", true, false, 5}, {"sound_off_destroy_on_level_6", false, true, 6}};
    for (const Shown& shown : pictures) {
        SCOPED_TRACE(shown.name);
        const PalettedPng png = golden(std::string("options/") + shown.name);
        expect_panel(png, {40, 90, 610, 405}, "dialog");
        expect_text_starts_at(png, 0, {41, 91, 609, 145}, 230, 100, "OPTIONS");
        for (int y : {150, 170, 190}) expect_text_starts_at(png, 0, {41, y, 609, y + 19}, 70, y, "help line");
        for (int y : {240, 280, 320}) expect_text_starts_at(png, 0, {41, y, 359, y + 19}, 70, y, "label");
        // The values, 15 pixels tall, may touch their boxes' grooves.
        const Box sound{360, 240, 400, 270}, destroy{360, 280, 400, 310}, level{360, 320, 400, 350};
        expect_panel(png, sound, "sound indicator", 0, {{368, 245, 400, 259}});
        expect_panel(png, destroy, "destroy indicator", 0, {{368, 285, 400, 299}});
        expect_panel(png, level, "level indicator", 0, {{375, 325, 400, 339}});
        expect_text_starts_at(png, 0, sound, 368, 245, "sound value");
        expect_text_starts_at(png, 0, destroy, 368, 285, "destroy value");
        expect_text_starts_at(png, 0, level, 375, 325, "level digit", 9);
        // ON is two letters of 10 pixels (6 units at 5/3), OFF three.
        const auto width = [&](const Box& b) {
            const InkBounds ink = ink_bounds(png, 0, b);
            return ink.box.x2 - ink.box.x1 + 1;
        };
        const auto expect_on_off = [&](const Box& b, bool on, const char* what) {
            if (on) {
                EXPECT_LE(width(b), 20) << what << " should read ON";
            } else {
                EXPECT_GT(width(b), 20) << what << " should read OFF";
            }
        };
        expect_on_off(sound, shown.sound, "sound");
        expect_on_off(destroy, shown.destroy, "destroy");
        EXPECT_LE(width(level), 10) << "one digit";
    }
}

// Every pixel of the gauge panel's inside: `marks` blue slots at the bottom,
// the other slots and the 1-pixel gaps between them light grey.
void expect_gauge(const PalettedPng& png, int marks) {
    long faults = 0;
    for (int y = 68; y <= 471; ++y) {
        for (int x = 506; x <= 561; ++x) {
            const bool in_slot = x >= 508 && x <= 558 && y >= 70 && y < 470 && (y - 70) % 4 != 3;
            const int wanted = in_slot && (y - 70) / 4 >= 100 - marks ? 1 : 7;
            if (png.at(x, y) != wanted && ++faults <= 3)
                ADD_FAILURE() << "gauge (" << x << ", " << y << ") is " << int{png.at(x, y)} << ", wanted " << wanted;
        }
    }
    EXPECT_EQ(faults, 0) << "gauge pixels wrong with " << marks << " marks";
}

// The frame round cell (c, r): a white square 39 pixels on a side in the
// black gaps round the cell.
void expect_cursor_frame(const PalettedPng& png, int c, int r) {
    const int x = 203 + 39 * c - 1, y = 8 + 39 * r - 1;
    for (int i = 0; i <= 38; ++i) {
        for (auto [px, py] : {std::pair{x + i, y}, {x + i, y + 38}, {x, y + i}, {x + 38, y + i}})
            ASSERT_EQ(index_at(png, px, py), 15)
                << "cursor frame of cell " << c << "," << r << " at " << px << "," << py;
    }
}

TEST(GoldenDrawing, FirstFrameAtEachStartLevel) {
    // Palette entry 6 by starting level.
    const int backdrop[] = {12, 13, 14, 9, 10, 11};
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const PalettedPng png = golden("start_levels/level_" + std::to_string(level));
        std::vector<std::uint32_t> palette = default_palette();
        palette[6] = ega_rgb(backdrop[level - 1]);
        EXPECT_EQ(png.palette, palette);
        for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {150, 100}, {196, 479}, {442, 0}, {501, 64}, {566, 475}})
            EXPECT_EQ(index_at(png, x, y), 6) << x << "," << y;
        expect_panel(png, {197, 2, 441, 479}, "well");
        expect_panel(png, {71, 200, 131, 280}, "score", 0, {{81, 205, 131, 216}, {81, 240, 131, 251}});
        expect_panel(png, {502, 64, 565, 475}, "gauge");
        expect_gauge(png, 50);
        // Inside the well: black, but for the cursor frame round cell (0, 0).
        expect_cursor_frame(png, 0, 0);
        long lit = 0;
        for (int y = 6; y <= 475; ++y)
            for (int x = 201; x <= 437; ++x) lit += png.at(x, y) != 0;
        EXPECT_EQ(lit, 4 * 38) << "pixels other than black in the well";
        expect_text_starts_at(png, 0, {75, 204, 127, 217}, 81, 205, "Score:");
        expect_text_starts_at(png, 0, {75, 239, 127, 252}, 81, 240, "Level:");
        expect_text_starts_at(png, 15, {75, 219, 127, 234}, 81, 220, "score 0");
        expect_text_starts_at(png, 15, {75, 254, 127, 269}, 81, 255, "level");
    }
}

TEST(GoldenDrawing, BlockMidDestroy) {
    const PalettedPng png = golden("play/destroy");
    // Cell (5, 11): (398, 437) to (434, 473). The black outlines drawn so far
    // make a square centred in it; outside that, the block's own colour.
    const int x = 398, y = 437, x2 = 434, y2 = 473;
    const int colour = png.at(x, y);
    ASSERT_TRUE(colour >= 13 && colour <= 15) << colour;
    int hole = 19;  // how far in the black square begins
    for (int n = 0; n <= 18; ++n)
        if (png.at(x + n, y + 18) == 0) hole = std::min(hole, n);
    EXPECT_GT(hole, 0) << "the animation should be under way, not over";
    EXPECT_LT(hole, 18) << "the animation should be under way";
    for (int py = y; py <= y2; ++py) {
        for (int px = x; px <= x2; ++px) {
            const int in = std::min({px - x, x2 - px, py - y, y2 - py});
            ASSERT_EQ(index_at(png, px, py), in >= hole ? 0 : colour)
                << px << "," << py << " with the square from " << hole;
        }
    }
    expect_cursor_frame(png, 5, 11);
    expect_gauge(png, 49);
}

TEST(GoldenDrawing, RowMidWipe) {
    const PalettedPng png = golden("play/row_wipe");
    // Row 9: y 359 to 395. The black lines drawn so far make a band across
    // the well (x 203 to 437) centred in the row; above and below it the
    // six blocks of one colour with their black gaps.
    const int y1 = 359, y2 = 395;
    const int colour = png.at(203, y1);
    ASSERT_TRUE(colour >= 13 && colour <= 15) << colour;
    int band = 19;
    for (int n = 0; n <= 18; ++n)
        if (png.at(210, y1 + n) == 0) band = std::min(band, n);
    EXPECT_GT(band, 0);
    EXPECT_LT(band, 18);
    for (int y = y1; y <= y2; ++y) {
        const bool wiped = y >= y1 + band && y <= y2 - band;
        for (int x = 203; x <= 437; ++x) {
            const bool in_cell = x < 437 && (x - 203) % 39 <= 36;
            ASSERT_EQ(index_at(png, x, y), wiped || !in_cell ? 0 : colour)
                << x << "," << y << " with the band from " << band;
        }
    }
}

TEST(GoldenDrawing, PauseAndGameOverBoxes) {
    // Both boxes: (190, 160) to (450, 250); triplex texts whose boxes end 11
    // to 14 pixels inside the right edge.
    struct BoxCase {
        const char* name;
        int text_y;
        int text_height;  // triplex's 31 units at 2 (size 7) or 4/3 (size 5)
    };
    for (const BoxCase& c : {BoxCase{"play/pause", 160, 62}, BoxCase{"play/game_over", 170, 41}}) {
        SCOPED_TRACE(c.name);
        const PalettedPng png = golden(c.name);
        const Box box{190, 160, 450, 250};
        expect_panel(png, box, "box", 0, {{210, c.text_y, 450, c.text_y + c.text_height - 1}});
        const InkBounds text = ink_bounds(png, 0, {191, 161, 449, 249});
        ASSERT_GT(text.pixels, 0);
        EXPECT_GE(text.box.x1, 210);
        EXPECT_LE(text.box.x1, 213);
        EXPECT_GE(text.box.y1, c.text_y);
        EXPECT_LE(text.box.x2, 450 - 11);
        // Just outside the box, the backdrop and the well's edge.
        EXPECT_EQ(index_at(png, 189, 200), 6);
        EXPECT_EQ(index_at(png, 197, 251), 15);
    }
}

}  // namespace
