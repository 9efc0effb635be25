#include "Blinkpost.h"
