/*
 * Makes a folder with a unique name when constructed and deletes it with its contents when
 * destroyed; in between, tests write, read and count files in it by name.
 */
#pragma once
// A fresh data folder under the system temp folder, removed with its contents.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pf-save-XXXXXX").string();
        // mkdtemp fills in the X's in place, so `pattern` holds the real path afterwards. Without
        // a folder there is nothing to test in, so the program stops.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // `name` starts with "/", as the game's file names do.
    std::string File(const std::string& name) const { return path_ + name; }
    bool Has(const std::string& name) const { return std::filesystem::exists(File(name)); }

    std::string Slurp(const std::string& name) const {
        // A missing file reads as empty text; Has tells the two apart.
        std::ifstream in(File(name), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
    }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }

private:
    std::string path_;
};
