// The folders that must never include another's headers, checked over the build's compile_commands.json: a
// source file can include only what its include path holds, and a linked library brings its folder onto that
// path, so a folder missing there is neither included nor linked.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CompiledFile {
    fs::path file;
    std::vector<fs::path> includePath;
};

std::vector<std::string> words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::vector<fs::path> includePathOf(const std::vector<std::string>& args, const fs::path& directory) {
    std::vector<fs::path> dirs;
    const auto add = [&](const std::string& dir) { dirs.push_back((directory / dir).lexically_normal()); };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        for (const std::string flag : {"-I", "-isystem", "-iquote"})
            if (a == flag && i + 1 < args.size())
                add(args[++i]);
            else if (a.size() > flag.size() && a.starts_with(flag))
                add(a.substr(flag.size()));
    }
    return dirs;
}

std::vector<CompiledFile> compiledFiles() {
    std::ifstream in(ZARED4_COMPILE_COMMANDS);
    if (!in)
        throw std::runtime_error("cannot read " ZARED4_COMPILE_COMMANDS);
    std::vector<CompiledFile> files;
    for (const auto& entry : nlohmann::json::parse(in)) {
        const fs::path directory = entry.at("directory").get<std::string>();
        const std::vector<std::string> args = entry.contains("arguments")
                                                  ? entry["arguments"].get<std::vector<std::string>>()
                                                  : words(entry.at("command").get<std::string>());
        files.push_back({(directory / entry.at("file").get<std::string>()).lexically_normal(),
                         includePathOf(args, directory)});
    }
    return files;
}

// Whether path is folder or lies under it (both relative to the source tree).
bool within(const fs::path& path, const char* folder) {
    const fs::path rel = path.lexically_relative(ZARED4_SOURCE_DIR);
    const fs::path top = fs::path(folder);
    auto p = rel.begin();
    for (auto t = top.begin(); t != top.end(); ++t, ++p)
        if (p == rel.end() || *p != *t)
            return false;
    return true;
}

struct Rule {
    std::vector<const char*> folders; // whose sources (folders or single files)
    const char* never;                // may not have this folder on their include path
};

const std::vector<Rule> kRules = {
    // The client reaches the server library only through client/localserver.
    {{"client/util", "client/dialogs", "client/session", "client/kit", "client/shell", "client/admin",
      "catalogs_exchange", "fs_entry", "settlement_entry", "reports", "app/zared4_main.cpp"},
     "SERVER2"},
    // The statement and settlement editors share the form kit with the catalogue forms, never the forms
    // themselves (F5 opens a catalogue through the opener the catalogues register).
    {{"fs_entry", "settlement_entry"}, "catalogs_exchange"},
};

// The rooms from the bottom up: a room's sources see only its own room and the rooms below it.
const std::vector<const char*> kFloors = {
    "foundation/platform",
    "foundation/data",
    "foundation/net",
    "SERVER2/postgres",
    "SERVER2/sessions",
    "SERVER2/statements",
    "SERVER2/service",
    "SERVER2/files",
    "SERVER2/setup",
    "SERVER2/backup",
    "client/localserver",
    "client/util",
    "client/dialogs",
    "client/session",
    "client/kit",
    "client/shell",
    "client/admin",
    "fs_entry/engine",
    "catalogs_exchange",
    "fs_entry",
    "settlement_entry",
    "reports/formats",
    "reports/viewing",
    "reports/pipeline",
    "reports/statements",
    "reports/settlement",
    "reports/trialbalances",
    "reports/notices",
    "reports/checks",
    "reports/listings",
    "reports/launch",
    "app",
};

// The floor of the innermost room holding path; none for folders outside the rooms (tests, build output).
std::optional<std::size_t> floorOf(const fs::path& path) {
    std::optional<std::size_t> found;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < kFloors.size(); ++i) {
        const std::size_t d = std::distance(fs::path(kFloors[i]).begin(), fs::path(kFloors[i]).end());
        if (within(path, kFloors[i]) && d > depth) {
            found = i;
            depth = d;
        }
    }
    return found;
}

TEST(IncludeBoundaries, NoFolderSeesAHeaderItMustNotInclude) {
    const std::vector<CompiledFile> files = compiledFiles();
    for (const Rule& rule : kRules)
        for (const char* folder : rule.folders) {
            int checked = 0;
            for (const CompiledFile& f : files) {
                if (!within(f.file, folder))
                    continue;
                ++checked;
                for (const fs::path& dir : f.includePath)
                    EXPECT_FALSE(within(dir, rule.never)) << f.file << " can include " << dir;
            }
            EXPECT_GT(checked, 0) << folder << ": no source compiled there";
        }
}

TEST(IncludeBoundaries, EveryIncludePointsDownward) {
    // Sources the build writes (Qt's generated files) lie in no room.
    const fs::path buildFolder = fs::path(ZARED4_COMPILE_COMMANDS).parent_path().lexically_normal();
    const auto isProgramSource = [&](const fs::path& file) {
        const fs::path rel = file.lexically_relative(ZARED4_SOURCE_DIR);
        return !rel.empty() && *rel.begin() != ".." && !within(file, "tests") && !within(file, "bench") &&
               file.lexically_relative(buildFolder).begin()->string() == "..";
    };
    std::vector<bool> compiled(kFloors.size());
    for (const CompiledFile& f : compiledFiles()) {
        if (!isProgramSource(f.file))
            continue;
        const std::optional<std::size_t> floor = floorOf(f.file);
        EXPECT_TRUE(floor) << f.file << " lies in no room";
        if (!floor)
            continue;
        compiled[*floor] = true;
        for (const fs::path& dir : f.includePath) {
            if (const std::optional<std::size_t> seen = floorOf(dir)) {
                EXPECT_LE(*seen, *floor) << f.file << " can include " << dir << ", a room above its own";
            }
        }
    }
    for (std::size_t i = 0; i < kFloors.size(); ++i)
        EXPECT_TRUE(compiled[i]) << kFloors[i] << ": no source compiled there";
}

} // namespace
