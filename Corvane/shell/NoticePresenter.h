#pragma once

#include "Blinkpost/Blinkpost.h"

namespace corvane {

/// The program's notice presenter: Blinkpost's panels, with the notice
/// symbols drawn from the desktop's icon theme.
blinkpost::Presenter makeNoticePresenter();

} // namespace corvane
