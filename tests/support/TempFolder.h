#pragma once
// A fresh folder for one test under the system temp folder, removed with
// everything in it when the test is done. mkdtemp names it, so tests running
// side by side (ctest -j, several processes) never share one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testsupport {

// A whole file's bytes; empty when it cannot be read.
inline std::string SlurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void PutFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class TempFolder {
public:
    // `tag` shows in the folder's name, so a folder left by a crashed test
    // says which test made it.
    explicit TempFolder(const std::string& tag = "test") {
        std::string pattern = (std::filesystem::temp_directory_path() / ("pf-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder. `name` may start with "/", as the game's own
    // file names do.
    std::string File(const std::string& name) const {
        return !name.empty() && name.front() == '/' ? path_ + name : path_ + "/" + name;
    }
    std::string operator/(const std::string& name) const { return File(name); }
    bool Has(const std::string& name) const { return std::filesystem::exists(File(name)); }

    std::string Slurp(const std::string& name) const { return SlurpFile(File(name)); }
    void Put(const std::string& name, const std::string& text) const { PutFile(File(name), text); }
    // Everything in the folder, for "no stray temporary file" checks.
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
    }

private:
    std::string path_;
};

}  // namespace testsupport
