#pragma once

/// Quarrow: the native fuzzy matcher.
namespace quarrow {}
