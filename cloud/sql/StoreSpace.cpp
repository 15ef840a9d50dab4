/*
 * Keeps the out-of-space flag with its latest cause and logs just the flag's changes, so repeated
 * failures while full print nothing more.
 */
#include "cloud/sql/StoreSpace.h"

#include <cstdio>

namespace cloud {

void StoreSpace::Full(const std::string& cause) {
    {
        // The cause is stored before the flag goes up, so whoever sees the store full finds a
        // cause too.
        std::lock_guard lock(mutex_);
        cause_ = cause;
    }
    if (!full_.exchange(true))
        std::fprintf(stderr,
                     "pillfall-cloud: the store is out of space (%s); writes answer 503 and /v1/ready says not ready "
                     "until a write goes through again\n",
                     cause.c_str());
}

void StoreSpace::Recovered() {
    if (full_.exchange(false)) std::fprintf(stderr, "pillfall-cloud: the store takes writes again\n");
}

std::string StoreSpace::cause() const {
    std::lock_guard lock(mutex_);
    return cause_;
}

}  // namespace cloud
