// Where veklija-headless's `shot` and `state` files may go: a script is a
// file a stranger hands over, so what it writes never replaces what the
// player owns (platform/headless/output_place.h). Every case runs in a
// temporary folder of its own; /dev only inside a private mount namespace.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/headless/output_place.h"
#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A temporary folder of the test's own, removed at its end.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "veklija-outputs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

const std::set<std::string> runner_files = {"script.txt", "out.txt", "err.txt"};

// --- standard input -----------------------------------------------------------------

// "-" and "/dev/stdin" are the same: no folder of their own, so an absolute
// path into /dev is outside, and a relative one lands in the current folder.
// /dev here is a fresh tmpfs of a private mount namespace.
TEST(RunnerOutputs, StandardInputHasNoFolderOfItsOwn) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no private mount namespace here";
    const std::string launcher =
        "unshare -rm sh -c 'mount -t tmpfs none /dev && ln -s /proc/self/fd/0 /dev/stdin && "
        "\"$0\" \"$@\"; echo $? >rc.txt; ls -A /dev >dev.txt'";
    for (const char* name : {"-", "/dev/stdin"}) {
        RunnerCall call;
        call.script_arg = name + " <script.txt"s;
        const RunnerResult r = run_runner("wait 5\nshot /dev/taken.png\n", call, launcher);
        EXPECT_EQ(file_text(r.dir + "/rc.txt"), "2\n") << name << ": " << r.err;
        EXPECT_NE(r.err.find("-:2: refused /dev/taken.png: it is outside the output folder ."), std::string::npos)
            << name << ": " << r.err;
        EXPECT_EQ(file_text(r.dir + "/dev.txt"), "stdin\n") << name;

        const RunnerResult here = run_runner("wait 5\nshot here.png\n", call, launcher);
        EXPECT_EQ(file_text(here.dir + "/rc.txt"), "0\n") << name << ": " << here.err;
        EXPECT_EQ(read_paletted_png(here.dir + "/here.png").width, 640) << name;
        EXPECT_EQ(file_text(here.dir + "/dev.txt"), "stdin\n") << name;
    }
}

// --- names --------------------------------------------------------------------------

// A dot-name, a wrong extension or a name that is not UTF-8 is refused with
// the file named, whatever the options; the player's files stay as they were.
TEST(RunnerOutputs, NamesOfTheWrongKindAreRefused) {
    struct Case {
        std::string line;
        const char* message;
    };
    const Case cases[] = {
        {"shot .bashrc", "refused .bashrc: a name starting with a dot ('.bashrc') is never written"},
        {"state .ssh/authorized_keys",
         "refused .ssh/authorized_keys: a name starting with a dot ('.ssh') is never written"},
        {"shot ../up.png", "refused ../up.png: a name starting with a dot ('..') is never written"},
        {"shot ./here.png", "refused ./here.png: a name starting with a dot ('.') is never written"},
        {"shot hidden/.a.png", "refused hidden/.a.png: a name starting with a dot ('.a.png') is never written"},
        {"state notes.txt", "refused notes.txt: the name ends in neither .png (shot) nor .json (state)"},
        {"shot .png", "refused .png: a name starting with a dot ('.png') is never written"},
        {"shot a.PNG", "refused a.PNG: the name ends in neither .png (shot) nor .json (state)"},
        // Either name passes the first reading; the kind is told when written.
        {"state picture.png", "veklija-headless: refused picture.png: the name of a state file ends in .json"},
        {"shot dump.json", "veklija-headless: refused dump.json: the name of a shot file ends in .png"},
        {"shot \xff\xfe.png", "refused \\xff\\xfe.png: the name is not valid UTF-8"},
        {"shot \xc0\xae.png", "refused \\xc0\\xae.png: the name is not valid UTF-8"},  // an overlong "."
    };
    for (const char* options : {"", "--allow-any-path", "--overwrite --allow-any-path"}) {
        for (const Case& c : cases) {
            RunnerCall call;
            call.args = options;
            call.before = "printf keep >.bashrc && mkdir .ssh && printf key >.ssh/authorized_keys && mkdir hidden";
            const RunnerResult r = run_runner("wait 5\n" + c.line + "\nwait 5\n", call);
            EXPECT_EQ(r.exit_code, 2) << options << " " << c.line << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << options << " " << c.line << ": " << r.err;
            EXPECT_EQ(file_text(r.dir + "/.bashrc"), "keep") << c.line;
            EXPECT_EQ(file_text(r.dir + "/.ssh/authorized_keys"), "key") << c.line;
            std::set<std::string> expected = runner_files;
            expected.insert({".bashrc", ".ssh", "hidden"});
            EXPECT_EQ(files_in(r.dir), expected) << options << " " << c.line;
            EXPECT_TRUE(fs::is_empty(r.dir + "/hidden")) << c.line;
        }
    }
}

// --- links --------------------------------------------------------------------------

// A folder on the way or the file itself being a link refuses the file,
// even with --allow-any-path and --overwrite: what the link leads to stays.
TEST(RunnerOutputs, LinksAreNeverFollowed) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"shot away/a.png", "refused away/a.png: the folder 'away' is a link (links are not followed)"},
        {"state deep/away/s.json", "refused deep/away/s.json: the folder 'away' is a link (links are not followed)"},
        {"shot target.png", "refused target.png: it is a link (links are not followed)"},
        {"shot dangling.png", "refused dangling.png: it is a link (links are not followed)"},
    };
    for (const char* options : {"", "--allow-any-path --overwrite"}) {
        for (const Case& c : cases) {
            RunnerCall call;
            call.args = options;
            call.before =
                "mkdir elsewhere deep && printf keep >elsewhere/a.png && printf keep >elsewhere/s.json && "
                "ln -s ../elsewhere deep/away && ln -s elsewhere away && ln -s elsewhere/a.png target.png && "
                "ln -s elsewhere/none.png dangling.png";
            const RunnerResult r = run_runner("wait 5\n"s + c.line + "\n", call);
            EXPECT_EQ(r.exit_code, 2) << options << " " << c.line << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << options << " " << c.line << ": " << r.err;
            EXPECT_EQ(files_in(r.dir + "/elsewhere"), (std::set<std::string>{"a.png", "s.json"})) << c.line;
            EXPECT_EQ(file_text(r.dir + "/elsewhere/a.png"), "keep") << c.line;
            EXPECT_EQ(file_text(r.dir + "/elsewhere/s.json"), "keep") << c.line;
            EXPECT_TRUE(fs::is_symlink(r.dir + "/target.png")) << c.line;
            EXPECT_TRUE(fs::is_symlink(r.dir + "/dangling.png")) << c.line;
        }
    }
}

// --- replacing ----------------------------------------------------------------------

// A file that was there before the run stays byte for byte; --overwrite
// replaces it; a folder of the name is never replaced.
TEST(RunnerOutputs, AFileThisRunDidNotWriteIsKept) {
    const std::string before = "printf 'old\\n\\0bytes' >a.png && printf '{}' >s.json && mkdir box.png";
    for (const char* line : {"shot a.png", "state s.json"}) {
        RunnerCall call;
        call.before = before;
        const RunnerResult r = run_runner("wait 5\n"s + line + "\n", call);
        EXPECT_EQ(r.exit_code, 2) << line << ": " << r.err;
        const std::string name = std::string(line).substr(std::string(line).find(' ') + 1);
        EXPECT_NE(r.err.find("refused " + name + ": it exists and this run did not write it (--overwrite replaces it)"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(file_text(r.dir + "/a.png"), std::string("old\n\0bytes", 10));
        EXPECT_EQ(file_text(r.dir + "/s.json"), "{}");
    }
    RunnerCall call;
    call.before = before;
    call.args = "--overwrite";
    const RunnerResult r = run_runner("wait 5\nshot a.png\nstate s.json\n", call);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_paletted_png(r.dir + "/a.png").width, 640);
    EXPECT_EQ(json_value(file_text(r.dir + "/s.json"), "time_ms").empty(), false);
    const RunnerResult box = run_runner("shot box.png\n", call);
    EXPECT_EQ(box.exit_code, 2);
    EXPECT_NE(box.err.find("refused box.png: it is a folder"), std::string::npos) << box.err;
    EXPECT_TRUE(fs::is_directory(box.dir + "/box.png"));
}

// A script may take the same name twice: the second replaces the first,
// whichever way the path is spelt.
TEST(RunnerOutputs, TheSameNameTwiceInOneRunIsAllowed) {
    const RunnerResult r = run_runner("wait 5\nshot a.png\nstate s.json\nwait 10\nshot a.png\nstate s.json\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The second state, 15 frames of 1/60 s in: taken at the first platform call at or after them.
    const double ms = std::atof(json_value(file_text(r.dir + "/s.json"), "time_ms").c_str());
    EXPECT_GE(ms, 15 * 1000.0 / 60);
    EXPECT_LT(ms, 16 * 1000.0 / 60);
    EXPECT_EQ(read_paletted_png(r.dir + "/a.png").width, 640);
    std::set<std::string> expected = runner_files;
    expected.insert({"a.png", "s.json"});
    EXPECT_EQ(files_in(r.dir), expected);  // no temporary file left

    // A relative and an absolute spelling of one file in the output folder.
    TemporaryFolder out;
    ASSERT_FALSE(out.path.empty());
    const RunnerResult twice =
        run_runner("wait 5\nshot b.png\nshot " + out.path + "/b.png\n", "--output-dir " + out.path);
    EXPECT_EQ(twice.exit_code, 0) << twice.err;
    EXPECT_EQ(files_in(out.path), (std::set<std::string>{"b.png"}));
    EXPECT_EQ(read_paletted_png(out.path + "/b.png").width, 640);
}

// --allow-any-path allows a folder outside; the file is still new unless --overwrite.
TEST(RunnerOutputs, AllowAnyPathAllowsTheFolderOnly) {
    TemporaryFolder outside;
    ASSERT_FALSE(outside.path.empty());
    const std::string script = "wait 5\nshot " + outside.path + "/far.png\n";
    const RunnerResult refused = run_runner(script);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find("refused " + outside.path + "/far.png: it is outside the output folder ."),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(outside.path + "/far.png"));
    const RunnerResult any = run_runner(script, "--allow-any-path");
    EXPECT_EQ(any.exit_code, 0) << any.err;
    EXPECT_EQ(read_paletted_png(outside.path + "/far.png").width, 640);
    const RunnerResult again = run_runner(script, "--allow-any-path");
    EXPECT_EQ(again.exit_code, 2);
    EXPECT_NE(again.err.find("it exists and this run did not write it"), std::string::npos) << again.err;
    EXPECT_EQ(run_runner(script, "--allow-any-path --overwrite").exit_code, 0);
    // --output-dir moves relative names and the allowed folder there.
    const RunnerResult moved = run_runner("wait 5\nshot near.png\n", "--output-dir " + outside.path);
    EXPECT_EQ(moved.exit_code, 0) << moved.err;
    EXPECT_EQ(read_paletted_png(outside.path + "/near.png").width, 640);
}

TEST(RunnerOutputs, HelpTellsTheRules) {
    const RunnerResult r = run_runner("", "--help");
    EXPECT_EQ(r.exit_code, 0);
    for (const char* part : {"[--overwrite]", "/dev/stdin", "*.png", "*.json", "dot", "link"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << ": " << r.out;
}

// --- checked when written -----------------------------------------------------------

// What the first reading of a script saw may change before the file is
// written: a folder swapped for a link, a file put in the way, a line
// rewritten. The writer looks again at the moment of writing.
TEST(RunnerOutputs, TheCheckHoldsAtTheMomentOfWriting) {
    TemporaryFolder run, outside;
    ASSERT_FALSE(run.path.empty());
    ASSERT_FALSE(outside.path.empty());
    OutputPlace place;
    place.folder = run.path;
    fs::create_directory(run.path + "/sub");
    ASSERT_EQ(output_path_problem(place, "sub/a.png"), "");
    ASSERT_EQ(output_path_problem(place, "t.png"), "");
    ASSERT_EQ(output_path_problem(place, "new.json"), "");
    // Then, before the run writes them:
    fs::rename(run.path + "/sub", run.path + "/sub-was");
    fs::create_directory_symlink(outside.path, run.path + "/sub");
    fs::create_symlink(outside.path + "/t.png", run.path + "/t.png");
    { std::ofstream(run.path + "/new.json") << "mine"; }

    OutputWriter writer(place);
    const auto put = [](std::FILE* file) {
        std::fputs("written", file);
        return std::string{};
    };
    EXPECT_EQ(writer.write("sub/a.png", ".png", put),
              "refused sub/a.png: the folder 'sub' is a link (links are not followed)");
    EXPECT_EQ(writer.write("t.png", ".png", put), "refused t.png: it is a link (links are not followed)");
    EXPECT_EQ(writer.write("new.json", ".json", put),
              "refused new.json: it exists and this run did not write it (--overwrite replaces it)");
    // A line the first reading never saw.
    const std::string away = outside.path + "/away.png";
    EXPECT_NE(writer.write(away, ".png", put).find("refused " + away + ": it is outside the output folder"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(outside.path));
    EXPECT_EQ(file_text(run.path + "/new.json"), "mine");
    EXPECT_EQ(files_in(run.path), (std::set<std::string>{"sub", "sub-was", "t.png", "new.json"}));
    // What may be written still is, and again.
    EXPECT_EQ(writer.write("sub-was/a.png", ".png", put), "");
    EXPECT_EQ(writer.write("sub-was/a.png", ".png", put), "");
    EXPECT_EQ(file_text(run.path + "/sub-was/a.png"), "written");
}

}  // namespace
