/*
 * The two points build and destroy themselves with the period.
 */
#include "collection/TPeriod.h"

TPeriod::TPeriod() = default;

TPeriod::~TPeriod() = default;
