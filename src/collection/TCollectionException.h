#pragma once

#include "base/TException.h"

// Raised by the chart collections and their storage.
VENDRA_DECLARE_EXCEPTION(TCollectionException)
