#pragma once
// Why a backup or a restore was refused or failed; the store is as it was
// unless the message says otherwise.
#include <stdexcept>

namespace cloud {

class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cloud
