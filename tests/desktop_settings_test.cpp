// The desktop's settings file is the player's: what is not a settings file
// is never moved or replaced, a link is written through, two programs keep
// each other's changes, and a damaged file's copies never replace each other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/desktop_settings.h"

namespace fs = std::filesystem;

namespace {

// Runs DesktopSettings on real files in a temporary folder and judges it mostly by what is left on
// the disk: contents, names and kinds of file. The usual path is write() for the starting file,
// load() to read it and catch the warning, louder() to push a change towards the file, then read()
// or names() to compare. load() has to come before louder(), since a change names no path of its
// own. Each test has its own folder, made before it and removed after it.
class DesktopSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs apart and the test's name keeps the tests of one run
        // apart, so they can run side by side.
        folder_ = fs::temp_directory_path() / ("veklija-settings-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder under the same process id, and
        // names() would list what is in it.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string at(const std::string& name) const { return (folder_ / name).string(); }
    static void write(const std::string& path, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before anything loads it. An existing file is emptied first.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that is not there reads as empty text, so a test looking for a line in it fails in
    // the ordinary way.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What stays in the folder, by name.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(folder_)) all.push_back(entry.path().filename().string());
        // The directory iterator promises no order; sorted names can be compared with a written
        // list.
        std::sort(all.begin(), all.end());
        return all;
    }
    // Loads, with what it says on standard error.
    static std::string load(DesktopSettings& settings, const std::string& path) {
        ::testing::internal::CaptureStderr();
        settings.load(path);
        return ::testing::internal::GetCapturedStderr();
    }
    static void louder(DesktopSettings& settings, int volume) {
        ::testing::internal::CaptureStderr();
        settings.change([volume](PlayerSettings& s) { s.volume = volume; });
        ::testing::internal::GetCapturedStderr();
    }

    fs::path folder_;
};

TEST_F(DesktopSettingsFile, WhatIsNoSettingsFileIsNeverMovedOrWritten) {
    const std::string recording = "# Veklija recording 1\nmouse none\nwait 20\nkey Space\nwait 60\n";
    // The binary text is given its length, 16, because it holds NUL bytes: built from the bare
    // literal, it would end after the first 8.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a recording", recording},
        {"another program's settings", "colour = red\nspeed = fast\n"},
        {"a binary file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& c : cases) {
        const std::string path = at("session.txt");
        write(path, c.text);
        DesktopSettings settings;
        const std::string said = load(settings, path);
        EXPECT_NE(said.find("is not a settings file"), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(settings.settings(), PlayerSettings{}) << c.name;
        // The refusal must outlast the load: a later change may not write to this path either.
        louder(settings, 40);
        EXPECT_EQ(read(path), c.text) << c.name << " was changed";
        // A file put aside as a .bad copy, or a temporary one left behind, would show up here.
        EXPECT_EQ(names(), std::vector<std::string>{"session.txt"}) << c.name << ": something was moved or made";
        fs::remove(path);
    }
}

TEST_F(DesktopSettingsFile, WhatIsNoRegularFileIsLeftAsItIs) {
    // A pipe would block a read for ever; a folder cannot be read at all.
    const std::string pipe = at("pipe.conf"), folder = at("folder.conf");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder);
    for (const std::string& path : {pipe, folder}) {
        DesktopSettings settings;
        const std::string said = load(settings, path);
        EXPECT_NE(said.find("not a regular file"), std::string::npos) << path << ": " << said;
        // Plainly opening a pipe for writing waits for a reader, and there is none, so a change
        // that tried it would hang here.
        louder(settings, 40);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
    EXPECT_EQ(names(), (std::vector<std::string>{"folder.conf", "pipe.conf"}));
}

TEST_F(DesktopSettingsFile, ALinkIsWrittenThroughAndStaysALink) {
    fs::create_directories(folder_ / "dotfiles");
    const std::string real = at("dotfiles/veklija.conf"), link = at("veklija.conf");
    write(real, "volume = 70\n");
    // A relative target counts from the folder that holds the link, not from the working
    // directory, so this leads to the file written above.
    fs::create_symlink("dotfiles/veklija.conf", link);
    DesktopSettings settings;
    EXPECT_EQ(load(settings, link), "");
    EXPECT_EQ(settings.settings().volume, 70);
    louder(settings, 30);
    // Renaming a finished file over the link's path would replace the link itself; the target has
    // to be found first.
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    EXPECT_NE(read(real).find("volume = 30\n"), std::string::npos) << read(real);

    // A link to a file not made yet: the file is made where it leads.
    const std::string dangling = at("new.conf");
    fs::create_symlink("dotfiles/later.conf", dangling);
    DesktopSettings fresh;
    load(fresh, dangling);
    louder(fresh, 20);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_NE(read(at("dotfiles/later.conf")).find("volume = 20\n"), std::string::npos);
}

TEST_F(DesktopSettingsFile, TwoProgramsKeepEachOthersChanges) {
    const std::string path = at("veklija.conf");
    write(path, "volume = 100\nscaling = automatic\n");
    DesktopSettings a, b;
    // Both load before either writes, so b still holds volume 100 after a has saved 50.
    load(a, path);
    load(b, path);
    louder(a, 50);
    ::testing::internal::CaptureStderr();
    // Touches the window size alone. If b wrote out everything it holds, the volume in the file
    // would go back from 50 to 100.
    b.change([](PlayerSettings& s) {
        s.window_width = 900;
        s.window_height = 700;
    });
    ::testing::internal::GetCapturedStderr();
    const std::string text = read(path);
    EXPECT_NE(text.find("volume = 50\n"), std::string::npos) << "B's resize undid A's volume:\n" << text;
    EXPECT_NE(text.find("window_width = 900\n"), std::string::npos) << text;
    // And a setting the player edited by hand meanwhile stays too.
    write(path, "volume = 50\nwindow_width = 900\nwindow_height = 700\nscaling = sharp\n");
    // a last met this file with scaling = automatic, so saving its volume must not bring that
    // value back over the edited one.
    louder(a, 60);
    EXPECT_NE(read(path).find("scaling = sharp\n"), std::string::npos) << read(path);
}

TEST_F(DesktopSettingsFile, ADamagedFilesCopiesNeverReplaceEachOther) {
    const std::string path = at("veklija.conf");
    // The names are real settings but a value does not fit: "loud" is no volume and "blurry" no
    // scaling. Such a file is put aside, unlike the foreign files above, which stay where they
    // are.
    const std::string first = "volume = loud\nfullscreen = no\n", second = "volume = 30\nscaling = blurry\n";
    write(path, first);
    DesktopSettings settings;
    EXPECT_NE(load(settings, path).find("kept as " + path + ".bad"), std::string::npos);
    write(path, second);
    // A second object stands for the next start of the program. The name .bad is taken by then, so
    // this copy has to go to .bad.2.
    DesktopSettings again;
    EXPECT_NE(load(again, path).find("kept as " + path + ".bad.2"), std::string::npos);
    EXPECT_EQ(read(path + ".bad"), first);
    EXPECT_EQ(read(path + ".bad.2"), second);
    // One bad line does not spoil the rest: volume = 30 counts although the scaling after it is
    // refused.
    EXPECT_EQ(again.settings().volume, 30);
    // No change was made in this test, so load itself has to put the good file there.
    EXPECT_NE(read(path).find("volume = 30\n"), std::string::npos) << "no good file in its place";
}

}  // namespace
