#pragma once

// The journal's sort order: by chart number or by folio number.
enum class TOrderBy { obChart, obFolio };
