#include "Glyphwell.h"
