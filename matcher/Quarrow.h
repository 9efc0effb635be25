#pragma once

/// Quarrow: the native fuzzy matcher. `fuzzyBestMatch` aligns a query against one input text;
/// `fuzzyMatchAll` ranks several inputs against several queries; `Alignment` renders a result.
/// No GUI dependency.
#include "matcher/Alignment.h"
#include "matcher/FuzzyMatch.h"
#include "matcher/FuzzyResult.h"
#include "matcher/FuzzyResultSegment.h"
#include "matcher/Score.h"
