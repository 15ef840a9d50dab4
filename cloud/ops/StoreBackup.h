#pragma once
// A store's backup as one file, and its restore. SQLite is copied page by page
// through its online backup API in one read transaction, so the copy is
// consistent while servers go on writing. PostgreSQL goes through pg_dump's
// custom format and pg_restore (the tools of the server's major version when
// installed beside it, else the ones on PATH); a password in the URL reaches
// them in their environment, never on a command line.
#include <filesystem>
#include <string>

#include "cloud/ops/BackupError.h"

namespace cloud {

class StoreBackup {
public:
    // Writes the backup of `store` (sqlite:PATH or postgresql://...) to `to`,
    // which must not exist yet; a backup that fails leaves no file. Returns a
    // line for the log. Throws BackupError.
    static std::string Backup(const std::string& store, const std::filesystem::path& to);

    // Puts the backup `from` into `store` and brings its schema up to date.
    // A store that holds accounts or values is refused unless `force`, which
    // replaces every table in it. The file is checked (its kind, that it is
    // whole, its schema version) before the store is touched. Stop the
    // servers of the store first: they keep copies (the board) of what it held.
    static std::string Restore(const std::filesystem::path& from, const std::string& store, bool force);
};

}  // namespace cloud
