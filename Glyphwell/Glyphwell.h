#pragma once

/// Glyphwell: the icon picker.
namespace glyphwell {}
