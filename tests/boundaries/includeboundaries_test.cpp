// The folders that must never include another's headers, checked over the build's compile_commands.json: a
// source file can include only what its include path holds, and a linked library brings its folder onto that
// path, so a folder missing there is neither included nor linked.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    // The client reaches the server library only through core/localserver.
    {{"core/util", "core/dialogs", "core/session", "core/kit", "core/shell", "core/admin",
      "catalogs_exchange", "fs_entry", "settlement_entry", "reports", "app/zared4_main.cpp"},
     "SERVER2"},
    // The statement and settlement editors share the form kit with the catalogue forms, never the forms
    // themselves (F5 opens a catalogue through the opener the catalogues register).
    {{"fs_entry", "settlement_entry"}, "catalogs_exchange"},
};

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

} // namespace
