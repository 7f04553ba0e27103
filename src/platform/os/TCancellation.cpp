#include "platform/os/TCancellation.h"

#include "base/TException.h"

#include <atomic>

namespace {

// A lock-free flag is the only state a signal handler may touch.
std::atomic<bool> gRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void TCancellation::Request() noexcept {
    gRequested.store(true);
}

bool TCancellation::Requested() noexcept {
    return gRequested.load();
}

void TCancellation::Clear() noexcept {
    gRequested.store(false);
}

void TCancellation::ThrowIfRequested() {
    if (Requested())
        throw TException(QStringLiteral("Interrupted."));
}
