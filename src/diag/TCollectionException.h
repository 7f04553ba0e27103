#pragma once

#include "diag/TException.h"

// Raised by the chart collections and their storage.
VENDRA_DECLARE_EXCEPTION(TCollectionException)
