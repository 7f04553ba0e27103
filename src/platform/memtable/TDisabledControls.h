#pragma once

class TMemTable;

// Suspends a table's display updates for the life of a scope, also when the
// scope is left by an exception; the table tells its views once at the end.
class TDisabledControls {
  public:
    explicit TDisabledControls(TMemTable& table);
    ~TDisabledControls();
    TDisabledControls(const TDisabledControls&) = delete;
    TDisabledControls& operator=(const TDisabledControls&) = delete;

  private:
    TMemTable& FTable;
};
