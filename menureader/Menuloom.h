#pragma once

/// Menuloom: reads the frontmost application's menu bar.
namespace menuloom {}
