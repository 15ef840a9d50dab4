#pragma once
// A store written by a newer build: its tables may mean something this build
// does not know, so it is not opened at all.
#include <string>

#include "cloud/sql/SqlError.h"

namespace cloud {

class SchemaTooNew : public SqlError {
public:
    SchemaTooNew(int storeVersion, int knownVersion)
        : SqlError(Kind::Other, "the store is at schema version " + std::to_string(storeVersion) +
                                    ", newer than this build's " + std::to_string(knownVersion) +
                                    ": run a newer pillfall-cloud on it, or restore a backup this build made"),
          storeVersion_(storeVersion) {}
    int storeVersion() const { return storeVersion_; }

private:
    int storeVersion_;
};

}  // namespace cloud
