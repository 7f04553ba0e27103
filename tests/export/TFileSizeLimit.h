#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, the process cannot make a file larger than the limit: a
// write beyond it fails with "File too large" (the signal the system sends
// along is ignored). The former limit and signal handling come back after.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FFormer);
        FFormerHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FFormer;
        limit.rlim_cur = bytes;
        FActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FFormer);
        std::signal(SIGXFSZ, FFormerHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Active() const { return FActive; }

  private:
    rlimit FFormer{};
    void (*FFormerHandler)(int) = nullptr;
    bool FActive = false;
};
