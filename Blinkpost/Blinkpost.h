#pragma once

/// Blinkpost: transient notices.
namespace blinkpost {}
