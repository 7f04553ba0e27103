#pragma once

#include "base/TException.h"

// Raised by the in-memory dataset and its streams.
VENDRA_DECLARE_EXCEPTION(TMemDataSetException)
